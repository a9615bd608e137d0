// DefZone: the scene's villager group. It keeps the villagers in registration order with one
// world-space destination each, turns a touched road point into a small formation around it and
// hands the new destinations out a few at a time (half of them at once, the rest 0.04 to 0.1 s
// apart), and every frame pulls destinations that left the sides of the knight's view back into
// the 0.06 band inside its edges.
//
// Rules:
// - A villager has a destination exactly while it is registered; registering stores its position,
//   so it stands still until the first move command.
// - The copy handed to other parts leaves out villagers that are gone or about to die; the count
//   of registered villagers includes those in their death sequence.
// - The pull into view never casts a ray from an undefined point: when the knight and the clamped
//   destination project to the same viewport x (|u.x| below 1e-6) the y is kept; a projection
//   that is not a finite number leaves the destination alone.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/sequence.h"
#include "game/foundation/Monobehoover.h"
#include "game/player/I_VillagerGroup.h"

namespace hw {

class Villager;

class DefZone : public Monobehoover, public I_VillagerGroup {
 public:
  using Destinations = std::vector<std::pair<engine::Handle<Villager>, glm::vec3>>;
  static constexpr float dangerZonePercent = 0.06f;
  static constexpr glm::vec3 kUnregistered{9999999.0f, 9999999.0f, 9999999.0f};

  static DefZone* instance() { return _defZoneInstance.get(); }
  static void ResetInstance_forTests() { _defZoneInstance = {}; }

  void TryRegisterVillager(Villager* villager);
  void UnristerVillager(Villager* villager);
  bool isVillagerRegistered(const Villager* villager) const;
  int32_t numRegisteredVillagers() const override { return static_cast<int32_t>(_registeredVillagers.size()); }
  std::vector<Villager*> getCopy_ofRegisteredVillagers() const;
  void copy_livingVillagers(std::vector<Character*>& out) const override;
  glm::vec3 getVillagers_AveragePos() const;
  glm::vec3 getVillagerDestination(const Villager* villager) const;
  void SetDestinations_forVillagers(glm::vec3 mainPathMesh_pos) override;

  /// The formation around `worldPosOnRoad` for the villagers given (none for an empty list).
  static std::optional<Destinations> assignDestinations_toVillagers(glm::vec3 worldPosOnRoad, glm::vec3 ground_normal,
                                                                    const std::vector<Villager*>& providedVillagers);
  /// A villager of a formation being made: its squared distance to the point and its place in the
  /// list given (the tie-break that keeps equal distances in list order).
  struct FormationEntry {
    float distanceSq;
    uint32_t listIx;
    Villager* villager;
  };
  /// The same formation written into `out` (emptied first), with `byDistance` as the working list;
  /// both keep their capacity, so a caller that keeps them allocates nothing once they have grown.
  /// False (and `out` empty) when no villager is given.
  static bool assignDestinations_into(glm::vec3 worldPosOnRoad, glm::vec3 ground_normal,
                                      const std::vector<Villager*>& providedVillagers,
                                      std::vector<FormationEntry>& byDistance, Destinations& out);
  /// The clamp of a viewport point `v` (destination) toward `k` (knight) into the band; none when
  /// the point lies inside the band.
  static std::optional<glm::vec3> forceClampPos_ByViewRect(glm::vec2 v, glm::vec2 k);
  bool isSettingDestinations() const;

 protected:
  void Awake_callback() override;
  void Update_callback() override;
  void OnDestroy_callback() override;

 private:
  void OnSceneRestart();
  void move_offscreenVillagers_closer();
  /// The road point under a viewport point (nearest player-walkable node to a ray hit), or the
  /// mean of the stored destinations when the ray hits nothing within 50 m.
  glm::vec3 ProjPos_andClamp_toRoad(glm::vec2 viewportPos, glm::vec3& normal) const;
  /// Hands out `_sending` (see the file comment).
  static engine::Sequence setDestinations_deferred(engine::Handle<DefZone> self);
  void applyDestination(const engine::Handle<Villager>& v, glm::vec3 destination);

  static inline engine::Handle<DefZone> _defZoneInstance;
  std::vector<engine::Handle<Villager>> _registeredVillagers;
  std::vector<glm::vec3> _destinations;  ///< parallel to _registeredVillagers
  engine::SequenceHandle _setDestinations_crtn;
  // A move command's lists, kept for their capacity: the villagers sent, the formation's working
  // list, the formation made, and the one being handed out (only the running command reads it;
  // a new command stops that one before it takes the list).
  std::vector<Villager*> _sendVillagers;
  std::vector<FormationEntry> _sendByDistance;
  Destinations _formation;
  Destinations _sending;
  bool _isTheInstance = false;
};


}  // namespace hw
