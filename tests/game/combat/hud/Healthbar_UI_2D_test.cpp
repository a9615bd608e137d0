/*
 * Checks how the health bar turns a character's health and absorbs into filler widths, and when it
 * redraws them. The fixture ties one character with 100 health to a bar 100 pixels wide. Tests
 * raise the character's update flags, then either call the Show methods with a chosen maximum or
 * let a frame step draw, and read the widths back. ShowHealth is called before the absorb methods,
 * whose fillers are anchored at the health filler's right end.
 */
#include "game/combat/hud/Healthbar_UI_2D.h"

#include <gtest/gtest.h>

#include "HudWorld.h"

namespace hw::test {
namespace {

struct HealthbarTest : ::testing::Test {
  // Must stay declared before c, whose initialiser already uses it.
  HudWorld w;
  TestCharacter* c = w.character("monster", 100);
  Healthbar_UI_2D* bar = nullptr;
  static constexpr float W = 100;
  HealthbarTest() {
    auto* root = w.rect("Canvas", nullptr, {0, 0}, {0, 0}, {0, 0}, {400, 100});
    bar = w.healthBar(&root->gameObject(), W);
    bar->Assign_Character(c);
    w.run(2);
  }
  float width(const engine::Handle<engine::ui::RectTransform>& r) { return r->rect().width; }
  // Read apart from the width: an empty health filler is still 1 pixel wide, so only the disabled
  // image tells that it is not drawn.
  bool drawn(const engine::Handle<engine::ui::RectTransform>& r) {
    return r->gameObject().getComponent<engine::ui::Image>()->enabled();
  }
  void raiseAll() {
    CharacterStats& s = c->character_stats();
    s._health_UIupdate = s._healingAbsorb_UIupdate = s._dmgAbsorb_UIupdate = true;
  }
};

TEST_F(HealthbarTest, HealthWidthIsTheFractionOfTheContainerPlusOnePixel) {
  // Health 100 against the maximum given: the fraction f draws f W + 1 pixels.
  struct Row {
    float max;
    bool pretendZero;
    float width;
    bool drawn;
  };
  // Health 100 of 400 is 0.25, so 26 pixels; 100 of 50 would be 2 and is clamped to 1, so 101.
  // Pretending zero leaves just the extra pixel.
  for (Row r : {Row{100, false, W + 1, true}, Row{200, false, 0.5f * W + 1, true}, Row{400, false, 0.25f * W + 1, true},
                Row{100, true, 1, false}, Row{50, false, W + 1, true}}) {
    // Each draw lowers the flag, so without this the later rows would still show the first row's
    // 101 pixels.
    raiseAll();
    bar->ShowHealth(r.max, r.pretendZero);
    EXPECT_NEAR(width(bar->_health_filler), r.width, 1e-3f) << "max " << r.max;
    EXPECT_EQ(drawn(bar->_health_filler), r.drawn) << "max " << r.max;
    EXPECT_FALSE(c->character_stats()._health_UIupdate) << "the bar lowers the flag";
  }
}

TEST_F(HealthbarTest, AFillerIsRedrawnOnlyWhileItsFlagIsRaised) {
  raiseAll();
  bar->ShowHealth(200, false);
  bar->ShowHealth(400, false);  // flag lowered by the first draw: no change
  EXPECT_NEAR(width(bar->_health_filler), 0.5f * W + 1, 1e-3f);
}

TEST_F(HealthbarTest, ADyingCharacterDrawsEmptyWhateverHealthItHas) {
  c->notify_will_die(false);
  raiseAll();
  // Nothing here takes health away; the bar's own frame step sees the coming death and draws as
  // for a pretended zero.
  w.run(1);
  EXPECT_NEAR(width(bar->_health_filler), 1, 1e-3f);
  EXPECT_FALSE(drawn(bar->_health_filler));
}

TEST_F(HealthbarTest, AbsorbFillersStopAtTheHealthEndAndAtTheBarEnd) {
  engine::GameObject* other = w.world.createObject("other requestor");
  c->character_stats().Add_a_statAbsorb(*c, StatName::health, -500, -1);     // swallows healing: far above health
  c->character_stats().Add_a_statAbsorb(*other, StatName::health, 500, -1);  // swallows damage: far above missing
  raiseAll();
  bar->ShowHealth(250, false);  // health 100 of 250
  bar->ShowAbsorbHealing(250, false);
  bar->ShowAbsorb_Damage(250, false);
  const float health = width(bar->_health_filler);
  // 100 of 250 gives 41 pixels. The healing absorb of 500 is cut to those 41, the damage absorb to
  // the remaining 59.
  EXPECT_NEAR(health, 0.4f * W + 1, 1e-3f);
  EXPECT_NEAR(width(bar->_absorbedHealing_filler), health, 1e-3f) << "covers the health exactly";
  EXPECT_NEAR(width(bar->_absorbDamage_filler), W - health, 1e-3f) << "fills the bar to its end";
}

TEST_F(HealthbarTest, SmallAbsorbsScaleWithTheBar) {
  c->character_stats().Add_a_statAbsorb(*c, StatName::health, 10, -1);
  raiseAll();
  bar->ShowHealth(200, false);
  bar->ShowAbsorbHealing(200, false);
  bar->ShowAbsorb_Damage(200, false);
  // 10 of 200 is 0.05, so 5 pixels: absorb fillers get no extra pixel.
  EXPECT_NEAR(width(bar->_absorbDamage_filler), 0.05f * W, 1e-3f);
  EXPECT_NEAR(width(bar->_absorbedHealing_filler), 0, 1e-3f);
  EXPECT_FALSE(drawn(bar->_absorbedHealing_filler)) << "no sliver for an empty filler";
}

TEST_F(HealthbarTest, TheFrameStepDrawsAgainstTheUsableMaximum) {
  raiseAll();
  w.run(1);
  EXPECT_NEAR(width(bar->_health_filler), W + 1, 1e-3f);
  EXPECT_FALSE(c->character_stats()._dmgAbsorb_UIupdate);
}

TEST_F(HealthbarTest, ForgettingWithLoweredFlagsChangesNoFiller) {
  raiseAll();
  bar->ShowHealth(200, false);
  const float before = width(bar->_health_filler);
  // The health flag is already down, so the filler keeps its 51 pixels.
  bar->Forget_Character();
  EXPECT_NEAR(width(bar->_health_filler), before, 1e-3f);
  EXPECT_EQ(bar->OWNER_char(), nullptr);
}

TEST_F(HealthbarTest, ForgettingWithRaisedFlagsDrawsEmpty) {
  raiseAll();
  bar->Forget_Character();
  EXPECT_NEAR(width(bar->_health_filler), 1, 1e-3f);
}

TEST_F(HealthbarTest, AMaximumOfZeroStaysFinite) {
  raiseAll();
  bar->ShowHealth(0, false);
  EXPECT_NEAR(width(bar->_health_filler), W + 1, 1e-3f) << "the fraction clamps to full";
}

}  // namespace
}  // namespace hw::test
