#include "apps/hearthward/hud_sample.h"

#include <string>

#include "apps/hearthward/ui_sample.h"
#include "engine/content/data_assets.h"
#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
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
#include "game/presentation/ui/PageScroller.h"
#include "game/presentation/ui/register_presentation_ui.h"
#include "game/screens/CharInfoPanel_ExplanationsManager.h"
#include "game/screens/CharInfoPanel_StatButton.h"
#include "game/screens/Char_InfoPanel.h"
#include "game/screens/ExplanationPopupPanel.h"
#include "game/screens/register_screens.h"

namespace hw::demo {

namespace {

using namespace engine;

constexpr float kHeadPoint = 3.0f;  // the nameplate point above a monster's origin

/// A monster of the sample: a training dummy body, a nameplate point and a ring; it only stands.
class HudSampleMonster : public Character {
 public:
  HudSampleMonster() {
    set_statCurves(CharStatsCurves::shared("skeleton"));
    _combatantKind = CombatantKind::Monster;
  }
  void setUp(const std::string& name, GameObject* nameplatePoint, Component* brain) {
    _inGameName = name;
    _nameplatesTransf = nameplatePoint;
    _abilityBrain = brain;
  }

 protected:
  void CharacterAwake() override {}
  void CharacterUpdate() override {}
  void OnZeroHealth() override {}
  void OnHit(float, glm::vec3) override {}
  void OnHealed(float, glm::vec3) override {}
};

/// Names the catalogue rows a sample monster "can use", for the information panel's pages.
class HudSampleBrain : public Component, public I_AbilityBrain {
 public:
  std::vector<const AbilityInfo*> infos;
  void internal_fill_ExtraParams_forAbility(AbilityParamTable&, AbilityClass) override {}
  std::vector<const AbilityInfo*> abil_infos_copy() override { return infos; }
};

/// The script: pause for inspection, then a finger down and up on the tapped nameplate.
class HudSampleDirector : public Monobehoover {
 public:
  Handle<CharacterNameplate> tapped;
  int frame = 0;

 protected:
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
      const glm::vec2 at = ui::screenRectOf(*rt, nullptr).center();
      world().input().push(
          {frame == kHudTapDownFrame ? InputEvent::Kind::FingerDown : InputEvent::Kind::FingerUp, 0, at, {}});
    }
  }
};

constexpr const char* kHudCatalogue = R"({"format": "hearthward.data", "version": 1, "type": "AbilityManager",
  "fields": {
    "typeToInfo_keys": ["HudSampleSlam", "HudSampleHowl"],
    "typeToInfo_values": [
      {"inGameName": "Grave Slam", "gist": "Physical", "_isFor_TestingGame": true,
       "description": "Pounds the ground in front of it for <(int)_shownDmg> damage.",
       "_keys": ["_shownDmg"], "_vals": [{"_defaultVal": 42}]},
      {"inGameName": "Bone Howl", "gist": "Grim", "_isFor_TestingGame": true,
       "description": "Calls the restless dead: nearby foes lose <(int)_shownDmg> health over 3 seconds.",
       "_keys": ["_shownDmg"], "_vals": [{"_defaultVal": 18}]}
    ]}})";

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

ui::Image* image(ui::RectTransform* rt, std::shared_ptr<ui::Sprite> s, Color c,
                 ui::Image::Type type = ui::Image::Type::Sliced) {
  auto* img = rt->gameObject().addComponent<ui::Image>();
  img->setSprite(std::move(s));
  img->color = c;
  img->type = type;
  img->raycastTarget = false;
  return img;
}

ui::Text* label(World& w, GameObject* parent, const std::string& s, int size, Color c, ui::TextAnchor align,
                glm::vec2 offMin = {0, 0}, glm::vec2 offMax = {0, 0}) {
  auto* rt = rect(w, "Text", parent, {0, 0}, {1, 1}, offMin, offMax);
  auto* t = rt->gameObject().addComponent<ui::Text>();
  t->setText(s);
  t->fontSize = size;
  t->color = c;
  t->alignment = align;
  t->raycastTarget = false;
  return t;
}

struct Sprites {
  std::shared_ptr<ui::Sprite> plate, bar, badge, ring, frame, panel, row;
  Sprites() {
    plate =
        roundedSprite(48, 12, 2, {0.16f, 0.12f, 0.10f, 0.85f}, {0.10f, 0.07f, 0.06f, 0.85f}, {0.75f, 0.58f, 0.36f, 1});
    bar = roundedSprite(16, 3, 0, {1, 1, 1, 1}, {0.88f, 0.88f, 0.88f, 1}, {1, 1, 1, 1});
    badge = roundedSprite(32, 15.5f, 2, {0.98f, 0.86f, 0.52f, 1}, {0.86f, 0.62f, 0.25f, 1}, {0.35f, 0.20f, 0.08f, 1});
    panel =
        roundedSprite(64, 18, 3, {0.30f, 0.19f, 0.12f, 0.95f}, {0.20f, 0.12f, 0.08f, 0.95f}, {0.93f, 0.70f, 0.36f, 1});
    row = roundedSprite(32, 8, 1.5f, {0.45f, 0.29f, 0.17f, 1}, {0.37f, 0.23f, 0.13f, 1}, {0.66f, 0.46f, 0.26f, 1});
  }
};

/// The nameplate template: the content template "Monster Nameplate", made once and put away.
GameObject* makeNameplateTemplate(World& w) {
  const content::Template* t = content::Template::find("Monster Nameplate");
  GameObject* go = t ? t->instantiate(w) : nullptr;
  if (!go) return nullptr;
  go->setActive(false);
  return go;
}

/// The nameplates' area: an overlay canvas in screen pixels, with the manager.
void buildNameplates(World& w) {
  GameObject* canvasGo = w.createObject("Nameplates Canvas");
  canvasGo->addComponent<ui::RectTransform>();
  canvasGo->addComponent<ui::Canvas>()->sortingOrder = 4;
  ui::UiSystem::ensure(w).refreshCanvases();
  auto* area = rect(w, kHudNameplateAreaName, canvasGo, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  GameObject* managerGo = w.createObject("Floating Nameplates", nullptr, false);
  auto* manager = managerGo->addComponent<FloatingNameplates_Manager>();
  manager->_monsterNameplatePrefab = makeNameplateTemplate(w);
  manager->_area = area;
  managerGo->setActive(true);
}

ui::Text* statRow(World& w, GameObject* parent, const Sprites& sp, const char* name, float top,
                  CharInfoPanel_ExplanationsManager* coordinator, ExplanationPopupPanel* popup) {
  auto* row = rect(w, std::string(name) + " Row", parent, {0, 1}, {1, 1}, {20, top - 34}, {-20, top});
  image(row, sp.row, Color{1, 1, 1, 1});
  label(w, &row->gameObject(), name, 19, Color{0.98f, 0.80f, 0.45f, 1}, ui::TextAnchor::MiddleLeft, {14, 0}, {0, 0});
  ui::Text* value =
      label(w, &row->gameObject(), "", 19, Color{1.0f, 0.95f, 0.84f, 1}, ui::TextAnchor::MiddleRight, {0, 0}, {-44, 0});
  auto* help = rect(w, "Explain", &row->gameObject(), {1, 0.5f}, {1, 0.5f}, {-34, -13}, {-8, 13});
  ui::Image* helpImg = image(help, sp.badge, Color{1, 1, 1, 1}, ui::Image::Type::Simple);
  helpImg->raycastTarget = true;
  label(w, &help->gameObject(), "?", 16, Color{0.22f, 0.12f, 0.04f, 1}, ui::TextAnchor::MiddleCenter);
  auto* b = help->gameObject().addComponent<ui::Button>();
  b->targetGraphic = helpImg;
  auto* statButton = help->gameObject().addComponent<CharInfoPanel_StatButton>();
  statButton->_localButton = b;
  statButton->_panel = popup;
  statButton->_explanationPanelsManager = coordinator;
  return value;
}

/// The monster information panel on its own canvas (1280 x 720 reference, scaled by height), at
/// the right of the screen, with CoreUI pointing at it.
Char_InfoPanel* buildInfoPanel(World& w, const Sprites& sp) {
  GameObject* canvasGo = w.createObject("Panels Canvas");
  canvasGo->addComponent<ui::RectTransform>();
  canvasGo->addComponent<ui::Canvas>()->sortingOrder = 8;
  auto* scaler = canvasGo->addComponent<ui::CanvasScaler>();
  scaler->referenceResolution = {1280, 720};
  scaler->matchWidthOrHeight = 1;
  ui::UiSystem::ensure(w).refreshCanvases();
  auto* holder = rect(w, "Panel Holder", canvasGo, {1, 0.5f}, {1, 0.5f}, {-420, -280}, {-20, 280});
  // Built active (each rectangle takes its place when created), hidden once complete.
  auto* root = rect(w, kHudInfoPanelName, &holder->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
  GameObject* p = &root->gameObject();
  image(root, sp.panel, Color{1, 1, 1, 1})->raycastTarget = true;
  auto* panel = p->addComponent<Char_InfoPanel>();

  auto* title = rect(w, "Title", p, {0, 1}, {1, 1}, {16, -62}, {-16, -14});
  image(title, sp.row, Color{0.85f, 0.55f, 0.28f, 1});
  auto* lvl = rect(w, "Level", &title->gameObject(), {0, 0.5f}, {0, 0.5f}, {6, -18}, {42, 18});
  image(lvl, sp.badge, Color{1, 1, 1, 1}, ui::Image::Type::Simple);
  panel->_Character_lvlText =
      label(w, &lvl->gameObject(), "", 18, Color{0.22f, 0.12f, 0.04f, 1}, ui::TextAnchor::MiddleCenter);
  panel->_Character_NameText = label(w, &title->gameObject(), "", 24, Color{1.0f, 0.95f, 0.84f, 1},
                                     ui::TextAnchor::MiddleLeft, {52, 0}, {-44, 0});
  auto* close = rect(w, "Close", &title->gameObject(), {1, 0.5f}, {1, 0.5f}, {-38, -15}, {-8, 15});
  ui::Image* closeImg = image(close, sp.badge, Color{1, 0.7f, 0.6f, 1}, ui::Image::Type::Simple);
  closeImg->raycastTarget = true;
  label(w, &close->gameObject(), "X", 16, Color{0.3f, 0.08f, 0.04f, 1}, ui::TextAnchor::MiddleCenter);
  panel->_closeEntirePanel_Button = close->gameObject().addComponent<ui::Button>();

  // Explanation popups (ours), over the ability area, one shown at a time.
  auto* coordinator = p->addComponent<CharInfoPanel_ExplanationsManager>();
  coordinator->_infoPanel = panel;
  const char* explanations[4] = {"Health: what is left of the monster's life, and its most. At 0 the monster falls.",
                                 "Armour: its raw points, and the share of every hit's damage they take away.",
                                 "Speed: how fast it walks and runs, against a usual pace of x1.00.",
                                 "Haste: its raw points, and how much faster than usual its abilities come back."};
  ExplanationPopupPanel* popups[4];
  for (int i = 0; i < 4; ++i) {
    auto* pr = rect(w, "Explanation", p, {0, 0}, {1, 0}, {20, 20}, {-20, 200});
    image(pr, sp.row, Color{0.95f, 0.88f, 0.74f, 1});
    label(w, &pr->gameObject(), explanations[i], 18, Color{0.25f, 0.14f, 0.06f, 1}, ui::TextAnchor::MiddleCenter,
          {14, 8}, {-14, -8});
    auto* popup = pr->gameObject().addComponent<ExplanationPopupPanel>();
    popup->_fadableGrp = pr->gameObject().addComponent<ui::CanvasGroup>();
    popup->_fadableGrp->alpha = 0;
    popups[i] = popup;
    coordinator->_fadablePanels.emplace_back(popup);
  }
  const char* names[4] = {"Health", "Armour", "Speed", "Haste"};
  ui::Text* values[4];
  for (int i = 0; i < 4; ++i) values[i] = statRow(w, p, sp, names[i], -76.0f - 40.0f * i, coordinator, popups[i]);
  panel->_healthStatText = values[0];
  panel->_armorStatText = values[1];
  panel->_speedStatText = values[2];
  panel->_hasteStatText = values[3];

  // The ability pages: a pager over one page per ability, the page in view named below it.
  auto* abilities = rect(w, "Abilities", p, {0, 0}, {1, 0}, {20, 20}, {-20, 222});
  image(abilities, sp.row, Color{0.75f, 0.62f, 0.50f, 1});
  auto* viewport = rect(w, "Ability Pages", &abilities->gameObject(), {0, 1}, {0, 1}, {10, -100}, {100, -10});
  viewport->gameObject().addComponent<ui::RectMask2D>();
  auto* content = rect(w, "Content", &viewport->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* layout = content->gameObject().addComponent<ui::HorizontalLayoutGroup>();
  layout->childControlWidth = false;
  layout->childForceExpandWidth = false;
  auto* scroller = viewport->gameObject().addComponent<PageScroller>();
  scroller->_contentObject = content;
  panel->_abils_page_scroller = scroller;
  auto* page = rect(w, "Ability Page", canvasGo, {0, 0}, {0, 0}, {0, 0}, {90, 90});
  image(rect(w, "Thumbnail", &page->gameObject(), {0, 0}, {1, 1}, {4, 4}, {-4, -4}), sp.badge,
        Color{0.9f, 0.5f, 0.3f, 1}, ui::Image::Type::Simple);
  page->gameObject().setActive(false);
  panel->_abilityPage_template = &page->gameObject();
  panel->_abilityNameText = label(w, &abilities->gameObject(), "", 22, Color{1.0f, 0.90f, 0.62f, 1},
                                  ui::TextAnchor::UpperLeft, {112, 0}, {-12, -14});
  panel->_abilityDescriptionText = label(w, &abilities->gameObject(), "", 18, Color{1.0f, 0.95f, 0.84f, 1},
                                         ui::TextAnchor::UpperLeft, {14, 10}, {-12, -112});

  p->setActive(false);

  GameObject* uiGo = w.createObject("CoreUI", nullptr, false);
  auto* core = uiGo->addComponent<CoreUI>();
  core->_monster_infoPanel = InterfaceHandle<I_MonsterInfoPanel>(panel);
  uiGo->setActive(true);
  return panel;
}

}  // namespace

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
  std::unique_ptr<DataAsset> asset = DataAssets::fromText(AbilityManager::kAssetName, kHudCatalogue, report);
  for (const auto& issue : report.issues) log::error("hud sample: " + issue.line());
  catalogue_.reset(dynamic_cast<AbilityManager*>(asset.release()));
  AbilityManager::useCatalogue(catalogue_.get());

  if (const content::Template* dome = content::Template::find("Sky Dome")) dome->instantiate(world);
  const Sprites sprites;
  buildInfoPanel(world, sprites);
  buildNameplates(world);
  FloatingNameplates_Manager* manager = FloatingNameplates_Manager::instance();

  const content::Template* body = content::Template::find("Training Dummy");
  const content::Template* ring = content::Template::find("Selection Ring");
  const glm::vec4 ringColours[3] = {{1.0f, 0.85f, 0.3f, 1}, {0.95f, 0.25f, 0.15f, 1}, {1.0f, 0.85f, 0.3f, 1}};
  CharacterNameplate* tapped = nullptr;
  for (int i = 0; i < 3; ++i) {
    const HudMonsterSpec& spec = kHudMonsters[i];
    GameObject* go = world.createObject(spec.name, nullptr, false);
    go->transform().setPosition(spec.at);
    go->transform().setRotation(lookRotation(glm::vec3(0, 0, -1)));
    if (body) body->instantiate(world, go);
    GameObject* point = world.createObject("Nameplate Point", go);
    point->transform().setLocalPosition({0, kHeadPoint, 0});
    auto* brain = go->addComponent<HudSampleBrain>();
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
    const float max = stats.get_statMaximum(StatName::health);
    if (i == 0) stats.add_to_maxStat(StatName::health, max * 0.6f);
    if (i == 1) {
      stats.add_to_maxStat(StatName::health, max * 0.35f);
      stats.Add_a_statAbsorb(*monster, StatName::health, max * 0.15f, -1);
    }
    if (i == 2) stats.Add_a_statAbsorb(*monster, StatName::health, -max * 0.2f, -1);
    CharacterNameplate* plate = manager ? manager->CreateNameplate_forChar(*monster) : nullptr;
    if (i == kHudTappedMonster) tapped = plate;
  }
  GameObject* directorGo = world.createObject("HUD Sample", nullptr, false);
  auto* director = directorGo->addComponent<HudSampleDirector>();
  director->tapped = tapped;
  directorGo->setActive(true);
}

HudSample::~HudSample() {
  if (AbilityManager::instance() == catalogue_.get()) AbilityManager::useCatalogue(nullptr);
}

Character* HudSample::monster(int i) const {
  return i >= 0 && i < 3 ? dynamic_cast<Character*>(monsters_[i].get()) : nullptr;
}

}  // namespace hw::demo
