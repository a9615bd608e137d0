/*
 * Carries creatures handed to a spawn link to their place in the scene. TransferCreature copies
 * the caller's record into a list and joins Core's update; from then on OnUpdate steps each record
 * through Transfer, which places the creature at once or moves it along the spline. Progress lives
 * in the list's copy, so the caller's own record does not change. Arrivals are collected first,
 * and then each one's callback runs before its record is dropped.
 */
#include "game/monsters/spawning/SpawnerLink.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mover.h"
#include "engine/navigation/nav_system.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"
#include "game/foundation/geometry/Tarnwick_CubicSpline_GOsOnPoints.h"

namespace hw {

namespace {
/// Puts a creature at a point: through its mover when it has one (so the mover knows its node).
void placeCreature(Character& c, glm::vec3 p) {
  if (engine::navigation::NavMover* mover = c.navAgentComponent())
    mover->teleport(p);
  else
    c.transform().setPosition(p);
}
}  // namespace

void SpawnerLink::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_spawnType", _spawnType);
  engine::field(v, "_spline", _spline);
  engine::fieldInRange(v, "_zone_offsetPos", _zone_offsetPos, -kMaxZoneOffset, kMaxZoneOffset);
  // The lower bound of 0 keeps the half-widths drawn in Rnd_worldPos_inZoneOnNavMesh, and the area
  // used as a weight, from going negative.
  engine::fieldInRange(v, "_zone_scale", _zone_scale, 0.0f, kMaxZoneSize);
  engine::fieldInRange(v, "_zone_y_rotation", _zone_y_rotation, -3600.0f, 3600.0f);
}

const SpawnerLink_TransferData* SpawnerLink::transferOf(const Character* creature) const {
  // Without this check a null argument would match a record whose creature has been destroyed,
  // since that handle also yields null.
  if (!creature) return nullptr;
  for (const SpawnerLink_TransferData& d : _creatures_toTransferData)
    if (d._creature.get() == creature) return &d;
  return nullptr;
}

void SpawnerLink::TransferCreature(const SpawnerLink_TransferData& data) {
  // A creature already in transfer keeps its first record; the second one is dropped along with
  // its callback.
  if (!data._creature || transferOf(data._creature.get())) return;
  _creatures_toTransferData.push_back(data);
  RegisterSelf_forUpdate_ifNeeded();
}

void SpawnerLink::TerminateTransfer(Character* toForget) {
  auto it = std::find_if(_creatures_toTransferData.begin(), _creatures_toTransferData.end(),
                         [toForget](const SpawnerLink_TransferData& d) { return d._creature.get() == toForget; });
  // Finding no record is normal: a completion callback may already have ended the transfer that
  // OnUpdate is about to end.
  if (it != _creatures_toTransferData.end()) _creatures_toTransferData.erase(it);
}

void SpawnerLink::RegisterSelf_forUpdate_ifNeeded() {
  if (_isBeingUpdated_byCore) return;
  Core::registerForUpdate(Callback0(this, &SpawnerLink::OnUpdate));
  _isBeingUpdated_byCore = true;
}

void SpawnerLink::onCreated() {
  _creatures_toTransferData.reserve(kUsualTransfers);
  _completed.reserve(kUsualTransfers);
}

void SpawnerLink::onDestroyed() {
  // Core's callback points at this object, so it has to go before the link does.
  if (_isBeingUpdated_byCore) Core::unregisterForUpdate(Callback0(this, &SpawnerLink::OnUpdate));
  _isBeingUpdated_byCore = false;
}

void SpawnerLink::OnUpdate() {
  // Creatures destroyed while in transfer are forgotten.
  std::erase_if(_creatures_toTransferData, [](const SpawnerLink_TransferData& d) { return !d._creature; });
  // Tested at the start of a step, so the link leaves Core's group one step after its last
  // transfer ends.
  if (_creatures_toTransferData.empty()) {
    if (_isBeingUpdated_byCore) Core::unregisterForUpdate(Callback0(this, &SpawnerLink::OnUpdate));
    _isBeingUpdated_byCore = false;
    return;
  }
  _completed.clear();
  // Callbacks wait until this loop is over, because they may add or erase records and so
  // invalidate the iteration.
  for (SpawnerLink_TransferData& d : _creatures_toTransferData)
    if (Character* c = d._creature.get(); c && Transfer(*c, d)) _completed.push_back(d._creature);
  for (const engine::Handle<Character>& done : _completed) {
    const SpawnerLink_TransferData* rec = transferOf(done.get());
    if (!rec) continue;  // forgotten by an earlier callback of this step
    // Copied out because the callback may change the list and leave rec dangling.
    const Callback0 callback = rec->_onTransferComplete;
    callback();
    TerminateTransfer(done.get());
  }
  _completed.clear();
}

bool SpawnerLink::Transfer(Character& creature, SpawnerLink_TransferData& record) {
  switch (_spawnType) {
    case SpawnType::CrawlOut:
    case SpawnType::DigOut:
    case SpawnType::DigOutInZone:
      initCharPos_ifFirstTime(creature, record);
      record._spawnerLink_ProgressPcnt = 1;
      return true;
    case SpawnType::InstantSpawnInZone:
      placeCreature(creature, Rnd_worldPos_inZoneOnNavMesh());
      return true;
    case SpawnType::Descend:
      MoveTransformAlongLink(creature.transform(), record._speed, record._spawnerLink_ProgressPcnt);
      if (record._spawnerLink_ProgressPcnt < 1.0f) return false;
      // The descent moved the bare transform, so a mover learns its position here, on arrival.
      placeCreature(creature, creature.transform().position());  // lands on the graph
      return true;
    default:
      return false;
  }
}

void SpawnerLink::initCharPos_ifFirstTime(Character& creature, const SpawnerLink_TransferData& record) const {
  // A record handed over with progress other than 0 counts as placed and leaves the creature where
  // it stands.
  if (record._spawnerLink_ProgressPcnt != 0.0f) return;
  if (_spawnType == SpawnType::DigOutInZone)
    placeCreature(creature, Rnd_worldPos_inZoneOnNavMesh());
  else  // dig-out and crawl-out: the point in the link's local space
    placeCreature(creature, transform().transformPoint(_zone_offsetPos));
}

glm::vec3 SpawnerLink::Rnd_worldPos_inZoneOnNavMesh() const {
  engine::Random& rnd = engine::Random::shared();
  const float x = rnd.range(-_zone_scale.x * 0.5f, _zone_scale.x * 0.5f);
  const float z = rnd.range(-_zone_scale.z * 0.5f, _zone_scale.z * 0.5f);
  // A positive turn takes +z toward +x (clockwise seen from above).
  const glm::quat turn = glm::angleAxis(glm::radians(_zone_y_rotation), glm::vec3(0, 1, 0));
  // Offset and turn apply along world axes; the link's own rotation plays no part. With the link
  // at (10, 0, 5), offset (-1, 0, 0), a turn of 90 degrees and a draw of x 2, z 1, the turned draw
  // is (1, 0, -2) and the point (10, 0, 3).
  const glm::vec3 p = transform().position() + _zone_offsetPos + turn * glm::vec3(x, 0, z);
  const auto* nav = world().service<engine::navigation::NavSystem>();
  if (!nav || !nav->hasActiveGraph()) return p;
  return nav->nearest(p).point;
}

void SpawnerLink::MoveTransformAlongLink(engine::Transform& toMove, float speed, float& progress) const {
  const Tarnwick_CubicSpline_GOsOnPoints* spline = _spline.get();
  if (!spline) {
    progress = 1;  // nothing to descend along: arrives where it stands
    return;
  }
  const float length = spline->spline_totalCachedLength();
  const int last = spline->curves_count() - 1;
  // Written as a negation so that NaN lands here too, ahead of the division by length; last is -1
  // for a spline without curves.
  if (!(length > 0.0f)) {
    // Zero length: the descent ends at the spline's end point.
    progress = 1;
    toMove.setPosition(last >= 0 ? spline->getPointWorld_alongSpline_CurveKnown(last, 1)
                                 : spline->transform().position());
    if (engine::GameObject* end = last >= 0 ? spline->gameObject_fromCurveIx(last, 1) : nullptr)
      toMove.setRotation(end->transform().rotation());
    return;
  }
  // Speed over length is the share covered per second: 2 m/s on 8 m with a 0.02 s frame adds
  // 0.005, so the descent takes 200 frames, or 4 s.
  progress = std::clamp(progress + speed / length * world().clock().deltaTime, 0.0f, 1.0f);
  toMove.setPosition(spline->getPointWorld_alongSpline(progress));
  int curveIx = 0;
  float coeff = 0, share = 0;
  spline->getLerpCoeff_inCurve_alongSpline(progress, curveIx, coeff, share);
  engine::GameObject* from = spline->gameObject_fromCurveIx(curveIx, 0);
  engine::GameObject* to = spline->gameObject_fromCurveIx(curveIx, 1);
  // Rotation blends between the objects at the current curve's two ends; without a start object
  // the creature keeps the rotation it has.
  if (from && to)
    toMove.setRotation(glm::slerp(from->transform().rotation(), to->transform().rotation(), coeff));
  else if (from)
    toMove.setRotation(from->transform().rotation());
}

}  // namespace hw
