// HwrdUpdates: the game's version ("1.4.40"), the one version comparison, and the bookkeeping of
// which version ran before this one (preference keys "prev_HearthwardVers" and
// "curr_HearthwardVers"), so that data written by older versions can be migrated.
// A version is decimal components separated by "."; a component that is not an integer counts as 0
// and "" is the single component 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::prefs {
class PreferenceStore;
}

namespace hw {

class HwrdUpdates {
 public:
  static constexpr const char* kGameVersion = "1.4.40";
  static constexpr const char* kPrevVersionPref = "prev_HearthwardVers";
  static constexpr const char* kCurrVersionPref = "curr_HearthwardVers";

  /// The version that ran before this one ("" when unknown). Runs the bookkeeping first (it changes
  /// nothing once done for this version, so running it at every use is the same as once).
  static std::string try_getPrev_gameVersion();
  static std::vector<int64_t> parseVersion_toInts(std::string_view version);
  /// -1 when version1 is older, 0 when equal, 1 when newer; a version that is a prefix of the other
  /// is the older one ("1.4" < "1.4.0"). Runs the bookkeeping first, when a preference store is installed.
  static int compareVersions(std::string_view version1, std::string_view version2);
  /// Records this version as the last one; on an update, the one that ran last becomes the previous.
  static void ChangePrevVersion_ifNeeded();

 private:
  static void ensureBookkept();
};

}  // namespace hw
