// FightZone: the scene's single registry of deployed monsters. Monsters register when deployed and
// leave when they die or the scene restarts in place. The registry hands each charge-slot monster
// its floating nameplate, keeps the living monsters ordered by health fraction (rebuilt at most once
// per game time, stable on ties), counts the engaged living monsters (kill gold, the end zone) and
// passes newly placed villagers to every monster's aggro holder.
//
// One per play scene; the first instance claims the class-wide slot, a second destroys itself.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/presentation/EffectBudget.h"

namespace hw {

class Character;
class MonsterCharacter;

class FightZone : public engine::Component {
 public:
  using MonsterAndHealth = std::pair<MonsterCharacter*, float>;

  static FightZone* instance() { return _fightZoneInstance.get(); }
  /// Forgets the instance (tests that make several worlds in one process).
  static void ResetInstance_forTests() { _fightZoneInstance = {}; }

  void RegisterMonster(MonsterCharacter* character);
  void UnregisterMonster(MonsterCharacter* character);
  bool isMonsterRegistered(const MonsterCharacter* character) const;

  /// Registered monsters, dying ones included until they leave.
  int32_t numRegistredMonsters() const { return static_cast<int32_t>(_registeredMonsters.size()); }
  /// Registered monsters that exist, are engaged and have not announced their death.
  int32_t numAggroedMonsters_nonDead() const;
  std::vector<MonsterCharacter*> getRegisteredMonsters_copy() const;
  /// The registered monsters in registration order, without a copy (for per-frame readers).
  const std::vector<engine::Handle<MonsterCharacter>>& registeredMonsters() const { return _registeredMonsters; }

  /// The (monster, health fraction) at position ix of the health list (0 = lowest); a null monster
  /// for a position outside the list.
  MonsterAndHealth get_Nth_lowestHP_monster(int32_t ix);
  void Recompute_lowestHP_monsters(bool mustRecomputeNow);

  /// Every registered monster, in registration order, starts protecting the character.
  void NotifyMonsters_HoldAggro_ProtectedChar(Character* toRemember);

  /// The registered monster nearest to the point among those at a distance within
  /// [notCloserThan, notFurtherThan]; the first registered wins a tie; null when none qualifies.
  MonsterCharacter* get_nearestMonster(glm::vec3 world_pos, float notCloserThan, float notFurtherThan) const;
  /// Up to numChars of those monsters, in ascending distance.
  std::vector<MonsterCharacter*> get_nearestMonsters(int32_t numChars, glm::vec3 world_pos, float notCloserThan,
                                                     float notFurtherThan) const;

  /// The effects a blow shows over each monster it reaches (a growl's glow above every monster in
  /// its range), held to a budget: a crowd's overlapping growls would otherwise keep tens of
  /// thousands alive. Its cap is half the room, and at least kCrowdEffectsFloor (far above what a
  /// scene's fights show: a handful at once; 1,000 monsters fighting show about 500): the room's
  /// effect storage is one particle system a monster, and the other half serves every other effect.
  EffectBudget& crowdEffects() { return _crowdEffects; }
  static constexpr size_t kCrowdEffectsFloor = 1024;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  /// Path objects and mover lists for `monsters` made ready in the navigation system (at the load).
  void keepNavigationSpares(size_t monsters);
  /// Keeps the storage of the effects that many more monsters show at once (particle systems).
  void keepEffectRoom(size_t monsters);
  /// Makes the storage of the ability instances of the room's monsters not yet covered: each
  /// using every ability it carries at once. The registered monsters, taken in turn, stand for the
  /// kinds of the room not yet filled. Run at the first frame step after the room grew: monsters
  /// built in the frame of their registration would take that storage for their own lists.
  void keepAbilityRoom();
  /// Makes ready what `monsters` more fighters take in a fight (paths, combat lists, the glued
  /// abilities' lists): at the load for the room below, and when registrations pass it (a crowd
  /// larger than a scene fields), for the next kRoomStep beyond.
  void prepareRoom(size_t monsters);
  static constexpr size_t kStartingRoom = 120;
  static constexpr size_t kRoomStep = 64;
  size_t _room = 0;
  size_t _abilityRoom = 0;  // monsters whose abilities' storage is made (see keepAbilityRoom)
  size_t _abilityInstances = 0;  // the instances made ready for them
  /// The characters a crowd fights at once: the knight and a road's three villagers.
  static constexpr size_t kCrowdTargets = 4;
  bool _abilityRoomDue = false;  // the room grew since
  EffectBudget _crowdEffects;
  void OnUpdate();
  void OnSceneRestart();
  bool _claimed = false;

  static inline engine::Handle<FightZone> _fightZoneInstance;
  std::vector<engine::Handle<MonsterCharacter>> _registeredMonsters;
  /// Orders the health snapshot into _monsters_byHealthPcnt01 when it is not yet (at the first ask).
  void sortHealthSnapshot();
  struct HealthEntry {
    std::pair<float, uint32_t> key;  // (fraction, registration index at the snapshot): the list's order
    engine::Handle<MonsterCharacter> monster;
  };
  std::vector<std::pair<engine::Handle<MonsterCharacter>, float>> _monsters_byHealthPcnt01;
  // The health fractions as taken at the last recompute, in registration order; sorted into the
  // list above only when someone asks (the order of unique keys does not depend on when it is
  // sorted). Kept for its capacity.
  std::vector<HealthEntry> _healthSnapshot;
  bool _healthSnapshot_sorted = true;
  double _sortByHealth_recentTime = -100000000.0;
};

}  // namespace hw
