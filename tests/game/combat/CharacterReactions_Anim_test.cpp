// CharacterReactions_Anim: the stun lock held and released shows on the animator's reactions
// layer; a fall of health pulses "was hit" for one frame (not the fatal one); the knight's
// controller from content is the one driven.
#include <gtest/gtest.h>

#include "CombatWorld.h"
#include "apps/common/register_game_types.h"
#include "engine/animation/animator.h"
#include "game/combat/CharacterReactions_Anim.h"
#include "game/combat/Character_Incapacitations.h"

namespace hw::test {
namespace {

// Opens the protected links of the character to the fixture, so they can be set before the first
// frame runs.
class ReactingCharacter : public TestCharacter {
 public:
  void wire(Character_Incapacitations* incap, engine::Component* anim) {
    _incapacitations = incap;
    _animatorComponent = anim;
  }
};

class CharacterReactionsTest : public ::testing::Test {
 protected:
  // The order matters: startHealth_forNext is read in the character's constructor, so it is set
  // before the character is added, and the links are wired before the three frames that let the
  // components wake and start.
  CharacterReactionsTest() {
    registerGameTypes();
    engine::GameObject* go = w.world.createObject("Knight");
    w.world.createObject("Body", go);
    incap = go->addComponent<Character_Incapacitations>();
    anim = go->addComponent<engine::animation::Animator>();
    anim->setController(engine::animation::AnimatorControllers::load("knight"));
    TestCharacter::startHealth_forNext = 100;
    knight = go->addComponent<ReactingCharacter>();
    knight->wire(incap, anim);
    reactions = go->addComponent<CharacterReactions_Anim>();
    reactions->_character = knight;
    reactions->_pulseHit_onHealthDrop = true;
    owner = w.character("owner");
    w.run(3);
  }
  // Layer 1 of the controller is the one holding the None, Stunned and Hit states.
  std::string reactionState() const { return std::string(anim->currentStateInfo(1).name); }

  CombatWorld w;
  Character_Incapacitations* incap = nullptr;
  engine::animation::Animator* anim = nullptr;
  ReactingCharacter* knight = nullptr;
  CharacterReactions_Anim* reactions = nullptr;
  TestCharacter* owner = nullptr;
};

// The lock tells its holders apart by address, so two locals serve as two owners. Releasing one
// leaves the stun in place; the state returns to None after both have let go. The long runs leave
// time for the transitions.
TEST_F(CharacterReactionsTest, AStunnedCharacterEntersTheStunAndLeavesItWhenReleased) {
  ASSERT_TRUE(anim->controller());
  EXPECT_EQ(reactionState(), "None");
  int stunner = 0, second = 0;
  incap->_incapacit_stunned.Lock(&stunner);
  incap->_incapacit_stunned.Lock(&second);
  w.run(30);
  EXPECT_TRUE(anim->getBool("is stunned"));
  EXPECT_EQ(reactionState(), "Stunned");
  incap->_incapacit_stunned.quit_the_lock(&stunner);
  w.run(5);
  EXPECT_EQ(reactionState(), "Stunned") << "still held by another owner";
  incap->_incapacit_stunned.quit_the_lock(&second);
  w.run(30);
  EXPECT_FALSE(anim->getBool("is stunned"));
  EXPECT_EQ(reactionState(), "None");
}

TEST_F(CharacterReactionsTest, AHealthFallPulsesTheHitOnceAndTheFatalBlowDoesNot) {
  knight->GlueAbility(*w.ability(owner, -10), 0, 1);
  bool sawTrue = false;
  int framesTrue = 0;
  // Each frame is looked at on its own, since a one-frame pulse would be missed by a longer run.
  // Hit is accepted as the current or the next state because it may still be blending in.
  for (int i = 0; i < 6; ++i) {
    w.run(1);
    if (anim->getBool("was hit")) ++framesTrue;
    sawTrue |= anim->currentStateInfo(1).isName("Hit") || anim->nextStateInfo(1).isName("Hit");
  }
  EXPECT_EQ(reactions->hitPulses(), 1);
  EXPECT_EQ(framesTrue, 1) << "a pulse lasts one frame";
  EXPECT_TRUE(sawTrue);
  w.run(40);
  EXPECT_EQ(reactionState(), "None");

  // 1000 damage is more than the 90 health left, so this blow is the fatal one and the pulse count
  // must stay at 1.
  knight->GlueAbility(*w.ability(owner, -1000), 0, 1);
  w.run(6);
  EXPECT_EQ(reactions->hitPulses(), 1) << "no hit reaction on the blow that kills";
}

}  // namespace
}  // namespace hw::test
