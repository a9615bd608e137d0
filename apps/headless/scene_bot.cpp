#include "apps/headless/scene_bot.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/camera.h"
#include "engine/core/content_paths.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/foundation/geometry/GeometryContent.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/player/PlayerAbilActionButton.h"
#include "game/player/PlayerCharacter.h"
#include "game/scenes/flow/SceneBegan_Panel.h"
#include "game/scenes/flow/SceneCompletionManager.h"
#include "game/scenes/flow/SceneCompletion_AnnounceText.h"
#include "game/scenes/flow/SceneKnight_Rig.h"

namespace hw {

namespace {
constexpr int kWalkFinger = 0, kTapFinger = 1;
/// How far ahead of the knight the walking finger rests, along the road (metres).
constexpr float kLookAhead = 7.0f;
/// An engaged monster this close makes the knight stand and fight.
constexpr float kFightRange = 9.0f;
/// Frames between two ability taps (a quarter second).
constexpr int64_t kTapGap = 15;

glm::vec3 bezier(const std::array<glm::vec3, 4>& c, float t) {
  const float u = 1 - t;
  return c[0] * (u * u * u) + c[1] * (3 * u * u * t) + c[2] * (3 * u * t * t) + c[3] * (t * t * t);
}
}  // namespace

SceneBot::SceneBot(engine::World& world, const std::string& roadSpline) : world_(world) {
  auto record = geometry_content::loadSplineFile(engine::contentPath("geometry/" + roadSpline + ".spline.json"));
  if (record.ok() && record.value) {
    for (const geometry_content::CurveRecord& c : record.value->curves) {
      const int steps = std::max(2, static_cast<int>(c.lengthRecursive_cached));
      for (int k = 0; k < steps; ++k) road_.push_back(bezier(c.controlPoints, static_cast<float>(k) / steps));
    }
    if (!record.value->curves.empty()) road_.push_back(record.value->curves.back().controlPoints[3]);
  }
  hook_ = world_.addHook(engine::FramePhase::Late, [this](engine::World&) { step(); });
}

SceneBot::~SceneBot() { world_.removeHook(hook_); }

void SceneBot::giveUp() {
  if (outcome_ == Outcome::Playing) outcome_ = Outcome::TimedOut;
}

glm::vec2 SceneBot::clampToScreen(glm::vec3 s) const {
  const float w = static_cast<float>(world_.screenWidth), h = static_cast<float>(world_.screenHeight);
  // Kept above the action buttons' band, so the walking finger lands on the ground.
  return {std::clamp(s.x, 260.0f, w - 260.0f), std::clamp(s.y, 330.0f, h - 40.0f)};
}

void SceneBot::tapAt(int finger, glm::vec2 p) {
  world_.input().fingerDown(finger, p);
  tapFinger_ = finger;
  tapPos_ = p;
  tapUpFrame_ = frame_ + 3;
}

void SceneBot::releaseWalk() {
  if (!walking_) return;
  world_.input().fingerUp(kWalkFinger, lastWalk_);
  walking_ = false;
}

glm::vec3 SceneBot::targetAhead(glm::vec3 knight) {
  // The knight's place along the road: the nearest sample in a window past the last one.
  const size_t end = std::min(road_.size(), progress_ + 40);
  float best = 1e30f;
  for (size_t i = progress_; i < end; ++i) {
    const glm::vec3 d = road_[i] - knight;
    const float dd = d.x * d.x + d.z * d.z;
    if (dd < best) {
      best = dd;
      progress_ = i;
    }
  }
  float ahead = 0;
  size_t i = progress_;
  while (i + 1 < road_.size() && ahead < kLookAhead) {
    ahead += glm::distance(road_[i], road_[i + 1]);
    ++i;
  }
  return road_[i];
}

void SceneBot::step() {
  ++frame_;
  if (tapUpFrame_ >= 0 && frame_ >= tapUpFrame_) {
    world_.input().fingerUp(tapFinger_, tapPos_);
    tapUpFrame_ = -1;
  }
  if (outcome_ != Outcome::Playing || road_.empty()) return;
  PlayerCharacter* knight = PlayerCharacter::instance();
  SceneCompletionManager* judge = SceneCompletionManager::instance();
  engine::Camera* cam = knight ? knight->playerCamera() : nullptr;
  const glm::vec2 top{world_.screenWidth * 0.5f, world_.screenHeight - 20.0f};

  if (judge && judge->isCompleted()) {
    releaseWalk();
    runSeconds_ = judge->timer().time_upToCompletion();
    if (judge->completionSnapshot()) villagers_ = judge->completionSnapshot()->villagers_whenCompleted;
    gold_ = judge->collectedGold();
    // The completion text waits for touches; its end pauses the game for the win panel.
    if (Core::isPaused()) {
      outcome_ = Outcome::Won;
      return;
    }
    SceneCompletion_AnnounceText* text = SceneCompletion_AnnounceText::instance();
    if (text && text->isWaitingForTouch() && tapUpFrame_ < 0) tapAt(kTapFinger, top);
    return;
  }
  if (!knight || !cam) return;
  if (knight->is_will_die() || knight->isDeathSequenceRunning()) {
    releaseWalk();
    outcome_ = Outcome::Died;
    return;
  }
  if (SceneBegan_Panel* panel = SceneBegan_Panel::instance(); panel && panel->isShowing()) {
    if (tapUpFrame_ < 0 && (frame_ % 20) == 0) tapAt(kTapFinger, top);
    return;
  }

  const glm::vec3 at = knight->transform().position();
  MonsterCharacter* foe = nullptr;
  if (FightZone* zone = FightZone::instance()) foe = zone->get_nearestMonster(at, 0, kFightRange);
  if (foe && foe->isEngaged()) {
    // Stand and fight: tap the action buttons in turn.
    releaseWalk();
    SceneKnight_Rig* rig = SceneKnight_Rig::instance();
    if (rig && frame_ >= nextAbilityFrame_ && tapUpFrame_ < 0) {
      for (int k = 0; k < 4; ++k) {
        const int b = (nextButton_ + k) % 4;
        if (PlayerAbilActionButton* button = rig->button(b); button && button->isActiveAndEnabled()) {
          tapAt(kTapFinger, rig->buttonCentre(b));
          ++taps_;
          nextButton_ = b + 1;
          break;
        }
      }
      nextAbilityFrame_ = frame_ + kTapGap;
    }
    return;
  }
  const glm::vec2 p = clampToScreen(cam->worldToScreenPoint(targetAhead(at)));
  if (!walking_) {
    world_.input().fingerDown(kWalkFinger, p);
    walking_ = true;
  } else {
    world_.input().fingerMove(kWalkFinger, p);
  }
  lastWalk_ = p;
}

std::string SceneBot::summary() const {
  const char* what = outcome_ == Outcome::Won        ? "won"
                     : outcome_ == Outcome::Died     ? "died"
                     : outcome_ == Outcome::TimedOut ? "timed out"
                                                     : "playing";
  char line[256];
  std::snprintf(line, sizeof line, "bot: %s, run time %.1f s, villagers saved %d, gold %d, ability taps %d", what,
                static_cast<double>(runSeconds_), villagers_, gold_, taps_);
  return line;
}

}  // namespace hw
