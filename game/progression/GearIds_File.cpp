#include "game/progression/GearIds_File.h"

#include <unordered_set>

#include "engine/serialization/object_reader.h"
#include "engine/serialization/object_writer.h"
#include "game/progression/SavedRecordFormat.h"

namespace hw::GearIds_File {

namespace es = engine::serialization;
namespace dn = engine::serialization::dotnet;

GearIds freshIds() {
  GearIds ids;
  for (int k = 0; k < kNumCharacterBodyparts; ++k) ids.emplace_back(static_cast<CharacterBodypart>(k), 0u);
  return ids;
}

GearIds Deserialize(es::ObjectReader& r) {
  GearIds ids;
  const dn::Type part = gameEnum("CharacterBodypart");
  std::unordered_set<int32_t> keys;
  if (!dn::readDictionary(r, r.root(), part, dn::Type::primitive(es::PrimitiveType::UInt32),
                          [&](const es::Value& k, const es::Value& v) {
                            int32_t bp = dn::readEnum(r, k, part);
                            uint32_t id = r.uint32(v);
                            if (!r.ok()) return;
                            if (!keys.insert(bp).second) return r.fail("a dictionary key stored twice");
                            ids.emplace_back(static_cast<CharacterBodypart>(bp), id);
                          }))
    r.fail("the root is null");
  return ids;
}

std::vector<uint8_t> Serialize(const GearIds& ids) {
  es::ObjectWriter w;
  const dn::Type part = gameEnum("CharacterBodypart");
  std::vector<std::pair<es::WValue, es::WValue>> pairs;
  for (const auto& [bp, id] : ids)
    pairs.emplace_back(dn::writeEnum(w, part, static_cast<int32_t>(bp)), es::WValue::uint32(id));
  es::WValue root = dn::writeDictionary(w, part, dn::Type::primitive(es::PrimitiveType::UInt32), std::move(pairs));
  return w.finish(root.index);
}

}  // namespace hw::GearIds_File
