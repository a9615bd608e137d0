// The action buttons: the press table, the fire gate, channels and their fill, the cooldown shades
// and the set-up from the equipped slots.
#include "game/player/PlayerAbilActionButton_Manager.h"

#include <functional>

#include <gtest/gtest.h>

#include "BrainField.h"
#include "engine/ui/graphic.h"

namespace hw::test {
namespace {

class ButtonsTest : public ::testing::Test {
 public:  // the table rows' set-ups use the helpers
  ButtonsTest() {
    f.run(2);
    manager = f.world.createObject("buttons")->addComponent<PlayerAbilActionButton_Manager>();
    for (int i = 0; i < 4; ++i) {
      engine::GameObject* go = f.world.createObject("button " + std::to_string(i), &manager->gameObject());
      auto* b = go->addComponent<PlayerAbilActionButton>();
      b->_BM = manager;
      auto img = [&](const char* n) { return f.world.createObject(n, go)->addComponent<engine::ui::Image>(); };
      b->_abil_thumbnail_front = img("front icon");
      b->_abil_thumbnail_back = img("back icon");
      b->_abil_Cooldown_img_front = img("front shade");
      b->_abil_Cooldown_img_back = img("back shade");
      manager->_actionButtons.emplace_back(b);
      buttons.push_back(b);
    }
    f.run(2);
  }
  /// A finger goes down and up on the button (the pointer events the UI delivers).
  void tap(int i) {
    engine::ui::PointerEventData e;
    buttons[i]->onPointerDown(e);
    buttons[i]->onPointerUp(e);
  }
  void waitGlobal() {
    for (int i = 0; i < 120 && f.brain->abilCooldowns().isGlobalCooldown(); ++i) f.run();
    f.run();
  }
  TestChannel* channel() { return dynamic_cast<TestChannel*>(f.brain->abil_recentInstance()); }
  /// Button 0 shows its back side, "Test Channel", and fires it: the channel runs on button 0.
  void startChannelOn0() {
    buttons[0]->Flip_to_otherSide();
    tap(0);
    ASSERT_EQ(manager->actionButton_currChanneled(), buttons[0]);
  }

  BrainField f;
  PlayerAbilActionButton_Manager* manager = nullptr;
  std::vector<PlayerAbilActionButton*> buttons;
};

TEST_F(ButtonsTest, TheButtonsTakeSlotsTwoIAndTwoIPlusOneAndAMissingRowIsAnEmptyInertSide) {
  EXPECT_EQ(buttons[0]->frontAbil(), &f.info("Test Strike"));
  EXPECT_EQ(buttons[0]->backAbil(), &f.info("Test Channel"));
  EXPECT_EQ(buttons[1]->frontAbil(), &f.info("Denial Stomp"));
  EXPECT_EQ(buttons[1]->backAbil(), nullptr);
  EXPECT_EQ(buttons[2]->backAbil(), nullptr) << "\"Missing Row\" is not in the catalogue";
  // An icon where the row has one; an empty side draws nothing (no blank square).
  ASSERT_NE(buttons[0]->_abil_thumbnail_front->sprite(), nullptr);
  EXPECT_TRUE(buttons[0]->_abil_thumbnail_front->enabled());
  EXPECT_FALSE(buttons[2]->_abil_thumbnail_back->enabled());
  EXPECT_EQ(buttons[2]->_abil_thumbnail_back->sprite(), nullptr);
  buttons[2]->Flip_to_otherSide();
  tap(2);
  EXPECT_EQ(f.brain->historySize(), 0u);
  EXPECT_EQ(manager->pressedSounds() + manager->failSounds(), 0);
  EXPECT_EQ(PlayerAbilActionButton_Manager::instance(), manager);
}

TEST_F(ButtonsTest, ThePressTable) {
  struct Row {
    const char* name;
    std::function<void(ButtonsTest&)> setup;
    int press;
    int pressedSounds, failSounds;  // voiced by this press
    size_t newUses;
    bool channelEnds;
    std::vector<bool> showingFrontAfter;
    int channelButtonAfter;  // -1: none
  };
  auto none = [](ButtonsTest&) {};
  auto global = [](ButtonsTest& t) {
    t.tap(1);  // Denial Stomp: no own cooldown, 0.4 s global; button 1 flips to its empty back
    t.buttons[1]->Flip_to_otherSide();
  };
  auto ownCooldown = [](ButtonsTest& t) {
    t.tap(0);  // Test Strike (2 s); button 0 flips to its back
    t.waitGlobal();
    t.buttons[0]->Flip_to_otherSide();  // Test Strike shown again, still cooling down
  };
  auto channelOn0 = [](ButtonsTest& t) { t.startChannelOn0(); };
  auto channelOn0_globalOver = [](ButtonsTest& t) {
    t.startChannelOn0();
    t.waitGlobal();  // the channel's own 1 s cooldown still runs
  };
  auto channelOn0_cooldownsOver = [](ButtonsTest& t) {
    t.startChannelOn0();
    t.f.runSeconds(1.1);  // the channel still runs (its progress stays below 1)
  };
  const Row rows[] = {
      {"nothing runs, a plain ability: flip and use", none, 1, 1, 0, 1, false, {true, false, true, true}, -1},
      {"nothing runs, a channelled one keeps its side",
       [](ButtonsTest& t) { t.buttons[0]->Flip_to_otherSide(); },
       0,
       1,
       0,
       1,
       false,
       {false, true, true, true},
       0},
      {"global cooldown, no channel: the fail sound", global, 1, 0, 1, 0, false, {true, true, true, true}, -1},
      {"own cooldown, no channel: the fail sound", ownCooldown, 0, 0, 1, 0, false, {true, true, true, true}, -1},
      {"global cooldown with a channel: it ends and its button flips",
       channelOn0,
       1,
       1,
       0,
       0,
       true,
       {true, true, true, true},
       -1},
      {"the channel's own button while its cooldown runs: it ends, flips, the press sound",
       channelOn0_globalOver,
       0,
       1,
       0,
       0,
       true,
       {true, true, true, true},
       -1},
      {"the channel's own button after the cooldowns: the channel ends, nothing fires",
       channelOn0_cooldownsOver,
       0,
       0,
       0,
       0,
       true,
       {true, true, true, true},
       -1},
      {"another button during a channel: the channel ends and the other fires",
       channelOn0_globalOver,
       1,
       1,
       0,
       1,
       true,
       {true, false, true, true},
       -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ButtonsTest& t = *this;
    r.setup(t);
    TestChannel* ch = channel();
    const int stopsBefore = ch ? ch->stopCalls : 0;
    const size_t usesBefore = f.brain->historySize();
    const int pressedBefore = manager->pressedSounds(), failBefore = manager->failSounds();
    tap(r.press);
    EXPECT_EQ(manager->pressedSounds() - pressedBefore, r.pressedSounds);
    EXPECT_EQ(manager->failSounds() - failBefore, r.failSounds);
    EXPECT_EQ(f.brain->historySize() - usesBefore, r.newUses);
    if (r.channelEnds) {
      ASSERT_NE(ch, nullptr);
      EXPECT_EQ(ch->stopCalls - stopsBefore, 1);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(buttons[i]->isShowingFront(), r.showingFrontAfter[i]) << "button " << i;
    EXPECT_EQ(manager->actionButton_currChanneled(),
              r.channelButtonAfter < 0 ? nullptr : buttons[r.channelButtonAfter]);
    // Back to a clean state for the next row.
    f.runSeconds(2.5);
    if (AbilActionButton* running = manager->actionButton_currChanneled()) {
      for (int i = 0; i < 4; ++i)
        if (buttons[i] == running) tap(i);
    }
    for (auto* b : buttons)
      if (!b->isShowingFront()) b->Flip_to_otherSide();
    f.runSeconds(2.5);
  }
}

TEST_F(ButtonsTest, TheFireGate) {
  struct Row {
    const char* name;
    std::function<void(ButtonsTest&)> setup, undo;
    bool fires;
  };
  const Row rows[] = {
      {"free", [](ButtonsTest&) {}, [](ButtonsTest&) {}, true},
      {"three touches since the screen was free",
       [](ButtonsTest& t) {
         for (int id = 1; id <= 3; ++id) t.f.world.input().fingerDown(id, {100.0f * id, 100});
         t.f.run();
       },
       [](ButtonsTest& t) {
         for (int id = 1; id <= 3; ++id) t.f.world.input().fingerUp(id, {100.0f * id, 100});
         t.f.run(2);
       },
       false},
      {"two touches still fire",
       [](ButtonsTest& t) {
         for (int id = 1; id <= 2; ++id) t.f.world.input().fingerDown(id, {100.0f * id, 100});
         t.f.run();
       },
       [](ButtonsTest& t) {
         for (int id = 1; id <= 2; ++id) t.f.world.input().fingerUp(id, {100.0f * id, 100});
         t.f.run(2);
       },
       true},
      {"paused", [](ButtonsTest&) { Core::PauseGame(true); }, [](ButtonsTest&) { Core::PauseGame(false); }, false},
      {"the knight announced as dying", [](ButtonsTest& t) { t.f.knight->notify_will_die(false); },
       [](ButtonsTest& t) { t.f.knight->cancel_notify_will_die(); }, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const size_t before = f.brain->historySize();
    r.setup(*this);
    tap(1);
    EXPECT_EQ(f.brain->historySize() - before, r.fires ? 1u : 0u);
    EXPECT_FALSE(buttons[1]->isPressed());
    r.undo(*this);
    if (!buttons[1]->isShowingFront()) buttons[1]->Flip_to_otherSide();
    f.runSeconds(0.5);
  }
}

TEST_F(ButtonsTest, AChannelFillsItsIconFromTheBottomAndFlipsItsButtonWhenFull) {
  startChannelOn0();
  TestChannel* ch = channel();
  ASSERT_NE(ch, nullptr);
  ch->progress = 0.25f;
  f.run();
  EXPECT_FLOAT_EQ(buttons[0]->_abil_thumbnail_front->fillAmount, 0.75f);
  EXPECT_EQ(buttons[0]->_abil_thumbnail_front->fillMethod, engine::ui::Image::FillMethod::Vertical);
  EXPECT_FALSE(buttons[0]->isShowingFront()) << "the side stays while channelling";
  ch->progress = 1;
  f.run();
  EXPECT_TRUE(buttons[0]->isShowingFront());
  EXPECT_EQ(manager->actionButton_currChanneled(), nullptr);
  EXPECT_FLOAT_EQ(buttons[0]->_abil_thumbnail_front->fillAmount, 1) << "a flip resets the fill";
}

TEST_F(ButtonsTest, ASilencedKnightsPressFlipsAndSoundsButCreatesNothing) {
  int silencer = 0;
  f.knight->incap()->_incapacit_Silenced.Lock(LockOwner(&silencer));
  tap(1);
  EXPECT_FALSE(buttons[1]->isShowingFront());
  EXPECT_EQ(manager->pressedSounds(), 1);
  EXPECT_EQ(f.brain->historySize(), 0u);
}

TEST_F(ButtonsTest, TheShadeFollowsTheLongerCooldownAndComesBackAfterTheGlobalOne) {
  tap(0);  // Test Strike: 2 s own, 0.4 s global; button 0 now shows Test Channel
  buttons[0]->Flip_to_otherSide();
  f.run(6);  // 0.1 s: the global cooldown (0.3 s left) is shorter than the own one (1.9 s)
  const float ownShade = buttons[0]->_abil_Cooldown_img_front->fillAmount;
  EXPECT_NEAR(ownShade, 1.9f / 2, 0.03f);
  EXPECT_NEAR(buttons[1]->_abil_Cooldown_img_front->fillAmount, 0.75f, 0.06f) << "the global one on the others";
  EXPECT_EQ(buttons[1]->_abil_Cooldown_img_front->fillMethod, engine::ui::Image::FillMethod::Radial360);
  EXPECT_FALSE(buttons[1]->_abil_Cooldown_img_front->fillClockwise);
  f.runSeconds(0.4);
  EXPECT_FLOAT_EQ(buttons[1]->_abil_Cooldown_img_front->fillAmount, 0) << "cleared once the global one is over";
  EXPECT_GT(buttons[0]->_abil_Cooldown_img_front->fillAmount, 0.5f) << "its own shade is back";
}

// Regression: after an in-place restart (the knight's death, then a touch to try again) the
// buttons kept the last life's flipped sides, cooldown shades and running cooldowns. A restart
// starts a fresh life: every button shows its front, no shade, no channel, every ability ready.
TEST_F(ButtonsTest, ARestartTurnsEveryButtonToItsFrontWithNoShadeAndEveryAbilityReady) {
  tap(1);  // Denial Stomp: button 1 flips to its back
  waitGlobal();
  tap(3);  // button 3 flips to its back
  waitGlobal();
  startChannelOn0();  // button 0 on its back side, channelling
  waitGlobal();
  tap(2);  // during the channel: it ends, button 0 flips back to its front; button 2 fires and flips
  f.run(6);
  ASSERT_FALSE(buttons[2]->isShowingFront());
  ASSERT_GT(buttons[2]->_abil_Cooldown_img_front->fillAmount, 0) << "the fixture shows a shade";
  ASSERT_GT(f.brain->abilCooldowns().cooldownEntryCount(), 0);
  Core::Restart_CurrentScenes();
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    for (PlayerAbilActionButton* b : buttons) {
      SCOPED_TRACE(b->gameObject().name());
      EXPECT_TRUE(b->isShowingFront());
      EXPECT_FLOAT_EQ(b->_abil_Cooldown_img_front->fillAmount, 0);
      EXPECT_FLOAT_EQ(b->_abil_Cooldown_img_back->fillAmount, 0);
      EXPECT_FLOAT_EQ(b->_abil_thumbnail_front->fillAmount, 1) << "no channel fill";
    }
    EXPECT_EQ(manager->actionButton_currChanneled(), nullptr);
    EXPECT_EQ(f.brain->abilCooldowns().cooldownEntryCount(), 0);
    EXPECT_FALSE(f.brain->abilCooldowns().isGlobalCooldown());
    f.run();
  }
  const size_t uses = f.brain->historySize();
  tap(0);  // Test Strike, ready at once
  EXPECT_EQ(f.brain->historySize(), uses + 1);
  EXPECT_FALSE(buttons[0]->isShowingFront());
}

TEST_F(ButtonsTest, ASwapRestartsTheGlobalCooldownAtSevenSeconds) {
  manager->OnPlayer_changed_Ability(&f.info("Test Strike"), &f.info("Denial Stomp"));
  EXPECT_NEAR(f.brain->abilCooldowns().globalCooldown(), 7, 0.05f);
  tap(1);
  EXPECT_EQ(manager->failSounds(), 1);
}

}  // namespace
}  // namespace hw::test
