/*
 * Gives the monster kinds their hit and death reactions in the animator and the voice source, and
 * enters their classes in the type registry. CharacterAwake builds the self-resetting parameters
 * that OnHit and OnZeroHealth raise later; both test for null, so a call before it does no harm.
 * Kinds vary the shared path through the virtual wasHit_variants and urgentExit_paramName. The
 * toad instead overrides the handlers themselves and goes without the urgent-exit parameter.
 */
#include "game/monsters/kinds/MonsterKinds.h"

#include "engine/audio/audio_source.h"
#include "engine/content/data_assets.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/presentation/anim/AudioMisc.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

void SimpleMonster_kindBase::describeFields(engine::FieldVisitor& v) {
  SimpleMonster_for_MatrixAbilBrain::describeFields(v);
  engine::field(v, "_onWasHit_sound", _onWasHit_sound);
}

void SimpleMonster_kindBase::CharacterAwake() {
  engine::animation::Animator* anim = animatorComponent();
  _wasHit_animParam = std::make_unique<SelfResetting_AnimParam>(engine::animation::ParamKey("was hit"), anim);
  // The name comes from a virtual call, so the fungal beetle gets "died, urgent exit" here and the
  // other kinds keep the default name.
  _wasHit_urgentExit_ANIM = std::make_unique<SelfResetting_AnimParam>(urgentExit_paramName(), anim);
  _wasHit_urgentExit_ANIM->ToggleBool(false, false);
  SimpleMonster_for_MatrixAbilBrain::CharacterAwake();
}

void SimpleMonster_kindBase::OnHit(float /*damageTaken*/, glm::vec3 /*impactDirection*/) {
  if (character_stats().currStat_toUsableValue(StatName::health) <= 0.0f) return;
  if (_wasHit_animParam) _wasHit_animParam->ToggleBool(true, false);
  // The upper bound is exclusive: the default 4 can give 0, 1, 2 or 3, and the stump's 2 gives 0
  // or 1.
  const int variant = engine::Random::shared().range(0, wasHit_variants());
  if (engine::animation::Animator* anim = animatorComponent()) _wasHitVariantId.setInteger(*anim, engine::animation::ParamKey("was hit variant"), variant);
  engine::audio::AudioSource* voice = talking_audioSource();
  // Only the voice is left from here on, so a monster without a voice source or an authored sound
  // still gets its pulse and variant.
  if (!voice || _onWasHit_sound.empty()) return;
  auto* set = engine::DataAssets::resolveAs<RandomAudioScriptableObj>(_onWasHit_sound);
  if (!set) return;
  voice->setClip(set->GetRandomClip());
  AudioMisc::setSourcesPitch_viaVariation(PitchVariation::variate_10_percent_down, *voice);
  voice->play();
}

void SimpleMonster_kindBase::OnZeroHealth() {
  // Raised before the charge-slot monster's own zero-health step, so the exit parameter is already
  // set when that step runs.
  if (_wasHit_urgentExit_ANIM) _wasHit_urgentExit_ANIM->ToggleBool(true, true);
  MonsterChar_with_ui_ChargeSlot::OnZeroHealth();
}

// Kinds ------------------------------------------------------------------------------------------------

engine::Transform* DeliriousSkeleton::rightPalm_swooshTransf() const {
  // The handle gives null when it is unset or its object is gone, so callers must be ready for a
  // null transform.
  engine::GameObject* go = _rightPalm_swooshTransf.get();
  return go ? &go->transform() : nullptr;
}

void DeliriousSkeleton::describeFields(engine::FieldVisitor& v) {
  SimpleMonster_kindBase::describeFields(v);
  engine::field(v, "_rightPalm_swooshTransf", _rightPalm_swooshTransf);
}

void SpearmanOrcIntruder::describeFields(engine::FieldVisitor& v) {
  SimpleMonster_kindBase::describeFields(v);
  engine::field(v, "isForBasicTutorial", isForBasicTutorial);
  engine::field(v, "isForBasicTutorial_idle", isForBasicTutorial_idle);
}

engine::Transform* ToadMonster_Char::mouth_transform() const {
  engine::GameObject* go = _mouth_transform.get();
  return go ? &go->transform() : nullptr;
}

void ToadMonster_Char::describeFields(engine::FieldVisitor& v) {
  SimpleMonster_kindBase::describeFields(v);
  engine::field(v, "_mouth_transform", _mouth_transform);
}

// Calls past SimpleMonster_kindBase to its parent, so _wasHit_urgentExit_ANIM stays null on a
// toad. The toad's OnZeroHealth skips the same level and does not need it.
void ToadMonster_Char::CharacterAwake() {
  SimpleMonster_for_MatrixAbilBrain::CharacterAwake();
  _wasHit_animParam = std::make_unique<SelfResetting_AnimParam>(engine::animation::ParamKey("was hit"), animatorComponent());
}

// Has no health test, unlike the base version, so a hit that leaves no health still pulses the
// parameter.
void ToadMonster_Char::OnHit(float /*damageTaken*/, glm::vec3 /*impactDirection*/) {
  if (_wasHit_animParam) _wasHit_animParam->ToggleBool(true, false);
}

void registerMonsterKindCharacters() {
  auto& r = engine::TypeRegistry::instance();
  // The base's entry stands for the whole set: once it is found, a repeated call adds nothing. It
  // is also added first because the kinds below name it as their base.
  if (r.find<SimpleMonster_kindBase>()) return;
  r.add<SimpleMonster_kindBase, SimpleMonster_for_MatrixAbilBrain>("SimpleMonster_kindBase");
  r.add<DeliriousSkeleton, SimpleMonster_kindBase>("DeliriousSkeleton");
  r.add<SpearmanOrcIntruder, SimpleMonster_kindBase>("SpearmanOrcIntruder");
  r.add<ArcherOrcIntruder, SimpleMonster_kindBase>("ArcherOrcIntruder");
  r.add<SurlyEnchanter, SimpleMonster_kindBase>("SurlyEnchanter");
  r.add<EmbiterredStump, SimpleMonster_kindBase>("EmbiterredStump");
  r.add<FungalBeetle, SimpleMonster_kindBase>("FungalBeetle");
  r.add<ToadMonster_Char, SimpleMonster_kindBase>("ToadMonster_Char");
}

}  // namespace hw
