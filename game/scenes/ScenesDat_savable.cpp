/*
 * Converts the scene-progress record to and from a stored object, reading its members by name and
 * writing them in the order of a fixed class description. The list of recently decreased scenes
 * may be missing: reading keeps that as an empty optional, and writing turns it into a stored
 * null. Deserialize does not fill it in itself; OnAfterDeserialized has to be called for that.
 */
#include "game/scenes/ScenesDat_savable.h"

#include "engine/serialization/dotnet_collections.h"
#include "engine/serialization/object_reader.h"
#include "engine/serialization/object_writer.h"
#include "game/progression/SavedRecordFormat.h"
#include "game/scenes/SwitchingScenes.h"

namespace hw::SceneLoading {

namespace es = engine::serialization;
namespace dn = engine::serialization::dotnet;

namespace {

// A null list becomes an empty one, and a null text becomes "" without losing its place: "a",
// null, "b" gives "a", "", "b".
std::vector<std::string> texts(std::optional<std::vector<std::optional<std::string>>>&& list) {
  std::vector<std::string> out;
  if (!list) return out;
  out.reserve(list->size());
  for (auto& s : *list) out.push_back(s ? std::move(*s) : std::string());
  return out;
}

}  // namespace

ScenesDat_savable::ScenesDat_savable(const std::vector<std::string>& names)
    : scenes_forWhenWin(names),
      scenes_forWhenLoss(names),
      latestScene(SwitchingScenes::firstEver_scene),
      recentlyDecreased_scenes(std::vector<std::string>{}) {}

void ScenesDat_savable::OnAfterDeserialized() {
  if (!recentlyDecreased_scenes) recentlyDecreased_scenes.emplace();
}

ScenesDat_savable ScenesDat_savable::Deserialize(es::ObjectReader& r) {
  // The empty name list only satisfies the constructor; each member is overwritten below.
  ScenesDat_savable s({});
  es::ClassRef c = r.asClass(r.root(), "SceneLoading.ScenesDat_savable");
  s.scenes_forWhenWin = texts(dn::readStringList(r, r.member(c, "scenes_forWhenWin")));
  s.scenes_forWhenLoss = texts(dn::readStringList(r, r.member(c, "scenes_forWhenLoss")));
  s.latestScene = r.string(r.member(c, "latestScene")).value_or(std::string());
  s.latestScene_isUnstable = r.boolean(r.member(c, "latestScene_isUnstable"));
  // The constructor leaves this list present but empty, so it is cleared first. Otherwise a member
  // that is absent or null in the file would look like a stored empty list.
  s.recentlyDecreased_scenes.reset();
  if (const es::Value* v = r.findMember(c, "recentlyDecreased_scenes")) {
    if (auto list = dn::readStringList(r, *v)) s.recentlyDecreased_scenes = texts(std::move(list));
  }
  return s;
}

std::vector<uint8_t> ScenesDat_savable::Serialize() const {
  const dn::ListLayout& list = dn::stringListLayout();
  // The members stand in the same order as the values given to w.object below. The values carry no
  // names, so a change to one order needs the same change in the other.
  static const es::ClassType kType{"SceneLoading.ScenesDat_savable",
                                   std::string(kGameModule_libraryName),
                                   {{"scenes_forWhenWin", es::TypeRef::systemClass(list.list.name)},
                                    {"scenes_forWhenLoss", es::TypeRef::systemClass(list.list.name)},
                                    {"latestScene", es::TypeRef::string()},
                                    {"latestScene_isUnstable", es::TypeRef::primitive(es::PrimitiveType::Boolean)},
                                    {"recentlyDecreased_scenes", es::TypeRef::systemClass(list.list.name)}}};
  es::ObjectWriter w;
  const uint32_t type = w.type(&kType);
  es::WValue win = dn::writeStringList(w, list, scenes_forWhenWin);
  es::WValue loss = dn::writeStringList(w, list, scenes_forWhenLoss);
  es::WValue latest = w.string(latestScene);
  es::WValue decreased =
      recentlyDecreased_scenes ? dn::writeStringList(w, list, *recentlyDecreased_scenes) : es::WValue::null();
  return w.finish(w.object(type, {win, loss, latest, es::WValue::boolean(latestScene_isUnstable), decreased}));
}

}  // namespace hw::SceneLoading
