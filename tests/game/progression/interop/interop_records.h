// The records the C# twin (SaveInterop.cs) writes and expects, file by file, fresh and populated,
// with our writer and binder for each. Both sides hold the same values.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/serialization/save_file.h"
#include "game/progression/CraftItem_records.h"
#include "game/progression/GearIds_File.h"
#include "game/progression/PlayerAbil_Savable.h"
#include "game/progression/PlayerGameplay_Savable.h"
#include "game/progression/PlayerPerks_Savable.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/ScenesDat_savable.h"

namespace hw::interop {

// Ties one save file's name to closures that hide its record type, so files with different records
// can share one list. `check` takes the same flag as `write` because it rebuilds the expected
// record from it; bytes written with true have to be checked with true.
struct Entry {
  std::string file;
  /// Builds the fresh (false) or populated (true) record once; the returned function serialises
  /// that record with our writer (the benchmarks time only the returned function).
  std::function<std::function<std::vector<uint8_t>()>(bool populated)> writer;
  /// Our serialisation of the fresh (false) or populated (true) record.
  std::vector<uint8_t> write(bool populated) const { return writer(populated)(); }
  /// Reads bytes with our binder; "" when they hold exactly the expected record, else what differs.
  std::function<std::string(const std::vector<uint8_t>& bytes, bool populated)> check;
  /// Reads bytes with our binder only (for the benchmarks).
  std::function<bool(const std::vector<uint8_t>& bytes)> read;
};

namespace detail {

inline PlayerGameplay_Savable gold(int32_t g) {
  PlayerGameplay_Savable s;
  s._gold = g;
  return s;
}

// The populated slots hold both `nullopt` and an empty string, so a reader that turns one into the
// other fails the comparison. "Apathy" sits in two slots and has progress -1, and one unlocked
// name needs multi-byte UTF-8.
inline PlayerAbil_Savable abils(bool populated) {
  PlayerAbil_Savable a;
  if (!populated) return a;
  a._equipped = {"Rhythm of Fury", std::nullopt, "Apathy", "", "Apathy", std::nullopt, std::nullopt, "Shield Block"};
  a._unlockedAbil_inGameNames = {"Rhythm of Fury", "Apathy", "Shield Block", "Ünïcödé ✓"};
  a._abilProgress_data = {{"Rhythm of Fury", AbilProgress_Data(4)},
                          {"Apathy", AbilProgress_Data(-1)},
                          {"Shield Block", AbilProgress_Data(3)}};
  return a;
}

// Only index 1 is equipped, so a reader that shifts or compacts the slots gives a different
// record.
inline PlayerPerks_Savable perks(bool populated) {
  PlayerPerks_Savable p;
  if (!populated) return p;
  p._equipped[1] = "TestPerk1";
  p._unlockedPerk_inGameNames = {"TestPerk0", "TestPerk1"};
  return p;
}

// Two slots begin with 5, with 3 and 2 after it, so merging or reordering by that number would
// change the list. The second container adds negative numbers on either side, in {12, -1} and {-5,
// 7}.
inline CraftItem_records craft(bool populated) {
  CraftItem_records c;
  if (!populated) return c;
  c._craftScrollerSlots = {{5, 3}, {0, 0}, {7, 0}, {5, 2}, {88, 1}};
  c._itemID_onTable_toQuickCount = {{9, 2}, {12, -1}, {-5, 7}};
  return c;
}

// Starts from the fresh ids, so the body parts and their order come from `freshIds()` and the loop
// only replaces ids. A body part missing there would not be added. The helm's 4000000000 is above
// 2147483647, the largest signed 32-bit value, so it shows whether the id stays unsigned on the
// way through.
inline GearIds gear(bool populated) {
  GearIds g = GearIds_File::freshIds();
  if (!populated) return g;
  for (auto& [bp, id] : g) {
    if (bp == CharacterBodypart::cloak_Transf) id = 88;
    if (bp == CharacterBodypart::rightPalmGrip_Transf) id = 89;
    if (bp == CharacterBodypart::helm_Transf) id = 4000000000u;
  }
  return g;
}

// The populated record leaves `scenes_forWhenLoss` as the constructor set it, while the win list
// gets another order, so mixing up the two lists shows.
inline SceneLoading::ScenesDat_savable scenes(bool populated) {
  SceneLoading::ScenesDat_savable s({"Immured Vault", "Mushroom Grove", "Suspense Fields"});
  if (!populated) return s;
  s.scenes_forWhenWin = {"Mushroom Grove", "Suspense Fields", "Immured Vault"};
  s.latestScene = "Mushroom Grove";
  s.latestScene_isUnstable = true;
  s.recentlyDecreased_scenes = std::vector<std::string>{"Immured Vault"};
  return s;
}

// The fresh record is an empty list, not the three scenes at 0. The populated one does hold a 0,
// which must survive as an entry of its own.
inline std::vector<std::pair<std::string, int32_t>> difficulties(bool populated) {
  if (!populated) return {};
  return {{"Immured Vault", 2}, {"Mushroom Grove", 4}, {"Suspense Fields", 0}};
}

// Takes copies because it sorts them. Repeats still count: {"a", "a"} and {"a"} are not the same.
inline bool sameSet(std::vector<std::string> a, std::vector<std::string> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

/// A writer factory: `make(populated)` builds the record, `serialize(record)` writes it.
template <class Make, class Serialize>
auto writerOf(Make make, Serialize serialize) {
  // `make` runs when the flag is given and the inner function owns the finished record, so
  // repeated calls serialise the same one without building it again.
  return [=](bool populated) -> std::function<std::vector<uint8_t>()> {
    return [record = make(populated), serialize] { return serialize(record); };
  };
}

// Binds the bytes and compares the result through `same`, which lets the caller decide whether
// order matters for a given record.
template <class T, class Bind, class Same>
std::string check(const std::vector<uint8_t>& bytes, const T& expected, Bind bind, Same same) {
  // Copying `expected` gives a T without asking for a default constructor. It also means `got`
  // already equals `expected` before the read, so the reason has to be tested before the
  // comparison: a failed read could otherwise pass as a match.
  T got = expected;
  std::string reason =
      engine::serialization::bindBytes(bytes, [&](engine::serialization::ObjectReader& r) { got = bind(r); });
  if (!reason.empty()) return "cannot be read: " + reason;
  return same(expected, got) ? std::string() : std::string("values differ");
}

// Succeeds when `bindBytes` gives an empty reason; the bound record is dropped.
template <class T, class Bind>
bool readOnly(const std::vector<uint8_t>& bytes, Bind bind) {
  return engine::serialization::bindBytes(bytes, [&](engine::serialization::ObjectReader& r) { bind(r); }).empty();
}

}  // namespace detail

// Builds the list anew on each call. File names that share a record type also share its samples,
// apart from the two gold files, which differ in their populated amount.
inline std::vector<Entry> entries() {
  using namespace detail;
  namespace es = engine::serialization;
  std::vector<Entry> out;
  // The closures capture `populatedGold` by value because they outlive this call. The fresh amount
  // is 0 for both files.
  auto goldEntry = [](std::string file, int32_t populatedGold) {
    return Entry{
        file,
        writerOf([=](bool p) { return gold(p ? populatedGold : 0); }, [](const auto& r) { return r.Serialize(); }),
        [=](const std::vector<uint8_t>& b, bool p) {
          return check(b, gold(p ? populatedGold : 0), PlayerGameplay_Savable::Deserialize,
                       [](const auto& x, const auto& y) { return x == y; });
        },
        [](const std::vector<uint8_t>& b) { return readOnly<int>(b, PlayerGameplay_Savable::Deserialize); }};
  };
  // A negative amount checks that the sign survives.
  out.push_back(goldEntry("pgsinf.dat", -987654));
  // The largest `int32_t`, so one more would overflow.
  out.push_back(goldEntry("bctpgsinf.dat", 2147483647));
  for (std::string file : {"pablsvb.dat", "bctcpablsvb.dat"}) {
    out.push_back(
        Entry{file, writerOf(abils, [](const auto& r) { return r.Serialize(); }),
              [](const std::vector<uint8_t>& b, bool p) {
                // Slots and progress are compared in order, but unlocked names as a sorted list,
                // so a writer that emits them in another order still matches.
                return check(b, abils(p), PlayerAbil_Savable::Deserialize, [](const auto& x, const auto& y) {
                  return x._equipped == y._equipped && x._abilProgress_data == y._abilProgress_data &&
                         sameSet(x._unlockedAbil_inGameNames, y._unlockedAbil_inGameNames);
                });
              },
              [](const std::vector<uint8_t>& b) { return readOnly<int>(b, PlayerAbil_Savable::Deserialize); }});
  }
  for (std::string file : {"pprkssvb.dat", "bctpprkssvb.dat"}) {
    out.push_back(Entry{
        file, writerOf(perks, [](const auto& r) { return r.Serialize(); }),
        [](const std::vector<uint8_t>& b, bool p) {
          return check(b, perks(p), PlayerPerks_Savable::Deserialize, [](const auto& x, const auto& y) {
            return x._equipped == y._equipped && sameSet(x._unlockedPerk_inGameNames, y._unlockedPerk_inGameNames);
          });
        },
        [](const std::vector<uint8_t>& b) { return readOnly<int>(b, PlayerPerks_Savable::Deserialize); }});
  }
  for (std::string file : {"citms.dat", "bctcitms.dat"}) {
    out.push_back(
        Entry{file, writerOf(craft, [](const auto& r) { return r.Serialize(); }),
              [](const std::vector<uint8_t>& b, bool p) {
                return check(b, craft(p), CraftItem_records::Deserialize,
                             [](const auto& x, const auto& y) { return x.sameSaved(y); });
              },
              [](const std::vector<uint8_t>& b) { return readOnly<int>(b, CraftItem_records::Deserialize); }});
  }
  // Gear ids are serialised by a function that takes the record, not by a member, hence the
  // wrapping lambda.
  out.push_back(Entry{"pcgrh.dat", writerOf(gear, [](const GearIds& r) { return GearIds_File::Serialize(r); }),
                      [](const std::vector<uint8_t>& b, bool p) {
                        return check(b, gear(p), GearIds_File::Deserialize,
                                     [](const auto& x, const auto& y) { return x == y; });
                      },
                      [](const std::vector<uint8_t>& b) { return readOnly<int>(b, GearIds_File::Deserialize); }});
  out.push_back(Entry{
      "sscnes.dat", writerOf(scenes, [](const auto& r) { return r.Serialize(); }),
      [](const std::vector<uint8_t>& b, bool p) {
        // Compares with the record's own `==`, without the sorting that the unlocked names get.
        return check(b, scenes(p), SceneLoading::ScenesDat_savable::Deserialize,
                     [](const auto& x, const auto& y) { return x == y; });
      },
      [](const std::vector<uint8_t>& b) { return readOnly<int>(b, SceneLoading::ScenesDat_savable::Deserialize); }});
  out.push_back(Entry{
      "csdif.dat",
      writerOf(difficulties,
               [](const std::vector<std::pair<std::string, int32_t>>& r) { return SceneDifficulty::Serialize(r); }),
      [](const std::vector<uint8_t>& b, bool p) {
        // Vector equality includes order, so the same scenes and values in another order count as
        // different.
        return check(b, difficulties(p), SceneDifficulty::Deserialize,
                     [](const auto& x, const auto& y) { return x == y; });
      },
      [](const std::vector<uint8_t>& b) { return readOnly<int>(b, SceneDifficulty::Deserialize); }});
  return out;
}

}  // namespace hw::interop
