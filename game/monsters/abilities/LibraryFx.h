// Helpers of the monster abilities that no kind's rules name (sound blasts, frost sweeps, clouds
// and marks, bites, strikes, self-buffs, support and drains): the sphere sweep that treats a sweep
// without length as an overlap, short and timed effects, the sleeping rule, sequences hosted on the
// frame driver on behalf of an ability, and the rounding of step counts.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

class Character;
class CharacterAbility;
class Core;

namespace lib {

/// The owners of the colliders a sphere of `radius` touches when swept from `from` toward
/// `toward` over their distance plus `extra`, in the order the query reports them (one entry per
/// collider, so a character met through two colliders is listed twice; colliders without a
/// character are skipped). Colliders the sphere touches at `from` count. When `toward` is `from`
/// the sweep has no direction: it is the overlap of the sphere at `from`.
std::vector<Character*> sweptCharacters(engine::World& world, glm::vec3 from, glm::vec3 toward, float extra,
                                        float radius, uint32_t layerMask);
/// The owners of the colliders overlapping the sphere (one entry per collider, characterless ones
/// skipped), in the query's order.
std::vector<Character*> overlappedCharacters(engine::World& world, glm::vec3 centre, float radius, uint32_t layerMask);

/// An effect whose emission the frame driver turns off after `emissionSeconds`, destroyed 2 s
/// after that. Null without a template.
engine::GameObject* shortEffect(engine::World& world, const mfx::TemplateRef& ref, glm::vec3 pos,
                                engine::GameObject* parent, const char* who, float emissionSeconds);
/// An effect destroyed `seconds` after it is made. Null without a template.
engine::GameObject* timedEffect(engine::World& world, const mfx::TemplateRef& ref, glm::vec3 pos, glm::quat rot,
                                const char* who, float seconds);

/// The sleeping rule: an ability whose search found nobody logs "sleeping ability, no targets
/// hit" and is killed at once: it leaves the active abilities now (so nothing ticks it) and its
/// object stays only as long as `hostSeconds` (the effects it still hosts), then is destroyed.
void sleep(CharacterAbility& ability, float hostSeconds);

/// The nearest whole number, a half going to the even neighbour (0 for a value that is not finite
/// or not above -0.5).
int32_t roundHalfEven(float value);

/// A sequence that runs on the frame driver for one ability: started with the ability's handle,
/// stopped by the ability when it is destroyed or the scene restarts. The sequence itself checks
/// the handle at every step and ends when the ability is gone.
class DriverSequence {
 public:
  /// Starts `sequence` on the live driver; false (nothing started) without one.
  bool start(engine::Sequence sequence);
  void stop();
  bool running() const;

 private:
  engine::Handle<Core> _host;
  engine::SequenceHandle _sequence;
};

/// Destroys the objects that still exist and empties the list.
void destroyAll(engine::World& world, std::vector<engine::Handle<engine::GameObject>>& objects);

}  // namespace lib
}  // namespace hw
