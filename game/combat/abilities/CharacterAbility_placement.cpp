// CharacterAbility's stateless target search, placement and effect-shutdown helpers.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/MiscFunctions.h"

namespace hw {

namespace {

// Held as an int because the physics query reports its hit count as an int, and the two are
// compared and clamped below.
constexpr int kOverlapBuffer = static_cast<int>(CharacterAbility::kMaxQueried);

bool ignored(std::span<Character* const> charsToIgnore, const Character* c) {
  return std::find(charsToIgnore.begin(), charsToIgnore.end(), c) != charsToIgnore.end();
}

// Distances to a character are measured to its chest bone; a character without one is measured at
// its own transform, so every character still gets a sortable point.
glm::vec3 chestPoint(const Character& c) {
  if (engine::Transform* chest = c.chestBone_Transf()) return chest->position();
  return c.transform().position();
}

// Squared length: it orders distances the same way as the real length and saves the square root.
float sq(glm::vec3 v) { return glm::dot(v, v); }

}  // namespace

// Turns the colliders overlapping the sphere into a list of distinct characters, in the order the
// physics query reported them. The list is emptied first, so without a physics world the caller
// gets an empty result and not leftovers from an earlier search.
void CharacterAbility::CheckCharsBySphere(FoundCharacters& found, engine::World& world, glm::vec3 pos, float radius,
                                          uint32_t collisionCombinedLayerMask, bool ignoreDead,
                                          std::span<Character* const> charsToIgnore) {
  found.clear();
  auto* physics = world.service<engine::physics::PhysicsWorld>();
  if (!physics) {
    engine::log::warning("CharacterAbility: a sphere query without a physics world finds no one");
    return;
  }
  std::array<engine::physics::Collider*, kOverlapBuffer> buffer{};
  const int n = physics->overlapSphere(pos, radius, buffer, collisionCombinedLayerMask);
  if (n > kOverlapBuffer)
    engine::log::warning("CharacterAbility: a sphere query met more colliders than it looks at; the rest is skipped");
  // The reported count can be larger than the buffer, so the loop is clamped to the slots that
  // exist.
  const int count = std::min(n, kOverlapBuffer);
  for (int i = 0; i < count; ++i) {
    // The collider may sit on a child object, so the character is looked up through the parents.
    // Scenery and other colliders without a character give null and are skipped.
    Character* c = buffer[static_cast<size_t>(i)]->gameObject().getComponentInParent<Character>();
    if (!c) continue;
    if (ignoreDead && c->is_will_die()) continue;
    // One character can own several colliders inside the sphere; without this check it would be
    // listed, and later affected, once per collider.
    if (std::find(found.begin(), found.end(), c) != found.end()) continue;
    if (ignored(charsToIgnore, c)) continue;
    found.push_back(c);
  }
}

std::vector<Character*> CharacterAbility::CheckCharsBySphere(engine::World& world, glm::vec3 pos, float radius,
                                                             uint32_t collisionCombinedLayerMask, bool ignoreDead,
                                                             std::span<Character* const> charsToIgnore) {
  // This overload runs the search above and copies the result into a vector the caller owns.
  FoundCharacters found;
  CheckCharsBySphere(found, world, pos, radius, collisionCombinedLayerMask, ignoreDead, charsToIgnore);
  return std::vector<Character*>(found.begin(), found.end());
}

// Collects everyone in the sphere, sorts by chest distance and keeps the front of the list. When
// the sphere meets more colliders than the buffer holds, the nearest are chosen only among the
// characters that were looked at.
void CharacterAbility::NearestCharsSphere_numLimited(FoundCharacters& found, engine::World& world, glm::vec3 searchFrom,
                                                     float radius, int32_t numAllowed_affectedMonsters,
                                                     uint32_t collision_combinedLayerMask, bool ignoreDead,
                                                     std::span<Character* const> charsToIgnore) {
  found.clear();
  // A limit of zero or less means nobody. Leaving early also matters for the cast below, where a
  // negative limit would become a huge size and cut nothing off.
  if (numAllowed_affectedMonsters <= 0) return;
  CheckCharsBySphere(found, world, searchFrom, radius, collision_combinedLayerMask, ignoreDead, charsToIgnore);
  // The sort is stable, so characters at equal distance stay in query order. With five found and a
  // limit of 3, the two farthest are cut off afterwards.
  stableSortShort(std::span<Character*>(found), [&](const Character* a, const Character* b) {
    return sq(chestPoint(*a) - searchFrom) < sq(chestPoint(*b) - searchFrom);
  });
  if (found.size() > static_cast<size_t>(numAllowed_affectedMonsters))
    found.resize(static_cast<size_t>(numAllowed_affectedMonsters));
}

std::vector<Character*> CharacterAbility::NearestCharsSphere_numLimited(
    engine::World& world, glm::vec3 searchFrom, float radius, int32_t numAllowed_affectedMonsters,
    uint32_t collision_combinedLayerMask, bool ignoreDead, std::span<Character* const> charsToIgnore) {
  FoundCharacters found;
  NearestCharsSphere_numLimited(found, world, searchFrom, radius, numAllowed_affectedMonsters,
                                collision_combinedLayerMask, ignoreDead, charsToIgnore);
  return std::vector<Character*>(found.begin(), found.end());
}

void CharacterAbility::CheckCharsBySphere_thenGlueAbil(FoundCharacters& found, CharacterAbility& whatToGlue,
                                                       glm::vec3 pos, float radius, uint32_t collisionCombinedLayerMask,
                                                       float intervals_betweenTicks,
                                                       int32_t autoKill_inLateUpdate_afterNumTicks, bool ignoreDead,
                                                       std::span<Character* const> charsToIgnore) {
  CheckCharsBySphere(found, whatToGlue.world(), pos, radius, collisionCombinedLayerMask, ignoreDead, charsToIgnore);
  // The search has finished before the first glue, so whatever gluing sets off cannot change who
  // was selected by this call.
  for (Character* c : found) c->GlueAbility(whatToGlue, intervals_betweenTicks, autoKill_inLateUpdate_afterNumTicks);
}

std::vector<Character*> CharacterAbility::CheckCharsBySphere_thenGlueAbil(
    CharacterAbility& whatToGlue, glm::vec3 pos, float radius, uint32_t collisionCombinedLayerMask,
    float intervals_betweenTicks, int32_t autoKill_inLateUpdate_afterNumTicks, bool ignoreDead,
    std::span<Character* const> charsToIgnore) {
  FoundCharacters found;
  CheckCharsBySphere_thenGlueAbil(found, whatToGlue, pos, radius, collisionCombinedLayerMask, intervals_betweenTicks,
                                  autoKill_inLateUpdate_afterNumTicks, ignoreDead, charsToIgnore);
  return std::vector<Character*>(found.begin(), found.end());
}

// Looks for ground both above and below the start, so a point that lies under the surface is
// handled too. Each ray may travel the full maxDistance.
engine::physics::RaycastHit CharacterAbility::raycastToGround(engine::World& world, glm::vec3 from,
                                                              uint32_t groundLayerMask, float maxDistance) {
  // When nothing is hit, the answer is the start point with an upward normal, so a caller can use
  // the point without checking for a miss.
  engine::physics::RaycastHit none;
  none.point = from;
  none.normal = glm::vec3(0, 1, 0);
  auto* physics = world.service<engine::physics::PhysicsWorld>();
  if (!physics) return none;
  const auto up = physics->raycast(from, glm::vec3(0, 1, 0), maxDistance, groundLayerMask);
  const auto down = physics->raycast(from, glm::vec3(0, -1, 0), maxDistance, groundLayerMask);
  // The nearer surface wins: with ground 3 above and 2 below, the lower one is returned. Equal
  // distances also go to the lower one.
  if (up && down) return up->distance < down->distance ? *up : *down;
  if (down) return *down;
  if (up) return *up;
  return none;
}

// Compares hit points by their distance from originPos and does not read the distance stored in
// each hit, so the origin may differ from where the rays started. The first of equally near hits
// is kept.
engine::physics::RaycastHit CharacterAbility::nearestCollisionHit(std::span<const engine::physics::RaycastHit> hits,
                                                                  glm::vec3 originPos) {
  if (hits.empty()) {
    engine::log::error("CharacterAbility: nearestCollisionHit was given no hits; answering the origin");
    engine::physics::RaycastHit none;
    none.point = originPos;
    none.normal = glm::vec3(0, 1, 0);
    return none;
  }
  size_t best = 0;
  float bestSq = sq(hits[0].point - originPos);
  for (size_t i = 1; i < hits.size(); ++i) {
    const float d = sq(hits[i].point - originPos);
    if (d < bestSq) {
      best = i;
      bestSq = d;
    }
  }
  return hits[best];
}

int32_t CharacterAbility::lineUp_count(float length, float step) {
  // The negated comparisons also reject NaN, which a plain "less or equal" test would let through.
  // The last test catches a quotient that overflows to infinity when the step is tiny.
  if (!(step > 0.0f) || !(length > 0.0f) || !std::isfinite(length / step)) return 0;
  // A length of 10 with step 3 gives 4 objects, at 0, 3, 6 and 9. A length of 9 gives 3, at 0, 3
  // and 6, so the destination itself gets no object.
  return static_cast<int32_t>(std::ceil(length / step));
}

// A coroutine that places one object per resumption. The world, the template and the result list
// are held as raw pointers across the waits, so they must outlive the sequence.
engine::Sequence CharacterAbility::LineUp_prefabObjects(
    engine::World* world, glm::vec3 start_pos, glm::vec3 destination, const engine::content::Template* prefabToPlace,
    std::vector<engine::Handle<engine::GameObject>>* result_instances, float step, uint32_t raycastLayersMask,
    float seconds_time_step) {
  const float length = glm::length(destination - start_pos);
  const int32_t count = lineUp_count(length, step);
  // A zero count also covers a start equal to the destination, which would otherwise divide by
  // zero below.
  if (count == 0 || !world || !prefabToPlace) {
    if (!prefabToPlace) engine::log::warning("CharacterAbility: a line of objects without a template places nothing");
    co_return;
  }
  const glm::vec3 increment = (destination - start_pos) / length * step;
  glm::vec3 position = start_pos;
  for (int32_t i = 0; i < count; ++i) {
    const engine::physics::RaycastHit ground = raycastToGround(*world, position, raycastLayersMask, 10.0f);
    if (engine::GameObject* go = prefabToPlace->instantiate(*world)) {
      engine::Transform& t = go->transform();
      t.setPosition(ground.point);
      const glm::vec3 up = t.up();
      // Applies the shortest rotation from the object's current up to world up, on top of its own
      // rotation. The object therefore stands upright on slopes too; the ground normal is not
      // used.
      t.setRotation(glm::rotation(glm::normalize(up), glm::vec3(0, 1, 0)) * t.rotation());
      if (result_instances) result_instances->emplace_back(go);
    }
    // The step is added to the unsnapped position, so ground height found for one object does not
    // bend the line for the next.
    position += increment;
    co_await engine::WaitSeconds{seconds_time_step};
  }
}

void CharacterAbility::tangentScatter_objects(std::span<const engine::Handle<engine::GameObject>> instances_to_scatter,
                                              glm::vec3 tangent, float std_deviation, bool use_bimodal_distrib,
                                              bool /*use_raycast*/) {
  // The first side is random and then alternates, so neighbours in the list move to opposite sides
  // of the line.
  float side = (Rnd_Nums::getRandomUnsignedNumber() & 1u) ? 1.0f : -1.0f;
  for (const auto& h : instances_to_scatter) {
    // Only the size of the random value is used, since side supplies the sign. With side starting
    // at +1, draws of 0.5 and -1.2 shift by +0.5 and -1.2 tangents, and a third draw of -0.3 by
    // +0.3.
    const double amount = use_bimodal_distrib ? Rnd_Nums::getBimodalCurveVal(0, std_deviation)
                                              : Rnd_Nums::getBellCurveVal(0, std_deviation);
    if (engine::GameObject* go = h.get())
      go->transform().translate(tangent * static_cast<float>(std::abs(amount)) * side);
    // Flips for vanished objects too, so the survivors keep the sides their list positions give
    // them.
    side = -side;
  }
}

void CharacterAbility::zeroXZ_and_matchY(engine::Transform& alignMy_y, const engine::Transform& with_my_y,
                                         bool subtract_180_degrees_from_y) {
  const glm::vec3 f = with_my_y.forward();
  // Only the horizontal part of the forward direction counts, which drops pitch and roll. Forward
  // (0,0,1) gives 0 and (1,0,0) gives a quarter turn.
  float yaw = std::atan2(f.x, f.z);
  if (subtract_180_degrees_from_y) yaw -= std::numbers::pi_v<float>;
  alignMy_y.setRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
}

void CharacterAbility::kill_VFX_ParticleSystems_delayed(
    const std::vector<engine::Handle<engine::GameObject>>* particleSystemInstances, float delayBeforeStop,
    float delayAfterStop_beforeDelete) {
  // A null list is accepted and means there is nothing to stop.
  if (!particleSystemInstances) return;
  kill_VFX_ParticleSystems_delayed(std::span<const engine::Handle<engine::GameObject>>(*particleSystemInstances),
                                   delayBeforeStop, delayAfterStop_beforeDelete);
}

void CharacterAbility::kill_VFX_ParticleSystems_delayed(
    std::span<const engine::Handle<engine::GameObject>> particleSystemInstances, float delayBeforeStop,
    float delayAfterStop_beforeDelete) {
  for (const auto& h : particleSystemInstances)
    Core::DelayDisableParticleEmission_WithDestroy(h.get(), delayBeforeStop, delayAfterStop_beforeDelete);
}

}  // namespace hw
