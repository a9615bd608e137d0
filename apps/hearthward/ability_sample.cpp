/*
 * Stages one player ability in a running world so it can be watched and inspected: a knight, three
 * foes in front of him and two villagers behind. The constructor does the staging in order: types
 * registered, camera moved to its own rig, knight instantiated, ability looked up and put in his
 * slots, figures placed, and last a trigger object activated. That trigger later hands the ability
 * to the knight's brain from its update. The villagers are also published to the world as its
 * villager group service. The sample keeps handles to its characters, and the accessors resolve
 * them again on every call.
 */
#include "apps/hearthward/ability_sample.h"

#include <bit>
#include <optional>

#include <glm/gtc/quaternion.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/render/render_assets.h"
#include "engine/render/renderer.h"
#include "game/combat/CharStatsCurves.h"
#include "game/combat/Character.h"
#include "game/combat/Character_Incapacitations.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/player/I_VillagerGroup.h"
#include "game/player/PlayerAbilBrain.h"
#include "game/player/PlayerCamera_Shaker.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/PlayerKnightLocomotion.h"

namespace hw::demo {

// Matches the in-game name over the whole catalogue first, then the class name of the player
// abilities, so an in-game name wins when both would match. Gives null when neither does.
const AbilityInfo* findSampleAbility(const AbilityManager& catalogue, const std::string& name) {
  for (const AbilityInfo& info : catalogue.entries())
    if (info.inGameName == name) return &info;
  for (AbilityClass type : catalogue.getPlayerType_abils_copy())
    if (type && type->name == name) return catalogue.getAbilityInfo(type);
  return nullptr;
}

// Lists only entries marked usable by the player. findSampleAbility does not test that mark, so a
// name absent from this list may still be found.
std::vector<std::string> sampleAbilityNames(const AbilityManager& catalogue) {
  std::vector<std::string> names;
  for (const AbilityInfo& info : catalogue.entries())
    if (info._isUsableByPlayer) names.push_back(info.inGameName);
  return names;
}

namespace {

using namespace engine;

/// A figure of the sample: a straw foe (a monster) or a villager; it stands still.
class SampleFigure : public Character {
 public:
  SampleFigure() { set_Level_1based(1); }
  void make(CombatantKind kind, const char* curves) {
    _combatantKind = kind;
    set_statCurves(CharStatsCurves::shared(curves));
  }
  void setBody(CharacterBodypart part, GameObject* go) { _body[static_cast<size_t>(part)] = go; }
  void setIncap(Character_Incapacitations* i) { _incapacitations = i; }
  void addRenderer(Renderer* r) { _renderers.emplace_back(r); }

 protected:
  // The empty overrides keep a figure passive: nothing here moves it, and running out of health
  // triggers no removal or death behaviour of its own.
  void CharacterAwake() override {}
  void CharacterUpdate() override {}
  void OnZeroHealth() override {}
  // Hits blink in a warm tint and heals in green, so the two can be told apart on screen.
  void OnHit(float, glm::vec3) override { BlinkMaterialWithColor({1.0f, 0.85f, 0.6f, 1.0f}, 0.06f, 0.3f); }
  void OnHealed(float, glm::vec3) override { BlinkMaterialWithColor({0.6f, 1.0f, 0.6f, 1.0f}, 0.06f, 0.3f); }
};

class SampleVillager : public SampleFigure, public I_VillagerCharacter {};

/// The scene's villager group: the sample's villagers, offered as the world's villager group.
class SampleVillagerGroup : public Component, public I_VillagerGroup {
 public:
  std::vector<Handle<Character>> members;
  // Counts every member, even one about to die or whose handle is empty, while
  // copy_livingVillagers leaves those out. With two members and one dying, this gives 2 and the
  // copied list holds 1.
  int32_t numRegisteredVillagers() const override { return static_cast<int32_t>(members.size()); }
  void SetDestinations_forVillagers(glm::vec3) override {}
  void copy_livingVillagers(std::vector<Character*>& out) const override {
    out.clear();
    for (const auto& h : members)
      if (Character* c = h.get(); c && !c->is_will_die()) out.push_back(c);
  }

 protected:
  // Attaching and detaching are a pair: without the detach, the service would still point at this
  // group after its destruction.
  void onCreated() override { world().attachService<I_VillagerGroup>(this); }
  void onDestroyed() override { world().detachService<I_VillagerGroup>(this); }
};

/// Fires the ability at its frame, as the action button would.
class SampleTrigger : public Monobehoover {
 public:
  Handle<PlayerCharacter> knight;
  const AbilityInfo* info = nullptr;

 protected:
  void Update_callback() override {
    // The equality test lets a single update through: with a kFireFrame of 3, updates 1 and 2
    // return, the third fires and the fourth returns again. If the knight, his brain or the info
    // is missing on that update, there is no second try.
    if (++frame_ != kFireFrame) return;
    PlayerCharacter* k = knight.get();
    auto* brain = k ? dynamic_cast<PlayerAbilBrain*>(k->playerAbilBrain()) : nullptr;
    if (brain && info) brain->useAbility(*info);
  }

 private:
  int frame_ = 0;
};

SampleFigure* makeFigure(World& world, const char* name, glm::vec3 at, bool villager) {
  // Created inactive and activated on the last step, so curves, body parts, collider and renderers
  // are in place before the figure goes live.
  GameObject* go = world.createObject(name, nullptr, false);
  go->transform().setPosition(at);
  go->transform().setRotation(glm::quat(glm::radians(glm::vec3(0, 180, 0))));  // facing the camera
  // The mask holds a layer as a bit, while setLayer takes its index: a mask of 512 (bit 9) gives
  // 9. With several bits set, the lowest would be taken.
  go->setLayer(std::countr_zero(villager ? QuickLayerMask::get().villager : QuickLayerMask::get().monster));
  auto* incap = go->addComponent<Character_Incapacitations>();
  SampleFigure* c = villager ? go->addComponent<SampleVillager>() : go->addComponent<SampleFigure>();
  c->make(villager ? CombatantKind::Villager : CombatantKind::Monster, villager ? "villager" : "skeleton");
  c->setIncap(incap);
  auto* col = go->addComponent<physics::CapsuleCollider>();
  col->radius = 0.4f;
  col->height = villager ? 1.4f : 2.2f;
  // Half the collider's height (0.7 of 1.4, 1.1 of 2.2), which puts the capsule's lower end at the
  // figure's origin, on the ground.
  col->center = {0, villager ? 0.7f : 1.1f, 0};
  GameObject* chest = world.createObject("Chest", go);
  chest->transform().setLocalPosition({0, villager ? 1.0f : 1.4f, 0});
  c->setBody(CharacterBodypart::chestBone_Transf, chest);
  // Left at the figure's origin, so the feet anchor is at ground level.
  GameObject* feet = world.createObject("Feet", go);
  c->setBody(CharacterBodypart::feet_Transf, feet);
  if (villager) {
    GameObject* body = world.createObject("Body", go);
    body->transform().setLocalPosition({0, 0.7f, 0});
    body->transform().setLocalScale({0.55f, 0.7f, 0.55f});
    auto* mr = body->addComponent<MeshRenderer>();
    mr->mesh = RenderAssets::primitive(PrimitiveType::Capsule);
    mr->setSharedMaterial(RenderAssets::material("dummy_straw"));
    c->addRenderer(mr);
    GameObject* hat = world.createObject("Hat", go);
    hat->transform().setLocalPosition({0, 1.5f, 0});
    hat->transform().setLocalScale({0.6f, 0.12f, 0.6f});
    auto* hr = hat->addComponent<MeshRenderer>();
    hr->mesh = RenderAssets::primitive(PrimitiveType::Cylinder);
    hr->setSharedMaterial(RenderAssets::material("moss"));
    c->addRenderer(hr);
  } else if (const content::Template* t = content::Template::find("Training Dummy")) {
    // The dummy's renderers are handed to the figure just as the villager's body and hat are.
    // Without the template the foe still has its stats and collider, but no mesh.
    if (GameObject* b = t->instantiate(world, go))
      for (Renderer* r : b->getComponentsInChildren<Renderer>(true)) c->addRenderer(r);
  }
  go->setActive(true);
  return c;
}

}  // namespace

// Must run before the first addComponent of these types, which is why the constructor calls it
// first.
void registerAbilitySampleTypes() {
  auto& r = TypeRegistry::instance();
  r.add<SampleFigure, Character>("AbilitySampleFigure");
  r.add<SampleVillager, SampleFigure>("AbilitySampleVillager");
  r.add<SampleVillagerGroup, Component>("AbilitySampleVillagerGroup");
  r.add<SampleTrigger, Monobehoover>("AbilitySampleTrigger");
}

AbilitySample::AbilitySample(World& world, const std::string& ability, bool amongMonsters) {
  registerAbilitySampleTypes();
  GameObject* start = nullptr;
  if (Scene* scene = world.activeScene())
    for (GameObject* g : scene->rootObjects()) {
      // Only root objects are searched, and the last "Start Point" wins. The scene's own knight is
      // switched off because another is instantiated from the template below.
      if (g->name() == "Start Point") start = g;
      if (g->name() == "Knight") g->setActive(false);
    }
  Camera* cam = world.mainCamera();
  GameObject* cameraGo = cam ? &cam->gameObject() : nullptr;
  const glm::vec3 at = start ? start->transform().position() : glm::vec3(0, 0, -10);
  if (cameraGo) {
    // Off the knight's right side and a little behind, looking across him at his foes, so none of
    // them hides behind him: the scene's camera leaves its rig for one of the sample's own (the
    // shaker moves it under that rig).
    GameObject* rig = world.createObject("Ability Sample Camera Rig");
    // Offsets are relative to the start: from the fallback (0, 0, -10) the rig stands at (6, 4.8,
    // -12.6) and looks at (-0.2, 0.8, -8.7).
    rig->transform().setPosition(at + glm::vec3(6.0f, 4.8f, -2.6f));
    rig->transform().lookAt(at + glm::vec3(-0.2f, 0.8f, 1.3f));
    cameraGo->setParent(rig, false);
    // Clearing the local pose makes the camera take the rig's position and aim exactly.
    cameraGo->transform().setLocalPosition(glm::vec3(0));
    cameraGo->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    cameraGo->addComponent<PlayerCamera_Shaker>();
  }

  const content::Template* knightTemplate = content::Template::find("Knight");
  GameObject* knightGo = knightTemplate ? knightTemplate->instantiate(world, at, glm::quat(1, 0, 0, 0)) : nullptr;
  PlayerCharacter* knight = knightGo ? knightGo->getComponent<PlayerCharacter>() : nullptr;
  if (!knight) {
    log::error("ability sample: the template \"Knight\" gave no knight");
    // Leaves early with no foes, villagers or trigger, so the accessors then give null and empty
    // lists.
    return;
  }
  knight_ = Handle<Component>(knight);
  knight->set_playerCamera(cam);
  if (PlayerKnightLocomotion* loco = knight->playerLocomotion()) loco->_playerOnSpawn_startLocation = start;

  AbilityManager* catalogue = AbilityManager::instance();
  const AbilityInfo* info = catalogue ? findSampleAbility(*catalogue, ability) : nullptr;
  // Tells that the catalogue has the ability; it is settled here, before the trigger has run.
  fires_ = info != nullptr;
  if (!info) log::error("ability sample: the catalogue has no ability \"" + ability + "\"; nothing is fired");
  auto* brain = dynamic_cast<PlayerAbilBrain*>(knight->playerAbilBrain());
  // Uses the entry's in-game name rather than the requested text, which may have been a class
  // name.
  const std::optional<std::string> name = info ? std::optional<std::string>(info->inGameName) : std::nullopt;
  // All eight slots carry the same name, or none when the lookup failed. The vector lives inside
  // the first callable, so the pointer it returns is good only while that callable exists.
  if (brain)
    brain->set_playerAbilitiesInfo({[names = std::vector<std::optional<std::string>>(8, name)] { return &names; },
                                    [](const std::string&) { return std::nullopt; }});

  // Foes in front of the knight (toward +z), villagers behind him.
  auto* group = world.createObject("Villager Group")->addComponent<SampleVillagerGroup>();
  const glm::vec3 foeSpots[] = {{-1.3f, 0, 1.7f}, {1.3f, 0, 1.7f}, {0.2f, 0, 2.6f}};
  const char* kinds[] = {"Toad", "Spear Orc", "Skeleton"};  // the tall skeleton stands at the back
  for (size_t i = 0; i < 3; ++i) {
    if (!amongMonsters) {
      foes_.emplace_back(makeFigure(world, "Foe", at + foeSpots[i], false));
      continue;
    }
    const content::Template* t = content::Template::find(kinds[i]);
    // Turned half round about y, so the monster looks toward -z, back at the knight.
    GameObject* go = t ? t->instantiate(world, at + foeSpots[i], glm::quat(glm::radians(glm::vec3(0, 180, 0)))) : nullptr;
    Character* foe = go ? go->getComponent<Character>() : nullptr;
    if (!foe) log::error(std::string("ability sample: the template \"") + kinds[i] + "\" gave no monster");
    // A failed template still adds an empty handle, which foes() skips.
    foes_.emplace_back(foe);
  }
  const glm::vec3 villagerSpots[] = {{-2.3f, 0, -0.6f}, {-1.2f, 0, -2.2f}};
  for (glm::vec3 d : villagerSpots) {
    SampleFigure* v = makeFigure(world, "Villager", at + d, true);
    villagers_.emplace_back(v);
    // The same figure goes into two lists: villagers_ serves the sample's accessor, the group's
    // members serve code that asks the world for villagers.
    group->members.emplace_back(v);
  }
  if (info && info->abilType())
    CharacterAbility::OnAbility_EquippedByPlayer(knight, info->abilType());

  // Inactive until its knight and info are set, so its frame count starts with both in place.
  GameObject* trigger = world.createObject("Ability Trigger", nullptr, false);
  auto* t = trigger->addComponent<SampleTrigger>();
  t->knight = knight;
  t->info = info;
  trigger->setActive(true);
}

// The handle is held as a plain Component, hence the cast; null once the knight is gone.
PlayerCharacter* AbilitySample::knight() const { return dynamic_cast<PlayerCharacter*>(knight_.get()); }

// Positions in the result need not match the spawn order: if the second foe is gone, the third
// moves to index 1.
std::vector<Character*> AbilitySample::foes() const {
  std::vector<Character*> out;
  for (const auto& h : foes_)
    if (auto* c = dynamic_cast<Character*>(h.get())) out.push_back(c);
  return out;
}

// Unlike the group's copy_livingVillagers, this keeps villagers that are about to die, as long as
// their objects exist.
std::vector<Character*> AbilitySample::villagers() const {
  std::vector<Character*> out;
  for (const auto& h : villagers_)
    if (auto* c = dynamic_cast<Character*>(h.get())) out.push_back(c);
  return out;
}

}  // namespace hw::demo
