/*
 * Converts the crafting inventory between memory and its saved object form. Deserialize and
 * Serialize share the two layout functions, so the list and the dictionary are read and written
 * with the same type descriptions. The per-item totals are not part of the saved form;
 * CraftItems_ofPlayer rebuilds them after a load.
 */
#include "game/progression/CraftItem_records.h"

#include "engine/serialization/object_reader.h"
#include "engine/serialization/object_writer.h"
#include "game/progression/SavedRecordFormat.h"

namespace hw {

namespace es = engine::serialization;
namespace dn = engine::serialization::dotnet;

namespace {

// Built on first use and then kept, so references to it stay valid for the life of the program.
const dn::ListLayout& slotsLayout() {
  static const dn::ListLayout layout(gameClass("CraftItem_inventoryRecord"));
  return layout;
}

const dn::DictionaryLayout& countsLayout() {
  static const dn::DictionaryLayout layout(dn::Type::primitive(es::PrimitiveType::Int32),
                                           dn::Type::primitive(es::PrimitiveType::Int32));
  return layout;
}

}  // namespace

// Failures are recorded in the reader rather than returned, so the record may be incomplete unless
// the reader is still ok.
CraftItem_records CraftItem_records::Deserialize(es::ObjectReader& r) {
  CraftItem_records s;
  es::ClassRef c = r.asClass(r.root(), "CraftItem_records");
  dn::readList(r, r.member(c, "_craftScrollerSlots"), slotsLayout(), [&](const es::Value& e) {
    es::ClassRef slot = r.asClass(e, "CraftItem_inventoryRecord");
    s._craftScrollerSlots.push_back({r.int32(r.member(slot, "itemId")), r.int32(r.member(slot, "quantity"))});
  });
  dn::KeysSeen<int32_t> keys;
  dn::readDictionary(r, r.member(c, "_itemID_onTable_toQuickCount"), countsLayout(),
                     [&](const es::Value& k, const es::Value& v) {
                       int32_t id = r.int32(k);
                       int32_t n = r.int32(v);
                       // After a failed read the id and count mean nothing, so they must not reach
                       // the key check or the record.
                       if (!r.ok()) return;
                       // The pairs are kept in a plain vector that would accept a repeated key, so
                       // uniqueness is enforced here.
                       if (!keys.insert(id)) return r.fail("a dictionary key stored twice");
                       s._itemID_onTable_toQuickCount.emplace_back(id, n);
                     });
  return s;
}

std::vector<uint8_t> CraftItem_records::Serialize() const {
  static const es::ClassType kSlotType{"CraftItem_inventoryRecord",
                                       std::string(kGameModule_libraryName),
                                       {{"itemId", es::TypeRef::primitive(es::PrimitiveType::Int32)},
                                        {"quantity", es::TypeRef::primitive(es::PrimitiveType::Int32)}}};
  // The member order here must match the order of the values passed to w.object at the end: slots
  // first, then the table.
  static const es::ClassType kType{
      "CraftItem_records",
      std::string(kGameModule_libraryName),
      {{"_craftScrollerSlots", es::TypeRef::systemClass(slotsLayout().list.name)},
       {"_itemID_onTable_toQuickCount", es::TypeRef::systemClass(countsLayout().empty.name)}}};
  es::ObjectWriter w;
  const uint32_t slotType = w.type(&kSlotType);
  const uint32_t type = w.type(&kType);
  std::vector<es::WValue> slots;
  slots.reserve(_craftScrollerSlots.size());
  // Each slot becomes an object of its own, and the list holds references to those objects.
  for (const auto& s : _craftScrollerSlots)
    slots.push_back(
        es::ObjectWriter::ref(w.object(slotType, {es::WValue::int32(s.itemId), es::WValue::int32(s.quantity)})));
  es::WValue list = dn::writeList(w, slotsLayout(), slots);
  std::vector<std::pair<es::WValue, es::WValue>> pairs;
  pairs.reserve(_itemID_onTable_toQuickCount.size());
  // Pairs are written in vector order, which keeps the insertion order that sameSaved compares.
  for (const auto& [id, n] : _itemID_onTable_toQuickCount)
    pairs.emplace_back(es::WValue::int32(id), es::WValue::int32(n));
  es::WValue table = dn::writeDictionary(w, countsLayout(), pairs);
  return w.finish(w.object(type, {list, table}));
}

}  // namespace hw
