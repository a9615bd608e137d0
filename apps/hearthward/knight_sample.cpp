#include "apps/hearthward/knight_sample.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/data_assets.h"
#include "engine/content/object_tree.h"
#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/combat/hud/Healthbar_UI_2D.h"
#include "game/foundation/Monobehoover.h"
#include "game/player/NavDestionation_Marker.h"
#include "game/player/PlayerAbilActionButton.h"
#include "game/player/PlayerAbilActionButton_Manager.h"
#include "game/player/PlayerAbilBrain.h"
#include "game/player/PlayerCamera_Follow.h"
#include "game/player/PlayerCamera_Shaker.h"
#include "game/player/PlayerHUD_Panel.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/PlayerKnightLocomotion.h"
#include "game/player/VillagerPlayer_MoveUIController.h"
#include "game/player/register_player.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/anim/DoubleAudioSource.h"

namespace hw::demo {

namespace {

using namespace engine;

constexpr const char* kKnightTemplate = "Knight";
constexpr const char* kHealthBarTemplate = "Knight Health Bar";
constexpr const char* kTestRowClass = "PlayerTestAbility";
constexpr float kButtonSize = 120, kIconSize = 96;
/// Button centres from the bottom corner of their column (pixels): bottom, then top.
constexpr glm::vec2 kLowerButton{115, 130}, kUpperButton{115, 275};

/// A blow: shakes the camera as it lands and ends 0.4 s after its birth.
class SampleSwing : public PlayerCharacterAbility {
 protected:
  virtual PlayerCamera_Shaker::Amount shake() const { return PlayerCamera_Shaker::Amount::medium; }
  void OnAbility_Ready() override {
    if (PlayerCamera_Shaker* s = PlayerCamera_Shaker::instance()) s->Shake(shake());
    AutoKillAfter(0.4f);
  }
  void OnSceneRestart() override { KillAbility(0, true); }
};
class SampleStomp : public SampleSwing {
  PlayerCamera_Shaker::Amount shake() const override { return PlayerCamera_Shaker::Amount::large; }
};
class SampleKick : public SampleSwing {
  PlayerCamera_Shaker::Amount shake() const override { return PlayerCamera_Shaker::Amount::little; }
};

/// A guard channelled for 1.5 s; told to stop, it ends.
class SampleGuard : public PlayerCharacterAbility {
 protected:
  void OnAbility_Ready() override { AutoKillAfter(3); }
  float Get_AbilityChanneled_Progress01() override {
    return std::clamp(static_cast<float>((world().clock().time - bournTime()) / 1.5), 0.0f, 1.0f);
  }
  void OnAbilityChanneled_ShouldStop(Character*) override { KillAbility(0, false); }
  void OnSceneRestart() override { KillAbility(0, true); }
};

constexpr const char* kSampleCatalogue = R"({"format": "hearthward.data", "version": 1, "type": "AbilityManager",
  "fields": {
    "typeToInfo_keys": ["SampleStomp", "SampleKick", "SampleGuard"],
    "typeToInfo_values": [
      {"_abilityPrefab": "Sample Stomp", "inGameName": "Sample Stomp", "gist": "Physical", "_isFor_TestingGame": true,
       "thumbnail": "loot/70", "cooldown": 5, "_CharMovement_whileDelayForAnim": "noMove_noRotate",
       "_charMoveRestrict_duration": 0.5},
      {"_abilityPrefab": "Sample Kick", "inGameName": "Sample Kick", "gist": "Physical", "_isFor_TestingGame": true,
       "thumbnail": "loot/80", "cooldown": 2.5, "_CharMovement_whileDelayForAnim": "charCanMove"},
      {"_abilityPrefab": "Sample Guard", "inGameName": "Sample Guard", "gist": "Physical", "_isFor_TestingGame": true,
       "thumbnail": "loot/90", "cooldown": 4, "_isChanneled": true, "_CharMovement_whileDelayForAnim": "charCanMove"}
    ]}})";

const std::vector<std::optional<std::string>> kEquipped{"Practice Swing", "Sample Kick",    "Sample Stomp", "Sample Guard",
                                                        "Sample Kick",    "Practice Swing", "Sample Guard", "Sample Stomp"};

std::string templateText(const std::string& name, const std::string& root) {
  return R"({"format": "hearthward.template", "version": 1, "root": {"name": ")" + name + R"(", )" + root + "}}";
}

/// Shows the side of a button that it shows (its icon and shade); the other side's are hidden.
class SampleButtonFaces : public Monobehoover {
 public:
  Handle<PlayerAbilActionButton> button;
  Handle<GameObject> front, back;

 protected:
  void Update_callback() override {
    PlayerAbilActionButton* b = button.get();
    if (!b) return;
    if (GameObject* f = front.get()) f->setActive(b->isShowingFront());
    if (GameObject* k = back.get()) k->setActive(!b->isShowingFront());
  }
};

/// Plays the scripted fingers (pushed into the input, applied in the next frame's input phase).
class SampleFingers : public Monobehoover {
 public:
  Handle<Camera> camera;

 protected:
  void Update_callback() override {
    Input& in = world().input();
    const int64_t f = frame_++;
    // The held finger stays on the same spot of the ground while the camera follows the knight.
    if (f >= kScriptedHoldFrame) {
      if (Camera* c = camera.get()) {
        const glm::vec3 s = c->worldToScreenPoint(kScriptedDestination);
        if (f == kScriptedHoldFrame)
          in.fingerDown(0, {s.x, s.y});
        else
          in.fingerMove(0, {s.x, s.y});
      }
    }
    // The first button's centre, and the fourth's (from the screen's right edge, read now: the
    // window sets the screen size once it runs).
    const glm::vec2 firstTap = kLowerButton;
    const glm::vec2 guardTap{static_cast<float>(world().screenWidth) - kUpperButton.x, kUpperButton.y};
    if (f == kFirstTapFrame) in.fingerDown(1, firstTap);
    if (f == kFirstTapFrame + 3) in.fingerUp(1, firstTap);
    if (f == kGuardTapFrame) in.fingerDown(1, guardTap);
    if (f == kGuardTapFrame + 3) in.fingerUp(1, guardTap);
  }

 private:
  int64_t frame_ = 0;
};

ui::RectTransform* rect(World& w, const char* name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos,
                        glm::vec2 size) {
  auto* rt = w.createObject(name, parent)->addComponent<ui::RectTransform>();
  rt->setAnchors(anchor, anchor);
  rt->setSizeDelta(size);
  rt->setAnchoredPosition(pos);
  return rt;
}

ui::Image* image(GameObject& go, Color c, bool catchesPointers) {
  auto* img = go.addComponent<ui::Image>();
  img->color = c;
  img->raycastTarget = catchesPointers;
  return img;
}

}  // namespace

void registerKnightSampleTypes() {
  registerPlayerTypes();
  auto& r = TypeRegistry::instance();
  r.add<SampleSwing, PlayerCharacterAbility>("SampleSwing");
  r.add<SampleStomp, SampleSwing>("SampleStomp");
  r.add<SampleKick, SampleSwing>("SampleKick");
  r.add<SampleGuard, PlayerCharacterAbility>("SampleGuard");
  r.add<SampleButtonFaces, Monobehoover>("SampleButtonFaces");
  r.add<SampleFingers, Monobehoover>("SampleFingers");
}

KnightSample::KnightSample(World& world, bool scripted) {
  registerKnightSampleTypes();
  for (auto [name, type] : {std::pair{"Sample Stomp", "SampleStomp"}, std::pair{"Sample Kick", "SampleKick"},
                            std::pair{"Sample Guard", "SampleGuard"}}) {
    content::ContentReport report;
    auto t = content::Template::fromText(
        name, templateText(name, R"("components": [{"type": ")" + std::string(type) + R"("}])"), report);
    for (const auto& issue : report.issues) log::error("knight sample: " + issue.line());
    if (t) content::Template::remember(std::move(t));
  }
  content::ContentReport report;
  std::unique_ptr<DataAsset> asset = DataAssets::fromText(AbilityManager::kAssetName, kSampleCatalogue, report);
  for (const auto& issue : report.issues) log::error("knight sample: " + issue.line());
  catalogue_.reset(dynamic_cast<AbilityManager*>(asset.release()));
  // The first row is the packaged catalogue's test row (the practice swing), taken as it is.
  if (catalogue_) {
    const AbilityManager* packaged = AbilityManager::instance();
    bool found = false;
    for (size_t i = 0; packaged && i < packaged->typeToInfo_keys.size() && i < packaged->typeToInfo_values.size(); ++i)
      if (packaged->typeToInfo_keys[i] == kTestRowClass) {
        catalogue_->typeToInfo_keys.insert(catalogue_->typeToInfo_keys.begin(), packaged->typeToInfo_keys[i]);
        catalogue_->typeToInfo_values.insert(catalogue_->typeToInfo_values.begin(), packaged->typeToInfo_values[i]);
        catalogue_->onAfterLoad();
        found = true;
        break;
      }
    if (!found)
      log::error("knight sample: the packaged ability catalogue has no row for " + std::string(kTestRowClass) +
                 "; its buttons stay empty");
  }
  AbilityManager::useCatalogue(catalogue_.get());

  // The scene's pieces: its start point, its player camera (under a rig, with the shaker), and
  // the stand-in body the knight replaces. A scene camera already on a rig's arm keeps it.
  GameObject* start = nullptr;
  if (Scene* scene = world.activeScene())
    for (GameObject* g : scene->rootObjects()) {
      if (g->name() == "Start Point") start = g;
      if (g->name() == "Knight") g->setActive(false);
    }
  Camera* cam = world.mainCamera();
  GameObject* cameraGo = cam ? &cam->gameObject() : nullptr;
  if (cameraGo && !cameraGo->parent()) {
    GameObject* rig = world.createObject("Camera Rig");
    rig->transform().setPosition(cameraGo->transform().position());
    rig->transform().setRotation(cameraGo->transform().rotation());
    cameraGo->setParent(rig, true);
  }
  if (cameraGo) cameraGo->addComponent<PlayerCamera_Shaker>();
  // The rig (the camera's topmost parent) follows the knight.
  PlayerCamera_Follow* follow = nullptr;
  if (cameraGo) {
    GameObject* rig = cameraGo;
    while (rig->parent()) rig = rig->parent();
    follow = rig->addComponent<PlayerCamera_Follow>();
  }

  const content::Template* knightTemplate = content::Template::find(kKnightTemplate);
  const glm::vec3 at = start ? start->transform().position() : glm::vec3(0, 0, -10);
  GameObject* knightGo = knightTemplate ? knightTemplate->instantiate(world, at, glm::quat(1, 0, 0, 0)) : nullptr;
  PlayerCharacter* knight = knightGo ? knightGo->getComponent<PlayerCharacter>() : nullptr;
  if (!knight) {
    log::error("knight sample: the template \"" + std::string(kKnightTemplate) + "\" gave no knight");
    return;
  }
  knight_ = Handle<Component>(knight);
  knight->set_playerCamera(cam);
  if (follow) follow->follow(knightGo);
  if (PlayerKnightLocomotion* loco = knight->playerLocomotion()) loco->_playerOnSpawn_startLocation = start;
  auto* brain = dynamic_cast<PlayerAbilBrain*>(knight->playerAbilBrain());
  if (brain)
    brain->set_playerAbilitiesInfo({[] { return kEquipped; }, [](const std::string&) { return std::nullopt; }});

  // The HUD: the movement surface behind four buttons.
  ui::UiSystem& uiSystem = ui::UiSystem::ensure(world);
  GameObject* canvasGo = world.createObject("Knight HUD");
  // Sized to the screen before its children are placed, so their anchored positions hold.
  canvasGo->addComponent<ui::RectTransform>()->setSizeDelta(
      {static_cast<float>(world.screenWidth), static_cast<float>(world.screenHeight)});
  canvasGo->addComponent<ui::Canvas>()->sortingOrder = 5;
  uiSystem.refreshCanvases();
  auto* surface = world.createObject("Movement Surface", canvasGo, false)->addComponent<ui::RectTransform>();
  surface->setAnchors({0, 0}, {1, 1});
  surface->setOffsetMin({0, 0});
  surface->setOffsetMax({0, 0});
  image(surface->gameObject(), Color(1, 1, 1, 0), true);
  auto* input = surface->gameObject().addComponent<VillagerPlayer_MoveUIController>();
  input->_playerMarker_prefab.name = "Destination Marker";
  input->_villagersMarker_prefab.name = "Destination Marker";
  input->_playerNavPoint_prefab.name = "Destination Highlight";
  input->_villagerNavPoint_prefab.name = "Destination Highlight";
  input->_navPoint_show_CLIP.name = "nav_point_show";
  surface->gameObject().setActive(true);

  // The knight's health bar at the upper left (its panel binds it to the knight when made).
  if (const content::Template* bar = content::Template::find(kHealthBarTemplate)) {
    if (GameObject* barGo = bar->instantiate(world, canvasGo)) {
      if (auto* panel = barGo->getComponent<PlayerHUD_Panel>())
        healthBar_ = Handle<Component>(panel->_healthbar_UI_2D.get());
    }
  }
  if (!healthBar_.get()) log::error("knight sample: the template \"" + std::string(kHealthBarTemplate) + "\" gave no health bar");

  // Built active: a rectangle created under an inactive object takes its authored (zero) anchored
  // position when it is activated.
  GameObject* managerGo = world.createObject("Action Buttons", canvasGo);
  auto* columns = managerGo->addComponent<ui::RectTransform>();
  columns->setAnchors({0, 0}, {1, 1});
  columns->setOffsetMin({0, 0});
  columns->setOffsetMax({0, 0});
  auto* manager = managerGo->addComponent<PlayerAbilActionButton_Manager>();
  manager->_actionButtonsAudioSource = managerGo->addComponent<DoubleAudioSource>();
  manager->_actionButton_Pressed_Clip.name = "ui_button_tap";
  manager->_actionButton_Fail_Clip.name = "ui_toggle_off";
  const glm::vec2 anchors[4] = {{0, 0}, {0, 0}, {1, 0}, {1, 0}};
  const glm::vec2 spots[4] = {
      kLowerButton, kUpperButton, {-kLowerButton.x, kLowerButton.y}, {-kUpperButton.x, kUpperButton.y}};
  for (int i = 0; i < 4; ++i) {
    ui::RectTransform* frame =
        rect(world, "Action Button", managerGo, anchors[i], spots[i], {kButtonSize, kButtonSize});
    image(frame->gameObject(), Color(0.08f, 0.09f, 0.12f, 0.75f), true);
    auto* button = frame->gameObject().addComponent<PlayerAbilActionButton>();
    button->_BM = manager;
    // Pressing scales the whole button; a flip unfolds its faces (a child, so the two clips do not
    // write the same scale).
    button->_button_scalingAnim = frame->gameObject().addComponent<AnimateEvenWhenPaused>();
    ui::RectTransform* facesRect = rect(world, "Faces", &frame->gameObject(), {0.5f, 0.5f}, {0, 0},
                                        {kButtonSize, kButtonSize});
    button->_button_flippingAnim = facesRect->gameObject().addComponent<AnimateEvenWhenPaused>();
    button->_buttonPressed_CLIP.name = "action_button_press";
    button->_buttonUnpressed_CLIP.name = "action_button_release";
    button->_buttonFlip_toBack_CLIP.name = "action_button_flip";
    button->_buttonFlip_toFront_CLIP.name = "action_button_flip";
    GameObject* faces[2];
    for (int side = 0; side < 2; ++side) {
      faces[side] = world.createObject(side == 0 ? "Front" : "Back", &facesRect->gameObject());
      faces[side]->addComponent<ui::RectTransform>();
      ui::RectTransform* icon = rect(world, "Icon", faces[side], {0.5f, 0.5f}, {0, 0}, {kIconSize, kIconSize});
      ui::RectTransform* shade = rect(world, "Cooldown", faces[side], {0.5f, 0.5f}, {0, 0}, {kIconSize, kIconSize});
      ui::Image* iconImg = image(icon->gameObject(), Color(1, 1, 1, 1), false);
      ui::Image* shadeImg = image(shade->gameObject(), Color(0, 0, 0, 0.62f), false);
      (side == 0 ? button->_abil_thumbnail_front : button->_abil_thumbnail_back) = iconImg;
      (side == 0 ? button->_abil_Cooldown_img_front : button->_abil_Cooldown_img_back) = shadeImg;
    }
    auto* showFaces = frame->gameObject().addComponent<SampleButtonFaces>();
    showFaces->button = button;
    showFaces->front = faces[0];
    showFaces->back = faces[1];
    manager->_actionButtons.emplace_back(button);
    buttons_[i] = Handle<Component>(button);
  }

  if (scripted) {
    GameObject* fingers = world.createObject("Scripted Fingers", nullptr, false);
    auto* play = fingers->addComponent<SampleFingers>();
    play->camera = cam;
    fingers->setActive(true);
  }
}

KnightSample::~KnightSample() {
  if (AbilityManager::instance() == catalogue_.get()) AbilityManager::useCatalogue(nullptr);
}

PlayerCharacter* KnightSample::knight() const { return dynamic_cast<PlayerCharacter*>(knight_.get()); }

Healthbar_UI_2D* KnightSample::healthBar() const { return dynamic_cast<Healthbar_UI_2D*>(healthBar_.get()); }

PlayerAbilActionButton* KnightSample::button(int i) const {
  return i >= 0 && i < 4 ? dynamic_cast<PlayerAbilActionButton*>(buttons_[i].get()) : nullptr;
}

}  // namespace hw::demo
