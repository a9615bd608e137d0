// The test kind: the "Test Monster" of the test field, a melee monster with one ability
// (MonsterTestStrike, a claw swipe at its aggro target), made to exercise the matrix brain, the
// monster locomotion and the whole fight from deploy to kill gold without the real kinds.
//
// TestMonster_AbilBrain: one attack rule (start charging within 2.5 m, keep 0.8 to 2.2 m, best
// 1.4 m, while charging); the swipe spawns at the pivot the template names (the chest), with no
// voice; the use animation is the "use ability" trigger of the animator when there is one, and a
// short warm blink of the body either way (the primitives have no limbs to swing).
//
// TestMonster_Char: the test kind's monster; a hit makes its body flash white, a heal does nothing.
//
// MonsterTestStrike: one tick of the catalogue's "_dmg" on its target at birth, at once; it
// shows a small flash at the target's chest and ends after 0.4 s.
#pragma once

#include <vector>

#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/AbilBrain_MatrixBased.h"
#include "game/monsters/MonsterCharacter.h"

namespace hw {

class TestMonster_Char : public SimpleMonster_for_MatrixAbilBrain {
 protected:
  void OnHit(float damageTaken, glm::vec3 impactDirection) override;
  void OnHealed(float, glm::vec3) override {}
};

class MonsterTestStrike : public CharacterAbility {
 public:
  static constexpr float kLifetime = 0.4f;
  float dmg() const { return _dmg; }

 protected:
  void OnAbility_Ready() override;
  void OnSceneRestart() override { KillAbility(0, true); }
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;

 private:
  float _dmg = 0.0f;
};

class TestMonster_AbilBrain : public AbilBrain_MatrixBased {
 public:
  /// Where the swipe is spawned (editor data; the owner's object when unset).
  engine::Handle<engine::GameObject> _abilPivot;
  int useAnimLaunches() const { return _useAnimLaunches; }

  void OnMatrixBrain_Init() override;
  void GetAbilPivot_and_CharacterSound(const AbilityInfo& abil_info, engine::GameObject*& pivot,
                                       engine::audio::AudioClipPtr& soundToPlay, float& soundDelay) override;
  void Launch_UseAbility_Anim(AbilityClass ability_type) override;
  void tell_which_abilities_i_can_use(std::vector<const AbilityInfo*>& out) override;
  void internal_fill_ExtraParams_forAbility(AbilityParamTable&, AbilityClass) override {}

  void describeFields(engine::FieldVisitor& v) override;

 private:
  int _useAnimLaunches = 0;
};

}  // namespace hw
