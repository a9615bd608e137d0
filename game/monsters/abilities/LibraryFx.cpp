/*
 * Gathers characters through physics queries, gives spawned effects a scheduled end, and runs
 * ability sequences on the Core instance. Both queries ignore triggers, map each reported collider
 * to its owning Character and give an empty list when the world has no physics service.
 * DriverSequence keeps the Core it started on beside the sequence handle, so stopping and asking
 * go to that same Core.
 */
#include "game/monsters/abilities/LibraryFx.h"

#include <cfenv>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"

namespace hw::lib {

std::vector<Character*> sweptCharacters(engine::World& world, glm::vec3 from, glm::vec3 toward, float extra,
                                        float radius, uint32_t layerMask) {
  std::vector<Character*> out;
  auto* physics = world.service<engine::physics::PhysicsWorld>();
  if (!physics) return out;
  const glm::vec3 d = toward - from;
  const float len = glm::length(d);
  // A sweep without length or direction is the overlap at its start (the query's own rule for a
  // zero direction); a direction of NaN would find nothing.
  const glm::vec3 dir = len > 1e-6f && std::isfinite(len) ? d / len : glm::vec3(0.0f);
  // The sweep goes on past the target by `extra`: from (0,0,0) toward (3,0,4) with extra 2 it
  // covers 5 + 2 = 7. A length that is not finite is dropped, so it cannot spoil the distance.
  const float distance = std::isfinite(len) ? len + extra : extra;
  for (const engine::physics::RaycastHit& h :
       physics->sphereCastAll(from, radius, dir, distance, layerMask, engine::physics::Triggers::Ignore)) {
    if (!h.collider) continue;
    if (Character* c = mfx::characterOf(h.collider->gameObject())) out.push_back(c);
  }
  return out;
}

std::vector<Character*> overlappedCharacters(engine::World& world, glm::vec3 centre, float radius, uint32_t layerMask) {
  std::vector<Character*> out;
  auto* physics = world.service<engine::physics::PhysicsWorld>();
  if (!physics) return out;
  for (engine::physics::Collider* col :
       physics->overlapSphere(centre, radius, layerMask, engine::physics::Triggers::Ignore))
    if (Character* c = col ? mfx::characterOf(col->gameObject()) : nullptr) out.push_back(c);
  return out;
}

engine::GameObject* shortEffect(engine::World& world, const mfx::TemplateRef& ref, glm::vec3 pos,
                                engine::GameObject* parent, const char* who, float emissionSeconds) {
  engine::GameObject* fx = mfx::spawn(world, ref, pos, glm::quat(1, 0, 0, 0), parent, who);
  if (fx) Core::DelayDisableParticleEmission_WithDestroy(fx, emissionSeconds, 2.0f);
  return fx;
}

engine::GameObject* timedEffect(engine::World& world, const mfx::TemplateRef& ref, glm::vec3 pos, glm::quat rot,
                                const char* who, float seconds) {
  engine::GameObject* fx = mfx::spawn(world, ref, pos, rot, nullptr, who);
  if (fx) world.destroy(fx, seconds);
  return fx;
}

void sleep(CharacterAbility& ability, float hostSeconds) {
  engine::log::info("sleeping ability, no targets hit");
  ability.KillAbility(hostSeconds > 0.0f ? hostSeconds : 0.0f, true);
}

// Ties follow the even neighbour: 2.5 gives 2 and 3.5 gives 4. The cap at 1e9 keeps the cast
// inside the range of int32_t.
int32_t roundHalfEven(float value) {
  if (!std::isfinite(value) || value <= -0.5f) return 0;
  if (value > 1e9f) return 1000000000;
  // nearbyint obeys the thread's current rounding mode, so that mode is forced to nearest for the
  // one call and then put back for the other code.
  const int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const auto n = static_cast<int32_t>(std::nearbyint(value));
  std::fesetround(previous);
  return n;
}

bool DriverSequence::start(engine::Sequence sequence) {
  // One object holds one sequence: starting again first ends the one still held, whose handle
  // would otherwise be overwritten and could no longer be stopped.
  stop();
  Core* core = Core::instance();
  if (!core) return false;
  _host = engine::Handle<Core>(core);
  _sequence = core->startSequence(std::move(sequence));
  return static_cast<bool>(_sequence);
}

void DriverSequence::stop() {
  if (Core* core = _host.get())
    if (_sequence) core->stopSequence(_sequence);
  // Both handles are cleared even when the Core is gone, so a second stop does nothing.
  _sequence = {};
  _host.reset();
}

bool DriverSequence::running() const {
  Core* core = _host.get();
  return core && _sequence && core->world().sequences().running(_sequence);
}

void destroyAll(engine::World& world, std::vector<engine::Handle<engine::GameObject>>& objects) {
  for (const auto& h : objects)
    if (engine::GameObject* go = h.get()) world.destroy(go);
  objects.clear();
}

}  // namespace hw::lib
