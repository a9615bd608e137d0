// The monster sample (--monster-sample, on the "Test Field" scene): the knight fights one "Test
// Monster". The monster is deployed from an instance held inactive in the middle of the spawn
// hollow, over a stand-in spawner whose border edges run just outside the hollow, with a spawn
// behaviour that places it at once; the scene gets a fight zone (and a kill-reward table when it has none).
// The knight (template "Knight") starts at the field's start point and duels by itself: it walks
// toward the monster, re-planning its path every 0.5 s while farther than 2.2 m (and stopping once nearer), and strikes it
// every 1.2 s once within 2.6 m (a sample blow of 8 damage that raises the knight's aggro). The
// monster walks out of the hollow, wanders until the knight comes within 10 m, then closes in,
// charges and swipes. The player camera, taken off the scene's rig, frames the duel every frame:
// it looks down at the middle of the two from the side of the field's start, backed off by how far
// apart they are.
// The sample's abilities live in a catalogue of its own: the blow, and the packaged row of the
// monster's swipe.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "apps/hearthward/sample_fight.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace hw {
class AbilityManager;
class PlayerCharacter;
class SimpleMonster_for_MatrixAbilBrain;
}  // namespace hw

namespace hw::demo {

inline constexpr const char* kMonsterSampleScene = "Test Field";
/// Where the monster starts: the middle of the field's spawn hollow.
inline constexpr glm::vec3 kSpawnHollow = kFieldSpawnHollow;

void registerMonsterSampleTypes();

class MonsterSample {
 public:
  /// Builds the sample in `world` after the "Test Field" scene loaded.
  explicit MonsterSample(engine::World& world);
  ~MonsterSample();
  MonsterSample(const MonsterSample&) = delete;
  MonsterSample& operator=(const MonsterSample&) = delete;

  PlayerCharacter* knight() const;
  SimpleMonster_for_MatrixAbilBrain* monster() const;

 private:
  std::unique_ptr<AbilityManager> catalogue_;
  engine::Handle<engine::Component> knight_;
  engine::Handle<engine::Component> monster_;
};

}  // namespace hw::demo
