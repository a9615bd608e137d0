/*
 * Splits dotted versions into numbers, compares them, and keeps two preference entries in step
 * with the running version. VersionParts does the splitting for both the list form and the
 * comparison. Comparing versions or asking for the previous one first goes through ensureBookkept,
 * so the entries are up to date before they matter; plain parsing touches no preferences.
 */
#include "game/progression/HwrdUpdates.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/foundation/settings/Settings.h"

namespace hw {

namespace {

/// The dot-separated parts of a version read one at a time (a part that is not a whole number
/// reads 0); there is always a first part, even of "".
class VersionParts {
 public:
  explicit VersionParts(std::string_view version) : rest_(version) {}
  bool more() const { return more_; }
  // A trailing dot still leaves one part to read: "1." gives 1, then 0.
  int64_t next() {
    const std::size_t dot = rest_.find('.');
    const std::string_view part = rest_.substr(0, dot);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops at the first bad character, so "4b" would read as 4 without the end check.
    // A number too large for int64_t also ends up as 0.
    if (ec != std::errc() || end != part.data() + part.size()) value = 0;
    more_ = dot != std::string_view::npos;
    rest_ = more_ ? rest_.substr(dot + 1) : std::string_view();
    return value;
  }

 private:
  std::string_view rest_;
  bool more_ = true;
};

}  // namespace

std::vector<int64_t> HwrdUpdates::parseVersion_toInts(std::string_view version) {
  std::vector<int64_t> parts;
  VersionParts read(version);
  while (read.more()) parts.push_back(read.next());
  return parts;
}

int HwrdUpdates::compareVersions(std::string_view version1, std::string_view version2) {
  ensureBookkept();
  // Part by part as they are read (no lists: the welcome panel compares as a scene begins).
  VersionParts a(version1), b(version2);
  for (;;) {
    const int64_t x = a.next(), y = b.next();
    if (x < y) return -1;
    if (x > y) return 1;
    // Both ended must be tested before either alone, or equal versions would come out as -1. "1.4"
    // against "1.4.40" matches twice, then the first runs out: -1.
    if (!a.more() && !b.more()) return 0;
    if (!a.more()) return -1;
    if (!b.more()) return 1;
  }
}

void HwrdUpdates::ChangePrevVersion_ifNeeded() {
  engine::prefs::PreferenceStore* store = Settings::preferenceStore();
  if (!store) {
    engine::log::error("HwrdUpdates: no preference store; the previous game version is unknown");
    return;
  }
  const std::string prev = store->getString(kPrevVersionPref, "");
  const std::string last = store->getString(kCurrVersionPref, "");
  if (prev.empty()) store->setString(kPrevVersionPref, kGameVersion);
  if (last.empty()) store->setString(kCurrVersionPref, kGameVersion);
  // With "1.4.39" stored as last, prev becomes "1.4.39" and curr "1.4.40". This runs after the
  // empty checks so that it overrides a prev just filled with the current version.
  if (!last.empty() && last != kGameVersion) {
    store->setString(kPrevVersionPref, last);
    store->setString(kCurrVersionPref, kGameVersion);
  }
}

void HwrdUpdates::ensureBookkept() {
  if (Settings::preferenceStore()) ChangePrevVersion_ifNeeded();
}

std::string HwrdUpdates::try_getPrev_gameVersion() {
  ensureBookkept();
  const engine::prefs::PreferenceStore* store = Settings::preferenceStore();
  if (!store) {
    engine::log::error("HwrdUpdates: no preference store; the previous game version is unknown");
    return "";
  }
  return store->getString(kPrevVersionPref, "");
}

}  // namespace hw
