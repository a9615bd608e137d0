// Fuzz target: each of the seven saved record types through its binder and its writer.
//
// The first byte picks the record type and the direction:
//   - bytes to record: the rest of the input is a stream; when the binder accepts it, the record
//     written back must be read again to the same record, and writing that gives the same bytes.
//   - record to bytes: the rest of the input builds a record (any texts, repeated keys); what the
//     writer gives must read back to the same record, or be refused by the reader when the record
//     holds a text that is not UTF-8 or a repeated key: the check every store makes before writing.
// Any other outcome aborts. The seed corpus is the parser's (engine/serialization/fuzz/corpus).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/serialization/save_file.h"
#include "game/progression/CraftItem_records.h"
#include "game/progression/GearIds_File.h"
#include "game/progression/PlayerAbil_Savable.h"
#include "game/progression/PlayerGameplay_Savable.h"
#include "game/progression/PlayerPerks_Savable.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/ScenesDat_savable.h"

namespace es = engine::serialization;

namespace {

using Bytes = std::vector<uint8_t>;
using Map = std::vector<std::pair<std::string, int32_t>>;

void require(bool ok) {
  if (!ok) std::abort();
}

/// A text from the input; `clean` is cleared when it is not UTF-8.
std::string text(FuzzedDataProvider& in, bool& clean) {
  std::string s = in.ConsumeRandomLengthString(24);
  // A plain scan of its own: checking with the reader under test would be circular.
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
    if (n < 0 || s.size() - i <= static_cast<size_t>(n)) {
      clean = false;
      break;
    }
    uint32_t cp = n == 0 ? c : c & (0x3fu >> n);
    for (int k = 1; k <= n; ++k) {
      auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cc & 0xc0) != 0x80) clean = false;
      cp = (cp << 6) | (cc & 0x3f);
    }
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) clean = false;
    if (!clean) break;
    i += static_cast<size_t>(n) + 1;
  }
  return s;
}

std::vector<std::string> texts(FuzzedDataProvider& in, bool& clean, size_t max) {
  std::vector<std::string> out(in.ConsumeIntegralInRange<size_t>(0, max));
  for (auto& s : out) s = text(in, clean);
  return out;
}

/// Distinct texts, as a set holds them (a stored set with repeats reads back without them).
std::vector<std::string> setOf(FuzzedDataProvider& in, bool& clean, size_t max) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (auto& s : texts(in, clean, max))
    if (seen.insert(s).second) out.push_back(std::move(s));
  return out;
}

std::vector<std::optional<std::string>> slots(FuzzedDataProvider& in, bool& clean, size_t count) {
  std::vector<std::optional<std::string>> out(count);
  for (auto& s : out)
    if (in.ConsumeBool()) s = text(in, clean);
  return out;
}

template <class K>
bool distinctKeys(const std::vector<K>& keys) {
  std::set<K> seen(keys.begin(), keys.end());
  return seen.size() == keys.size();
}

/// One record type: its binder, its writer, its equality of saved content, and a builder.
template <class T>
struct Kind {
  T (*read)(es::ObjectReader&);
  Bytes (*write)(const T&);
  bool (*same)(const T&, const T&);
  T (*build)(FuzzedDataProvider&, bool& readable);
};

template <class T>
std::optional<T> readBack(std::span<const uint8_t> bytes, const Kind<T>& k) {
  std::optional<T> out;
  if (!es::bindBytes(bytes, [&](es::ObjectReader& r) { out = k.read(r); }).empty()) return std::nullopt;
  return out;
}

template <class T>
void fromBytes(std::span<const uint8_t> bytes, const Kind<T>& k) {
  std::optional<T> first = readBack(bytes, k);
  if (!first) return;
  const Bytes written = k.write(*first);
  std::optional<T> second = readBack(written, k);
  require(second.has_value());
  require(k.same(*first, *second));
  require(k.write(*second) == written);
}

template <class T>
void fromRecord(FuzzedDataProvider& in, const Kind<T>& k) {
  bool readable = true;
  const T built = k.build(in, readable);
  const Bytes written = k.write(built);
  std::optional<T> back = readBack(written, k);
  if (readable) {
    require(back.has_value());
    require(k.same(built, *back));
  } else {
    require(!back.has_value());  // the check before a store refuses it
  }
}

const Kind<hw::PlayerGameplay_Savable> kGold{
    [](es::ObjectReader& r) { return hw::PlayerGameplay_Savable::Deserialize(r); },
    [](const hw::PlayerGameplay_Savable& s) { return s.Serialize(); },
    [](const hw::PlayerGameplay_Savable& a, const hw::PlayerGameplay_Savable& b) { return a == b; },
    [](FuzzedDataProvider& in, bool&) {
      hw::PlayerGameplay_Savable s;
      s._gold = in.ConsumeIntegral<int32_t>();
      return s;
    }};

const Kind<hw::PlayerAbil_Savable> kAbilities{
    [](es::ObjectReader& r) { return hw::PlayerAbil_Savable::Deserialize(r); },
    [](const hw::PlayerAbil_Savable& s) { return s.Serialize(); },
    [](const hw::PlayerAbil_Savable& a, const hw::PlayerAbil_Savable& b) { return a.sameSaved(b); },
    [](FuzzedDataProvider& in, bool& readable) {
      hw::PlayerAbil_Savable s;
      s._equipped = slots(in, readable, in.ConsumeIntegralInRange<size_t>(0, 9));
      s._unlockedAbil_inGameNames = setOf(in, readable, 12);
      std::vector<std::string> keys = texts(in, readable, 8);
      readable = readable && distinctKeys(keys);
      for (auto& name : keys)
        s._abilProgress_data.emplace_back(std::move(name), hw::AbilProgress_Data(in.ConsumeIntegral<int32_t>()));
      return s;
    }};

const Kind<hw::PlayerPerks_Savable> kPerks{
    [](es::ObjectReader& r) { return hw::PlayerPerks_Savable::Deserialize(r); },
    [](const hw::PlayerPerks_Savable& s) { return s.Serialize(); },
    [](const hw::PlayerPerks_Savable& a, const hw::PlayerPerks_Savable& b) { return a == b; },
    [](FuzzedDataProvider& in, bool& readable) {
      hw::PlayerPerks_Savable s;
      s._equipped = slots(in, readable, in.ConsumeIntegralInRange<size_t>(0, 3));
      s._unlockedPerk_inGameNames = setOf(in, readable, 12);
      return s;
    }};

const Kind<hw::CraftItem_records> kCraftItems{
    [](es::ObjectReader& r) { return hw::CraftItem_records::Deserialize(r); },
    [](const hw::CraftItem_records& s) { return s.Serialize(); },
    [](const hw::CraftItem_records& a, const hw::CraftItem_records& b) { return a.sameSaved(b); },
    [](FuzzedDataProvider& in, bool& readable) {
      hw::CraftItem_records s;
      s._craftScrollerSlots.resize(in.ConsumeIntegralInRange<size_t>(0, 12));
      for (auto& slot : s._craftScrollerSlots) slot = {in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>()};
      std::vector<int32_t> keys(in.ConsumeIntegralInRange<size_t>(0, 6));
      for (auto& id : keys) id = in.ConsumeIntegralInRange<int32_t>(0, 8);
      readable = readable && distinctKeys(keys);
      for (int32_t id : keys) s._itemID_onTable_toQuickCount.emplace_back(id, in.ConsumeIntegral<int32_t>());
      return s;
    }};

const Kind<hw::GearIds> kGear{[](es::ObjectReader& r) { return hw::GearIds_File::Deserialize(r); },
                              [](const hw::GearIds& s) { return hw::GearIds_File::Serialize(s); },
                              [](const hw::GearIds& a, const hw::GearIds& b) { return a == b; },
                              [](FuzzedDataProvider& in, bool& readable) {
                                hw::GearIds ids;
                                std::vector<int32_t> keys(in.ConsumeIntegralInRange<size_t>(0, 14));
                                for (auto& bp : keys)
                                  bp = in.ConsumeIntegralInRange<int32_t>(-1, hw::kNumCharacterBodyparts);
                                readable = readable && distinctKeys(keys);
                                for (int32_t bp : keys)
                                  ids.emplace_back(static_cast<hw::CharacterBodypart>(bp),
                                                   in.ConsumeIntegral<uint32_t>());
                                return ids;
                              }};

const Kind<hw::SceneLoading::ScenesDat_savable> kScenes{
    [](es::ObjectReader& r) { return hw::SceneLoading::ScenesDat_savable::Deserialize(r); },
    [](const hw::SceneLoading::ScenesDat_savable& s) { return s.Serialize(); },
    [](const hw::SceneLoading::ScenesDat_savable& a, const hw::SceneLoading::ScenesDat_savable& b) { return a == b; },
    [](FuzzedDataProvider& in, bool& readable) {
      hw::SceneLoading::ScenesDat_savable s({});
      s.scenes_forWhenWin = texts(in, readable, 5);
      s.scenes_forWhenLoss = texts(in, readable, 5);
      s.latestScene = text(in, readable);
      s.latestScene_isUnstable = in.ConsumeBool();
      if (in.ConsumeBool())
        s.recentlyDecreased_scenes = texts(in, readable, 5);
      else
        s.recentlyDecreased_scenes.reset();
      return s;
    }};

const Kind<Map> kDifficulties{[](es::ObjectReader& r) { return hw::SceneDifficulty::Deserialize(r); },
                              [](const Map& m) { return hw::SceneDifficulty::Serialize(m); },
                              [](const Map& a, const Map& b) { return a == b; },
                              [](FuzzedDataProvider& in, bool& readable) {
                                Map m;
                                std::vector<std::string> keys = texts(in, readable, 5);
                                readable = readable && distinctKeys(keys);
                                for (auto& name : keys) m.emplace_back(std::move(name), in.ConsumeIntegral<int32_t>());
                                return m;
                              }};

template <class T>
void run(bool build, std::span<const uint8_t> rest, const Kind<T>& k) {
  if (build) {
    FuzzedDataProvider in(rest.data(), rest.size());
    fromRecord(in, k);
  } else {
    fromBytes(rest, k);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::log::setEnabled(false);
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  // A stream starts with its header record (0): it is tried as every record type.
  if (pick == 0) {
    const std::span<const uint8_t> all(data, size);
    fromBytes(all, kGold);
    fromBytes(all, kAbilities);
    fromBytes(all, kPerks);
    fromBytes(all, kCraftItems);
    fromBytes(all, kGear);
    fromBytes(all, kScenes);
    fromBytes(all, kDifficulties);
    return 0;
  }
  const std::span<const uint8_t> rest(data + 1, size - 1);
  const bool build = (pick & 0x80) != 0;
  switch (pick % 7) {
    case 0:
      run(build, rest, kGold);
      break;
    case 1:
      run(build, rest, kAbilities);
      break;
    case 2:
      run(build, rest, kPerks);
      break;
    case 3:
      run(build, rest, kCraftItems);
      break;
    case 4:
      run(build, rest, kGear);
      break;
    case 5:
      run(build, rest, kScenes);
      break;
    default:
      run(build, rest, kDifficulties);
      break;
  }
  return 0;
}
