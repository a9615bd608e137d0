// The knight's ability animations on the real knight (the packaged template and controller, in
// the ability sample): each ability fired through the knight's brain plays its own state, and the
// events of that state reach the ability (the camera shake, the weapon trail) and the worn gear
// (the sword leaves the hand, the shield comes to it) at their moments.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "game/player/PlayerAbilBrain.h"
#include "game/player/PlayerCamera_Shaker.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/abilities/ColdReproach.h"
#include "game/player/abilities/RhythmOfFury.h"
#include "game/presentation/Dissolver.h"
#include "game/presentation/anim/PlayerAnimEvents_Receiver.h"
#include "game/progression/CurrentGear_Holder.h"
#include "game/progression/GearPiece.h"
#include "tests/apps/ability_sample_world.h"

namespace hw::test {
namespace {

/// The knight of an ability sample, with every ability-effect and gear-fade event recorded as
/// (sender, text) and the animator state of each frame after the use.
struct KnightAbilityRun {
  // Declared before the world, so they outlive whatever its teardown still delivers.
  std::vector<std::pair<std::string, std::string>> vfx, gear;
  std::vector<std::string> states;  ///< the current (or entered) state's full path, one a frame from the use
  AbilitySampleWorld w;
  PlayerCharacter* knight = nullptr;
  engine::animation::Animator* animator = nullptr;

  explicit KnightAbilityRun(const std::string& ability) : w(ability) {
    knight = w.sample->knight();
    EXPECT_NE(knight, nullptr);
    if (!knight) return;
    animator = knight->gameObject().getComponent<engine::animation::Animator>();
    auto* receiver = dynamic_cast<PlayerAnimEvents_Receiver*>(knight->animEvents_receiver());
    EXPECT_NE(animator, nullptr);
    EXPECT_NE(receiver, nullptr);
    if (!receiver) return;
    receiver->_on_abil_VFX_event.add(Guaranteed_AbilEvent_FuncPtr::DelegateType::lambda(
        nullptr, [this](const Guaranteed_AnimEvent& e, const std::string& s) { vfx.emplace_back(s, e._stringParam); }));
    receiver->_on_abil_GearFade_event.add(Guaranteed_AbilEvent_FuncPtr::DelegateType::lambda(
        nullptr, [this](const Guaranteed_AnimEvent& e, const std::string& s) { gear.emplace_back(s, e._stringParam); }));
  }
  PlayerAbilBrain* brain() const { return knight ? dynamic_cast<PlayerAbilBrain*>(knight->playerAbilBrain()) : nullptr; }
  /// Runs through the frame of the use (the sample's trigger fires in it).
  void runToUse() {
    for (int i = 0; i < demo::kFireFrame + 30 && brain() && brain()->historySize() == 0; ++i) w.run();
    EXPECT_EQ(brain() ? brain()->historySize() : 0u, 1u) << "the sample fired";
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      w.run();
      if (!animator) continue;
      const auto info = animator->isInTransition(0) ? animator->nextStateInfo(0) : animator->currentStateInfo(0);
      states.emplace_back(info.fullPath);
    }
  }
  /// Whether the state (a path below the layer, "Abilities/Use") was current in a recorded frame.
  bool visited(std::string state) const {
    for (char& c : state)
      if (c == '/') c = '.';
    for (const std::string& s : states)
      if (s == "Base Layer." + state) return true;
    return false;
  }
  bool endsIdle() const { return !states.empty() && states.back() == "Base Layer.Idle"; }
  GearPiece* piece(CharacterBodypart bp) const {
    auto* holder = knight ? dynamic_cast<CurrentGear_Holder*>(knight->currGear_holder()) : nullptr;
    return holder ? holder->what_GearPiece(bp) : nullptr;
  }
};

std::vector<std::pair<std::string, std::string>> from(const std::vector<std::pair<std::string, std::string>>& events,
                                                      const std::string& sender) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : events)
    if (e.first == sender) out.push_back(e);
  return out;
}

TEST(KnightAbilityAnimations, EachAbilityPlaysItsOwnStateAndSendsItsEventsUnderItsClassName) {
  struct Row {
    const char* cls;
    std::vector<std::string> vfx, gear;  // in order
  };
  const Row rows[] = {
      {"Apathy", {}, {}},
      {"CalmingStar", {}, {"rhg:none", "rhg:asusual"}},
      {"ColdReproach", {"fade in trail", "fade out trail THEN DESTROY IT"}, {}},
      {"FutureHopes", {}, {"rhg:none", "rhg:asusual"}},
      {"GoodManners", {}, {}},
      {"GroupStrike", {"shake camera"}, {}},
      {"PeerPressure", {"shake camera"}, {"lhg:shield", "lhg:asusual"}},
      {"RapidPunch", {"shake camera"}, {"rhg:none", "rhg:asusual"}},
      {"ShieldBlock", {}, {"lhg:shield", "lhg:asusual"}},
      {"RhythmOfFury", {"fade in trail", "fade out trail THEN DESTROY IT"}, {}},
      {"DenialStomp", {"shake camera"}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cls);
    KnightAbilityRun run(r.cls);
    ASSERT_TRUE(run.animator);
    run.runToUse();
    run.step(4 * 60);  // longer than every use, Shield Block's 2.5 s channel included
    EXPECT_TRUE(run.visited(std::string("Abilities/") + r.cls));
    EXPECT_FALSE(run.visited("Abilities/Use")) << "not the generic use";
    EXPECT_TRUE(run.endsIdle()) << "back at rest once the use is over";
    std::vector<std::string> vfx, gear;
    for (const auto& e : run.vfx) {
      EXPECT_EQ(e.first, r.cls) << "sent under the ability's class name: " << e.second;
      vfx.push_back(e.second);
    }
    for (const auto& e : run.gear) {
      EXPECT_EQ(e.first, r.cls) << e.second;
      gear.push_back(e.second);
    }
    EXPECT_EQ(vfx, r.vfx);
    EXPECT_EQ(gear, r.gear);
  }
}

TEST(KnightAbilityAnimations, TheShakeComesWithTheBlowsEventNotWithTheUse) {
  // Rapid Punch's last jab lands at 0.56 s of its 0.8 s state; the shake waits for it.
  KnightAbilityRun run("RapidPunch");
  PlayerCamera_Shaker* shaker = PlayerCamera_Shaker::instance();
  ASSERT_NE(shaker, nullptr);
  run.runToUse();
  run.step(6);  // 0.1 s after the use
  ASSERT_TRUE(run.visited("Abilities/RapidPunch"));
  EXPECT_TRUE(from(run.vfx, "RapidPunch").empty());
  EXPECT_FALSE(shaker->canShake());
  run.step(36);  // 0.7 s: the shake (0.37 s long) started at about 0.6 s
  EXPECT_EQ(from(run.vfx, "RapidPunch").size(), 1u);
  EXPECT_TRUE(shaker->canShake());
  EXPECT_FLOAT_EQ(shaker->shakeRange(), 0.07f) << "the medium shake";
}

TEST(KnightAbilityAnimations, RhythmOfFurysTrailLivesFromItsFadeInToItsFadeOut) {
  KnightAbilityRun run("RhythmOfFury");
  run.runToUse();
  auto* rhythm = dynamic_cast<RhythmOfFury*>(run.brain()->abil_recentInstance());
  ASSERT_NE(rhythm, nullptr);
  const engine::Handle<RhythmOfFury> kept(rhythm);
  EXPECT_FALSE(rhythm->_vfxTrail_instance.get());
  run.step(15);  // 0.25 s: the blade is turning
  ASSERT_TRUE(kept.get());
  EXPECT_TRUE(kept->_vfxTrail_instance.get()) << "faded in at 0.08 s of the turn";
  run.step(51);  // 1.1 s: faded out from 0.68 s over 0.2 s and destroyed once hidden
  if (RhythmOfFury* r = kept.get()) {
    EXPECT_FALSE(r->_vfxTrail_instance.get());
  }
}

TEST(KnightAbilityAnimations, ColdReproachsTrailRunsOnTheSwordHandOnly) {
  KnightAbilityRun run("ColdReproach");
  run.runToUse();
  auto* cold = dynamic_cast<ColdReproach*>(run.brain()->abil_recentInstance());
  ASSERT_NE(cold, nullptr);
  const engine::Handle<ColdReproach> kept(cold);
  run.step(18);  // 0.3 s
  ASSERT_TRUE(kept.get());
  EXPECT_TRUE(kept->_R_swoosherTrail.get()) << "the sword in the right hand";
  EXPECT_FALSE(kept->_L_swoosherTrail.get()) << "no weapon in the left hand";
  run.step(42);  // 1 s: faded out from 0.53 s over 0.25 s
  if (ColdReproach* c = kept.get()) {
    EXPECT_FALSE(c->_R_swoosherTrail.get());
  }
}

TEST(KnightAbilityAnimations, RapidPunchFadesTheSwordOutOfTheHandAndBackAfterTheJabs) {
  KnightAbilityRun run("RapidPunch");
  run.runToUse();
  GearPiece* sword = run.piece(CharacterBodypart::rightPalmGrip_Transf);
  ASSERT_NE(sword, nullptr);
  ASSERT_NE(sword->dissolveScript(), nullptr);
  const engine::Handle<GearPiece> kept(sword);
  EXPECT_FLOAT_EQ(sword->dissolveScript()->cachedDissolvedAmount(), 0) << "shown before the use";
  run.step(24);  // 0.4 s: faded out over 0.15 s from the state's start
  ASSERT_TRUE(kept.get());
  EXPECT_FLOAT_EQ(kept->dissolveScript()->cachedDissolvedAmount(), 1);
  run.step(60);  // back in hand over 0.4 s from 0.72 s
  ASSERT_TRUE(kept.get());
  EXPECT_FLOAT_EQ(kept->dissolveScript()->cachedDissolvedAmount(), 0);
  EXPECT_TRUE(kept->gameObject().activeSelf());
}

TEST(KnightAbilityAnimations, ShieldBlockBringsTheShieldToTheHandWhileTheChannelRunsAndBackAfter) {
  KnightAbilityRun run("ShieldBlock");
  run.runToUse();
  auto* shield = dynamic_cast<Weapon_GearPiece*>(run.piece(CharacterBodypart::cloak_Transf));
  ASSERT_NE(shield, nullptr);
  ASSERT_NE(shield->shieldCopy_LH(), nullptr);
  const engine::Handle<Weapon_GearPiece> kept(shield);
  const engine::Handle<engine::GameObject> copy(shield->shieldCopy_LH());
  ASSERT_NE(shield->dissolveScript(), nullptr);
  EXPECT_FALSE(copy->activeSelf()) << "on the back before the use";
  run.step(60);  // 1 s into the 2.5 s channel
  ASSERT_TRUE(kept.get() && copy.get());
  EXPECT_TRUE(run.visited("Abilities/ShieldBlock"));
  EXPECT_TRUE(copy->activeSelf()) << "the hand copy shows";
  EXPECT_FLOAT_EQ(kept->dissolveScript()->cachedDissolvedAmount(), 1) << "the back piece dissolved";
  run.step(150);  // the channel ended at 2.5 s; back over 0.3 s
  ASSERT_TRUE(kept.get() && copy.get());
  EXPECT_TRUE(run.endsIdle());
  EXPECT_FLOAT_EQ(kept->dissolveScript()->cachedDissolvedAmount(), 0) << "the back piece shows again";
  EXPECT_FALSE(copy->activeSelf()) << "the hand copy is off once dissolved";
}

TEST(KnightAbilityAnimations, TheAbilitiesWithoutAnAnimationIdLeaveTheKnightAtRest) {
  for (const char* cls : {"AnnihilateAllEvil", "PowerLeap"}) {
    SCOPED_TRACE(cls);
    KnightAbilityRun run(cls);
    run.runToUse();
    run.step(60);
    for (const std::string& s : run.states) EXPECT_EQ(s, "Base Layer.Idle");
    EXPECT_TRUE(run.vfx.empty());
    EXPECT_TRUE(run.gear.empty());
  }
}

}  // namespace
}  // namespace hw::test
