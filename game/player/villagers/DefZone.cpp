/*
 * Keeps the scene's villagers and their destinations in two parallel lists, so an index found in
 * one is used directly in the other. A move command builds a formation in working lists, stops the
 * hand-out still running, and starts a sequence that copies the new points into the destination
 * list in random order. Each frame the active instance also corrects destinations that lie too
 * near or beyond the left and right edges of the knight's view. Villagers are not moved here:
 * their locomotion reads the stored destination and walks to it.
 */
#include "game/player/villagers/DefZone.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mover.h"
#include "engine/navigation/nav_system.h"
#include "engine/physics/physics_world.h"
#include "game/combat/NavTagMasks.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/MiscFunctions.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/villagers/Villager.h"

namespace hw {

namespace {
constexpr float kRayLength = 50.0f;
// Below this horizontal distance the group's mean counts as lying on the target point, which
// avoids dividing by a length near zero.
constexpr float kFlatEpsilon = 1e-5f;
constexpr float kSlopeEpsilon = 1e-6f;

bool finite2(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

// Registry ---------------------------------------------------------------------------------------------

namespace {
// Room kept from the group's creation (the scene's load) for the villagers it registers as the
// spawners make them in the first frames; a larger group grows the lists as before.
constexpr size_t kVillagerRoom = 16;
}  // namespace

// A second group in the scene returns at the first line. Its _isTheInstance stays false, so it
// offers no service, does not listen for restarts and leaves the destinations alone in Update.
void DefZone::Awake_callback() {
  if (!Extensions::TrySet_SingletonInstance(this, _defZoneInstance)) return;
  _isTheInstance = true;
  _registeredVillagers.reserve(kVillagerRoom);
  _destinations.reserve(kVillagerRoom);
  _sendVillagers.reserve(kVillagerRoom);
  _sendByDistance.reserve(kVillagerRoom);
  _formation.reserve(kVillagerRoom);
  _sending.reserve(kVillagerRoom);
  Core::register_OnSceneRestart(Callback0(this, &DefZone::OnSceneRestart));
  world().attachService<I_VillagerGroup>(this);  // how the knight's abilities find the villagers
}

// Undoes only what Awake did. Without the flag, a surplus group being destroyed would go on to
// detach a service and a callback it had never set up.
void DefZone::OnDestroy_callback() {
  if (_isTheInstance) {
    Core::unregister_OnSceneRestart(Callback0(this, &DefZone::OnSceneRestart));
    world().detachService<I_VillagerGroup>(this);
  }
  _isTheInstance = false;
}

void DefZone::copy_livingVillagers(std::vector<Character*>& out) const {
  out.clear();
  out.reserve(_registeredVillagers.size());  // one piece of storage for a new list, not one per doubling
  for (const auto& h : _registeredVillagers)
    if (Villager* v = h.get(); v && !v->is_will_die()) out.push_back(v);
}

// Both lists are emptied together to stay parallel. A hand-out still running does no harm to them,
// because applyDestination writes only to villagers it finds registered at that moment.
void DefZone::OnSceneRestart() {
  _registeredVillagers.clear();
  _destinations.clear();
}

// Null and repeated villagers are ignored, so one villager holds one index. The two push_backs
// belong together: an entry in only one list would shift the destinations of those after it.
void DefZone::TryRegisterVillager(Villager* villager) {
  if (!villager || isVillagerRegistered(villager)) return;
  _registeredVillagers.emplace_back(villager);
  _destinations.push_back(villager->transform().position());
  // A move command's lists hold one entry per registered villager: sized as the group forms (when
  // the scene sets up its villagers), so the first commands of the road find them ready.
  const size_t n = _registeredVillagers.size();
  _sendVillagers.reserve(n);
  _sendByDistance.reserve(n);
  _formation.reserve(n);
  _sending.reserve(n);
}

void DefZone::UnristerVillager(Villager* villager) {
  for (size_t i = 0; i < _registeredVillagers.size(); ++i) {
    // The null test matters because a handle whose villager is gone also yields null; without it,
    // a null argument would match and remove such an entry.
    if (_registeredVillagers[i].get() != villager || !villager) continue;
    _registeredVillagers.erase(_registeredVillagers.begin() + static_cast<std::ptrdiff_t>(i));
    _destinations.erase(_destinations.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

bool DefZone::isVillagerRegistered(const Villager* villager) const {
  if (!villager) return false;
  return std::any_of(_registeredVillagers.begin(), _registeredVillagers.end(),
                     [villager](const engine::Handle<Villager>& h) { return h.get() == villager; });
}

std::vector<Villager*> DefZone::getCopy_ofRegisteredVillagers() const {
  std::vector<Villager*> out;
  for (const auto& h : _registeredVillagers)
    if (Villager* v = h.get(); v && !v->is_will_die()) out.push_back(v);
  return out;
}

glm::vec3 DefZone::getVillagers_AveragePos() const {
  if (_registeredVillagers.empty()) return glm::vec3(0);
  glm::vec3 sum(0);
  const float w = 1.0f / static_cast<float>(_registeredVillagers.size());
  for (const auto& h : _registeredVillagers) {
    Villager* v = h.get();
    if (!v) continue;
    // The nav mover's position is preferred to the transform's; the transform serves villagers
    // without a mover.
    engine::navigation::NavMover* m = v->navAgentComponent();
    sum += (m ? m->position() : v->transform().position()) * w;
  }
  return sum;
}

// An unregistered or null villager gets the far-off kUnregistered point and not an error, so
// callers should ask isVillagerRegistered before they walk to the result.
glm::vec3 DefZone::getVillagerDestination(const Villager* villager) const {
  for (size_t i = 0; i < _registeredVillagers.size(); ++i)
    if (villager && _registeredVillagers[i].get() == villager) return _destinations[i];
  return kUnregistered;
}

// Commands are handed out over time, so a villager may have died or left the group since the
// formation was made. In that case nothing is written.
void DefZone::applyDestination(const engine::Handle<Villager>& v, glm::vec3 destination) {
  Villager* villager = v.get();
  if (!villager || villager->is_will_die()) return;
  for (size_t i = 0; i < _registeredVillagers.size(); ++i)
    if (_registeredVillagers[i].get() == villager) _destinations[i] = destination;
}

// Move command ------------------------------------------------------------------------------------------

std::optional<DefZone::Destinations> DefZone::assignDestinations_toVillagers(
    glm::vec3 worldPosOnRoad, glm::vec3 ground_normal, const std::vector<Villager*>& providedVillagers) {
  std::vector<FormationEntry> byDistance;
  Destinations out;
  if (!assignDestinations_into(worldPosOnRoad, ground_normal, providedVillagers, byDistance, out)) return std::nullopt;
  return out;
}

bool DefZone::assignDestinations_into(glm::vec3 worldPosOnRoad, glm::vec3 ground_normal,
                                      const std::vector<Villager*>& providedVillagers,
                                      std::vector<FormationEntry>& byDistance, Destinations& out) {
  out.clear();
  byDistance.clear();
  const glm::vec3 P = worldPosOnRoad;
  for (Villager* v : providedVillagers) {
    if (!v) continue;
    const glm::vec3 d = v->transform().position() - P;
    const float d2 = glm::dot(d, d);  // a position that is not a number sorts last, keeping the order strict
    byDistance.push_back({std::isnan(d2) ? INFINITY : d2, static_cast<uint32_t>(byDistance.size()), v});
  }
  const size_t n = byDistance.size();
  if (n == 0) return false;
  const float inv = 1.0f / static_cast<float>(n);
  glm::vec3 mean(0);
  for (const FormationEntry& e : byDistance) mean += e.villager->transform().position() * inv;  // in list order
  // D is the horizontal unit direction from the target to the group's mean position. It is zero
  // when the two coincide, and then the offsets below vanish and all villagers are sent to the
  // point itself.
  glm::vec3 D = mean - P;
  D.y = 0;
  const float len = glm::length(D);
  D = len < kFlatEpsilon ? glm::vec3(0) : D / len;

  // Nearest first, equal distances in list order: the order of a stable sort by distance, made by
  // an in-place sort (a stable sort takes a temporary buffer from the heap).
  std::sort(byDistance.begin(), byDistance.end(), [](const FormationEntry& a, const FormationEntry& b) {
    return a.distanceSq != b.distanceSq ? a.distanceSq < b.distanceSq : a.listIx < b.listIx;
  });
  // Taken back from a stack: farthest first; among equal distances the later one in the list first.
  float angle = 0, side = 1.2f;
  // The farthest villager takes P and the others go in pairs on opposite sides of it, the angle
  // advancing after each pair. With n = 4, the second and third stand at angle 0 with side 1.2 and
  // -1.2, then the angle grows by 360 / 4 = 90 degrees and the last stands at 90 with side 1.2.
  // The random factor b and the villager's own radius scale each distance.
  for (size_t k = n; k-- > 0;) {
    Villager* v = byDistance[k].villager;
    if (k == n - 1) {
      out.emplace_back(engine::Handle<Villager>(v), P);
      continue;
    }
    const float b = static_cast<float>(Rnd_Nums::getBellCurveVal(1.0, 0.2));
    const VillagerLocomotion* loco = v->villagerLocomotion();
    const float r = loco ? loco->true_nav_radius() : 1.0f;
    const glm::quat turn = glm::angleAxis(glm::radians(angle), ground_normal);
    out.emplace_back(engine::Handle<Villager>(v), P + (turn * D) * side * (b * r));
    if (side < 0) angle += 360.0f / static_cast<float>(n);
    side = -side;
  }
  // The offsets seldom cancel out, so the whole formation is shifted until its mean is the
  // requested point. With two villagers at P and P + a, the mean is P + a/2, and the shift leaves
  // them at P - a/2 and P + a/2.
  glm::vec3 formationMean(0);
  for (const auto& e : out) formationMean += e.second * inv;
  const glm::vec3 shift = P - formationMean;
  for (auto& e : out) e.second += shift;
  return true;
}

bool DefZone::isSettingDestinations() const { return world().sequences().running(_setDestinations_crtn); }

// The new formation is built in _formation while an earlier command may still be reading _sending,
// so the stop has to come before the swap. An empty group still cancels the running command but
// starts no new one.
void DefZone::SetDestinations_forVillagers(glm::vec3 mainPathMesh_pos) {
  _sendVillagers.clear();
  for (const auto& h : _registeredVillagers)
    if (Villager* v = h.get()) _sendVillagers.push_back(v);
  const bool any =
      assignDestinations_into(mainPathMesh_pos, glm::vec3(0, 1, 0), _sendVillagers, _sendByDistance, _formation);
  if (isSettingDestinations()) stopSequence(_setDestinations_crtn);
  _setDestinations_crtn = {};
  if (!any) return;
  _sending.swap(_formation);  // the stopped command no longer reads it
  _setDestinations_crtn = startSequence(setDestinations_deferred(engine::Handle<DefZone>(this)));
}

// Static and given a handle because the group can be destroyed during a wait. The handle is
// therefore resolved again after each wait before any member is touched.
engine::Sequence DefZone::setDestinations_deferred(engine::Handle<DefZone> self) {
  size_t k = 0;
  if (DefZone* z = self.get()) {
    Extensions::Shuffle(z->_sending);
    k = z->_sending.size();
    // Just over half go immediately: 5 villagers give 5 / 2 + 1 = 3 at once and 2 later. The min
    // covers an empty list, where the sum would be 1 with nothing to send.
    const size_t atOnce = std::min(k, k / 2 + 1);
    for (size_t i = 0; i < atOnce; ++i) z->applyDestination(z->_sending[i].first, z->_sending[i].second);
    for (size_t i = atOnce; i < k; ++i) {
      co_await engine::WaitSeconds{engine::Random::shared().range(0.04f, 0.1f)};
      z = self.get();
      if (!z) co_return;
      z->applyDestination(z->_sending[i].first, z->_sending[i].second);
    }
  }
  if (DefZone* z = self.get()) z->_setDestinations_crtn = {};
}

// Pull into view ------------------------------------------------------------------------------------------

void DefZone::Update_callback() {
  if (_isTheInstance) move_offscreenVillagers_closer();
  Monobehoover::Update_callback();
}

// Only x decides whether a point is clamped; y just follows the line toward the knight for a step
// of 0.06 in x. For v = (1.0, 0.5) and k = (0.5, 0.25) the slope is -0.5 per unit, so y becomes
// 0.5 - 0.03 = 0.47 and x becomes 0.939.
std::optional<glm::vec3> DefZone::forceClampPos_ByViewRect(glm::vec2 v, glm::vec2 k) {
  const float e = dangerZonePercent;
  float nx = 0;
  if (v.x >= 1 - e)
    nx = 1 - e - 0.001f;
  else if (v.x <= e)
    nx = e + 0.001f;
  else
    return std::nullopt;
  const glm::vec2 d = k - v;
  const float len = glm::length(d);
  float ny = v.y;
  if (len > kSlopeEpsilon) {
    const glm::vec2 u = d / len;
    if (std::abs(u.x) > kSlopeEpsilon) ny = v.y + u.y * e / std::abs(u.x);
  }
  return glm::vec3(nx, ny, 0);
}

glm::vec3 DefZone::ProjPos_andClamp_toRoad(glm::vec2 viewportPos, glm::vec3& normal) const {
  normal = glm::vec3(0, 1, 0);
  // The clamp moves x only, so y can still lie off the screen. Limiting it here keeps the ray
  // within the visible picture.
  const glm::vec2 p = glm::clamp(viewportPos, glm::vec2(0), glm::vec2(1));
  PlayerCharacter* knight = PlayerCharacter::instance();
  engine::Camera* cam = knight ? knight->playerCamera() : nullptr;
  auto* physics = world().service<engine::physics::PhysicsWorld>();
  if (cam && physics) {
    const engine::Ray ray = cam->viewportPointToRay(p);
    const QuickLayerMask& masks = QuickLayerMask::get();
    if (auto hit = physics->raycast(ray, kRayLength, masks.terrain | masks.navMeshColliders)) {
      const auto* nav = world().service<engine::navigation::NavSystem>();
      // Without an active graph there is nothing to snap to, and the raw hit point is used.
      if (!nav || !nav->hasActiveGraph()) return hit->point;
      return nav->nearest(hit->point, engine::navigation::kAnyGraph, NavTagMasks::playerWalkable).point;
    }
  }
  // Reached when the camera or physics is absent or the ray hits nothing. With no destinations
  // stored the result is the zero vector, which move_offscreenVillagers_closer treats as no
  // answer.
  glm::vec3 mean(0);
  if (_destinations.empty()) return mean;
  const float w = 1.0f / static_cast<float>(_destinations.size());
  for (const glm::vec3& d : _destinations) mean += d * w;
  return mean;
}

void DefZone::move_offscreenVillagers_closer() {
  if (_registeredVillagers.empty()) return;
  PlayerCharacter* knight = PlayerCharacter::instance();
  engine::Camera* cam = knight ? knight->playerCamera() : nullptr;
  if (!cam) return;
  const glm::vec2 k = glm::vec2(cam->worldToViewportPoint(knight->transform().position()));
  // Destinations are replaced in place during the loop, so a later villager that falls back to the
  // mean gets one that already includes the earlier corrections.
  for (size_t i = 0; i < _destinations.size(); ++i) {
    const glm::vec2 v = glm::vec2(cam->worldToViewportPoint(_destinations[i]));
    if (!finite2(v) || !finite2(k)) continue;
    const std::optional<glm::vec3> clamped = forceClampPos_ByViewRect(v, k);
    if (!clamped) continue;
    glm::vec3 normal;
    const glm::vec3 candidate = ProjPos_andClamp_toRoad(glm::vec2(*clamped), normal);
    if (candidate != glm::vec3(0)) _destinations[i] = candidate;
  }
}

}  // namespace hw
