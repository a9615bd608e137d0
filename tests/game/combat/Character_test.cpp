// Character: the frame step's event timing, the death announcement, init-completed events,
// levels, body points, the rim blink and the scene restart.
#include <gtest/gtest.h>

#include "CombatWorld.h"
#include "engine/core/interface_handle.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "game/foundation/Core.h"

namespace hw::test {
namespace {

// Two characters in one combat world, which owns them: target and owner are plain pointers, so a
// test that destroys a character keeps a Handle to ask whether it is gone. Health starts at 100,
// which is what makes the -100 strikes below fatal.
class CharacterTest : public ::testing::Test {
 protected:
  CharacterTest() {
    target = w.character("target");
    owner = w.character("owner");
    w.run(2);  // both characters take their frame steps from here on
  }
  CombatWorld w;
  TestCharacter* target = nullptr;
  TestCharacter* owner = nullptr;
};

// The fixture has already run two frames, so a start step repeated in the second would show as a
// count of 2.
TEST_F(CharacterTest, CreationAndFirstUpdateRunTheSubclassStepsOnce) {
  EXPECT_EQ(target->awakes, 1);
  EXPECT_EQ(target->starts, 1);
  EXPECT_TRUE(target->initCompleted());
  EXPECT_TRUE(target->character_stats().isInitialized());
  EXPECT_FLOAT_EQ(target->character_stats().getCurrent_stat(StatName::health), 100);
}

TEST_F(CharacterTest, AnimationBehavioursReachItThroughTheAnimatedCharacterInterface) {
  engine::InterfaceHandle<I_AnimatedCharacter> h(static_cast<engine::Component*>(target));
  EXPECT_TRUE(h);
  EXPECT_EQ(engine::TypeRegistry::instance().findByName("Character"),
            engine::TypeRegistry::instance().find<Character>());
}

// The tick takes health from 100 to 0 and the hit is told in that same step; the next step raises
// the zero-health event. Health stays at 0 during the further frames, so a single entry shows that
// the event is latched and not repeated per frame.
TEST_F(CharacterTest, FatalTickGivesHitInItsStepAndZeroHealthInTheNextOnce) {
  TestStrike* a = w.ability(owner, -100);
  target->GlueAbility(*a, 0, 1);
  w.run(1);
  ASSERT_EQ(target->hitFrames.size(), 1u);
  EXPECT_FLOAT_EQ(target->hits[0], -100);
  EXPECT_TRUE(target->zeroHealthFrames.empty());
  w.run(4);
  ASSERT_EQ(target->zeroHealthFrames.size(), 1u);
  EXPECT_EQ(target->zeroHealthFrames[0], target->hitFrames[0] + 1);
}

// Health goes from 100 to 0, up to 50 and down to zero again. The latch set by the first event
// holds until a step sees health above 0, so the heal gets its own frames before the second
// strike.
TEST_F(CharacterTest, ZeroHealthIsRaisedAgainAfterAHealAboveZero) {
  target->GlueAbility(*w.ability(owner, -100), 0, 1);
  w.run(3);
  ASSERT_EQ(target->zeroHealthFrames.size(), 1u);
  target->GlueAbility(*w.ability(owner, +50), 0, 1);
  w.run(1);
  ASSERT_EQ(target->heals.size(), 1u);
  EXPECT_FLOAT_EQ(target->heals[0], 50);
  w.run(1);  // the latch sees health above 0 and clears
  target->GlueAbility(*w.ability(owner, -100), 0, 1);
  w.run(3);
  ASSERT_EQ(target->zeroHealthFrames.size(), 2u);
  EXPECT_EQ(target->zeroHealthFrames[1], target->hitFrames.back() + 1);
}

// The driver keeps running frames during a pause, but the character skips its step in them. Three
// paused frames leave the tick pending without piling up: the first frame after the pause runs one
// tick, not three.
TEST_F(CharacterTest, APausedFrameTicksCommitsAndRaisesNothing) {
  const int updatesBefore = target->updates;
  TestStrike* a = w.ability(owner, -40);
  target->GlueAbility(*a, 0, 999999);
  Core::PauseGame(true);
  w.run(3);
  EXPECT_EQ(a->ticks, 0);
  EXPECT_TRUE(target->hits.empty());
  EXPECT_EQ(target->updates, updatesBefore);
  EXPECT_FLOAT_EQ(target->character_stats().getCurrent_stat(StatName::health), 100);
  Core::PauseGame(false);
  w.run(1);
  EXPECT_EQ(a->ticks, 1);
  EXPECT_EQ(target->hits.size(), 1u);
}

TEST_F(CharacterTest, ChangesThatCancelRaiseNeitherHitNorHeal) {
  target->GlueAbility(*w.ability(owner, -20), 0, 1);
  // Glued before the same frame, the two ticks come to a net change of -20 + 20 = 0; hits and
  // heals follow that sum and not the single ticks.
  target->GlueAbility(*w.ability(owner, +20), 0, 1);
  w.run(2);
  EXPECT_TRUE(target->hits.empty());
  EXPECT_TRUE(target->heals.empty());
}

TEST_F(CharacterTest, WillDieSubscribersAreToldOnceAndThenDropped) {
  std::vector<std::string> told;
  auto sub = [&told](const char* name) {
    return Character::WillDieCallback::DelegateType::lambda(nullptr, [&told, name](Character*, bool instant) {
      told.push_back(std::string(name) + (instant ? ":instant" : ":slow"));
    });
  };
  target->subscribe_onIsWillDie(sub("first"));
  target->notify_will_die(false);
  EXPECT_TRUE(target->is_will_die());
  // Subscribing after the announcement neither calls the delegate at once nor loses it: it waits
  // for the next announcement.
  target->subscribe_onIsWillDie(sub("late"));
  target->notify_will_die(true);  // ignored: already announced
  EXPECT_EQ(told, (std::vector<std::string>{"first:slow"}));
  // Cancelling re-arms the announcement without telling anyone or dropping the waiting subscriber.
  // The next call reaches "late" but not "first", whose subscription was used up by the call that
  // told it.
  target->cancel_notify_will_die();
  EXPECT_FALSE(target->is_will_die());
  target->notify_will_die(true);
  EXPECT_EQ(told, (std::vector<std::string>{"first:slow", "late:instant"}));
}

TEST_F(CharacterTest, DestroyWithoutAnnouncementLogsOnceAndDestroys) {
  engine::LogCapture log;
  engine::Handle<TestCharacter> h(target);
  target->Destroy_our_GameObj();
  target->Destroy_our_GameObj();  // already going: nothing
  EXPECT_EQ(log.count("you called Destroy on Character without first calling notify_will_die();"), 1);
  w.run(1);
  EXPECT_FALSE(h);
}

TEST_F(CharacterTest, SceneRestartAnnouncesAnInstantDeathAndDestroys) {
  engine::LogCapture log;
  bool instant = false;
  target->subscribe_onIsWillDie(
      Character::WillDieCallback::DelegateType::lambda(nullptr, [&instant](Character*, bool i) { instant = i; }));
  engine::Handle<TestCharacter> h(target);
  Core::Restart_CurrentScenes();
  EXPECT_TRUE(instant);
  // The restart announces the death before it destroys, so the complaint about a missing
  // announcement is not logged.
  EXPECT_EQ(log.count("without first calling notify_will_die"), 0);
  w.run(1);
  EXPECT_FALSE(h);
}

// The key is the exact class: "third" is a TestCharacter, so the subscription for its base
// Character is not told. target and owner completed their init before the subscriptions and add
// nothing, and the repeated subscription counts once, which gives 1.
TEST_F(CharacterTest, InitCompletedIsToldPerExactClassOncePerCharacter) {
  int strikes = 0, bases = 0;
  auto countStrikes = OneArgFunctionPointer::DelegateType::lambda(nullptr, [&strikes](engine::Object*) { ++strikes; });
  auto countBases = OneArgFunctionPointer::DelegateType::lambda(nullptr, [&bases](engine::Object*) { ++bases; });
  Character::OnCharacterInitCompleted_subscribe(typeid(TestCharacter), countStrikes);
  Character::OnCharacterInitCompleted_subscribe(typeid(TestCharacter), countStrikes);
  Character::OnCharacterInitCompleted_subscribe(typeid(Character), countBases);
  w.character("third");
  w.run(3);
  EXPECT_EQ(strikes, 1);
  EXPECT_EQ(bases, 0);
  EXPECT_TRUE(Character::OnCharacterInitCompleted_unsbubscribe(typeid(TestCharacter), countStrikes));
  EXPECT_TRUE(Character::OnCharacterInitCompleted_unsbubscribe(typeid(Character), countBases));
  // One call removed the delegate although it was subscribed twice, so nothing is left to remove.
  // Unsubscribing also matters because the functions are static while the lambdas write to this
  // test's locals.
  EXPECT_FALSE(Character::OnCharacterInitCompleted_unsbubscribe(typeid(TestCharacter), countStrikes));
}

TEST_F(CharacterTest, LevelIsAtLeastOne) {
  for (int level : {0, -5}) {
    target->set_Level_1based(level);
    EXPECT_EQ(target->Level_1based(), 1);
  }
  target->set_Level_1based(3);
  EXPECT_EQ(target->Level_1based(), 3);
}

TEST_F(CharacterTest, BodyPointsResolveByValueAndNothingOutsideTheTable) {
  engine::GameObject* head = w.world.createObject("head", &target->gameObject());
  target->setBody(CharacterBodypart::helm_Transf, head);
  EXPECT_EQ(target->interpret_pivot(CharacterBodypart::helm_Transf), &head->transform());
  EXPECT_EQ(target->helm_Transf(), &head->transform());
  // An unset slot gives null, and so do values past either end of the table, so a caller has to
  // check the result.
  EXPECT_EQ(target->interpret_pivot(CharacterBodypart::feet_Transf), nullptr);
  EXPECT_EQ(target->interpret_pivot(static_cast<CharacterBodypart>(13)), nullptr);
  EXPECT_EQ(target->interpret_pivot(static_cast<CharacterBodypart>(-1)), nullptr);
}

// At 1/60 s a frame, the 0.2 s rise takes 12 frames and the 0.65 s fall 39. Frame 6 gives 1.5 * 6
// / 12 = 0.75, and frame 13 gives 1.5 * (1 - 1 / 39), about 1.46.
TEST_F(CharacterTest, RimBlinkRisesToOneAndAHalfThenFallsToZeroOnTheHeldMaterial) {
  auto* r = target->gameObject().addComponent<engine::MeshRenderer>();
  auto shared = std::make_shared<engine::Material>("Hearthward/Lit");
  r->setSharedMaterial(shared);
  target->addRenderer(r);
  target->BlinkMaterialWithColor({1, 0, 0, 1}, 0.2f, 0.65f);
  const std::shared_ptr<engine::Material> held = r->sharedMaterial();
  ASSERT_NE(held, shared) << "the blink goes on the renderer's own instance";
  EXPECT_EQ(held->getColor("_RimColor"), glm::vec4(1, 0, 0, 1));
  w.run(6);
  EXPECT_NEAR(held->getFloat("_RimStrength"), 0.75f, 0.01f);  // half way up
  w.run(7);                                                   // the peak came at 0.2 s; one frame into the fall
  EXPECT_NEAR(held->getFloat("_RimStrength"), 1.5f * (1 - (1.0f / 60) / 0.65f), 0.01f);
  w.run(20);
  // Frame 33 is 21 frames into the fall: 1.5 * (1 - 21 / 39), about 0.69.
  const float falling = held->getFloat("_RimStrength");
  EXPECT_GT(falling, 0.0f);
  EXPECT_LT(falling, 1.5f);
  target->BlinkMaterialWithColor({0, 1, 0, 1}, 0.2f, 0.65f);  // restarts from where it stands
  EXPECT_EQ(r->sharedMaterial(), held) << "the second blink makes no new material";
  w.run(12);
  EXPECT_NEAR(held->getFloat("_RimStrength"), 1.5f, 0.01f);
  w.run(45);
  EXPECT_FLOAT_EQ(held->getFloat("_RimStrength"), 0.0f);
  EXPECT_EQ(held->getColor("_RimColor"), shared->getColor("_RimColor")) << "the rim colour comes back";
  EXPECT_FLOAT_EQ(shared->getFloat("_RimStrength"), 0.0f);
  EXPECT_EQ(shared->getColor("_RimColor"), engine::Material("Hearthward/Lit").getColor("_RimColor"))
      << "the shared material is never written";
}

// Two characters of one kind share its material asset: a hit on one tints that one only, through
// an instance made once, and the blink ends on what the material showed before it (an authored rim,
// also after a blink restarted over a running one).
TEST_F(CharacterTest, RimBlinkOfOneCharacterLeavesTheOthersOfItsKindAndTheSharedMaterial) {
  const glm::vec4 authoredRim(0.2f, 0.3f, 0.4f, 1.0f);
  auto shared = std::make_shared<engine::Material>("Hearthward/Lit");
  shared->setColor("_RimColor", authoredRim);
  // A strength other than 0 tells restoring the earlier look apart from simply fading to 0.
  shared->setFloat("_RimStrength", 0.25f);
  auto body = [&](TestCharacter* c) {
    auto* r = c->gameObject().addComponent<engine::MeshRenderer>();
    r->setSharedMaterial(shared);
    c->addRenderer(r);
    return r;
  };
  engine::Renderer* hit = body(target);
  engine::Renderer* other = body(owner);
  target->BlinkMaterialWithColor({1, 0, 0, 1}, 0.2f, 0.65f);
  const std::shared_ptr<engine::Material> held = hit->sharedMaterial();
  ASSERT_NE(held, shared);
  EXPECT_EQ(other->sharedMaterial(), shared) << "the other character keeps the asset";
  w.run(6);
  const std::weak_ptr<engine::Material> firstInstance = held;
  target->BlinkMaterialWithColor({0, 1, 0, 1}, 0.2f, 0.65f);  // over the running blink
  EXPECT_EQ(hit->sharedMaterial(), held) << "the instance is made once";
  EXPECT_FALSE(firstInstance.expired());
  w.run(3);
  EXPECT_EQ(held->getColor("_RimColor"), glm::vec4(0, 1, 0, 1)) << "the running blink took up the call";
  EXPECT_GT(held->getFloat("_RimStrength"), 0.25f);
  for (const engine::Material* m : {shared.get(), other->sharedMaterial().get()}) {
    EXPECT_EQ(m->getColor("_RimColor"), authoredRim);
    EXPECT_FLOAT_EQ(m->getFloat("_RimStrength"), 0.25f);
  }
  // With the 3 frames above, 63 have passed since the second call, more than the 51 that rise and
  // fall take. That call came while the rim showed red, so ending on the authored colour means the
  // look from before the first blink was kept and not replaced by the running blink's.
  w.run(60);
  EXPECT_EQ(held->getColor("_RimColor"), authoredRim) << "what showed before the first blink";
  EXPECT_FLOAT_EQ(held->getFloat("_RimStrength"), 0.25f);
}

// A character whose Dissolver gave the renderer a copy blinks on that copy: no instance of its own,
// so a later dissolve and the blink write the one material the renderer draws.
TEST_F(CharacterTest, RimBlinkOfACharacterWithADissolverGoesOnTheDissolversCopy) {
  auto shared = std::make_shared<engine::Material>("Hearthward/Dissolve");
  auto* r = target->gameObject().addComponent<engine::MeshRenderer>();
  r->setSharedMaterial(shared);
  target->addRenderer(r);
  auto* d = target->gameObject().addComponent<Dissolver>();
  d->_renderers_withDissolve.emplace_back(r);
  // Runs after the renderer has its material and is listed; from here on it draws with the
  // Dissolver's copy and not with the asset.
  d->ReCopy_Materials_inRenderers();
  target->setDissolver(d);
  const std::shared_ptr<engine::Material> copy = r->sharedMaterial();
  ASSERT_NE(copy, shared);
  target->BlinkMaterialWithColor({1, 0, 0, 1}, 0.2f, 0.65f);
  EXPECT_EQ(r->sharedMaterial(), copy);
  // The Dissolver's copy does not count as a private material, so false here shows that the blink
  // made none.
  EXPECT_FALSE(r->hasPrivateMaterial());
  EXPECT_EQ(copy->getColor("_RimColor"), glm::vec4(1, 0, 0, 1));
  EXPECT_NE(shared->getColor("_RimColor"), glm::vec4(1, 0, 0, 1));
  w.run(6);
  EXPECT_NEAR(copy->getFloat("_RimStrength"), 0.75f, 0.01f);
}

// A character without a Dissolver gives its renderers their own instances at its start.
TEST_F(CharacterTest, ACharacterWithoutADissolverMakesItsInstancesAtItsStart) {
  TestCharacter* later = w.character("later");
  auto* r = later->gameObject().addComponent<engine::MeshRenderer>();
  auto shared = std::make_shared<engine::Material>("Hearthward/Lit");
  r->setSharedMaterial(shared);
  // Added before the character's first frame, so the start step already finds the renderer. Adding
  // it makes no instance yet; the start does.
  later->addRenderer(r);
  EXPECT_FALSE(r->hasPrivateMaterial());
  w.run(2);
  ASSERT_EQ(later->starts, 1);
  EXPECT_TRUE(r->hasPrivateMaterial());
  const std::shared_ptr<engine::Material> instance = r->sharedMaterial();
  later->BlinkMaterialWithColor({1, 0, 0, 1}, 0.2f, 0.65f);
  EXPECT_EQ(r->sharedMaterial(), instance);
}

}  // namespace
}  // namespace hw::test
