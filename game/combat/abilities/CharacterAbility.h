// CharacterAbility: the base component of every ability instance. Its life:
//   created   (inside the instantiation of its template): birth time, gist from its catalogue
//             entry, joins the world's active abilities, registers its restart and late steps;
//   ready     the instantiator filled its instance data and ran Subscribe_AnimCallback_ifNeeded,
//             then OnAbility_Ready (read parameters, pick and glue targets, set the lifetime rule);
//   running   from its first update (OnAbilityStart) on, AbilityUpdate every frame;
//   dying     from the first kill request on (later requests are ignored);
//   destroyed two frames after a kill without delay (or after the delay), OnAbilityDestroy first.
// Leaving the active abilities is what ends its ticks: each target drops it at its next frame step.
//
// Late step: the lifetime rule (killed in the first late phase in which its age exceeds
// AutoKillAfter; AbilityLateUpdate does not run then) and the trashcan rule (killed once every
// listed character is gone, dying or served, and the PreventAutoKill_untilSuch predicate allows).
//
// Named parameters: the catalogue default plus the owner brain's extras, from one class-wide table
// rebuilt at most once per (frame, owner, class).
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/core/small_function.h"
#include "engine/core/small_vector.h"
#include "engine/physics/physics_world.h"
#include "game/combat/CombatInterfaces.h"
#include "game/combat/HealthChange_AbilOutput.h"
#include "game/combat/StatChangeTools.h"
#include "game/combat/abilities/AbilityCustomData.h"
#include "game/combat/abilities/AbilityInfo.h"
#include "game/combat/abilities/ObjectIdSmallSet.h"
#include "game/foundation/Monobehoover.h"

namespace engine::content {
class Template;
}

namespace hw {

class Character;

class CharacterAbility : public Monobehoover, public I_StatChangeAbility {
 public:
  CharacterAbility();
  ~CharacterAbility() override;

  // I_StatChangeAbility -----------------------------------------------------------------------------
  engine::Object& ability_object() override { return *this; }
  AbilityGist getAbilityGist() const override { return _cdata._gist; }
  I_CombatCharacter* currTargChar() const override;
  I_CombatCharacter* owner_character() const override;
  const std::shared_ptr<CharacterCombatData>& owner_combatData() const override { return _cdata._ownerData; }

  // Properties --------------------------------------------------------------------------------------------
  float bournTime() const { return _bournTime; }
  bool isAlmostDisabled() const { return _isAlmostDisabled; }
  bool allowUpdates() const { return _allowUpdates; }
  /// The owning character while it lives.
  Character* _owner() const { return _cdata._OWNER_character.get(); }
  /// The concrete class of the instance (its type registry entry; null when unregistered).
  AbilityClass _type() const;
  AbilityCustomData& cdata() { return _cdata; }
  const AbilityCustomData& cdata() const { return _cdata; }
  StatChangeTools& sct() { return _sct; }
  /// Targets this ability has finished with; ticks on them are skipped.
  ObjectIdSmallSet& trashcan() { return _trashcan; }
  bool isTrashcanned(const Character& c) const;
  /// True while in the world's active abilities.
  bool isActive() const { return _isActive; }

  // Lifetime control ------------------------------------------------------------------------------------
  /// Requests destruction (ignored while a destruction is under way; one whose sequence was
  /// stopped, as a restart does, is not): delay 0 stops updates and leaves the active
  /// abilities now, destroys two frames later; with a delay it keeps running (unless
  /// `unregister_imediately`) for the delay, measured from the request, then ends.
  void KillAbility(float optionalDelay = 0.0f, bool unregister_imediately = false);
  /// Lifetime from the birth time; -1: none.
  void AutoKillAfter(float delay) { _autoKillAfter = delay; }
  void AutoKill_ifTrashcanned_allThese(std::span<const engine::Handle<Character>> characters,
                                       float minTimeBefore_tryKillSelf);
  /// The per-frame lifetime check asks it (a lambda of a few captures is stored inline).
  using KillPermission = engine::SmallFunction<bool()>;
  void PreventAutoKill_untilSuch(KillPermission predicate) { _onKeepChecking_ifAllowedToKill = std::move(predicate); }

  // Named parameters (class-wide table) -------------------------------------------------------------------
  /// The value for the ability's owner and class; 0, with a log line, for a name that neither the
  /// brain nor the catalogue gives.
  static float getParameter_value(const CharacterAbility& ability, std::string_view parameter_name);
  static float getParameter_value(const Character* owner, AbilityClass abilityClass, std::string_view parameter_name);
  static bool hasParameter_value(const CharacterAbility& ability, std::string_view parameter_name);
  static bool hasParameter_value(const Character* owner, AbilityClass abilityClass, std::string_view parameter_name);

  // Other operations ------------------------------------------------------------------------------------
  /// Replaces `into_other_cdata` by a shallow copy of this ability's instance data.
  void copy_my_cdata_into_other(AbilityCustomData& into_other_cdata) const { into_other_cdata = _cdata.shalow_copy(); }
  /// Adds aggro toward the owner when `makeAngry`'s brain keeps aggro; nothing otherwise.
  void AggroCurrTarg_atOwner(Character& makeAngry, float numAggroUnits);
  /// One tick on one target (only the target's glued-ability registry calls it). `others`: the
  /// other abilities glued on the target.
  void internal_Apply(Character& targetedChar, const std::vector<CharacterAbility*>& others);

  // Class-level hooks --------------------------------------------------------------------------------------
  /// Calls the class's hook "OnEquipped_byPlayer" / "OnUnequipped_byPlayer" (found by name,
  /// letter case ignored) with the player; a class without one is skipped.
  static void OnAbility_EquippedByPlayer(Character* theEquippingPlayer, AbilityClass abilityClass);
  static void OnAbility_UnequippedByPlayer(Character* theUnequippingPlayer, AbilityClass abilityClass);
  /// The signature of those two hooks ("ChargingFailed" is AbilityCharger::ChargingFailedHook).
  using ClassHook = void(Character* player);
  /// The launch hook: prepares the named stat operations every tick uses. Runs once per process.
  static void Init();

  // Target search and placement (stateless; world positions, collision layer masks) ---------------------
  // Results are for the running call: characters each once, in the order the physics query met
  // them. `charsToIgnore` may be empty. A query looks at most kMaxQueried colliders, so it never
  // finds more characters: the `FoundCharacters` forms hold them in place (no heap storage).
  static constexpr std::size_t kMaxQueried = 256;
  using FoundCharacters = engine::SmallVector<Character*, kMaxQueried>;
  /// CheckCharsBySphere into `found` (emptied first).
  static void CheckCharsBySphere(FoundCharacters& found, engine::World& world, glm::vec3 pos, float radius,
                                 uint32_t collisionCombinedLayerMask, bool ignoreDead,
                                 std::span<Character* const> charsToIgnore = {});
  /// CheckCharsBySphere_thenGlueAbil into `found` (emptied first): the characters found, each given
  /// the ability glued.
  static void CheckCharsBySphere_thenGlueAbil(FoundCharacters& found, CharacterAbility& whatToGlue, glm::vec3 pos,
                                              float radius, uint32_t collisionCombinedLayerMask,
                                              float intervals_betweenTicks, int32_t autoKill_inLateUpdate_afterNumTicks,
                                              bool ignoreDead, std::span<Character* const> charsToIgnore = {});
  /// NearestCharsSphere_numLimited into `found` (emptied first).
  static void NearestCharsSphere_numLimited(FoundCharacters& found, engine::World& world, glm::vec3 searchFrom,
                                            float radius, int32_t numAllowed_affectedMonsters,
                                            uint32_t collision_combinedLayerMask, bool ignoreDead,
                                            std::span<Character* const> charsToIgnore = {});
  /// A stable sort for the short lists of a target search (the order std::stable_sort gives, without
  /// its heap buffer).
  template <class T, class Less>
  static void stableSortShort(std::span<T> items, Less less) {
    for (std::size_t i = 1; i < items.size(); ++i) {
      T moving = items[i];
      std::size_t j = i;
      for (; j > 0 && less(moving, items[j - 1]); --j) items[j] = items[j - 1];
      items[j] = moving;
    }
  }
  /// Characters (on a collider's object or its nearest ancestor) overlapping the sphere.
  static std::vector<Character*> CheckCharsBySphere(engine::World& world, glm::vec3 pos, float radius,
                                                    uint32_t collisionCombinedLayerMask, bool ignoreDead,
                                                    std::span<Character* const> charsToIgnore = {});
  /// The sphere query ranked by the squared distance of each chest point to `searchFrom` (ties
  /// keep the query's order); at most `numAllowed_affectedMonsters` (none for 0 or less).
  static std::vector<Character*> NearestCharsSphere_numLimited(engine::World& world, glm::vec3 searchFrom, float radius,
                                                               int32_t numAllowed_affectedMonsters,
                                                               uint32_t collision_combinedLayerMask, bool ignoreDead,
                                                               std::span<Character* const> charsToIgnore = {});
  /// The sphere query, then `whatToGlue` glued onto every character found.
  static std::vector<Character*> CheckCharsBySphere_thenGlueAbil(CharacterAbility& whatToGlue, glm::vec3 pos,
                                                                 float radius, uint32_t collisionCombinedLayerMask,
                                                                 float intervals_betweenTicks,
                                                                 int32_t autoKill_inLateUpdate_afterNumTicks,
                                                                 bool ignoreDead,
                                                                 std::span<Character* const> charsToIgnore = {});
  /// Rays up and down of `maxDistance`: the nearer hit (down on a tie); with no hit a record at
  /// `from` with an upward normal.
  static engine::physics::RaycastHit raycastToGround(engine::World& world, glm::vec3 from, uint32_t groundLayerMask,
                                                     float maxDistance);
  /// The first hit nearest to `originPos`; with no hits (logged) a record at `originPos`.
  static engine::physics::RaycastHit nearestCollisionHit(std::span<const engine::physics::RaycastHit> hits,
                                                         glm::vec3 originPos);
  /// A sequence laying copies of `prefabToPlace` from `start_pos` toward `destination`, one every
  /// `step` metres (ceil(length / step) copies), each on the ground below or above its point, up
  /// axis to the world up, appended to `*result_instances`, `seconds_time_step` of game time apart.
  /// A step of 0 or less or a line of zero length places nothing. The caller runs it on one of its
  /// components and keeps `*result_instances` alive as long as that component.
  static engine::Sequence LineUp_prefabObjects(engine::World* world, glm::vec3 start_pos, glm::vec3 destination,
                                               const engine::content::Template* prefabToPlace,
                                               std::vector<engine::Handle<engine::GameObject>>* result_instances,
                                               float step, uint32_t raycastLayersMask, float seconds_time_step);
  /// The number of copies a line of that length and step gets (0 for a step of 0 or less or a
  /// length of 0).
  static int32_t lineUp_count(float length, float step);
  /// Moves the objects along `tangent` by random amounts, to alternating sides (the first side at
  /// random). The moved objects are not grounded again, whatever `use_raycast` says.
  static void tangentScatter_objects(std::span<const engine::Handle<engine::GameObject>> instances_to_scatter,
                                     glm::vec3 tangent, float std_deviation, bool use_bimodal_distrib,
                                     bool use_raycast);
  /// `alignMy_y` gets only the yaw of `with_my_y` (minus 180 degrees when asked).
  static void zeroXZ_and_matchY(engine::Transform& alignMy_y, const engine::Transform& with_my_y,
                                bool subtract_180_degrees_from_y);

  // Effect shutdown ------------------------------------------------------------------------------------------
  /// For each object in order: emission stops after `delayBeforeStop`, the object is destroyed
  /// `delayAfterStop_beforeDelete` later. Nothing for no list.
  static void kill_VFX_ParticleSystems_delayed(
      const std::vector<engine::Handle<engine::GameObject>>* particleSystemInstances, float delayBeforeStop,
      float delayAfterStop_beforeDelete);
  static void kill_VFX_ParticleSystems_delayed(
      std::span<const engine::Handle<engine::GameObject>> particleSystemInstances, float delayBeforeStop,
      float delayAfterStop_beforeDelete);

  // Steps the concrete abilities fill -----------------------------------------------------------------------
  virtual void OnAbility_Ready() {}
  virtual void OnAbilityStart() {}
  virtual void AbilityUpdate() {}
  virtual void AbilityLateUpdate() {}
  virtual void OnAbilityDestroy() {}
  virtual void OnSceneRestart() = 0;
  virtual void OnAbilityChanneled_ShouldStop(Character* /*interrupter*/) {}
  virtual float Get_AbilityChanneled_Progress01() { return 1.0f; }
  /// The result of one tick on the current target; none for no change.
  virtual std::optional<HealthChange_AbilOutput> GiveStatChanges(
      const std::vector<CharacterAbility*>& allOtherGluedAbilities_onTarg) {
    (void)allOtherGluedAbilities_onTarg;
    return std::nullopt;
  }
  /// Base: from the current target toward the owner (see the .cpp for the missing cases).
  virtual glm::vec3 GiveImpactDirection(Character* targetedChar);
  virtual void Subscribe_AnimCallback_ifNeeded() {}

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void Update_callback() override;
  void OnDestroy_callback() override;

 private:
  void LateStep();
  void OnSceneRestart_relay() { OnSceneRestart(); }
  void leaveActive();
  void destroyNow();
  engine::Sequence destructionSequence(float optionalDelay, bool unregister_imediately);
  static const AbilityParamTable& paramTable(const engine::World* world, const Character* owner,
                                             AbilityClass abilityClass);

  float _bournTime = 0.0f;
  bool _isAlmostDisabled = false;
  bool _allowUpdates = true;
  bool _isActive = false;
  /// The characters of the trashcan rule (read once it was requested); the usual few in place.
  engine::SmallVector<engine::Handle<Character>, 8> _kill_ifTrashcanned_allThese;
  KillPermission _onKeepChecking_ifAllowedToKill;
  float _minTimeBefore_tryKillSelf = 0.0f;
  bool _kill_ifTrashcanned_wasRequested = false;
  float _autoKillAfter = -1.0f;
  engine::SequenceHandle _destructionCrtn;
  AbilityCustomData _cdata;
  StatChangeTools _sct{*this};
  ObjectIdSmallSet _trashcan;
  bool _requestSFX_whenDamaging_aTarget = true;
};

}  // namespace hw
