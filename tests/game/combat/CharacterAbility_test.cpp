// The ability instance base: lifetime and trashcan rules, kill requests, named parameters,
// impact direction, instance data and class hooks.
#include <gtest/gtest.h>

#include <cmath>

#include "CombatWorld.h"
#include "engine/core/log.h"
#include "game/combat/CombatSpares.h"
#include "game/combat/abilities/AbilityRuntime.h"

namespace hw::test {
namespace {

using AbilityTest = TargetAndOwnerTest;

TEST_F(AbilityTest, CreationRecordsBirthGistAndJoinsTheActiveRegistry) {
  TestStrike* a = w.ability(owner);
  EXPECT_FLOAT_EQ(a->bournTime(), static_cast<float>(w.time()));
  EXPECT_EQ(a->getAbilityGist(), AbilityGist::Magical);
  EXPECT_TRUE(AbilityRuntime::of(w.world).IsAbilityActive(*a));
  EXPECT_EQ(AbilityRuntime::of(w.world).get_currentlyActiveAbilities_copy(),
            (std::vector<AbilityClass>{engine::TypeRegistry::instance().find<TestStrike>()}));
}

// The loop steps one frame at a time so that the moment of the kill is known to the frame. Half a
// second is about 30 frames at 60 a second, so the cap of 40 leaves room and turns a missing kill
// into a failed assertion, not an endless loop.
TEST_F(AbilityTest, AutoKillHappensInTheFirstLatePhaseStrictlyPastTheLifetime) {
  TestStrike* a = w.ability(owner);
  a->AutoKillAfter(0.5f);
  for (int i = 0; i < 40 && !a->isAlmostDisabled(); ++i) w.run(1);
  ASSERT_TRUE(a->isAlmostDisabled());
  const double killedAt = w.time();
  // The age at death lies between the lifetime, less a small allowance for rounding, and 1.5
  // frames more: with frames of 1/60 s, between about 0.5 and 0.525 s.
  EXPECT_GT(killedAt - a->bournTime(), 0.5 - 1e-4);
  EXPECT_LT(killedAt - a->bournTime(), 0.5 + 1.5 / 60);
  ASSERT_FALSE(a->lateTimes.empty());
  EXPECT_LT(a->lateTimes.back(), killedAt);  // no late work in the late phase that killed it
  // Late work at an age equal to the lifetime is allowed, since the kill needs the age to be
  // strictly greater. The time is narrowed to float first so that it is compared with the
  // precision bournTime() has.
  for (double t : a->lateTimes) EXPECT_LE(static_cast<float>(t) - a->bournTime(), 0.5f);
}

// One row of the rule table. Served, dying and destroyed are taken from the listed characters in
// that order without overlap, so their sum must not exceed `listed`, or the test would index past
// its vector; 3 listed with 1 + 1 + 1 uses them all.
struct TrashcanCase {
  const char* name;
  int listed;      // 0: an empty set
  int served;      // how many of them are in the trashcan
  int dying;       // how many announced death
  int destroyed;   // how many destroyed
  bool predicate;  // what the keep-alive predicate answers (only set when `hasPredicate`)
  bool hasPredicate;
  bool killed;
};

class TrashcanRule : public AbilityTest, public ::testing::WithParamInterface<TrashcanCase> {};

// Served, dying and destroyed characters count alike as no longer needing the ability, and an
// empty list counts as done. A predicate that answers false holds the ability even then.
TEST_P(TrashcanRule, KillsOnceNoListedCharacterKeepsItAlive) {
  const TrashcanCase& c = GetParam();
  std::vector<engine::Handle<Character>> listed;
  std::vector<TestCharacter*> chars;
  for (int i = 0; i < c.listed; ++i) {
    chars.push_back(w.character("listed"));
    listed.emplace_back(chars.back());
  }
  TestStrike* a = w.ability(owner);
  const engine::Handle<TestStrike> ability(a);
  // k runs on through the three loops, so each listed character gets at most one fate. With 3
  // listed and one of each, index 0 is served, 1 is dying and 2 is destroyed.
  int k = 0;
  for (int i = 0; i < c.served; ++i) a->trashcan().insert(chars[static_cast<size_t>(k++)]->id());
  for (int i = 0; i < c.dying; ++i) chars[static_cast<size_t>(k++)]->notify_will_die(false);
  for (int i = 0; i < c.destroyed; ++i) {
    chars[static_cast<size_t>(k)]->notify_will_die(true);
    chars[static_cast<size_t>(k++)]->Destroy_our_GameObj();
  }
  a->AutoKill_ifTrashcanned_allThese(listed, 0.1f);
  if (c.hasPredicate) a->PreventAutoKill_untilSuch([answer = c.predicate] { return answer; });
  // The minimum age is 0.1 s: three frames of 1/60 s make 0.05 s, too young to be killed, and six
  // more make 0.15 s, past it.
  w.run(3);
  ASSERT_TRUE(ability);
  EXPECT_FALSE(a->isAlmostDisabled());  // younger than the minimum age
  w.run(6);
  // A killed ability is destroyed two frames after its kill, so it may already be gone.
  EXPECT_EQ(!ability || ability->isAlmostDisabled(), c.killed);
}

INSTANTIATE_TEST_SUITE_P(Table, TrashcanRule,
                         ::testing::Values(TrashcanCase{"EmptySet", 0, 0, 0, 0, false, false, true},
                                           TrashcanCase{"AllServed", 2, 2, 0, 0, false, false, true},
                                           TrashcanCase{"ServedDyingDestroyed", 3, 1, 1, 1, false, false, true},
                                           TrashcanCase{"OneStillUnserved", 2, 1, 0, 0, false, false, false},
                                           TrashcanCase{"PredicateHolds", 0, 0, 0, 0, false, true, false},
                                           TrashcanCase{"PredicateAllows", 1, 1, 0, 0, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A kill without delay takes effect in two stages: updates and registration end inside the call,
// while the object lives on until the second frame after it.
TEST_F(AbilityTest, KillWithoutDelayStopsAtOnceAndDestroysTwoFramesLater) {
  TestStrike* a = w.ability(owner, -1);
  target->GlueAbility(*a, 0, 999999);
  w.run(2);
  const int updates = a->updates;
  engine::Handle<TestStrike> h(a);
  a->KillAbility(0);
  EXPECT_FALSE(a->allowUpdates());
  EXPECT_FALSE(AbilityRuntime::of(w.world).IsAbilityActive(*a));
  const int ticks = a->ticks;
  w.run(1);
  ASSERT_TRUE(h);
  EXPECT_EQ(a->ticks, ticks);      // the target dropped it at its next step
  EXPECT_EQ(a->updates, updates);  // no more updates
  EXPECT_EQ(a->destroys, 0);
  w.run(1);
  EXPECT_FALSE(h);
}

// The delay of 1 s is 60 frames: after 55 the ability must still tick and be registered, and after
// 65 both the delay and the frames to destruction are over.
TEST_F(AbilityTest, KillWithDelayKeepsRunningForTheDelayThenEnds) {
  TestStrike* a = w.ability(owner, -1);
  target->GlueAbility(*a, 0, 999999);
  w.run(1);
  engine::Handle<TestStrike> h(a);
  a->KillAbility(1.0f);
  a->KillAbility(0);  // ignored: already dying
  EXPECT_TRUE(a->allowUpdates());
  w.run(55);
  ASSERT_TRUE(h);
  EXPECT_TRUE(AbilityRuntime::of(w.world).IsAbilityActive(*a));
  EXPECT_GE(a->ticks, 55);
  w.run(10);
  EXPECT_FALSE(h);
}

// The restart step of an ability stops its sequences and asks for its end: an ability already
// dying with a delay (a sleeping one, or one ending later) then lost its destruction and stayed.
TEST_F(AbilityTest, AnAbilityWhosePendingDestructionWasStoppedCanStillBeKilled) {
  for (const bool unregister : {false, true}) {
    TestStrike* a = w.ability(owner, -1);
    w.run(1);
    engine::Handle<TestStrike> h(a);
    a->KillAbility(99999.0f, unregister);
    w.run(2);
    // Stopping the sequences drops the pending destruction while the ability still counts as
    // dying. A second kill, which the delay test above shows being ignored, must therefore be
    // accepted here.
    a->stopAllSequences();
    a->KillAbility(0, true);
    EXPECT_FALSE(AbilityRuntime::of(w.world).IsAbilityActive(*a));
    w.run(3);
    EXPECT_FALSE(h) << unregister;
  }
}

// Early unregistering splits a delayed kill: the object still waits out the delay, but ticks and
// updates end with the call.
TEST_F(AbilityTest, KillWithDelayAndImmediateUnregisterStopsTicksAtOnce) {
  TestStrike* a = w.ability(owner, -1);
  target->GlueAbility(*a, 0, 999999);
  w.run(1);
  a->KillAbility(1.0f, true);
  const int ticks = a->ticks;
  w.run(3);
  EXPECT_EQ(a->ticks, ticks);
  EXPECT_FALSE(a->allowUpdates());
}

// The object is destroyed directly, without KillAbility, so the registry has to be cleaned by the
// destruction itself. The frame in between lets that destruction happen.
TEST_F(AbilityTest, DestroyedAbilitiesLeaveTheActiveRegistry) {
  TestStrike* a = w.ability(owner);
  AbilityRuntime& rt = AbilityRuntime::of(w.world);
  ASSERT_EQ(rt.activeCount(), 1);
  w.world.destroy(&a->gameObject());
  w.run(1);
  EXPECT_EQ(rt.activeCount(), 0);
}

// In a world with combat spares the runtime's registries use the storage made with them, work as
// usual, and give it back when the runtime ends.
TEST(AbilityRuntimeSpares, RegistriesUseTheWorldsSparesAndGiveThemBack) {
  CombatWorld w;
  CombatSpares spares(w.world);
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  ASSERT_EQ(spares.keptActiveAbilitiesRoom(), CombatSpares::kActiveAbilitiesRoom);
  TestCharacter* owner = w.character("owner");
  w.run(2);
  TestStrike* a = w.ability(owner);
  TestStrike* b = w.ability(owner);
  AbilityRuntime& rt = AbilityRuntime::of(w.world);
  EXPECT_EQ(spares.keptActiveAbilitiesRoom(), 0u) << "taken by the runtime";
  EXPECT_EQ(rt.activeCount(), 2);
  EXPECT_TRUE(rt.IsAbilityActive(*b));
  w.world.destroy(&a->gameObject());
  w.run(1);
  EXPECT_EQ(rt.activeCount(), 1);
  EXPECT_FALSE(rt.IsAbilityActive(*a));
  // Destroying the runtime's own object ends it, which is the moment the storage goes back to the
  // spares.
  w.world.destroy(&rt.gameObject());
  w.run(1);
  EXPECT_EQ(spares.keptActiveAbilitiesRoom(), CombatSpares::kActiveAbilitiesRoom) << "given back";
}

TEST_F(AbilityTest, NamedParametersAreTheDefaultPlusTheBrainsExtras) {
  auto* brain = owner->gameObject().addComponent<TestBrain>();
  // The brain adds to the catalogue's values: -30 + -5 gives -35 for _dmg, and a name the
  // catalogue lacks starts from 0, so _brainOnly gives 2. _interval has no extra and keeps its
  // default of 0.
  brain->extras = {{"_dmg", -5.0f}, {"_brainOnly", 2.0f}};
  owner->setBrain(brain);
  TestStrike* a = w.ability(owner);
  EXPECT_FLOAT_EQ(CharacterAbility::getParameter_value(*a, "_dmg"), -35);
  EXPECT_FLOAT_EQ(CharacterAbility::getParameter_value(*a, "_brainOnly"), 2);
  EXPECT_FLOAT_EQ(CharacterAbility::getParameter_value(*a, "_interval"), 0);
  EXPECT_EQ(brain->fills, 1);  // one rebuild for the burst
  engine::LogCapture log;
  EXPECT_FALSE(CharacterAbility::hasParameter_value(*a, "_absent"));
  EXPECT_FLOAT_EQ(CharacterAbility::getParameter_value(*a, "_absent"), 0);
  EXPECT_EQ(log.count("_absent"), 1);
}

// The table is kept for one frame, owner and ability class. An edit of the brain's extras
// therefore stays unseen within the frame: b still reads -35, and a reads -30 + -10 = -40 one
// frame later.
TEST_F(AbilityTest, TheParameterTableIsReusedWithinAFrameAndRebuiltInTheNext) {
  auto* brain = owner->gameObject().addComponent<TestBrain>();
  brain->extras = {{"_dmg", -5.0f}};
  owner->setBrain(brain);
  TestStrike* a = w.ability(owner);
  TestStrike* b = w.ability(owner);
  EXPECT_FLOAT_EQ(CharacterAbility::getParameter_value(*a, "_dmg"), -35);
  brain->extras["_dmg"] = -10.0f;
  EXPECT_FLOAT_EQ(CharacterAbility::getParameter_value(*b, "_dmg"), -35);  // same frame, owner, class
  AbilityClass ward = engine::TypeRegistry::instance().find<TestWard>();
  EXPECT_FLOAT_EQ(CharacterAbility::getParameter_value(owner, ward, "_x"), 1);  // another class rebuilds
  w.run(1);
  EXPECT_FLOAT_EQ(CharacterAbility::getParameter_value(*a, "_dmg"), -40);
}

TEST_F(AbilityTest, ImpactDirectionCases) {
  owner->transform().setPosition({0, 0, 5});
  target->transform().setPosition({0, 0, 1});
  TestStrike* a = w.ability(owner, -1);
  glm::vec3 seen{0};
  // The direction is read inside the tick because the current target is set for its duration;
  // called outside a tick, the same method falls back to the owner's forward.
  a->duringTick = [&seen, this](TestStrike& s) { seen = s.GiveImpactDirection(target); };
  target->GlueAbility(*a, 0, 2);
  w.run(1);
  // The returned direction keeps its length, 5 - 1 = 4 along z, while the one recorded in the
  // target's stats has length 1.
  EXPECT_EQ(seen, glm::vec3(0, 0, 4));  // toward the owner
  EXPECT_EQ(target->character_stats()._statsChanges_recentImpactDir, glm::vec3(0, 0, 1));
  EXPECT_EQ(a->GiveImpactDirection(target), owner->transform().forward());  // no current target
  owner->notify_will_die(true);
  owner->Destroy_our_GameObj();
  w.run(1);  // the owner is gone
  EXPECT_EQ(seen, target->transform().forward());
  TestStrike* lone = w.ability(nullptr);
  EXPECT_EQ(lone->GiveImpactDirection(nullptr), glm::vec3(0, 0, 1));
}

TEST_F(AbilityTest, AnAbilityOutlivingItsOwnerStillRecordsIntoTheOwnersDealtHistory) {
  TestStrike* a = w.ability(owner, -10);
  // The shared pointer keeps the owner's combat data alive after its character is destroyed, so
  // what the ability deals later can still be read from it.
  std::shared_ptr<CharacterCombatData> ownerData = owner->combat_data();
  owner->notify_will_die(true);
  owner->Destroy_our_GameObj();
  w.run(1);
  target->GlueAbility(*a, 0, 1);
  w.run(1);
  ASSERT_EQ(target->hits.size(), 1u);
  EXPECT_FLOAT_EQ(target->hits[0], -10);
  auto arg = HistoricalRetreival_Argument::getUsual_NegativeChanges(StatName::health, 10);
  EXPECT_LT(ownerData->_character_stats.history_fromPast(arg, StatRetreivalKind::Dealt), 0.0f);
}

TEST_F(AbilityTest, ShallowCopySharesReferencesButNotTheCurrentTarget) {
  TestStrike* a = w.ability(owner);
  a->cdata()._targetAtBirthTime = target;
  AbilityCustomData copy;
  a->copy_my_cdata_into_other(copy);
  EXPECT_EQ(copy._OWNER_character.get(), owner);
  EXPECT_EQ(copy._targetAtBirthTime.get(), target);
  EXPECT_EQ(copy._ownerData, owner->combat_data());
  copy.currTargChar = target;
  EXPECT_FALSE(a->cdata().currTargChar);
}

TEST_F(AbilityTest, EquipHooksAreFoundByNameIgnoringCaseAndSkippedWhenAbsent) {
  auto& reg = engine::TypeRegistry::instance();
  auto& info = const_cast<engine::TypeInfo&>(*reg.find<TestWard>());
  Character* equipped = nullptr;
  info.addHook<CharacterAbility::ClassHook>(
      "onequipped_byplayer", std::function<CharacterAbility::ClassHook>([&equipped](Character* p) { equipped = p; }));
  CharacterAbility::OnAbility_EquippedByPlayer(owner, &info);
  EXPECT_EQ(equipped, owner);
  CharacterAbility::OnAbility_UnequippedByPlayer(owner, &info);                 // no such hook: skipped
  CharacterAbility::OnAbility_EquippedByPlayer(owner, reg.find<TestStrike>());  // no hooks at all
  // The registry is shared by the whole process and the lambda refers to the local `equipped`, so
  // an empty function is put in under the same name before the test returns.
  info.addHook<CharacterAbility::ClassHook>("onequipped_byplayer", std::function<CharacterAbility::ClassHook>());
}

}  // namespace
}  // namespace hw::test
