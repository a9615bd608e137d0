// GearPiece: a worn 3D piece (a component on the piece's object) attached to a body point of its
// owner; it can be dissolved in and out, and weapons and shields move between hand and back when
// the owner's ability animations send gear-fade events.
//
// - exec_OnEquipped_afterStart waits one frame, then OnEquipped: the piece hangs on the owner's
//   pivot for its body part (zero local position, no local rotation), shown or hidden at once, and
//   listens to the owner's gear-fade events. OnUnequiped_Destroy_plz stops listening and destroys
//   the piece's object.
// - Weapon_GearPiece: a shield also turns and shifts on the back and makes a hand copy on the left
//   palm; the two swap by fading. Fade events are a text of ";"-separated parts ("lhg:", "rhg:" or
//   "clk:" naming the body part, then "shield", "weapon", "none" or "asusual") and a duration.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/combat/CharacterBodypart.h"
#include "game/combat/abilities/AbilityInfo.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/anim/Guaranteed_AnimEvent.h"

namespace hw {

class Character;
class Dissolver;
class PlayerAnimEvents_Receiver;

enum class HandHeldType : int32_t {
  free_hand = 0,
  shield = 1,
  big_sword = 2,
  light_sword = 3,
  big_mace = 4,
  light_mace = 5,
  staff = 6,
};

class GearPiece : public Monobehoover {
 public:
  Dissolver* dissolveScript() const;
  Character* ownerChar() const;
  CharacterBodypart ownerBodyPart() const { return _ownerBodyPart; }

  // Ability hooks (nothing in every gear class that exists).
  virtual void OnChar_used_Ability(AbilityClass) {}
  virtual void OnChar_StartedChannel_Ability(AbilityClass) {}
  virtual void OnChar_EndedChannel_Ability(AbilityClass) {}
  virtual void OnChar_AbilGotInterrupted(AbilityClass) {}
  virtual void OnChar_AbilCharingStarted(AbilityClass) {}

  /// Stops a pending equip and starts a new one: one frame later, OnEquipped with these arguments.
  void exec_OnEquipped_afterStart(CharacterBodypart bodyPart, Character& ownerChar, bool isShow_byDefault);
  virtual void OnEquipped(CharacterBodypart bodyPart, Character& ownerChar, bool isShow_byDefault);
  /// Stops listening to the owner's events and destroys the piece's object.
  virtual void OnUnequiped_Destroy_plz();
  /// A gear-fade event of the owner's animations; nothing in the base.
  virtual void OnAnimator_FadeEvent(const Guaranteed_AnimEvent& ge, const std::string& abil_CodeName);

 protected:
  void Awake_callback() override;
  void OnDestroy_callback() override;
  /// Attaches the piece to the owner's pivot of its body part at zero local pose.
  void alignToBodyPart();

  engine::Handle<engine::Component> _dissolveScript;
  engine::Handle<Character> _ownerChar;
  CharacterBodypart _ownerBodyPart = CharacterBodypart::helm_Transf;
  engine::Handle<PlayerAnimEvents_Receiver> _receiver;
  engine::SequenceHandle _equipSequence;

 private:
  engine::Sequence equipAfterAFrame(CharacterBodypart bodyPart, engine::Handle<Character> owner, bool isShow_byDefault);
  void unsubscribe();
};

class Weapon_GearPiece : public GearPiece {
 public:
  using Base = GearPiece;
  HandHeldType _weaponType = HandHeldType::free_hand;
  engine::Handle<engine::GameObject> _swoosh_Transf;

  /// The left-hand copy of a shield (null for other pieces or before it is equipped).
  engine::GameObject* shieldCopy_LH() const { return _shieldCopy_LH.get(); }

  void OnEquipped(CharacterBodypart bodyPart, Character& ownerChar, bool isShow_byDefault) override;
  void OnUnequiped_Destroy_plz() override;
  void OnAnimator_FadeEvent(const Guaranteed_AnimEvent& ge, const std::string& abil_CodeName) override;

  /// Shows the shield on the back (and hides the hand copy), or the other way round.
  void FadeAsShield(bool toHand, float duration);
  /// Re-attaches the piece to its pivot, then fades it in or out.
  void FadeAsWeapon(bool fadeIn, float duration);

  void describeFields(engine::FieldVisitor& v) override;

 private:
  engine::Handle<engine::GameObject> _shieldCopy_LH;
};

class DelayFade_WeaponGearPiece : public Weapon_GearPiece {
 public:
  using Base = Weapon_GearPiece;
};
class InauguralShield : public DelayFade_WeaponGearPiece {
 public:
  using Base = DelayFade_WeaponGearPiece;
};
class InauguralSword_GearPiece : public Weapon_GearPiece {
 public:
  using Base = Weapon_GearPiece;
};
class DarbiumSteel_Sword : public Weapon_GearPiece {
 public:
  using Base = Weapon_GearPiece;
};

/// One part of a fade-event text, as a piece reads it.
struct GearFadePart {
  CharacterBodypart bodyPart;  ///< left grip for "lhg:", right grip for "rhg:", else the cloak
  bool none, weapon, shield, asusual;
};
/// Reads a fade-event text part by part, in place: the text split at ";", each non-empty part read
/// with letter case ignored. Takes no storage (a piece reads the text at every fade event).
class GearFadeTextReader {
 public:
  explicit GearFadeTextReader(std::string_view text) : _text(text) {}
  /// The next non-empty part into `part`; false once the text is read.
  bool next(GearFadePart& part);

 private:
  std::string_view _text;
  size_t _start = 0;
};
/// Every part of the text, in order (what the reader gives, in a list).
std::vector<GearFadePart> parseGearFadeText(std::string_view text);

}  // namespace hw
