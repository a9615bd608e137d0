/*
 * Plays a fixed sequence of touches against a frame counter. The constructor hooks step into the
 * input phase of every frame; step turns the count into a time t relative to atFrame and picks the
 * touch for it: press the tab, drag, lift, then press and lift on a nameplate. Positions found at
 * a press are kept in members, because the matching moves and releases come in later calls.
 */
#include "apps/hearthward/inspect_script.h"

#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/combat/hud/CharacterNameplate.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "game/combat/hud/SpreadableInfo.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/scenes/flow/PauseGame_inspectMonsters.h"
#include "game/scenes/flow/SceneKnight_Rig.h"

namespace hw::demo {

namespace {

constexpr int kFinger = 9;
constexpr int kPullFrames = 10;  // the pull takes ten frames
constexpr float kPullTravel = 3.0f * SceneKnight_Rig::kPauseTab;  // past the full pull (twice the tab's height)

// A missing transform gives (-1, -1), which the on-screen test for nameplates in step rejects.
glm::vec2 centreOf(engine::ui::RectTransform* rt) { return rt ? engine::ui::screenRectOf(*rt, nullptr).center() : glm::vec2(-1); }

}  // namespace

InspectScript::InspectScript(engine::World& world, long atFrame, std::function<void()> onBegin)
    : world_(world), atFrame_(atFrame), onBegin_(std::move(onBegin)) {
  // The hook captures this, so it must be removed before the object goes; the destructor does
  // that.
  hook_ = world_.addHook(engine::FramePhase::Input, engine::HookOrder::Game, [this](engine::World&) { step(); });
}

InspectScript::~InspectScript() { world_.removeHook(hook_); }

void InspectScript::step() {
  ++frame_;
  // frame_ is already 1 on the first call, so atFrame 1 starts at once, while 0 would skip the t
  // == 0 press.
  const long t = frame_ - atFrame_;
  if (t < 0) return;
  engine::Input& in = world_.input();
  if (t == 0) {
    if (onBegin_) onBegin_();
    SceneKnight_Rig* rig = SceneKnight_Rig::instance();
    PauseGame_inspectMonsters* tab = rig ? rig->pausePullout() : nullptr;
    if (!tab) {
      engine::log::error("--inspect-at: the scene has no pause tab");
      return;
    }
    tabAt_ = centreOf(tab->_carrierTransf.get());
    in.fingerDown(kFinger, tabAt_);
  } else if (t <= kPullFrames) {
    // Measured from the starting point, not from the last move: t = 5 is half the travel, t = 10
    // all of it.
    in.fingerMove(kFinger, tabAt_ + glm::vec2(kPullTravel * static_cast<float>(t) / kPullFrames, 0));
  } else if (t == kPullFrames + 1) {
    in.fingerUp(kFinger, tabAt_ + glm::vec2(kPullTravel, 0));
  } else if (t == kPullFrames + 4) {
    // The nameplate of the engaged monster nearest the middle of the screen.
    FloatingNameplates_Manager* plates = FloatingNameplates_Manager::instance();
    const glm::vec2 middle(static_cast<float>(world_.screenWidth) * 0.5f, static_cast<float>(world_.screenHeight) * 0.5f);
    float best = std::numeric_limits<float>::max();
    for (MonsterCharacter* m : world_.findAll<MonsterCharacter>()) {
      SpreadableInfo* entry = plates && !m->is_will_die() ? plates->entryOf(*m) : nullptr;
      CharacterNameplate* plate = entry ? entry->_myNameplate.get() : nullptr;
      if (!plate || !plate->gameObject().activeInHierarchy()) continue;
      const glm::vec2 c = centreOf(plate->transf());
      // Twice the middle is the screen size, so plates centred off the screen are passed over.
      if (c.x < 0 || c.y < 0 || c.x > 2 * middle.x || c.y > 2 * middle.y) continue;
      const float d = glm::distance(c, middle);
      if (d < best) best = d, plateAt_ = c;
    }
    // An untouched best means no candidate; tapped_ stays false, which also holds back the release
    // below.
    if (best == std::numeric_limits<float>::max()) {
      engine::log::error("--inspect-at: no engaged monster has a nameplate on the screen; nothing to inspect");
      return;
    }
    in.fingerDown(kFinger, plateAt_);
    tapped_ = true;
  } else if (t == kPullFrames + 6 && tapped_) {
    // Released two frames after the press, at the stored point, even if the plate has moved.
    in.fingerUp(kFinger, plateAt_);
  }
}

}  // namespace hw::demo
