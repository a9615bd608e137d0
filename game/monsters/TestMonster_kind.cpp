/*
 * Supplies a test monster's reactions, its single swipe ability and the brain data that lets the
 * matrix brain choose that swipe. strikeInfo ties the brain to the catalogue: the same entry is
 * offered as a usable ability and given its distance rule. Once launched, the swipe takes its
 * damage from the catalogue parameters, attaches itself to its target and reports the health
 * change when asked.
 */
#include "game/monsters/TestMonster_kind.h"

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/combat/Character.h"
#include "game/combat/StatChangeTools.h"
#include "game/combat/abilities/AbilityManager.h"

namespace hw {

namespace {
constexpr engine::animation::ParamKey kUseTrigger{"use ability"};
const glm::vec4 kUseBlink{1.0f, 0.55f, 0.1f, 1.0f};

// Null when there is no catalogue or the type is not registered. Both callers accept that: one
// offers an empty list, the other sets no rule.
const AbilityInfo* strikeInfo() {
  AbilityManager* catalogue = AbilityManager::instance();
  const engine::TypeInfo* type = engine::TypeRegistry::instance().find<MonsterTestStrike>();
  return catalogue && type ? catalogue->getAbilityInfo(type) : nullptr;
}
}  // namespace

// The monster ---------------------------------------------------------------------------------------------

void TestMonster_Char::OnHit(float, glm::vec3) { BlinkMaterialWithColor(glm::vec4(1, 1, 1, 1), 0.05f, 0.25f); }

// The swipe -------------------------------------------------------------------------------------------------

void MonsterTestStrike::OnAbility_Ready() {
  _dmg = getParameter_value(*this, "_dmg");
  // The lifetime is armed before the target test, so a swipe whose target is already gone still
  // ends by itself.
  AutoKillAfter(kLifetime);
  Character* target = cdata()._targetAtBirthTime.get();
  if (!target) return;
  engine::Transform* chest = target->chestBone_Transf();
  gameObject().transform().setPosition(chest ? chest->position() : target->transform().position());
  target->GlueAbility(*this, 0, 1);
}

std::optional<HealthChange_AbilOutput> MonsterTestStrike::GiveStatChanges(const std::vector<CharacterAbility*>&) {
  // The adjustment works on a copy, which leaves _dmg at the catalogue's value for dmg().
  float h = _dmg;
  sct().health_StatChange_usualAdjust(h);
  return HealthChange_AbilOutput(h, true);
}

// The brain --------------------------------------------------------------------------------------------------

void TestMonster_AbilBrain::describeFields(engine::FieldVisitor& v) {
  AbilBrain_MatrixBased::describeFields(v);
  engine::field(v, "_abilPivot", _abilPivot);
}

void TestMonster_AbilBrain::tell_which_abilities_i_can_use(std::vector<const AbilityInfo*>& out) {
  out.clear();
  if (const AbilityInfo* info = strikeInfo()) out.push_back(info);
}

void TestMonster_AbilBrain::OnMatrixBrain_Init() {
  const AbilityInfo* info = strikeInfo();
  if (!info) {
    // A sample's own catalogue may leave the swipe out (the knight sample's field monsters stand as targets).
    engine::log::warning("TestMonster_AbilBrain: the catalogue in use has no MonsterTestStrike; the monster only waits");
    return;
  }
  AbilChooseRules swipe;
  swipe.category = AbilCategory::Attacking;
  swipe.targWho = TargWho::MostAggroed;
  // A melee swipe: charge only once within arm's reach plus a step, keep close while charging.
  swipe.minDist_START_Charging = 0.0f;
  // The start limit is wider than the 2.2 m kept while charging: at 2.4 m the monster may begin,
  // but it then has ground to close.
  swipe.maxDist_START_Charging = 2.5f;
  swipe.minDist_whileCharging = 0.8f;
  swipe.bestDist_whileCharging = 1.4f;
  swipe.maxDist_whileCharging = 2.2f;
  swipe.abil_visualDuration = 0.6f;
  setRule(info, swipe);
}

void TestMonster_AbilBrain::GetAbilPivot_and_CharacterSound(const AbilityInfo&, engine::GameObject*& pivot,
                                                            engine::audio::AudioClipPtr& soundToPlay, float& soundDelay) {
  pivot = _abilPivot.get();
  // The pivot stays null only when neither the template's object nor an owner exists.
  if (!pivot)
    if (Character* owner = OWNER()) pivot = &owner->gameObject();
  soundToPlay = nullptr;
  soundDelay = 0.0f;
}

void TestMonster_AbilBrain::Launch_UseAbility_Anim(AbilityClass) {
  // Counted before the owner test, so the number tells how often the brain asked for the
  // animation, not how often one was shown.
  ++_useAnimLaunches;
  Character* owner = OWNER();
  if (!owner) return;
  if (engine::animation::Animator* a = owner->animatorComponent()) a->setTrigger(kUseTrigger);
  owner->BlinkMaterialWithColor(kUseBlink, 0.1f, 0.3f);
}

}  // namespace hw
