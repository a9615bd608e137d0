// The knight sample (--knight-sample, on the "Test Field" scene): the knight at the field's start
// point with its touch-path walk, wearing its starting sword and shield; the two-finger movement
// input over the whole screen, with the destination markers and highlights; the four two-sided
// action buttons (two in a column at each side; press, release and flip clips, tap and refusal
// sounds) over the knight's ability brain; the knight's health bar at the upper left; the scene's
// player camera under a rig that follows the knight, with the camera shaker. The sample's
// abilities live in a catalogue of its own: the packaged catalogue's test row (the practice
// swing, which shakes the camera a little), a stomp that shakes it hard, a kick, and a guard that
// is channelled for 1.5 s.
//
// With `scripted`, fingers play the run by themselves: a finger holds a point beyond the ruined
// wall from frame 5 (staying on that spot of the ground as the camera follows), so the knight
// walks around the wall's end; a second finger taps the first button at frame 40 and the third
// at frame 70 (the guard, which stops the walk until the held finger sends again).
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace hw {
class AbilityManager;
class PlayerCharacter;
class PlayerAbilActionButton;
class Healthbar_UI_2D;
}  // namespace hw

namespace hw::demo {

inline constexpr const char* kKnightSampleScene = "Test Field";
/// Where the scripted finger holds (beyond the wall, near the goal point).
inline constexpr glm::vec3 kScriptedDestination{1.0f, 0.0f, 9.0f};
inline constexpr int kScriptedHoldFrame = 5, kFirstTapFrame = 40, kGuardTapFrame = 70;

void registerKnightSampleTypes();

class KnightSample {
 public:
  /// Builds the sample in `world` after the "Test Field" scene loaded.
  KnightSample(engine::World& world, bool scripted);
  ~KnightSample();
  KnightSample(const KnightSample&) = delete;
  KnightSample& operator=(const KnightSample&) = delete;

  PlayerCharacter* knight() const;
  PlayerAbilActionButton* button(int i) const;
  Healthbar_UI_2D* healthBar() const;

 private:
  std::unique_ptr<AbilityManager> catalogue_;
  engine::Handle<engine::Component> knight_;
  engine::Handle<engine::Component> buttons_[4];
  engine::Handle<engine::Component> healthBar_;
};

}  // namespace hw::demo
