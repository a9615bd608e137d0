#include "game/progression/HwrdUpdates.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/foundation/settings/Settings.h"

namespace hw {

std::vector<int64_t> HwrdUpdates::parseVersion_toInts(std::string_view version) {
  std::vector<int64_t> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = version.find('.', start);
    const std::string_view part =
        version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || end != part.data() + part.size()) value = 0;
    parts.push_back(value);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

int HwrdUpdates::compareVersions(std::string_view version1, std::string_view version2) {
  ensureBookkept();
  const auto a = parseVersion_toInts(version1);
  const auto b = parseVersion_toInts(version2);
  for (std::size_t i = 0;; ++i) {
    if (a[i] < b[i]) return -1;
    if (a[i] > b[i]) return 1;
    const bool aNext = i + 1 < a.size();
    const bool bNext = i + 1 < b.size();
    if (!aNext && !bNext) return 0;
    if (!aNext) return -1;
    if (!bNext) return 1;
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
