/*
 * Converts the abilities record to and from its serialized object form. Only the equipped slots,
 * the unlocked set and the progress dictionary travel; the default and unequipped lists are
 * rebuilt by OnAfterLoadFromDisk. Reader and writer share the set and dictionary layouts but spell
 * the member names separately, so a renamed member must change in both. A problem in the data is
 * reported through the reader's state, which the caller has to check before using the result.
 */
#include "game/progression/PlayerAbil_Savable.h"

#include "engine/serialization/object_reader.h"
#include "engine/serialization/object_writer.h"
#include "game/progression/SavedRecordFormat.h"

namespace hw {

namespace es = engine::serialization;
namespace dn = engine::serialization::dotnet;

namespace {

const dn::DictionaryLayout& progressMapLayout() {
  static const dn::DictionaryLayout layout(dn::Type::string(), gameClass("AbilProgress_Data"));
  return layout;
}

}  // namespace

PlayerAbil_Savable PlayerAbil_Savable::Deserialize(es::ObjectReader& r) {
  PlayerAbil_Savable s;
  es::ClassRef c = r.asClass(r.root(), "PlayerAbil_Savable");
  // An array the reader can't give becomes an empty list, not eight empty slots; the repair after
  // loading restores the length.
  s._equipped = dn::readStringArray(r, r.member(c, "_equipped")).value_or(std::vector<std::optional<std::string>>{});
  s._unlockedAbil_inGameNames =
      dn::readStringHashSet(r, r.member(c, "_unlockedAbil_inGameNames"), dn::stringHashSetLayout())
          .value_or(std::vector<std::string>{});
  dn::KeysSeen<std::string> keys;
  dn::readDictionary(r, r.member(c, "_abilProgress_data"), progressMapLayout(),
                     [&](const es::Value& k, const es::Value& v) {
                       std::string name = r.nonNullString(k);
                       es::ClassRef p = r.asClassOrNull(v, "AbilProgress_Data");
                       // An entry whose value is null counts as -1, no stage bought.
                       AbilProgress_Data data(p ? r.int32(r.member(p, "_maxUnockedUpgrade_ix")) : -1);
                       // After a failed read the name and index can't be relied on, so nothing is
                       // stored.
                       if (!r.ok()) return;
                       // Two entries for one name would leave its level ambiguous, so the read
                       // fails instead of picking one.
                       if (!keys.insert(name)) return r.fail("a dictionary key stored twice");
                       s._abilProgress_data.emplace_back(std::move(name), data);
                     });
  return s;
}

std::vector<uint8_t> PlayerAbil_Savable::Serialize() const {
  static const es::ClassType kProgressType{
      "AbilProgress_Data",
      std::string(kGameModule_libraryName),
      {{"_maxUnockedUpgrade_ix", es::TypeRef::primitive(es::PrimitiveType::Int32)}}};
  static const es::ClassType kType{
      "PlayerAbil_Savable",
      std::string(kGameModule_libraryName),
      {{"_equipped", es::TypeRef::stringArray()},
       {"_unlockedAbil_inGameNames",
        es::TypeRef::userClass(dn::stringHashSetLayout().empty.name, std::string(es::kSystemCore))},
       {"_abilProgress_data", es::TypeRef::systemClass(progressMapLayout().empty.name)}}};
  es::ObjectWriter w;
  const uint32_t progressType = w.type(&kProgressType);
  const uint32_t type = w.type(&kType);
  es::WValue equipped = dn::writeStringArray(w, _equipped);
  es::WValue unlocked = dn::writeStringHashSet(w, dn::stringHashSetLayout(), _unlockedAbil_inGameNames);
  std::vector<std::pair<es::WValue, es::WValue>> pairs;
  pairs.reserve(_abilProgress_data.size());
  for (const auto& [name, data] : _abilProgress_data) {
    pairs.emplace_back(w.string(name),
                       es::ObjectWriter::ref(w.object(progressType, {es::WValue::int32(data._maxUnockedUpgrade_ix)})));
  }
  es::WValue progressMap = dn::writeDictionary(w, progressMapLayout(), pairs);
  // The values stand in the order of the fields declared in kType; swapping two here would store
  // them under each other's names.
  return w.finish(w.object(type, {equipped, unlocked, progressMap}));
}

}  // namespace hw
