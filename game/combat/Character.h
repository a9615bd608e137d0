// Character: the abstract component at the root of every fighting figure (the knight, the
// villagers, the monsters). It owns the stat block and the two enhancement tables (in its shared
// combat data), the registry of abilities glued onto it, and references to its companions.
//
// Its frame step (Core's usual group), in this order:
//   1. nothing at all while the game is paused;
//   2. stat upkeep;
//   3. the zero-health latch on health committed in earlier steps (OnZeroHealth once; cleared
//      when usable health is above 0), so a fatal tick raises OnZeroHealth one step later;
//   4. usable health noted;  5. the glued abilities tick;  6. floating numbers;  7. the commit;
//   8. OnHit / OnHealed by the change of usable health (neither when it is exactly 0);
//   9. CharacterUpdate.
// Death is a hand-shake: the subclass announces it (notify_will_die), tells its locomotion and
// brain, waits until they are ready, then calls Destroy_our_GameObj. Destroying an unannounced
// character logs an error and destroys it anyway.
//
// Registered in the type registry as "Character"; every subclass registers with it as its base.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>
#include "game/combat/CharacterBodypart.h"

#include <glm/vec3.hpp>

#include "engine/core/delegate.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/core/small_vector.h"
#include "engine/core/type_registry.h"
#include "engine/render/renderer.h"
#include "game/combat/CharStatsCurves.h"
#include "game/combat/CharacterCombatData.h"
#include "game/combat/Character_Incapacitations.h"
#include "game/combat/CombatInterfaces.h"
#include "game/combat/abilities/GluedAbils_utility.h"
#include "game/foundation/FunctionPointers.h"
#include "game/foundation/GameInterfaces.h"
#include "game/foundation/Monobehoover.h"

namespace engine::ui {
struct Sprite;
}

namespace engine::animation {
class Animator;
}
namespace engine::navigation {
class NavMover;
}
namespace engine::audio {
class AudioSource;
}

namespace hw {

class CharacterAbility;
class Dissolver;
class I_AbilityBrain;

class Character : public Monobehoover, public I_CombatCharacter, public I_AnimatedCharacter {
 public:
  using WillDieCallback = engine::Multicast<void(Character* character, bool isWillDieInstantly)>;

  Character();

  // I_CombatCharacter ------------------------------------------------------------------------------
  engine::Object& combatant_object() override { return *this; }
  int32_t Level_1based() const override { return _level_1based; }
  CombatantKind combatant_kind() const override { return _combatantKind; }
  const std::shared_ptr<CharacterCombatData>& combat_data() const final { return _combatData; }

  /// Stores max(1, level); once the stat block is initialised, re-derives it as ReInit does.
  void set_Level_1based(int32_t level);

  // Properties ---------------------------------------------------------------------------------------
  bool initCompleted() const { return _initCompleted; }
  const std::string& inGame_name() const { return _inGameName; }
  /// The portrait its nameplate and the information panel show (empty: none).
  const engine::AssetRef<engine::ui::Sprite>& portrait() const { return _portrait; }
  CharacterStats& character_stats() { return _combatData->_character_stats; }
  const CharacterStats& character_stats() const { return _combatData->_character_stats; }
  bool is_will_die() const { return _is_will_die; }
  Character_Incapacitations* incap() const { return _incapacitations.get(); }
  Taken_statChange_Enhancements& taken_statChange_Enhancements() { return _combatData->_taken_statChange_Enhancements; }
  Dealt_statChange_Enhancements& dealt_statChange_Enhancement() { return _combatData->_dealt_statChange_Enhancements; }
  Dissolver* dissolveScript() const;
  engine::Component* currGear_holder() const { return _currGear_holder.get(); }
  engine::Component* animEvents_receiver() const { return _animEvents_receiver.get(); }
  /// The ability brain component, and the same as the framework's brain interface (null when the
  /// component does not implement it).
  engine::Component* abilityBrain() const { return _abilityBrain.get(); }
  I_AbilityBrain* abilityBrain_interface() const;
  engine::Component* abilityCharger() const { return _abilityCharger.get(); }
  engine::animation::Animator* animatorComponent() const;
  engine::navigation::NavMover* navAgentComponent() const;
  engine::Component* locomotion_navChar() const { return _locomotion_navChar.get(); }
  engine::audio::AudioSource* talking_audioSource() const;
  engine::Component* selectionMarker() const { return _selectionMarker.get(); }
  engine::Transform* nameplatesTransf() const { return transf(_nameplatesTransf); }
  engine::Transform* helm_Transf() const { return transf(_body[0]); }
  engine::Transform* chestBone_Transf() const { return transf(_body[1]); }
  engine::Transform* cloak_Transf() const { return transf(_body[2]); }
  engine::Transform* leftShoulderpad_Transf() const { return transf(_body[3]); }
  engine::Transform* rightShoulderpad_Transf() const { return transf(_body[4]); }
  engine::Transform* tailEnd_Transf() const { return transf(_body[5]); }
  engine::Transform* leftFootBottom_Transf() const { return transf(_body[6]); }
  engine::Transform* rightFootBottom_Transf() const { return transf(_body[7]); }
  engine::Transform* feet_Transf() const { return transf(_body[8]); }
  engine::Transform* leftPalmShield_Transf() const { return transf(_body[9]); }
  engine::Transform* rightPalmShield_Transf() const { return transf(_body[10]); }
  engine::Transform* leftPalmGrip_Transf() const { return transf(_body[11]); }
  engine::Transform* rightPalmGrip_Transf() const { return transf(_body[12]); }
  /// The transform a body point names; null for a value outside 0 .. 12 or an unset point.
  engine::Transform* interpret_pivot(CharacterBodypart part) const;

  void SetAbilityBrain(engine::Component* brain) { _abilityBrain = brain; }
  void SetAbilityCharger(engine::Component* charger) { _abilityCharger = charger; }

  // Abilities acting on this character ---------------------------------------------------------------
  /// Queues the ability as glued onto this character (see GluedAbils_utility); always true.
  bool GlueAbility(CharacterAbility& ability, float intervals_betweenTicks,
                   int32_t autoKill_inLateUpdate_afterNumTicks);
  /// False when the ability is not glued.
  bool UnGlueAbility_manual(CharacterAbility& ability);
  GluedAbils_utility& gluedAbilities() { return _gluedAbilities_utility; }

  // Enhancement tables (nothing for a type value other than Taken or Dealt) ------------------------
  void Plug_statChange_EnhancementCopy(StatChange_EnhancementType takenOrDealt, const engine::Object& initiator,
                                       AbilityGist mask, const e_coeffs& coefficients);
  /// The live records of the chosen table for the gist and stat; empty for another type value.
  std::vector<eCoeffRef> Get_statChange_Enhancements_forStat(StatChange_EnhancementType takenOrDealt, AbilityGist gist,
                                                             StatName stat) const;
  void Remove_statChange_Enhancements(StatChange_EnhancementType takenOrDealt, const engine::Object& initiator,
                                      AbilityGist mask, StatName stat,
                                      bool remove_statChanges_whoseInitiatorHasSameType);

  // Death -----------------------------------------------------------------------------------------------
  /// Announces death once: sets is_will_die, tells every subscriber, then drops them all.
  void notify_will_die(bool isWillDieInstantly);
  /// Clears the announcement; the subscribers dropped by it stay dropped.
  void cancel_notify_will_die() { _is_will_die = false; }
  void subscribe_onIsWillDie(const WillDieCallback::DelegateType& callback) { _onIsWillDie.add(callback); }
  void unsubscribe_onIsWillDie(const WillDieCallback::DelegateType& callback) { _onIsWillDie.remove(callback); }
  /// Ends the character (logs an error when death was not announced first).
  void Destroy_our_GameObj();

  // Init-completed events of an exact character class (class-wide) ---------------------------------
  /// The callback is held at most once per class; it gets the character.
  static void OnCharacterInitCompleted_subscribe(std::type_index type, const OneArgFunctionPointer::DelegateType& cb);
  /// False when the class has no subscriptions.
  static bool OnCharacterInitCompleted_unsbubscribe(std::type_index type,
                                                    const OneArgFunctionPointer::DelegateType& cb);

  // Rim blink -----------------------------------------------------------------------------------------
  /// For each listed renderer, on the material it holds for this character alone: "_RimColor" =
  /// colour, then "_RimStrength" to 1.5 over in_duration and back over out_duration (game time) to
  /// what the material showed before, whose rim colour then comes back too. A call during a blink
  /// restarts it (from the call's time, rising from where it stands, and falling back to what
  /// showed before the first). That material is the Dissolver's copy when the character's Dissolver
  /// gave the renderer one, else the renderer's own instance (Renderer::material()): made at the
  /// character's start when it has no Dissolver, else at its first blink, and reused after, so the
  /// shared material asset and the other characters using it never change.
  void BlinkMaterialWithColor(glm::vec4 colour, float in_duration, float out_duration);
  /// The layer of the object and, depth first, of every descendant.
  static void SetLayerRecursively(engine::GameObject& object, int layer);

  /// The curve asset behind the stat block (shared by characters of one template).
  void set_statCurves(std::shared_ptr<const CharStatsCurves> curves);

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  // The subclass's steps -----------------------------------------------------------------------------
  virtual void CharacterUpdate() = 0;
  virtual void CharacterAwake() = 0;
  virtual void CharacterStart() {}
  virtual void OnZeroHealth() = 0;
  virtual void OnHit(float damageTaken, glm::vec3 impactDirection) = 0;
  virtual void OnHealed(float healingTaken, glm::vec3 impactDirection) = 0;
  /// Base: announces an instant death and destroys the character.
  virtual void OnSceneRestart();

  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void Update_callback() override;
  void OnDestroy_callback() override;

 private:
  // First among the fields: what every frame step reads (the combat data, the zero-health latch,
  // the glued abilities' lists), together on few cache lines.
  std::shared_ptr<CharacterCombatData> _combatData = CharacterCombatData::make();
  bool _onZeroHealthInvoked = false;
  GluedAbils_utility _gluedAbilities_utility{*this};

 protected:
  /// Which floating numbers the character shows (its subclass sets it when created).
  CombatantKind _combatantKind = CombatantKind::Other;

  // Editor data ------------------------------------------------------------------------------------------
  std::string _inGameName;
  /// The character's portrait (content/images/portraits), shown by its nameplate and the monster
  /// information panel; empty: none.
  engine::AssetRef<engine::ui::Sprite> _portrait;
  engine::AssetRef<CharStatsCurves> _statCurves;
  std::vector<engine::Handle<engine::Renderer>> _renderers;
  engine::Handle<Character_Incapacitations> _incapacitations;
  engine::Handle<engine::Component> _dissolveScript;
  engine::Handle<engine::Component> _currGear_holder;
  engine::Handle<engine::Component> _animEvents_receiver;
  engine::Handle<engine::Component> _abilityBrain;
  engine::Handle<engine::Component> _abilityCharger;
  engine::Handle<engine::Component> _animatorComponent;
  engine::Handle<engine::Component> _navAgentComponent;
  engine::Handle<engine::Component> _locomotion_navChar;
  engine::Handle<engine::Component> _talkingAudioSource;
  engine::Handle<engine::Component> _selectionMarker;
  engine::Handle<engine::GameObject> _nameplatesTransf;
  /// The body points, indexed by CharacterBodypart.
  std::array<engine::Handle<engine::GameObject>, kNumCharacterBodyparts> _body;

 private:
  static engine::Transform* transf(const engine::Handle<engine::GameObject>& h);
  void OnAbilEnhancementsUpdate() { _combatData->UpdateEnhancements_everyFrame(); }
  void OnSceneRestart_relay() { OnSceneRestart(); }
  /// The material a blink writes on the renderer (see BlinkMaterialWithColor); null without one.
  static engine::Material* blinkMaterial(engine::Renderer& renderer, const Dissolver* dissolver);
  /// One blink of every listed renderer, taking up each later call while it runs.
  engine::Sequence rimBlink();

  bool _initCompleted = false;
  int32_t _level_1based = -1;
  bool _is_will_die = false;
  WillDieCallback _onIsWillDie;
  /// What the latest blink call asked for; the running blink (one for all renderers, which keeps
  /// what their materials showed before) restarts when `calls` changes.
  struct BlinkRequest {
    glm::vec4 colour{0.0f};
    float in_duration = 0.0f;
    float out_duration = 0.0f;
    double time = 0.0;
    uint32_t calls = 0;
  };
  BlinkRequest _blinkRequest;
  engine::SequenceHandle _blink;
};

}  // namespace hw
