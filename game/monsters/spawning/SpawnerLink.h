// SpawnerLink: one way into the scene, a child of a spawner: a zone in which creatures appear at
// once (InstantSpawnInZone), a point or zone they dig out of (DigOut, DigOutInZone), or a spline
// they descend along (Descend). A spawn behaviour hands its character to a link with a transfer
// record; the link carries it in, one step per frame, and calls the record's completion callback
// when the character has arrived.
//
// Rules:
// - The per-frame step joins Core's usual group only while a creature is in transfer, so an idle
//   link costs nothing; each transfer advances exactly once per frame.
// - Zone and dig-out kinds complete on the first step after the hand-over; a descent of L metres at
//   1 m/s completes after about L seconds; a descent along a spline of zero length (or without a
//   spline) ends at the spline's end point on its first step.
// - Crawl-out links complete like dig-out links (the character stays where it was put: the crawl
//   is the monster's animation). A link of any other kind (a combination of flags) carries
//   nothing: the creature stays in transfer.
// - A terminated transfer is forgotten without a callback.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/foundation/FastFunc.h"
#include "game/monsters/spawning/SpawnType.h"

namespace hw {

/// Bounds of authored zones (a value outside is logged at load and the nearest bound is used).
inline constexpr float kMaxZoneSize = 1000;     ///< metres, each side of a zone or region
inline constexpr float kMaxZoneOffset = 10000;  ///< metres

class Character;
class Tarnwick_CubicSpline_GOsOnPoints;

/// One creature being carried in by a link.
struct SpawnerLink_TransferData {
  float _speed = 1;  ///< metres per second along a descent spline
  engine::Handle<Character> _creature;
  Callback0 _onTransferComplete;
  float _spawnerLink_ProgressPcnt = 0;  ///< 0..1; 0 means not placed yet
};

class SpawnerLink : public engine::Component {
 public:
  void TransferCreature(const SpawnerLink_TransferData& data);
  void TerminateTransfer(Character* toForget);

  bool hasSomeFlags(SpawnType mask) const { return sharesFlag(_spawnType, mask); }
  bool isForInstantSpawn() const { return sharesFlag(_spawnType, SpawnType::InstantSpawnInZone); }
  bool isSpline_SpawnerLink() const { return _spawnType == SpawnType::Descend; }
  bool isZone_SpawnerLink() const {
    return _spawnType == SpawnType::InstantSpawnInZone || _spawnType == SpawnType::DigOutInZone;
  }
  int num_currTransferingCreatures() const { return static_cast<int>(_creatures_toTransferData.size()); }
  bool isBeingUpdated_byCore() const { return _isBeingUpdated_byCore; }
  /// The transfer record of a creature, or null.
  const SpawnerLink_TransferData* transferOf(const Character* creature) const;

  /// The zone's area (width x depth), the link's weight among a monster spawner's instant links.
  float GetLocalScale_XY_Area() const { return _zone_scale.x * _zone_scale.z; }
  /// A uniformly random point of the zone, snapped onto the navigation graph (any graph, any tag).
  glm::vec3 Rnd_worldPos_inZoneOnNavMesh() const;

  /// One descent step along the spline (progress clamped to 0..1).
  void MoveTransformAlongLink(engine::Transform& toMove, float speed, float& progress) const;

  SpawnType spawnType() const { return _spawnType; }

  void describeFields(engine::FieldVisitor& v) override;

  // Editor data ------------------------------------------------------------------------------
  SpawnType _spawnType = SpawnType::InstantSpawnInZone;
  engine::Handle<Tarnwick_CubicSpline_GOsOnPoints> _spline;
  glm::vec3 _zone_offsetPos{-1, 0, 0};  ///< metres, each -10000..10000
  glm::vec3 _zone_scale{1, 1, 1};       ///< metres, each 0..1000
  float _zone_y_rotation = 0;           ///< degrees, -3600..3600

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  /// Creatures one link usually carries at once: room taken when the scene loads, not in play.
  static constexpr size_t kUsualTransfers = 16;
  void OnUpdate();
  void RegisterSelf_forUpdate_ifNeeded();
  /// True when the creature has arrived.
  bool Transfer(Character& creature, SpawnerLink_TransferData& record);
  void initCharPos_ifFirstTime(Character& creature, const SpawnerLink_TransferData& record) const;

  /// In insertion order.
  std::vector<SpawnerLink_TransferData> _creatures_toTransferData;
  std::vector<engine::Handle<Character>> _completed;  ///< reused each step
  bool _isBeingUpdated_byCore = false;
};

}  // namespace hw
