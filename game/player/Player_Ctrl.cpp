/*
 * Reads the keys each frame into a look direction, a state and a speed, then turns the object,
 * moves it and picks its clip, in that order. Movement follows the facing the object has after the
 * turn, not the pressed direction, so a change of direction is walked as a curve. The state chosen
 * from the keys is what later selects the clip.
 */
#include "game/player/Player_Ctrl.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/clip_player.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/world.h"

namespace hw {

namespace {
constexpr float kSafeLength = 1e-5f;

// Each side counts once even if its letter and arrow are both down, so the result is -1, 0 or +1.
float axis(const engine::Input& in, const char* plusKey, const char* plusArrow, const char* minusKey,
           const char* minusArrow) {
  float v = 0;
  if (in.key(plusKey) || in.key(plusArrow)) v += 1;
  if (in.key(minusKey) || in.key(minusArrow)) v -= 1;
  return v;
}

/// `from` turned toward `to` by at most `maxDegrees`.
glm::quat rotateTowards(glm::quat from, glm::quat to, float maxDegrees) {
  // The angle is that of the rotation leading from one to the other. With a limit of 10, a 90
  // degree turn slerps by 10/90 this frame and 10/80 the next, and ends exactly on `to` in the
  // ninth.
  const float angle = glm::degrees(glm::angle(glm::normalize(glm::inverse(from) * to)));
  if (angle <= maxDegrees || angle < 1e-4f) return to;
  return glm::slerp(from, to, maxDegrees / angle);
}
}  // namespace

void Player_Ctrl::Start_FirstUpdate() {
  Monobehoover::Start_FirstUpdate();
  _animation =
      engine::Handle<engine::animation::ClipPlayer>(gameObject().getComponent<engine::animation::ClipPlayer>());
}

void Player_Ctrl::Update_callback() {
  Monobehoover::Update_callback();
  // The clip player is looked up in the first update, so no step runs before that.
  if (!startInvoked()) return;
  const engine::Input& in = world().input();
  const float v = axis(in, "w", "up", "s", "down");
  const float h = axis(in, "d", "right", "a", "left");
  if (in.key("a") || in.key("d") || in.key("w") || in.key("s")) {
    _lookDirection = glm::vec3(0, 0, 1) * v + glm::vec3(1, 0, 0) * h;
    _PS = PlayerState::Walk;
    _Speed = WalkSpeed;
    if (in.key("left shift") || in.key("right shift")) {
      _PS = PlayerState::Run;
      _Speed = RunSpeed;
    }
  }
  // Runs after the key block on purpose: W and S together set Walk above, cancel to zero here and
  // end as Idle with no speed.
  if (v == 0 && h == 0 && _PS != PlayerState::Idle) {
    _Speed = 0;
    _PS = PlayerState::Idle;
  }

  engine::Transform& tr = gameObject().transform();
  // Cancelled keys leave a zero vector, which cannot be normalized.
  if (glm::length(_lookDirection) > kSafeLength) {
    const glm::quat look = glm::quatLookAtLH(glm::normalize(_lookDirection), glm::vec3(0, 1, 0));
    tr.setRotation(rotateTowards(tr.rotation(), look, kTurnDegreesPerFrame));
  }
  // Scaled by frame time, unlike the turn: at speed 3 a 0.02 s frame moves 0.06 units.
  tr.setPosition(tr.position() + tr.rotation() * glm::vec3(0, 0, 1) * (_Speed * world().clock().deltaTime));

  if (engine::animation::ClipPlayer* anim = _animation.get()) {
    const auto& clip = _PS == PlayerState::Walk ? Walk_Ani : _PS == PlayerState::Run ? Run_Ani : Idle_Ani;
    if (!clip.empty()) anim->crossFade(clip.name, kCrossFadeSec);
  }
}

void Player_Ctrl::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "WalkSpeed", WalkSpeed);
  engine::field(v, "RunSpeed", RunSpeed);
  engine::field(v, "Idle_Ani", Idle_Ani);
  engine::field(v, "Walk_Ani", Walk_Ani);
  engine::field(v, "Run_Ani", Run_Ani);
}

}  // namespace hw
