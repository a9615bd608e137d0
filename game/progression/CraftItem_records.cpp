#include "game/progression/CraftItem_records.h"

#include <unordered_set>

#include "engine/serialization/object_reader.h"
#include "engine/serialization/object_writer.h"
#include "game/progression/SavedRecordFormat.h"

namespace hw {

namespace es = engine::serialization;
namespace dn = engine::serialization::dotnet;

CraftItem_records CraftItem_records::Deserialize(es::ObjectReader& r) {
  CraftItem_records s;
  const dn::Type i32 = dn::Type::primitive(es::PrimitiveType::Int32);
  es::ClassRef c = r.asClass(r.root(), "CraftItem_records");
  dn::readList(r, r.member(c, "_craftScrollerSlots"), gameClass("CraftItem_inventoryRecord"), [&](const es::Value& e) {
    es::ClassRef slot = r.asClass(e, "CraftItem_inventoryRecord");
    s._craftScrollerSlots.push_back({r.int32(r.member(slot, "itemId")), r.int32(r.member(slot, "quantity"))});
  });
  std::unordered_set<int32_t> keys;
  dn::readDictionary(r, r.member(c, "_itemID_onTable_toQuickCount"), i32, i32,
                     [&](const es::Value& k, const es::Value& v) {
                       int32_t id = r.int32(k);
                       int32_t n = r.int32(v);
                       if (!r.ok()) return;
                       if (!keys.insert(id).second) return r.fail("a dictionary key stored twice");
                       s._itemID_onTable_toQuickCount.emplace_back(id, n);
                     });
  return s;
}

std::vector<uint8_t> CraftItem_records::Serialize() const {
  es::ObjectWriter w;
  const dn::Type i32 = dn::Type::primitive(es::PrimitiveType::Int32);
  const dn::Type slot = gameClass("CraftItem_inventoryRecord");
  uint32_t slotType = w.type(es::ClassType{"CraftItem_inventoryRecord", std::string(kGameModule_libraryName),
                                           {{"itemId", es::TypeRef::primitive(es::PrimitiveType::Int32)},
                                            {"quantity", es::TypeRef::primitive(es::PrimitiveType::Int32)}}});
  uint32_t type = w.type(es::ClassType{
      "CraftItem_records", std::string(kGameModule_libraryName),
      {{"_craftScrollerSlots", es::TypeRef::systemClass(dn::listName(slot))},
       {"_itemID_onTable_toQuickCount", es::TypeRef::systemClass(dn::dictionaryName(i32, i32))}}});
  std::vector<es::WValue> slots;
  for (const auto& s : _craftScrollerSlots)
    slots.push_back(es::ObjectWriter::ref(w.object(slotType, {es::WValue::int32(s.itemId), es::WValue::int32(s.quantity)})));
  es::WValue list = dn::writeList(w, slot, std::move(slots));
  std::vector<std::pair<es::WValue, es::WValue>> pairs;
  for (const auto& [id, n] : _itemID_onTable_toQuickCount) pairs.emplace_back(es::WValue::int32(id), es::WValue::int32(n));
  es::WValue table = dn::writeDictionary(w, i32, i32, std::move(pairs));
  return w.finish(w.object(type, {list, table}));
}

}  // namespace hw
