/*
 * Converts the perks record to and from its saved object graph. Deserialize looks up both members
 * by name and puts an empty list where one yields no value, leaving the slot count to
 * OnAfterLoadFromDisk; Serialize writes the same two members under the same names.
 */
#include "game/progression/PlayerPerks_Savable.h"

#include "engine/serialization/object_reader.h"
#include "engine/serialization/object_writer.h"
#include "game/progression/SavedRecordFormat.h"

namespace hw {

namespace es = engine::serialization;
namespace dn = engine::serialization::dotnet;

PlayerPerks_Savable PlayerPerks_Savable::Deserialize(es::ObjectReader& r) {
  PlayerPerks_Savable s;
  es::ClassRef c = r.asClass(r.root(), "PlayerPerks_Savable");
  s._equipped = dn::readStringArray(r, r.member(c, "_equipped")).value_or(std::vector<std::optional<std::string>>{});
  s._unlockedPerk_inGameNames =
      dn::readStringHashSet(r, r.member(c, "_unlockedPerk_inGameNames"), dn::stringHashSetLayout())
          .value_or(std::vector<std::string>{});
  return s;
}

std::vector<uint8_t> PlayerPerks_Savable::Serialize() const {
  // The values given to w.object() below carry no names, so they must keep the member order
  // declared here: equipped first, unlocked second.
  static const es::ClassType kType{
      "PlayerPerks_Savable",
      std::string(kGameModule_libraryName),
      {{"_equipped", es::TypeRef::stringArray()},
       {"_unlockedPerk_inGameNames",
        es::TypeRef::userClass(dn::stringHashSetLayout().empty.name, std::string(es::kSystemCore))}}};
  es::ObjectWriter w;
  uint32_t type = w.type(&kType);
  es::WValue equipped = dn::writeStringArray(w, _equipped);
  es::WValue unlocked = dn::writeStringHashSet(w, dn::stringHashSetLayout(), _unlockedPerk_inGameNames);
  return w.finish(w.object(type, {equipped, unlocked}));
}

}  // namespace hw
