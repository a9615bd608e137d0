/*
 * Checks the kit's small visual effects: text that punches its scale, grey and alpha fades, a
 * pulse, a layout that can be put back and a card that swaps its faces. The tests start an effect,
 * run the frame driver for part of its length, and compare the value on the way and at the end.
 * Several interrupt a running effect on purpose, because what happens to the old tween decides
 * where the new one starts. Two tables cover plain decisions, the punch direction and the visible
 * card face.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/presentation/ui/CanvasGroupAlphaToggler.h"
#include "game/presentation/ui/FlippingCard_FrontBackSwapper.h"
#include "game/presentation/ui/GrayscaleUI_fader.h"
#include "game/presentation/ui/PulsateUI.h"
#include "game/presentation/ui/PunchScale_theChangedText.h"
#include "game/presentation/ui/RevertTransform.h"
#include "ui_kit_scene.h"

namespace hw {
namespace {

using engine::ui::RectTransform;

// Old text, new text, and whether the change counts as an increase.
struct PunchCase {
  const char* from;
  const char* to;
  bool increase;
};
class PunchDirection : public ::testing::TestWithParam<PunchCase> {};

TEST_P(PunchDirection, DecreaseOnlyBetweenTwoWholeNumbers) {
  auto c = GetParam();
  EXPECT_EQ(PunchScale_theChangedText::isIncrease(c.from, c.to), c.increase) << c.from << " -> " << c.to;
}
// Anything that is not a pair of whole numbers counts as an increase, as do equal values. "120" to
// "95" is a decrease, while "12a" to "3" is not, as the first text is no number. The two rows with
// the 32-bit limits would go wrong if the values were subtracted in 32 bits. 99999999999 does not
// fit in 32 bits and is treated as no number, or its change to 1 would be a decrease.
INSTANTIATE_TEST_SUITE_P(Table, PunchDirection,
                         ::testing::Values(PunchCase{"120", "95", false}, PunchCase{"95", "120", true},
                                           PunchCase{"5", "5", true}, PunchCase{"12a", "3", true},
                                           PunchCase{"", "3", true}, PunchCase{"-2147483648", "2147483647", true},
                                           PunchCase{"2147483647", "-2147483648", false},
                                           PunchCase{"99999999999", "1", true}));

// The smallest and largest x scale seen over `frames` frames.
std::pair<float, float> scaleRange(testing::KitScene& s, RectTransform* rt, int frames) {
  // The start values lie outside any expected scale, so the first frame replaces both. With zero
  // frames they would be returned as they are.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < frames; ++i) {
    s.driver.runFrame();
    lo = std::min(lo, rt->transform().localScale().x);
    hi = std::max(hi, rt->transform().localScale().x);
  }
  return {lo, hi};
}

TEST(PunchScaleTheChangedText, ADecreaseShrinksAndAChangeDuringAPunchCompletesItFirst) {
  testing::KitScene s;
  RectTransform* rt = s.rect("score");
  auto* text = rt->gameObject().addComponent<engine::ui::Text>();
  text->setText("120");
  rt->gameObject().addComponent<PunchScale_theChangedText>();
  // Lets the component run with "120" in place, so that the later change to "95" is the one
  // measured.
  s.driver.runFrames(2);
  text->setText("95");
  auto [lo, hi] = scaleRange(s, rt, 6);
  EXPECT_LT(lo, 0.9f) << "strength -0.5: the text shrinks";
  EXPECT_LE(hi, 1.0f) << "elasticity 0: it never swings past its rest size";
  text->setText("200");  // during the punch: it jumps to its end, then the increase punch runs
  auto [lo2, hi2] = scaleRange(s, rt, 6);
  // Had the shrinking punch gone on or been left part-way, a scale below 1 would show up here. A
  // minimum of at least 1 shows it was finished before the new punch began.
  EXPECT_GE(lo2, 1.0f);
  EXPECT_GT(hi2, 1.1f);
  s.driver.runFor(0.6);
  EXPECT_NEAR(rt->transform().localScale().x, 1.0f, 1e-4f);
}

TEST(GrayscaleUIFader, ZeroDurationGreysAtOnceAndASecondFadeStartsFromTheLastValue) {
  testing::KitScene s;
  RectTransform* rt = s.rect("icon");
  auto* img = rt->gameObject().addComponent<engine::ui::Image>();
  auto* fader = rt->gameObject().addComponent<GrayscaleUI_fader>();
  // No frame has run yet, so the fader must have given the image its material as soon as it was
  // added.
  ASSERT_TRUE(img->material);
  EXPECT_FLOAT_EQ(img->material->getFloat("_BrightnessAmount"), 1.0f);
  fader->FadeGrayScale(0.9f, 0);
  EXPECT_FLOAT_EQ(img->material->getFloat("_EffectAmount"), 0.9f);

  fader->FadeGrayScale(0.0f, 1.0f);
  s.driver.runFor(0.5);
  float mid = fader->currGrayscale;
  // Half of a one second fade from 0.9 to 0 gives 0.45. The tolerance of 0.03 equals about 0.033 s
  // of that fade, which leaves room for frame steps.
  EXPECT_NEAR(mid, 0.45f, 0.03f);
  fader->FadeGrayScale(1.0f, 1.0f);  // restarts from the value last written
  EXPECT_FLOAT_EQ(fader->currGrayscale, mid);
  Core::PauseGame(true);  // unscaled time: the fade goes on while paused
  s.driver.runFor(1.05);
  EXPECT_FLOAT_EQ(img->material->getFloat("_EffectAmount"), 1.0f);
}

TEST(GrayscaleUIFader, TheTwoDLayerDrawsTheImageWithItsGreyLevelAndBrightness) {
  testing::KitScene s;
  auto* plain = s.rect("plain")->gameObject().addComponent<engine::ui::Image>();
  RectTransform* rt = s.rect("locked");
  rt->setAnchoredPosition({200, 0});
  auto* img = rt->gameObject().addComponent<engine::ui::Image>();
  auto* fader = rt->gameObject().addComponent<GrayscaleUI_fader>();
  fader->FadeGrayScale(0.9f, 0);
  ASSERT_TRUE(plain && img->material);
  // Set on the material directly, as the fader changes only the grey amount. The later fade to 0
  // must therefore leave the 0.8 in place.
  img->material->setFloat("_BrightnessAmount", 0.8f);
  engine::DrawList2D list;
  engine::ui::UiSystem::ensure(s.world).draw(list);
  // The two images cannot share a batch because their effects differ; the plain one was created
  // first and comes first.
  ASSERT_EQ(list.batches().size(), 2u);
  EXPECT_TRUE(list.batches()[0].effect.identity());
  EXPECT_FLOAT_EQ(list.batches()[1].effect.grayscale, 0.9f);
  EXPECT_FLOAT_EQ(list.batches()[1].effect.brightness, 0.8f);
  fader->FadeGrayScale(0, 0);  // unlocked: full colour again, the brightness stays
  list.clear();
  engine::ui::UiSystem::ensure(s.world).draw(list);
  ASSERT_EQ(list.batches().size(), 2u);
  EXPECT_FLOAT_EQ(list.batches()[1].effect.grayscale, 0.0f);
  EXPECT_FLOAT_EQ(list.batches()[1].effect.brightness, 0.8f);
  // Grey 0 alone is not an identity effect: at brightness 0.8 there were still two batches. Only
  // with the brightness back at 1 do both images merge into one.
  img->material->setFloat("_BrightnessAmount", 1.0f);
  list.clear();
  engine::ui::UiSystem::ensure(s.world).draw(list);
  ASSERT_EQ(list.batches().size(), 1u) << "an identity effect batches with plain graphics";
}

TEST(CanvasGroupAlphaToggler, ToggleTwiceEndsAtTheStartAlphaAndCompletesTheFirstFade) {
  testing::KitScene s;
  RectTransform* rt = s.rect("panel");
  auto* group = rt->gameObject().addComponent<engine::ui::CanvasGroup>();
  auto* extra = s.world.createObject("glow")->addComponent<engine::SpriteRenderer>();
  // Starts hidden while the group starts at alpha 1, so the same toggle must fade the two in
  // opposite directions.
  extra->color.a = 0;
  auto* tog = rt->gameObject().addComponent<CanvasGroupAlphaToggler>();
  tog->_extraSpriteRenderersToFade = {engine::Handle<engine::SpriteRenderer>(extra)};
  s.driver.runFrame();
  ASSERT_TRUE(tog->_isOn);
  tog->Toggle();
  s.driver.runFrames(3);
  EXPECT_LT(group->alpha, 1.0f);
  EXPECT_GT(extra->color.a, 0.0f) << "an extra sprite that started hidden fades in";
  // Called while the first fade is still running, to test that the toggle does not simply turn
  // round at the current alpha.
  tog->Toggle();
  // The first fade was completed at once (alpha 0) and the new one heads back to 1.
  s.driver.runFrame();
  EXPECT_LT(group->alpha, 0.3f);
  // Long enough for the second fade to finish, after which both alphas are back at their starting
  // values.
  s.driver.runFor(0.25);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_FLOAT_EQ(extra->color.a, 0.0f);
  EXPECT_TRUE(tog->_isOn);
}

TEST(RevertTransform, PutsTheObjectBackUnderItsOldParentWithItsRecordedLayout) {
  testing::KitScene s;
  RectTransform* home = s.rect("home");
  RectTransform* away = s.rect("away");
  RectTransform* rt = s.rect("card", &home->gameObject(), {40, 60});
  rt->setAnchors({0.1f, 0.2f}, {0.3f, 0.4f});
  rt->setPivot({0, 1});
  rt->setAnchoredPosition({5, 6});
  rt->transform().setLocalScale({2, 2, 1});
  auto* group = rt->gameObject().addComponent<engine::ui::CanvasGroup>();
  auto* rev = rt->gameObject().addComponent<RevertTransform>();
  rev->_revertAlpha_ifNotNull = group;
  // Everything to be restored has to be set before this call, including the group whose alpha is
  // recorded with the layout.
  rev->Record();
  glm::vec3 recordedLocal = rt->transform().localPosition();

  // From here on, parent, anchors, pivot, size, position, scale and alpha all get values that
  // differ from the recorded ones, so a property that Revert missed would fail its check.
  rt->gameObject().setParent(&away->gameObject(), false);
  rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->setPivot({0.5f, 0.5f});
  rt->setSizeDelta({10, 10});
  rt->transform().setLocalPosition({99, 99, 0});
  rt->transform().setLocalScale({1, 1, 1});
  group->alpha = 0.2f;

  rev->Revert();
  EXPECT_EQ(rt->gameObject().parent(), &home->gameObject());
  EXPECT_EQ(rt->anchorMin(), glm::vec2(0.1f, 0.2f));
  EXPECT_EQ(rt->anchorMax(), glm::vec2(0.3f, 0.4f));
  EXPECT_EQ(rt->pivot(), glm::vec2(0, 1));
  EXPECT_EQ(rt->sizeDelta(), glm::vec2(40, 60));
  // The local position of a rectangle is tied to its anchors, pivot and parent, so restoring those
  // must not leave it shifted.
  EXPECT_EQ(rt->transform().localPosition(), recordedLocal);
  EXPECT_EQ(rt->transform().localScale(), glm::vec3(2, 2, 1));
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

// One row of the face table: the authored starting face, the camera's place on the z axis, and
// whether the front should be visible.
struct FlipCase {
  bool beginWithFront;
  float cameraZ;  // the back face looks along +z
  bool frontShown;
};
class FlippingCard : public ::testing::TestWithParam<FlipCase> {};

TEST_P(FlippingCard, ShowsTheFaceByTheSideTowardTheCamera) {
  auto c = GetParam();
  testing::KitScene s;
  auto* camGo = s.world.createObject("cam");
  auto* cam = camGo->addComponent<engine::Camera>();
  camGo->transform().setPosition({0, 0, c.cameraZ});
  auto* card = s.world.createObject("card");
  auto* back = s.world.createObject("back", card);
  auto* front = s.world.createObject("front", card);
  auto* flip = card->addComponent<FlippingCard_FrontBackSwapper>();
  flip->_cam = cam;
  flip->_backFace = back;
  flip->_frontFace = front;
  flip->_beginWithFront = c.beginWithFront;
  s.driver.runFrames(2);
  EXPECT_EQ(flip->isFrontEnabled(), c.frontShown);
  EXPECT_EQ(front->activeSelf(), c.frontShown);
  EXPECT_EQ(back->activeSelf(), !c.frontShown);
}
// With the camera at -5 the back face looks away from it, so the card shows the face it was set to
// begin with. At +5 the camera is on the other side and the result flips: beginning with the front
// now shows the back, and the reverse.
INSTANTIATE_TEST_SUITE_P(Table, FlippingCard,
                         ::testing::Values(FlipCase{true, -5, true}, FlipCase{false, -5, false},
                                           FlipCase{true, 5, false}, FlipCase{false, 5, true}));

TEST(PulsateUI, PulsesEveryPeriodAndStopsWhenAPunchIsKilledEarly) {
  testing::KitScene s;
  RectTransform* rt = s.rect("badge");
  auto* p = rt->gameObject().addComponent<PulsateUI>();
  s.driver.runFrames(3);
  EXPECT_TRUE(p->isPulsating());
  EXPECT_NE(rt->transform().localScale().x, 1.0f);
  s.driver.runFor(1.0);
  EXPECT_TRUE(p->isPulsating()) << "a punch that ran its course keeps the pulse going";
  s.driver.runFrames(2);
  // A punch that ends by itself leads on to the next one, but a killed punch ends the whole pulse,
  // and beginPulsating is needed to start it again.
  s.tweens().killAll(&rt->gameObject());
  EXPECT_FALSE(p->isPulsating());
  p->beginPulsating();
  EXPECT_TRUE(p->isPulsating());
}

}  // namespace
}  // namespace hw
