/*
 * Builds a small staged fight line-up and then plays a pause and a tap on it. The HudSample
 * constructor works in a fixed order: types, ability catalogue, panel, nameplate manager,
 * monsters, and last the director that runs the script. The monsters' brains keep pointers into
 * the catalogue that HudSample owns, and the global AbilityManager is pointed at the same object,
 * so the destructor withdraws it again. The director knows only the nameplate to tap and counts
 * its own updates.
 */
#include "apps/hearthward/hud_sample.h"

#include <string>

#include "engine/content/data_assets.h"
#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/combat/abilities/I_AbilityBrain.h"
#include "game/combat/hud/CharacterNameplate.h"
#include "game/combat/hud/CharacterSelectionMarker.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "game/combat/hud/Healthbar_UI_2D.h"
#include "game/combat/hud/register_combat_hud.h"
#include "game/foundation/Core.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/register_presentation.h"
#include "game/presentation/ui/CoreUI.h"
#include "game/presentation/ui/register_presentation_ui.h"
#include "game/screens/Char_InfoPanel.h"
#include "game/screens/register_screens.h"

namespace hw::demo {

namespace {

using namespace engine;

constexpr float kHeadPoint = 3.0f;  // the nameplate point above a monster's origin

/// A monster of the sample: a training dummy body, a nameplate point and a ring; it only stands.
class HudSampleMonster : public Character {
 public:
  // Curves and kind are set at construction, so they are in place before setUp, the level and the
  // activation that follow.
  HudSampleMonster() {
    set_statCurves(CharStatsCurves::shared("skeleton"));
    _combatantKind = CombatantKind::Monster;
  }
  // Called while the monster's object is still inactive, so the name, portrait, nameplate point
  // and brain are there when it is switched on.
  void setUp(const std::string& name, GameObject* nameplatePoint, Component* brain) {
    _inGameName = name;
    _portrait.name = "portraits/training_dummy";
    _nameplatesTransf = nameplatePoint;
    _abilityBrain = brain;
  }

 protected:
  void CharacterAwake() override {}
  void CharacterUpdate() override {}
  // Empty like its neighbours: this class adds no reaction of its own to a hit, a heal or running
  // out of health.
  void OnZeroHealth() override {}
  void OnHit(float, glm::vec3) override {}
  void OnHealed(float, glm::vec3) override {}
};

/// Names the catalogue rows a sample monster "can use", for the information panel's pages.
class HudSampleBrain : public Component, public I_AbilityBrain {
 public:
  // Borrowed pointers to catalogue rows; they hold only as long as the catalogue HudSample owns.
  std::vector<const AbilityInfo*> infos;
  void internal_fill_ExtraParams_forAbility(AbilityParamTable&, AbilityClass) override {}
  std::vector<const AbilityInfo*> abil_infos_copy() override { return infos; }
};

/// The script: pause for inspection, then a finger down and up on the tapped nameplate.
class HudSampleDirector : public Monobehoover {
 public:
  // Filled in before the director is activated; it may be null when no manager or nameplate could
  // be made, and the tap is then skipped.
  Handle<CharacterNameplate> tapped;
  int frame = 0;

 protected:
  // Counts updates, not seconds, and the first update is frame 1. The tap at 50 and 52 comes after
  // the pause at 30, so the script relies on these updates going on while the game is paused.
  void Update_callback() override {
    ++frame;
    if (frame == kHudPauseFrame) {
      Core::PauseGame(true);
      if (FloatingNameplates_Manager* m = FloatingNameplates_Manager::instance()) m->nameplates_canRespondToPress(true);
    }
    if (frame == kHudTapDownFrame || frame == kHudTapUpFrame) {
      CharacterNameplate* plate = tapped.get();
      ui::RectTransform* rt = plate ? plate->transf() : nullptr;
      if (!rt) return;
      // The centre is worked out anew for the press and for the release, so both land on the plate
      // even if it moved in the two frames between.
      const glm::vec2 at = ui::screenRectOf(*rt, nullptr).center();
      world().input().push(
          {frame == kHudTapDownFrame ? InputEvent::Kind::FingerDown : InputEvent::Kind::FingerUp, 0, at, {}});
    }
  }
};

// Keys and values are parallel lists: the first key goes with the first row, so HudSampleSlam is
// "Grave Slam". Inside a row, _keys and _vals pair up the same way, giving the _shownDmg named in
// the description 42 for the slam and 18 for the howl. The two type keys must stay equal to the
// names registered in registerHudSampleTypes.
constexpr const char* kHudCatalogue = R"({"format": "hearthward.data", "version": 1, "type": "AbilityManager",
  "fields": {
    "typeToInfo_keys": ["HudSampleSlam", "HudSampleHowl"],
    "typeToInfo_values": [
      {"inGameName": "Grave Slam", "gist": "Physical", "_isFor_TestingGame": true, "thumbnail": "abilities/DenialStomp",
       "description": "Pounds the ground in front of it for <(int)_shownDmg> damage.",
       "_keys": ["_shownDmg"], "_vals": [{"_defaultVal": 42}]},
      {"inGameName": "Bone Howl", "gist": "Grim", "_isFor_TestingGame": true, "thumbnail": "monster_abilities/DeterringGrowl",
       "description": "Calls the restless dead: nearby foes lose <(int)_shownDmg> health over 3 seconds.",
       "_keys": ["_shownDmg"], "_vals": [{"_defaultVal": 18}]}
    ]}})";

// Empty ability types that exist so the catalogue's two keys name registered classes.
class HudSampleSlam : public CharacterAbility {};
class HudSampleHowl : public CharacterAbility {};

// Building blocks -------------------------------------------------------------------------------------

ui::RectTransform* rect(World& w, const std::string& name, GameObject* parent, glm::vec2 aMin, glm::vec2 aMax,
                        glm::vec2 offMin, glm::vec2 offMax, bool active = true) {
  auto* rt = w.createObject(name, parent, active)->addComponent<ui::RectTransform>();
  rt->setAnchors(aMin, aMax);
  rt->setOffsetMin(offMin);
  rt->setOffsetMax(offMax);
  return rt;
}

/// The nameplate template: the content template "Monster Nameplate", made once and put away.
GameObject* makeNameplateTemplate(World& w) {
  const content::Template* t = content::Template::find("Monster Nameplate");
  GameObject* go = t ? t->instantiate(w) : nullptr;
  // Without the template the manager simply gets a null prefab; nothing is logged here.
  if (!go) return nullptr;
  // Switched off because it serves only as the pattern for the monsters' plates and should not
  // show as one itself.
  go->setActive(false);
  return go;
}

/// The nameplates' area: an overlay canvas in screen pixels, with the manager.
void buildNameplates(World& w) {
  GameObject* canvasGo = w.createObject("Nameplates Canvas");
  canvasGo->addComponent<ui::RectTransform>();
  // Below the panel canvas, which uses 8, so an open information panel covers the nameplates.
  canvasGo->addComponent<ui::Canvas>()->sortingOrder = 4;
  ui::UiSystem::ensure(w).refreshCanvases();
  // Anchors from 0 to 1 with zero offsets stretch the area over the whole canvas.
  auto* area = rect(w, kHudNameplateAreaName, canvasGo, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  // Created inactive so that the prefab and the area are assigned before the manager is switched
  // on.
  GameObject* managerGo = w.createObject("Floating Nameplates", nullptr, false);
  auto* manager = managerGo->addComponent<FloatingNameplates_Manager>();
  manager->_monsterNameplatePrefab = makeNameplateTemplate(w);
  manager->_area = area;
  managerGo->setActive(true);
}

/// The monster information panel: the content template "Monster Info Panel" on its own canvas
/// (1280 x 720 reference, scaled by height), at the right of the screen, with CoreUI pointing at it.
void buildInfoPanel(World& w) {
  GameObject* canvasGo = w.createObject("Panels Canvas");
  canvasGo->addComponent<ui::RectTransform>();
  canvasGo->addComponent<ui::Canvas>()->sortingOrder = 8;
  auto* scaler = canvasGo->addComponent<ui::CanvasScaler>();
  scaler->referenceResolution = {1280, 720};
  // Matching height alone means a 1920 x 1080 screen scales the panel by 1080 / 720 = 1.5,
  // whatever its width.
  scaler->matchWidthOrHeight = 1;
  ui::UiSystem::ensure(w).refreshCanvases();
  const content::Template* t = content::Template::find(kHudInfoPanelName);
  GameObject* holder = t ? t->instantiate(w, canvasGo) : nullptr;
  Char_InfoPanel* panel = holder ? holder->getComponentInChildren<Char_InfoPanel>(true) : nullptr;
  // With no panel, CoreUI is not created at all, and the rest of the sample is still built.
  if (!panel) {
    log::error("hud sample: the template \"" + std::string(kHudInfoPanelName) + "\" gave no information panel");
    return;
  }
  GameObject* uiGo = w.createObject("CoreUI", nullptr, false);
  auto* core = uiGo->addComponent<CoreUI>();
  // Set while the object is inactive, so CoreUI already has its panel when it is switched on.
  core->_monster_infoPanel = InterfaceHandle<I_MonsterInfoPanel>(panel);
  uiGo->setActive(true);
}

}  // namespace

// The constructor calls this first, since the catalogue text and the components created later
// refer to these types.
void registerHudSampleTypes() {
  registerCombatHudTypes();
  registerPresentationTypes();
  registerPresentationUiTypes();
  registerScreensTypes();
  auto& r = TypeRegistry::instance();
  r.add<HudSampleMonster, Character>("HudSampleMonster");
  r.add<HudSampleBrain, Component>("HudSampleBrain");
  r.add<HudSampleDirector, Monobehoover>("HudSampleDirector");
  r.add<HudSampleSlam, CharacterAbility>("HudSampleSlam");
  r.add<HudSampleHowl, CharacterAbility>("HudSampleHowl");
}

HudSample::HudSample(World& world) {
  registerHudSampleTypes();
  content::ContentReport report;
  // Problems in the text are collected in the report and logged one by one below; they do not
  // throw here.
  std::unique_ptr<DataAsset> asset = DataAssets::fromText(AbilityManager::kAssetName, kHudCatalogue, report);
  for (const auto& issue : report.issues) log::error("hud sample: " + issue.line());
  catalogue_.reset(dynamic_cast<AbilityManager*>(asset.release()));
  // Only a raw pointer is handed over; catalogue_ stays the owner.
  AbilityManager::useCatalogue(catalogue_.get());

  if (const content::Template* dome = content::Template::find("Sky Dome")) dome->instantiate(world);
  buildInfoPanel(world);
  buildNameplates(world);
  // Read after buildNameplates, which creates the manager; the uses below still allow for null.
  FloatingNameplates_Manager* manager = FloatingNameplates_Manager::instance();

  const content::Template* body = content::Template::find("Training Dummy");
  const content::Template* ring = content::Template::find("Selection Ring");
  const glm::vec4 ringColours[3] = {{1.0f, 0.85f, 0.3f, 1}, {0.95f, 0.25f, 0.15f, 1}, {1.0f, 0.85f, 0.3f, 1}};
  CharacterNameplate* tapped = nullptr;
  for (int i = 0; i < 3; ++i) {
    const HudMonsterSpec& spec = kHudMonsters[i];
    // Kept inactive until the body, brain, monster component and level are all in place.
    GameObject* go = world.createObject(spec.name, nullptr, false);
    go->transform().setPosition(spec.at);
    go->transform().setRotation(lookRotation(glm::vec3(0, 0, -1)));
    if (body) body->instantiate(world, go);
    GameObject* point = world.createObject("Nameplate Point", go);
    point->transform().setLocalPosition({0, kHeadPoint, 0});
    auto* brain = go->addComponent<HudSampleBrain>();
    // The first monster gets one row and the others get both: for i = 0 "Grave Slam" is added
    // while the list is empty, then "Bone Howl" is refused. This gives the panel a short and a
    // longer ability list to show.
    for (const AbilityInfo& info : catalogue_->entries())
      if (i != 0 || brain->infos.empty()) brain->infos.push_back(&info);
    auto* monster = go->addComponent<HudSampleMonster>();
    monster->setUp(spec.name, point, brain);
    monster->set_Level_1based(spec.level);
    go->setActive(true);
    monsters_[i] = Handle<Component>(monster);
    if (ring) {
      GameObject* r = ring->instantiate(world, go);
      if (auto* marker = r ? r->getComponent<CharacterSelectionMarker>() : nullptr) {
        marker->_myCharacter = monster;
        marker->FadeColorTo(ringColours[i], 3);
      }
    }
    // Wounds to show on the bars: a raised maximum leaves health short of it, and shields.
    CharacterStats& stats = monster->character_stats();
    // Read once before any change, so the fractions below refer to the original maximum. If it
    // were 100, the first monster's maximum would grow by 60, and the second's by 35 with an
    // absorb of 15.
    const float max = stats.get_statMaximum(StatName::health);
    if (i == 0) stats.add_to_maxStat(StatName::health, max * 0.6f);
    if (i == 1) {
      stats.add_to_maxStat(StatName::health, max * 0.35f);
      stats.Add_a_statAbsorb(*monster, StatName::health, max * 0.15f, -1);
    }
    // The third monster gets an absorb with a negative amount, -20 for a maximum of 100, and its
    // maximum is left alone.
    if (i == 2) stats.Add_a_statAbsorb(*monster, StatName::health, -max * 0.2f, -1);
    CharacterNameplate* plate = manager ? manager->CreateNameplate_forChar(*monster) : nullptr;
    if (i == kHudTappedMonster) tapped = plate;
  }
  // Made last and inactive, so its count starts once the scene is complete and its target is set.
  GameObject* directorGo = world.createObject("HUD Sample", nullptr, false);
  auto* director = directorGo->addComponent<HudSampleDirector>();
  director->tapped = tapped;
  directorGo->setActive(true);
}

HudSample::~HudSample() {
  // Withdrawn only while it is still the current one, so a catalogue installed later by someone
  // else stays. This body runs before catalogue_ is freed, which keeps the global pointer from
  // dangling.
  if (AbilityManager::instance() == catalogue_.get()) AbilityManager::useCatalogue(nullptr);
}

// Null for an index outside 0 to 2, and also when the handle no longer yields a monster.
Character* HudSample::monster(int i) const {
  return i >= 0 && i < 3 ? dynamic_cast<Character*>(monsters_[i].get()) : nullptr;
}

}  // namespace hw::demo
