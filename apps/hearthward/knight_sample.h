// The knight sample (--knight-sample, on the "Test Field" scene): the knight at the field's start
// point with its touch-path walk, the two-finger movement input over the whole screen, the four
// two-sided action buttons (two in a column at each side) over the knight's ability brain, and
// the camera shaker on the scene's player camera. The sample's abilities live in a catalogue of
// its own (the packaged catalogue holds no row a demonstration may fire): a swing that shakes the
// camera, a heavier stomp, a kick, and a guard that is channelled for 1.5 s.
//
// With `scripted`, fingers play the run by themselves: a finger holds a point beyond the ruined
// wall from frame 5, so the knight walks around the wall's end; a second finger taps the first
// button at frame 40 and the third at frame 70 (the guard, which stops the walk until the held
// finger sends again).
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace hw {
class AbilityManager;
class PlayerCharacter;
class PlayerAbilActionButton;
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

 private:
  std::unique_ptr<AbilityManager> catalogue_;
  engine::Handle<engine::Component> knight_;
  engine::Handle<engine::Component> buttons_[4];
};

}  // namespace hw::demo
