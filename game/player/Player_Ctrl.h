// Player_Ctrl: a keyboard controller for trying out a character model with three clips. W, A, S
// and D walk, a shift key runs; the object turns toward the pressed direction by at most 10
// degrees a frame, moves along its own forward axis, and cross-fades over 0.2 s to the idle, walk
// or run clip of its state every frame. Not the knight's control (that is by touch); test objects
// carry it. Its step runs from its first frame until it is destroyed.
//
// Axes: "Vertical" is +1 for W or the up arrow and -1 for S or the down arrow, "Horizontal" +1 for
// D or the right arrow and -1 for A or the left arrow (opposite keys cancel). Only W, A, S and D
// change the state and direction; a zero look direction leaves the facing as it is.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/animation/animation_clip.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/foundation/Monobehoover.h"

namespace engine::animation {
class ClipPlayer;
}

namespace hw {

class Player_Ctrl : public Monobehoover {
 public:
  enum class PlayerState : int32_t { Idle = 0, Walk = 1, Run = 2, Attack = 3, Dead = 4 };
  static constexpr float kTurnDegreesPerFrame = 10;
  static constexpr float kCrossFadeSec = 0.2f;

  float WalkSpeed = 3;
  float RunSpeed = 6;
  engine::AssetRef<engine::animation::AnimationClip> Idle_Ani, Walk_Ani, Run_Ani;

  PlayerState PS() const { return _PS; }
  float Speed() const { return _Speed; }
  glm::vec3 lookDirection() const { return _lookDirection; }
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void Update_callback() override;

 private:
  PlayerState _PS = PlayerState::Idle;
  glm::vec3 _lookDirection{0, 0, 1};
  float _Speed = 0;
  engine::Handle<engine::animation::ClipPlayer> _animation;
};

}  // namespace hw
