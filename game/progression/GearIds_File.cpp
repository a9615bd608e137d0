/*
 * Converts the worn-gear map between its list of pairs and the serialized dictionary form, and
 * builds the fresh map with 0 for each body part. Reading and writing share the same enum and
 * dictionary layouts, so both directions agree on the stored types. The order of the pairs is
 * kept.
 */
#include "game/progression/GearIds_File.h"

#include "engine/serialization/object_reader.h"
#include "engine/serialization/object_writer.h"
#include "game/progression/SavedRecordFormat.h"

namespace hw::GearIds_File {

namespace es = engine::serialization;
namespace dn = engine::serialization::dotnet;

GearIds freshIds() {
  GearIds ids;
  fillFreshIds(ids);
  return ids;
}

void fillFreshIds(GearIds& ids) {
  // Clearing keeps the vector's capacity, so refilling a list that already held the parts
  // allocates nothing.
  ids.clear();
  ids.reserve(kNumCharacterBodyparts);
  for (int k = 0; k < kNumCharacterBodyparts; ++k) ids.emplace_back(static_cast<CharacterBodypart>(k), 0u);
}

namespace {

const dn::EnumLayout& partLayout() {
  static const dn::EnumLayout layout(gameEnum("CharacterBodypart"));
  return layout;
}

const dn::DictionaryLayout& idsLayout() {
  static const dn::DictionaryLayout layout(gameEnum("CharacterBodypart"),
                                           dn::Type::primitive(es::PrimitiveType::UInt32));
  return layout;
}

}  // namespace

GearIds Deserialize(es::ObjectReader& r) {
  GearIds ids;
  ids.reserve(kNumCharacterBodyparts);
  const dn::EnumLayout& part = partLayout();
  // The list itself would accept a repeated part, so the keys are tracked here and a duplicate
  // fails the read.
  dn::KeysSeen<int32_t> keys;
  if (!dn::readDictionary(r, r.root(), idsLayout(), [&](const es::Value& k, const es::Value& v) {
        int32_t bp = dn::readEnum(r, k, part);
        uint32_t id = r.uint32(v);
        if (!r.ok()) return;
        if (!keys.insert(bp)) return r.fail("a dictionary key stored twice");
        ids.emplace_back(static_cast<CharacterBodypart>(bp), id);
      }))
    r.fail("the root is null");
  // After a failure the list can still hold the pairs read before it, so a caller has to check the
  // reader's state before using the result.
  return ids;
}

std::vector<uint8_t> Serialize(const GearIds& ids) {
  es::ObjectWriter w;
  const dn::EnumLayout& part = partLayout();
  std::vector<std::pair<es::WValue, es::WValue>> pairs;
  pairs.reserve(ids.size());
  for (const auto& [bp, id] : ids)
    pairs.emplace_back(dn::writeEnum(w, part, static_cast<int32_t>(bp)), es::WValue::uint32(id));
  es::WValue root = dn::writeDictionary(w, idsLayout(), pairs);
  return w.finish(root.index);
}

}  // namespace hw::GearIds_File
