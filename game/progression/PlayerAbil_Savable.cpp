#include "game/progression/PlayerAbil_Savable.h"

#include <unordered_set>

#include "engine/serialization/object_reader.h"
#include "engine/serialization/object_writer.h"
#include "game/progression/SavedRecordFormat.h"

namespace hw {

namespace es = engine::serialization;
namespace dn = engine::serialization::dotnet;

PlayerAbil_Savable PlayerAbil_Savable::Deserialize(es::ObjectReader& r) {
  PlayerAbil_Savable s;
  es::ClassRef c = r.asClass(r.root(), "PlayerAbil_Savable");
  s._equipped = dn::readStringArray(r, r.member(c, "_equipped")).value_or(std::vector<std::optional<std::string>>{});
  s._unlockedAbil_inGameNames =
      dn::readStringHashSet(r, r.member(c, "_unlockedAbil_inGameNames")).value_or(std::vector<std::string>{});
  std::unordered_set<std::string> keys;
  dn::readDictionary(r, r.member(c, "_abilProgress_data"), dn::Type::string(), gameClass("AbilProgress_Data"),
                     [&](const es::Value& k, const es::Value& v) {
                       std::string name = r.nonNullString(k);
                       es::ClassRef p = r.asClassOrNull(v, "AbilProgress_Data");
                       AbilProgress_Data data(p ? r.int32(r.member(p, "_maxUnockedUpgrade_ix")) : -1);
                       if (!r.ok()) return;
                       if (!keys.insert(name).second) return r.fail("a dictionary key stored twice");
                       s._abilProgress_data.emplace_back(std::move(name), data);
                     });
  return s;
}

std::vector<uint8_t> PlayerAbil_Savable::Serialize() const {
  es::ObjectWriter w;
  const dn::Type str = dn::Type::string();
  const dn::Type progress = gameClass("AbilProgress_Data");
  uint32_t progressType = w.type(es::ClassType{"AbilProgress_Data", std::string(kGameModule_libraryName),
                                               {{"_maxUnockedUpgrade_ix", es::TypeRef::primitive(es::PrimitiveType::Int32)}}});
  uint32_t type = w.type(es::ClassType{
      "PlayerAbil_Savable", std::string(kGameModule_libraryName),
      {{"_equipped", es::TypeRef::stringArray()},
       {"_unlockedAbil_inGameNames", es::TypeRef::userClass(dn::hashSetName(str), std::string(es::kSystemCore))},
       {"_abilProgress_data", es::TypeRef::systemClass(dn::dictionaryName(str, progress))}}});
  es::WValue equipped = dn::writeStringArray(w, _equipped);
  es::WValue unlocked = dn::writeStringHashSet(w, _unlockedAbil_inGameNames);
  std::vector<std::pair<es::WValue, es::WValue>> pairs;
  for (const auto& [name, data] : _abilProgress_data) {
    pairs.emplace_back(w.string(name),
                       es::ObjectWriter::ref(w.object(progressType, {es::WValue::int32(data._maxUnockedUpgrade_ix)})));
  }
  es::WValue progressMap = dn::writeDictionary(w, str, progress, std::move(pairs));
  return w.finish(w.object(type, {equipped, unlocked, progressMap}));
}

}  // namespace hw
