#include "game/scenes/flow/SceneKnight_Rig.h"

#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "game/foundation/Extensions.h"
#include "game/player/PlayerAbilActionButton.h"
#include "game/player/PlayerAbilActionButton_Manager.h"
#include "game/player/PlayerCamera_Shaker.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/PlayerKnightLocomotion.h"
#include "game/player/VillagerPlayer_MoveUIController.h"
#include "game/presentation/ui/CoreUI.h"
#include "game/progression/SceneGold_UI_Manager.h"
#include "game/presentation/ui/FloatingText.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/scenes/flow/EndPanels_Builder.h"
#include "game/scenes/flow/GameplayWarningsText.h"
#include "game/scenes/flow/MainPages_Builder.h"
#include "game/scenes/flow/PauseGame_inspectMonsters.h"
#include "game/scenes/flow/PlayerDeathManager.h"
#include "game/scenes/flow/SceneBegan_Panel.h"
#include "game/scenes/flow/SceneCompletion_AnnounceText.h"
#include "game/scenes/flow/SceneProgress_AnnounceText.h"
#include "game/scenes/flow/SceneFailedPanel.h"
#include "game/scenes/flow/UiBuild.h"
#include "game/screens/Char_InfoPanel.h"

namespace hw {

namespace {

using engine::Color;
using engine::GameObject;
using engine::ui::RectTransform;

constexpr int kNameplatesSortingOrder = 6;  // over the scene HUD (5), under the panels (8)
constexpr int kEndPanelsSortingOrder = 9;   // over everything: the game is over for the scene
constexpr float kVillagerSlotsDrop = 40;
/// Button centres from the bottom corner of their column (pixels): bottom, then top.
constexpr glm::vec2 kLowerButton{115, 130}, kUpperButton{115, 275};

using ui_build::image;
using ui_build::rect;
using ui_build::stretch;

engine::ui::Text* text(engine::World& w, const char* name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos,
                       glm::vec2 size, int fontSize, Color c, const std::string& content = "") {
  engine::ui::Text* t = ui_build::text(w, name, parent, anchor, pos, size, fontSize, c, content);
  t->horizontalOverflow = engine::ui::HorizontalWrap::Overflow;  // HUD lines never wrap
  return t;
}

}  // namespace

void SceneKnight_Rig::onCreated() { Extensions::TrySet_SingletonInstance(this, _instance); }

void SceneKnight_Rig::onDestroyed() {
  if (_instance.get() == this) _instance = {};
}

PlayerCharacter* SceneKnight_Rig::knight() const { return dynamic_cast<PlayerCharacter*>(_knight.get()); }

PlayerAbilActionButton* SceneKnight_Rig::button(int i) const {
  return i >= 0 && i < 4 ? dynamic_cast<PlayerAbilActionButton*>(_buttons[static_cast<size_t>(i)].get()) : nullptr;
}

PauseGame_inspectMonsters* SceneKnight_Rig::pausePullout() const {
  return dynamic_cast<PauseGame_inspectMonsters*>(_pause.get());
}

Game_PageScroller* SceneKnight_Rig::mainPages() const { return dynamic_cast<Game_PageScroller*>(_pages.get()); }

glm::vec2 SceneKnight_Rig::buttonCentre(int i) const {
  // Where the button is laid out (the columns may be moved inward by the settings).
  if (PlayerAbilActionButton* b = button(i))
    if (auto* rt = b->gameObject().getComponent<RectTransform>()) {
      const std::array<glm::vec3, 4> c = rt->worldCorners();
      return glm::vec2(c[0] + c[2]) * 0.5f;
    }
  const float w = static_cast<float>(world().screenWidth);
  switch (i) {
    case 0:
      return kLowerButton;
    case 1:
      return kUpperButton;
    case 2:
      return {w - kLowerButton.x, kLowerButton.y};
    default:
      return {w - kUpperButton.x, kUpperButton.y};
  }
}

void SceneKnight_Rig::onStart() {
  if (_instance.get() != this) return;
  const engine::content::Template* knightTemplate = _knightTemplate.get();
  GameObject* start = _startPoint.get();
  const glm::vec3 at = start ? start->transform().position() : transform().position();
  GameObject* knightGo = knightTemplate ? knightTemplate->instantiate(world(), at, glm::quat(1, 0, 0, 0)) : nullptr;
  PlayerCharacter* k = knightGo ? knightGo->getComponent<PlayerCharacter>() : nullptr;
  if (!k) {
    engine::log::error("SceneKnight_Rig: the template \"" + _knightTemplate.name + "\" gave no knight; the scene has none");
  } else {
    _knight = engine::Handle<engine::Component>(k);
    k->set_playerCamera(_camera.get());
    if (PlayerKnightLocomotion* loco = k->playerLocomotion()) loco->_playerOnSpawn_startLocation = _startPoint;
  }
  // The camera shaker the knight's blows ask for: on a child of the camera, so the follow below
  // adds its offset and nothing else moves the camera.
  if (engine::Camera* cam = _camera.get(); cam && !PlayerCamera_Shaker::instance()) {
    GameObject* shakeGo = world().createObject("Camera Shake", &cam->gameObject());
    _shaker = engine::Handle<engine::Component>(shakeGo->addComponent<PlayerCamera_Shaker>());
  }
  if (Game_PageScroller* pages = main_pages::build(world(), _swipePageSounds.name)) {
    _pages = engine::Handle<engine::Component>(pages);
    using PageChange = engine::Delegate<void(RectTransform*, RectTransform*)>;
    using PageReached = engine::Delegate<void(RectTransform*)>;
    pages->_onNew_currPageAccquired.add(PageChange(this, &SceneKnight_Rig::OnPageChanged));
    pages->_onDestinationPageReached.add(PageReached(this, &SceneKnight_Rig::OnPageReached));
  } else {
    engine::log::error("SceneKnight_Rig: the scene already has a main page scroller; the HUD goes on a canvas of its own");
  }
  buildCombatHud();
  buildHud();
  buildPageContents();
  onLateUpdate();
}

void SceneKnight_Rig::onLateUpdate() {
  PlayerCharacter* k = knight();
  engine::Camera* cam = _camera.get();
  if (!k || !cam) return;
  engine::Transform& t = cam->transform();
  glm::vec3 shake(0.0f);
  if (engine::Component* s = _shaker.get()) shake = t.rotation() * s->transform().localPosition();
  t.setPosition(k->transform().position() + _cameraOffset + shake);
}

void SceneKnight_Rig::buildCombatHud() {
  engine::World& w = world();
  engine::ui::UiSystem& ui = engine::ui::UiSystem::ensure(w);
  const glm::vec2 screen(static_cast<float>(w.screenWidth), static_cast<float>(w.screenHeight));

  // The monsters' nameplates and the floating numbers: an overlay in screen pixels over the HUD
  // (whose movement surface takes every touch that reaches it): the nameplates take touches only
  // while they can be pressed, so the ground under them still walks the knight in play.
  GameObject* platesCanvas = w.createObject("Nameplates Canvas");
  platesCanvas->addComponent<RectTransform>()->setSizeDelta(screen);
  platesCanvas->addComponent<engine::ui::Canvas>()->sortingOrder = kNameplatesSortingOrder;
  platesCanvas->addComponent<engine::ui::CanvasGroup>();  // hidden off the gameplay page
  _platesCanvas = engine::Handle<GameObject>(platesCanvas);
  ui.refreshCanvases();
  RectTransform* plateArea = stretch(w, "Nameplate Area", platesCanvas);
  RectTransform* numberArea = stretch(w, "Floating Numbers", platesCanvas);
  GameObject* platesGo = w.createObject("Floating Nameplates", nullptr, false);
  auto* plates = platesGo->addComponent<FloatingNameplates_Manager>();
  const engine::content::Template* plateTemplate = _nameplateTemplate.get();
  if (GameObject* plate = plateTemplate ? plateTemplate->instantiate(w) : nullptr) {
    plate->setActive(false);
    plates->_monsterNameplatePrefab = engine::Handle<GameObject>(plate);
  } else {
    engine::log::error("SceneKnight_Rig: the template \"" + _nameplateTemplate.name +
                       "\" gave nothing; monsters get no nameplates");
  }
  plates->_area = plateArea;
  platesGo->setActive(true);

  // The floating number: a text the pool copies; its font size follows the reference text.
  auto* reference = stretch(w, "Font Size Reference", platesCanvas)->gameObject().addComponent<engine::ui::Text>();
  reference->fontSize = 40;
  reference->raycastTarget = false;
  GameObject* number = w.createObject("Floating Number", platesCanvas, false);
  number->addComponent<RectTransform>()->setSizeDelta({220, 70});
  auto* numberText = number->addComponent<engine::ui::Text>();
  numberText->alignment = engine::ui::TextAnchor::MiddleCenter;
  numberText->horizontalOverflow = engine::ui::HorizontalWrap::Overflow;
  numberText->raycastTarget = false;
  auto* floating = number->addComponent<FloatingText>();
  floating->_text = numberText;
  floating->_risingSpeed_world = 0.8f;

  // The panels over everything: the monster information panel and the news panel, on a canvas
  // scaled from a 1280 x 720 reference by height.
  GameObject* panelsCanvas = w.createObject("Panels Canvas");
  panelsCanvas->addComponent<RectTransform>()->setSizeDelta(screen);
  panelsCanvas->addComponent<engine::ui::Canvas>()->sortingOrder = 8;
  auto* scaler = panelsCanvas->addComponent<engine::ui::CanvasScaler>();
  scaler->referenceResolution = {1280, 720};
  scaler->matchWidthOrHeight = 1;
  ui.refreshCanvases();
  Char_InfoPanel* infoPanel = nullptr;
  for (const engine::ObjectMemoryString* name :
       {&_infoPanelTemplate.name, &_newsPanelTemplate.name, &_settingsPanelTemplate.name}) {
    const engine::content::Template* t = engine::content::Template::find(*name);
    GameObject* made = t ? t->instantiate(w, panelsCanvas) : nullptr;
    if (!made)
      engine::log::error("SceneKnight_Rig: the template \"" + std::string(*name) +
                         "\" gave nothing; the scene goes without it");
    else if (name == &_infoPanelTemplate.name)
      infoPanel = made->getComponentInChildren<Char_InfoPanel>(true);
  }

  GameObject* coreUiGo = w.createObject("CoreUI", nullptr, false);
  auto* core = coreUiGo->addComponent<CoreUI>();
  core->_floatingNameplates = engine::InterfaceHandle<I_FloatingNameplates>(plates);
  if (infoPanel) core->_monster_infoPanel = engine::InterfaceHandle<I_MonsterInfoPanel>(infoPanel);
  core->_floatingNumberPrefab = engine::Handle<GameObject>(number);
  core->_floatingNumberArea = numberArea;
  core->_horizFontSizeReference = reference;
  core->_vertFontSizeReference = reference;
  coreUiGo->setActive(true);
}

void SceneKnight_Rig::buildPausePullout(GameObject* canvasGo) {
  engine::World& w = world();
  // A tab at the left edge above the action buttons: pulled right by twice its height, it pauses.
  RectTransform* tab = rect(w, "Pause Tab", canvasGo, {0, 0.5f}, {0, kPauseTabRise}, {kPauseTab, kPauseTab});
  tab->setPivot({0, 0.5f});
  tab->setAnchoredPosition({0, kPauseTabRise});
  image(tab->gameObject(), Color(0.05f, 0.06f, 0.09f, 0.75f), true);
  text(w, "Pause Sign", &tab->gameObject(), {0.5f, 0.5f}, {0, 0}, {kPauseTab, kPauseTab}, 30, Color(1, 0.85f, 0.4f, 1),
       "II");
  auto* pause = tab->gameObject().addComponent<PauseGame_inspectMonsters>();
  pause->_carrierTransf = tab;
  pause->_isHorizontal = true;
  engine::ui::Text* hint = text(w, "Pause Hint", canvasGo, {0.5f, 0.5f}, {0, 200}, {900, 50}, 30, Color(1, 1, 1, 0),
                                "Paused: tap a monster's nameplate to inspect it");
  hint->gameObject().setActive(false);
  pause->_swipe_hint_txt = hint;
  _pause = engine::Handle<engine::Component>(pause);
}

void SceneKnight_Rig::buildHud() {
  engine::World& w = world();
  engine::ui::UiSystem& ui = engine::ui::UiSystem::ensure(w);
  // On the gameplay page, so it slides with it; a canvas of its own when the scene has no pages.
  GameObject* canvasGo = nullptr;
  if (Game_PageScroller* pages = mainPages(); pages && pages->mainGameplayPage()) {
    canvasGo = &stretch(w, "Scene HUD", &pages->mainGameplayPage()->gameObject())->gameObject();
  } else {
    canvasGo = w.createObject("Scene HUD");
    canvasGo->addComponent<RectTransform>()->setSizeDelta(
        {static_cast<float>(w.screenWidth), static_cast<float>(w.screenHeight)});
    canvasGo->addComponent<engine::ui::Canvas>()->sortingOrder = main_pages::kSortingOrder;
    ui.refreshCanvases();
  }

  // The movement surface behind everything else.
  RectTransform* surface = stretch(w, "Movement Surface", canvasGo, false);
  image(surface->gameObject(), Color(1, 1, 1, 0), true);
  auto* input = surface->gameObject().addComponent<VillagerPlayer_MoveUIController>();
  input->_playerMarker_prefab.name = _markerTemplate.name;
  input->_villagersMarker_prefab.name = _markerTemplate.name;
  input->_villagerGroup = _villagerGroup;
  surface->gameObject().setActive(true);

  // The four action buttons at the lower corners, from their template (the manager binds to the
  // knight's brain on its first frame).
  const engine::content::Template* buttonsTemplate = _actionButtonsTemplate.get();
  GameObject* buttonsGo = buttonsTemplate ? buttonsTemplate->instantiate(w, canvasGo) : nullptr;
  auto* manager = buttonsGo ? buttonsGo->getComponent<PlayerAbilActionButton_Manager>() : nullptr;
  if (!manager)
    engine::log::error("SceneKnight_Rig: the template \"" + _actionButtonsTemplate.name +
                       "\" gave no action buttons; the scene has none");
  for (size_t i = 0; manager && i < _buttons.size() && i < manager->_actionButtons.size(); ++i)
    _buttons[i] = engine::Handle<engine::Component>(manager->_actionButtons[i].get());

  // The knight's health bar and the villagers' HUD (health slots and the screen mark) from their
  // templates.
  for (const engine::ObjectMemoryString* name : {&_healthBarTemplate.name, &_villagerHudTemplate.name}) {
    const engine::content::Template* t = engine::content::Template::find(*name);
    GameObject* made = t ? t->instantiate(w, canvasGo) : nullptr;
    if (!made) {
      engine::log::error("SceneKnight_Rig: the template \"" + std::string(*name) +
                         "\" gave nothing; the HUD goes without it");
      continue;
    }
    // The villagers' slots go under the knight's bar, which takes the top-left corner.
    if (GameObject* slots = made->findChild("Villager Slots"))
      if (auto* rt = slots->getComponent<RectTransform>()) rt->setOffsetMax({0, -kVillagerSlotsDrop});
  }

  const Color white(1, 1, 1, 1), gold(1, 0.85f, 0.4f, 1);
  // The warning line, under the top edge.
  auto* warnings = w.createObject("Warning Line", canvasGo)->addComponent<GameplayWarningsText>();
  warnings->_text = text(w, "Warning Text", canvasGo, {0.5f, 1}, {0, -150}, {900, 50}, 30, Color(1, 0.45f, 0.3f, 1));

  // The pace text at the top right (the knight's and the villagers' bars hold the top left).
  auto* pace = w.createObject("Pace Text", canvasGo)->addComponent<SceneProgress_AnnounceText>();
  pace->_rank_announceText = text(w, "Pace Rank", canvasGo, {1, 1}, {-150, -50}, {240, 50}, 34, gold);
  pace->_minutes_announceText = text(w, "Pace Minutes", canvasGo, {1, 1}, {-150, -95}, {240, 50}, 30, white);
  pace->_rank_announceText->gameObject().setActive(false);
  pace->_minutes_announceText->gameObject().setActive(false);

  // The completion text in the middle, shown when the run is won.
  // Built active: a rectangle made under an inactive object takes its authored (zero) position when
  // the object is activated.
  GameObject* completionGo = &stretch(w, "Completion Text", canvasGo)->gameObject();
  auto* completion = completionGo->addComponent<SceneCompletion_AnnounceText>();
  RectTransform* completionBand = rect(w, "Band", completionGo, {0.5f, 0.5f}, {0, 60}, {900, 330});
  image(completionBand->gameObject(), Color(0.05f, 0.06f, 0.09f, 0.8f), false);
  text(w, "Completed", completionGo, {0.5f, 0.5f}, {0, 150}, {800, 80}, 56, gold, "Scene Complete!");
  text(w, "Difficulty Label", completionGo, {0.5f, 0.5f}, {-110, 60}, {300, 50}, 32, white, "Difficulty:");
  completion->_difficultyValue_txt = text(w, "Difficulty", completionGo, {0.5f, 0.5f}, {80, 60}, {100, 50}, 36, gold);
  text(w, "Quality Label", completionGo, {0.5f, 0.5f}, {-110, 10}, {300, 50}, 32, white, "Quality:");
  completion->_QualityValue_txt = text(w, "Quality", completionGo, {0.5f, 0.5f}, {80, 10}, {200, 50}, 36, gold);
  text(w, "Touch Hint", completionGo, {0.5f, 0.5f}, {0, -60}, {800, 40}, 24, white, "Touch to continue");
  completionGo->setActive(false);  // its first update still claims the instance; the presentation shows it

  // The begin panel: a dark band with the scene's name and level, then the controls hint.
  GameObject* panelGo = w.createObject("Begin Panel", canvasGo);
  panelGo->addComponent<RectTransform>();
  auto* panel = panelGo->addComponent<SceneBegan_Panel>();
  RectTransform* band = rect(w, "Band", panelGo, {0.5f, 0.5f}, {0, 40}, {900, 330});
  image(band->gameObject(), Color(0.05f, 0.06f, 0.09f, 0.8f), false);
  panel->_panelRoot = engine::Handle<GameObject>(&band->gameObject());
  panel->_sceneName_txt = text(w, "Scene Name", &band->gameObject(), {0.5f, 0.5f}, {0, 105}, {800, 80}, 60, gold);
  panel->_sceneLvl_txt = text(w, "Scene Level", &band->gameObject(), {0.5f, 0.5f}, {0, 40}, {400, 50}, 34, white);
  // One thumbnail per equipped slot (both sides of the four buttons), in equipped order.
  constexpr int kThumbs = 8;
  constexpr float kThumb = 64, kThumbGap = 14;
  for (int i = 0; i < kThumbs; ++i) {
    const float x = (static_cast<float>(i) - (kThumbs - 1) * 0.5f) * (kThumb + kThumbGap);
    RectTransform* thumb = rect(w, "Ability Thumbnail", &band->gameObject(), {0.5f, 0.5f}, {x, -35}, {kThumb, kThumb});
    panel->_currAbils_thumbnails.emplace_back(image(thumb->gameObject(), Color(1, 1, 1, 0), false));
    thumb->gameObject().setActive(false);  // the panel shows them one by one
  }
  text(w, "Begin Hint", &band->gameObject(), {0.5f, 0.5f}, {0, -120}, {800, 40}, 24, white, "Touch to begin");
  GameObject* controls = &stretch(w, "Controls Hint", canvasGo)->gameObject();
  text(w, "Controls", controls, {0.5f, 0}, {0, 60}, {900, 40}, 24, white,
       "Hold a finger on the ground to walk there; tap a button to use its ability");
  controls->setActive(false);
  panel->_controlsRoot = engine::Handle<GameObject>(controls);

  buildPausePullout(canvasGo);

  // The death manager, with the band it shows when the scene has no failure panel.
  GameObject* deathGo = &stretch(w, "Death Manager", canvasGo)->gameObject();
  auto* death = deathGo->addComponent<PlayerDeathManager>();
  GameObject* fallen = &stretch(w, "Fallen Band", deathGo)->gameObject();
  RectTransform* fallenBand = rect(w, "Band", fallen, {0.5f, 0.5f}, {0, 40}, {900, 260});
  image(fallenBand->gameObject(), Color(0.12f, 0.03f, 0.03f, 0.85f), false);
  text(w, "Fallen", fallen, {0.5f, 0.5f}, {0, 120}, {800, 80}, 56, Color(1, 0.45f, 0.35f, 1), "The knight has fallen");
  text(w, "Gold Label", fallen, {0.5f, 0.5f}, {-80, 40}, {300, 50}, 32, white, "Gold kept:");
  death->_fallbackGold_txt = text(w, "Gold Kept", fallen, {0.5f, 0.5f}, {90, 40}, {140, 50}, 36, gold);
  text(w, "Retry Hint", fallen, {0.5f, 0.5f}, {0, -40}, {800, 40}, 24, white, "Touch to try again");
  fallen->setActive(false);
  death->_fallbackRoot = engine::Handle<GameObject>(fallen);
  if (PlayerCharacter* k = knight()) k->set_deathManager(death);

  // The end-of-scene panels over everything, scaled from a 1280 x 720 reference by height: the
  // failure panel (which replaces the band) and the win panel.
  GameObject* endCanvas = w.createObject("End Panels Canvas");
  endCanvas->addComponent<RectTransform>()->setSizeDelta(
      {static_cast<float>(w.screenWidth), static_cast<float>(w.screenHeight)});
  endCanvas->addComponent<engine::ui::Canvas>()->sortingOrder = kEndPanelsSortingOrder;
  auto* endScaler = endCanvas->addComponent<engine::ui::CanvasScaler>();
  endScaler->referenceResolution = {1280, 720};
  endScaler->matchWidthOrHeight = 1;
  ui.refreshCanvases();
  death->_failedPanel = engine::InterfaceHandle<I_SceneFailedPanel>(end_panels::buildSceneFailedPanel(w, endCanvas));
  end_panels::buildSceneCompletionPanel(w, endCanvas);

  // The scene's gold counter and flying coins (a canvas of the scene's own) go on the gameplay
  // page too, over the HUD, so they slide with it.
  Game_PageScroller* pages = mainPages();
  SceneGold_UI_Manager* goldHud = SceneGold_UI_Manager::instance();
  engine::ui::Canvas* goldCanvas = goldHud ? engine::ui::Canvas::nearestOf(goldHud->gameObject()) : nullptr;
  if (pages && pages->mainGameplayPage() && goldCanvas && goldCanvas->isRootCanvas()) {
    GameObject& goldGo = goldCanvas->gameObject();
    goldGo.setParent(&pages->mainGameplayPage()->gameObject(), false);
    if (auto* rt = goldGo.getComponent<RectTransform>()) {
      rt->setAnchors({0, 0}, {1, 1});
      rt->setOffsetMin({0, 0});
      rt->setOffsetMax({0, 0});
    }
  }
}

void SceneKnight_Rig::buildPageContents() {
  Game_PageScroller* pages = mainPages();
  if (!pages) return;
  engine::World& w = world();
  const std::pair<const engine::ObjectMemoryString*, RectTransform*> contents[] = {
      {&_shopPageTemplate.name, pages->shopPage()},
      {&_craftingPageTemplate.name, pages->craftingPage()},
      {&_abilitiesPageTemplate.name, pages->abilitiesPage()},
  };
  for (const auto& [name, page] : contents) {
    if (!page || name->empty()) continue;
    const engine::content::Template* t = engine::content::Template::find(*name);
    GameObject* made = t ? t->instantiate(w, &page->gameObject()) : nullptr;
    if (!made) {
      engine::log::error("SceneKnight_Rig: the page template \"" + std::string(*name) +
                         "\" gave nothing; its page stays empty");
      continue;
    }
    // Stretched over the page, whatever the template's root rectangle says.
    if (auto* rt = made->getComponent<RectTransform>()) {
      rt->setAnchors({0, 0}, {1, 1});
      rt->setOffsetMin({0, 0});
      rt->setOffsetMax({0, 0});
    }
  }
}

void SceneKnight_Rig::showNameplates(bool show) {
  GameObject* canvas = _platesCanvas.get();
  auto* group = canvas ? canvas->getComponent<engine::ui::CanvasGroup>() : nullptr;
  if (!group) return;
  group->alpha = show ? 1.0f : 0.0f;
  group->blocksRaycasts = show;
  group->interactable = show;
}

void SceneKnight_Rig::OnPageChanged(RectTransform*, RectTransform* newPage) {
  Game_PageScroller* pages = mainPages();
  showNameplates(pages && newPage == pages->mainGameplayPage());
}

void SceneKnight_Rig::OnPageReached(RectTransform* page) {
  Game_PageScroller* pages = mainPages();
  showNameplates(pages && page == pages->mainGameplayPage());
}

void SceneKnight_Rig::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_startPoint", _startPoint);
  engine::field(v, "_camera", _camera);
  engine::field(v, "_knightTemplate", _knightTemplate);
  engine::field(v, "_markerTemplate", _markerTemplate);
  engine::field(v, "_actionButtonsTemplate", _actionButtonsTemplate);
  engine::field(v, "_healthBarTemplate", _healthBarTemplate);
  engine::field(v, "_villagerHudTemplate", _villagerHudTemplate);
  engine::field(v, "_nameplateTemplate", _nameplateTemplate);
  engine::field(v, "_infoPanelTemplate", _infoPanelTemplate);
  engine::field(v, "_newsPanelTemplate", _newsPanelTemplate);
  engine::field(v, "_settingsPanelTemplate", _settingsPanelTemplate);
  engine::field(v, "_shopPageTemplate", _shopPageTemplate);
  engine::field(v, "_craftingPageTemplate", _craftingPageTemplate);
  engine::field(v, "_abilitiesPageTemplate", _abilitiesPageTemplate);
  engine::field(v, "_swipePageSounds", _swipePageSounds);
  engine::field(v, "_cameraOffset", _cameraOffset);
  engine::field(v, "_villagerGroup", _villagerGroup);
}

}  // namespace hw
