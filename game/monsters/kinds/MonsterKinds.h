// The seven monster kinds' character classes. Each gives its monster the body parts its abilities
// use, its hit reaction (the "was hit" pulse, a hit variant and a hit voice line) and its
// urgent-exit parameter at death. Healing causes no reaction.
//
// Hit reaction (all but the toad): nothing once usable health is 0 or less; otherwise "was hit" is
// true for one frame, "was hit variant" is drawn from 0..3 (stump: 0..1) and the voice source plays
// a clip of `_onWasHit_sound` at pitch 0.9 or 1.0, cutting off what it played. The toad only pulses
// "was hit".
#pragma once

#include <memory>

#include "engine/core/data_asset.h"
#include "engine/core/fields.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/presentation/anim/AnimParamId.h"
#include "game/presentation/anim/SelfResetting_AnimParam.h"

namespace hw {

/// The common base of the kinds: a matrix-brain monster (its deploy, spawning, wander/chase/flee
/// controller and matrix brain) with the kinds' hit reaction and urgent-exit parameters.
class SimpleMonster_kindBase : public SimpleMonster_for_MatrixAbilBrain {
 public:
  void describeFields(engine::FieldVisitor& v) override;

  /// The number of "was hit variant" values the kind draws from (4; the stump 2).
  virtual int wasHit_variants() const { return 4; }

 protected:
  void CharacterAwake() override;
  void OnHit(float damageTaken, glm::vec3 impactDirection) override;
  void OnHealed(float, glm::vec3) override {}
  void OnZeroHealth() override;

  /// The parameter names of the kind ("urgent exit wasHit states" unless the kind says otherwise).
  virtual engine::animation::ParamKey urgentExit_paramName() const {
    return engine::animation::ParamKey("urgent exit wasHit states");
  }

  engine::AssetRef<engine::DataAsset> _onWasHit_sound;
  std::unique_ptr<SelfResetting_AnimParam> _wasHit_animParam;
  AnimParamId _wasHitVariantId;  // "was hit variant" in the animator
  std::unique_ptr<SelfResetting_AnimParam> _wasHit_urgentExit_ANIM;
};

class DeliriousSkeleton : public SimpleMonster_kindBase {
 public:
  engine::Transform* rightPalm_swooshTransf() const;
  void describeFields(engine::FieldVisitor& v) override;

 private:
  engine::Handle<engine::GameObject> _rightPalm_swooshTransf;
};

class SpearmanOrcIntruder : public SimpleMonster_kindBase {
 public:
  bool isForBasicTutorial = false;
  bool isForBasicTutorial_idle = false;
  void describeFields(engine::FieldVisitor& v) override;
};

class ArcherOrcIntruder : public SimpleMonster_kindBase {};

class SurlyEnchanter : public SimpleMonster_kindBase {};

class EmbiterredStump : public SimpleMonster_kindBase {
 public:
  int wasHit_variants() const override { return 2; }
};

class FungalBeetle : public SimpleMonster_kindBase {
 protected:
  engine::animation::ParamKey urgentExit_paramName() const override {
    return engine::animation::ParamKey("died, urgent exit");
  }
};

class ToadMonster_Char : public SimpleMonster_kindBase {
 public:
  engine::Transform* mouth_transform() const;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void CharacterAwake() override;
  void OnHit(float damageTaken, glm::vec3 impactDirection) override;
  /// The toad keeps the charge-slot monster's zero-health step.
  void OnZeroHealth() override { MonsterChar_with_ui_ChargeSlot::OnZeroHealth(); }

 private:
  engine::Handle<engine::GameObject> _mouth_transform;
};

void registerMonsterKindCharacters();

}  // namespace hw
