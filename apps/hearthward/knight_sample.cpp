/*
 * Builds a playable knight scene inside an already loaded world: it registers a few small
 * abilities, puts them in an ability catalogue of its own, then makes the knight, the camera rig
 * and the touch HUD. Nearly all the work is in the constructor, and its order matters: types, then
 * templates, then the catalogue that names them, then the knight and the buttons that use the
 * catalogue. What was made is kept as handles, which the accessors cast back to their own types.
 * The current catalogue is shared through AbilityManager, so the destructor withdraws this one
 * before its memory goes.
 */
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

namespace hw::demo {

namespace {

using namespace engine;

constexpr const char* kKnightTemplate = "Knight";
constexpr const char* kHealthBarTemplate = "Knight Health Bar";
constexpr const char* kActionButtonsTemplate = "Action Buttons";
// Key of the row the constructor looks for in the packaged catalogue and copies to the front of
// its own.
constexpr const char* kTestRowClass = "PlayerTestAbility";
/// Button centres from the bottom corner of their column (pixels): bottom, then top (as the
/// "Action Buttons" template places them; the scripted fingers tap them).
constexpr glm::vec2 kLowerButton{115, 130}, kUpperButton{115, 275};

/// A blow: shakes the camera as it lands and ends 0.4 s after its birth.
class SampleSwing : public PlayerCharacterAbility {
 protected:
  // The derived blows differ just in this answer; the timing and the ending stay in SampleSwing.
  virtual PlayerCamera_Shaker::Amount shake() const { return PlayerCamera_Shaker::Amount::medium; }
  // Without a shaker the blow still runs and ends on time, it just shakes nothing.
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
  // The 3 s timer lies beyond the 1.5 s channel, so it ends a guard that nothing has told to stop
  // before then.
  void OnAbility_Ready() override { AutoKillAfter(3); }
  // Progress is the age over 1.5 s, so 0.6 s after bournTime() it gives 0.4. The clamp keeps it at
  // 1 from 1.5 s until the guard ends.
  float Get_AbilityChanneled_Progress01() override {
    return std::clamp(static_cast<float>((world().clock().time - bournTime()) / 1.5), 0.0f, 1.0f);
  }
  void OnAbilityChanneled_ShouldStop(Character*) override { KillAbility(0, false); }
  void OnSceneRestart() override { KillAbility(0, true); }
};

// The two lists run in parallel: the n-th key is the class of the n-th row. A key must equal a
// name given in registerKnightSampleTypes, and each _abilityPrefab must equal the name of a
// template the constructor remembers, so renaming an ability means changing all three places.
constexpr const char* kSampleCatalogue = R"({"format": "hearthward.data", "version": 1, "type": "AbilityManager",
  "fields": {
    "typeToInfo_keys": ["SampleStomp", "SampleKick", "SampleGuard"],
    "typeToInfo_values": [
      {"_abilityPrefab": "Sample Stomp", "inGameName": "Sample Stomp", "gist": "Physical", "_isFor_TestingGame": true,
       "thumbnail": "abilities/DenialStomp", "cooldown": 5, "_CharMovement_whileDelayForAnim": "noMove_noRotate",
       "_charMoveRestrict_duration": 0.5},
      {"_abilityPrefab": "Sample Kick", "inGameName": "Sample Kick", "gist": "Physical", "_isFor_TestingGame": true,
       "thumbnail": "abilities/RapidPunch", "cooldown": 2.5, "_CharMovement_whileDelayForAnim": "charCanMove"},
      {"_abilityPrefab": "Sample Guard", "inGameName": "Sample Guard", "gist": "Physical", "_isFor_TestingGame": true,
       "thumbnail": "abilities/ShieldBlock", "cooldown": 4, "_isChanneled": true, "_CharMovement_whileDelayForAnim": "charCanMove"}
    ]}})";

// Eight names for four two-sided buttons, each ability appearing twice. The three Sample names
// match the inGameName of the rows above; "Practice Swing" has no row there and depends on the
// test row the constructor copies in. At namespace scope the list outlives the sample, so the
// brain can be handed a plain pointer to it.
const std::vector<std::optional<std::string>> kEquipped{"Practice Swing", "Sample Kick",    "Sample Stomp", "Sample Guard",
                                                        "Sample Kick",    "Practice Swing", "Sample Guard", "Sample Stomp"};

// `root` is the rest of the root object's members without braces around them; the closing "}}"
// ends both the root and the document. Both texts are pasted in unescaped, so neither may carry a
// stray quote. For "Sample Kick" the root becomes {"name": "Sample Kick", "components": [{"type":
// "SampleKick"}]}.
std::string templateText(const std::string& name, const std::string& root) {
  return R"({"format": "hearthward.template", "version": 1, "root": {"name": ")" + name + R"(", )" + root + "}}";
}

/// Plays the scripted fingers (pushed into the input, applied in the next frame's input phase).
class SampleFingers : public Monobehoover {
 public:
  // Set by the constructor while the object is still inactive, before the first update needs it.
  Handle<Camera> camera;

 protected:
  void Update_callback() override {
    Input& in = world().input();
    // Counts this component's own updates from 0, not the world's frames, so the hold at 5 begins
    // on the sixth update.
    const int64_t f = frame_++;
    // The held finger stays on the same spot of the ground while the camera follows the knight.
    if (f >= kScriptedHoldFrame) {
      if (Camera* c = camera.get()) {
        // Projected anew on each update, since the same ground point moves over the screen as the
        // camera moves. Finger 0 goes down once and from then on just moves; it is not lifted, so
        // the hold lasts to the end of the run.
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
    // The button columns mirror each other, so the distance is taken off the width: on a screen
    // 1280 wide the tap lands at x 1165, y 275.
    const glm::vec2 guardTap{static_cast<float>(world().screenWidth) - kUpperButton.x, kUpperButton.y};
    // Taps use finger 1, leaving the held finger 0 undisturbed. Each lasts three updates, here
    // down at 40 and up at 43.
    if (f == kFirstTapFrame) in.fingerDown(1, firstTap);
    if (f == kFirstTapFrame + 3) in.fingerUp(1, firstTap);
    if (f == kGuardTapFrame) in.fingerDown(1, guardTap);
    if (f == kGuardTapFrame + 3) in.fingerUp(1, guardTap);
  }

 private:
  int64_t frame_ = 0;
};

// An image with alpha 0 can still catch pointers, as the movement surface needs, so colour and
// catching are set apart.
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
  // SampleSwing has no row in the sample's catalogue; it is registered as the base that the stomp
  // and the kick name.
  r.add<SampleSwing, PlayerCharacterAbility>("SampleSwing");
  r.add<SampleStomp, SampleSwing>("SampleStomp");
  r.add<SampleKick, SampleSwing>("SampleKick");
  r.add<SampleGuard, PlayerCharacterAbility>("SampleGuard");
  r.add<SampleFingers, Monobehoover>("SampleFingers");
}

// A missing piece is logged and the building goes on without it, except for the knight: without
// him the constructor returns before the HUD.
KnightSample::KnightSample(World& world, bool scripted) {
  registerKnightSampleTypes();
  for (auto [name, type] : {std::pair{"Sample Stomp", "SampleStomp"}, std::pair{"Sample Kick", "SampleKick"},
                            std::pair{"Sample Guard", "SampleGuard"}}) {
    // A fresh report for each template, so an issue is logged once and not again with the next
    // one.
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
    // Read before useCatalogue below; after that call instance() would give the sample's own
    // catalogue.
    const AbilityManager* packaged = AbilityManager::instance();
    bool found = false;
    for (size_t i = 0; packaged && i < packaged->typeToInfo_keys.size() && i < packaged->typeToInfo_values.size(); ++i)
      if (packaged->typeToInfo_keys[i] == kTestRowClass) {
        // Key and value go in at the same place, the front, or every later row would be paired
        // with the wrong class.
        catalogue_->typeToInfo_keys.insert(catalogue_->typeToInfo_keys.begin(), packaged->typeToInfo_keys[i]);
        catalogue_->typeToInfo_values.insert(catalogue_->typeToInfo_values.begin(), packaged->typeToInfo_values[i]);
        // Run once both lists hold the new row, so that it sees them matched.
        catalogue_->onAfterLoad();
        found = true;
        break;
      }
    if (!found)
      log::error("knight sample: the packaged ability catalogue has no row for " + std::string(kTestRowClass) +
                 "; its buttons stay empty");
  }
  // Made current before the knight and the buttons exist, so that their lookups find the sample's
  // rows. catalogue_ keeps the ownership.
  AbilityManager::useCatalogue(catalogue_.get());

  // The scene's pieces: its start point, its player camera (under a rig, with the shaker), and
  // the stand-in body the knight replaces. A scene camera already on a rig's arm keeps it.
  GameObject* start = nullptr;
  // This search runs before the template is instantiated, so the "Knight" it switches off is the
  // scene's own and not the new one. With no active scene, `start` stays null and the fixed
  // position below is used.
  if (Scene* scene = world.activeScene())
    for (GameObject* g : scene->rootObjects()) {
      if (g->name() == "Start Point") start = g;
      if (g->name() == "Knight") g->setActive(false);
    }
  Camera* cam = world.mainCamera();
  GameObject* cameraGo = cam ? &cam->gameObject() : nullptr;
  if (cameraGo && !cameraGo->parent()) {
    // The rig takes the camera's position and rotation before becoming its parent, so it starts
    // where the camera stands.
    GameObject* rig = world.createObject("Camera Rig");
    rig->transform().setPosition(cameraGo->transform().position());
    rig->transform().setRotation(cameraGo->transform().rotation());
    cameraGo->setParent(rig, true);
  }
  if (cameraGo) cameraGo->addComponent<PlayerCamera_Shaker>();
  // The rig (the camera's topmost parent) follows the knight.
  PlayerCamera_Follow* follow = nullptr;
  if (cameraGo) {
    // Climbs to the topmost parent however deep the arm is. The check above has made sure there is
    // at least one, so the follow sits on another object than the shaker, which is on the camera
    // itself.
    GameObject* rig = cameraGo;
    while (rig->parent()) rig = rig->parent();
    follow = rig->addComponent<PlayerCamera_Follow>();
  }

  const content::Template* knightTemplate = content::Template::find(kKnightTemplate);
  const glm::vec3 at = start ? start->transform().position() : glm::vec3(0, 0, -10);
  // glm's quaternion takes w first, so (1, 0, 0, 0) is no rotation.
  GameObject* knightGo = knightTemplate ? knightTemplate->instantiate(world, at, glm::quat(1, 0, 0, 0)) : nullptr;
  PlayerCharacter* knight = knightGo ? knightGo->getComponent<PlayerCharacter>() : nullptr;
  // After this return the handles are still empty, so the accessors give null; the catalogue stays
  // current until the destructor.
  if (!knight) {
    log::error("knight sample: the template \"" + std::string(kKnightTemplate) + "\" gave no knight");
    return;
  }
  knight_ = Handle<Component>(knight);
  knight->set_playerCamera(cam);
  if (follow) follow->follow(knightGo);
  if (PlayerKnightLocomotion* loco = knight->playerLocomotion()) loco->_playerOnSpawn_startLocation = start;
  // The brain asks through two callbacks: the first gives the equipped names, the second answers
  // every name with nothing. Neither captures anything, so they do not depend on this object's
  // lifetime.
  auto* brain = dynamic_cast<PlayerAbilBrain*>(knight->playerAbilBrain());
  if (brain)
    brain->set_playerAbilitiesInfo({[] { return &kEquipped; }, [](const std::string&) { return std::nullopt; }});

  // The HUD: the movement surface behind four buttons.
  ui::UiSystem& uiSystem = ui::UiSystem::ensure(world);
  GameObject* canvasGo = world.createObject("Knight HUD");
  // Sized to the screen before its children are placed, so their anchored positions hold.
  canvasGo->addComponent<ui::RectTransform>()->setSizeDelta(
      {static_cast<float>(world.screenWidth), static_cast<float>(world.screenHeight)});
  canvasGo->addComponent<ui::Canvas>()->sortingOrder = 5;
  uiSystem.refreshCanvases();
  // Made inactive and switched on at the end, so the controller has its prefab and clip names by
  // the time it becomes active.
  auto* surface = world.createObject("Movement Surface", canvasGo, false)->addComponent<ui::RectTransform>();
  // Anchors at opposite corners with zero offsets stretch the surface over the whole canvas.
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
  // One check covers a missing template, a missing panel and a panel without a bar.
  if (!healthBar_.get()) log::error("knight sample: the template \"" + std::string(kHealthBarTemplate) + "\" gave no health bar");

  // The four action buttons from their template (the manager binds to the knight's brain on its
  // first frame, and sets the buttons up from the equipped names above).
  const content::Template* buttonsTemplate = content::Template::find(kActionButtonsTemplate);
  GameObject* buttonsGo = buttonsTemplate ? buttonsTemplate->instantiate(world, canvasGo) : nullptr;
  auto* manager = buttonsGo ? buttonsGo->getComponent<PlayerAbilActionButton_Manager>() : nullptr;
  if (!manager)
    log::error("knight sample: the template \"" + std::string(kActionButtonsTemplate) + "\" gave no action buttons");
  // Copies at most four buttons; if the template holds fewer, the remaining handles stay empty and
  // button() gives null for them.
  for (int i = 0; manager && i < 4 && i < static_cast<int>(manager->_actionButtons.size()); ++i)
    buttons_[i] = Handle<Component>(manager->_actionButtons[static_cast<size_t>(i)].get());

  if (scripted) {
    GameObject* fingers = world.createObject("Scripted Fingers", nullptr, false);
    auto* play = fingers->addComponent<SampleFingers>();
    play->camera = cam;
    fingers->setActive(true);
  }
}

KnightSample::~KnightSample() {
  // Withdrawn only if it is still the current one, so a catalogue installed later is left alone.
  // The body runs before the members are destroyed, so AbilityManager is not left pointing at
  // freed memory.
  if (AbilityManager::instance() == catalogue_.get()) AbilityManager::useCatalogue(nullptr);
}

PlayerCharacter* KnightSample::knight() const { return dynamic_cast<PlayerCharacter*>(knight_.get()); }

Healthbar_UI_2D* KnightSample::healthBar() const { return dynamic_cast<Healthbar_UI_2D*>(healthBar_.get()); }

// An index outside 0 to 3 gives null, as does an empty handle.
PlayerAbilActionButton* KnightSample::button(int i) const {
  return i >= 0 && i < 4 ? dynamic_cast<PlayerAbilActionButton*>(buttons_[i].get()) : nullptr;
}

}  // namespace hw::demo
