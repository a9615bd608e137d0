/*
 * Launches floating numbers through `CoreUI` and follows them in the pool, checking text, colour,
 * rise, fade and reuse; one last test covers the single instance of `TimeCore`. The pool and the
 * instances are static, so they outlive a scene and have to be reset around each test. The front
 * of the pool is the text the next launch will use, and a launch moves it away from the front.
 * Tests therefore keep a pointer to the front before they launch.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/presentation/ui/CoreUI.h"
#include "game/presentation/ui/FloatingText.h"
#include "game/presentation/ui/TimeCore.h"
#include "game/presentation/ui/register_presentation_ui.h"
#include "ui_kit_scene.h"

namespace hw {
namespace {

using engine::ui::RectTransform;
using AT = FloatingText::AnimationType;

struct HudRig {
  testing::KitScene s{800, 600};
  CoreUI* ui = nullptr;
  engine::Camera* cam = nullptr;

  HudRig() {
    registerPresentationUiTypes();
    // Clears what an earlier test may have left in the statics before anything is built; the
    // destructor does the same for the next test.
    FloatingText::ClearPool_forTests();
    CoreUI::ResetInstance_forTests();
    auto* camGo = s.world.createObject("camera");
    camGo->tag = "MainCamera";
    cam = camGo->addComponent<engine::Camera>();
    camGo->transform().setPosition({0, 0, -10});
    RectTransform* area = s.rect("numbers area", nullptr, {800, 600});
    // The template stays inactive, so it is never shown itself.
    auto* tmpl = s.world.createObject("floating number", nullptr, false);
    tmpl->addComponent<RectTransform>();
    auto* text = tmpl->addComponent<engine::ui::Text>();
    auto* ft = tmpl->addComponent<FloatingText>();
    ft->_text = text;
    ft->_popIn_thenDownscale_CLIP.name = "floating_pop_in";
    auto* ref = s.rect("reference")->gameObject().addComponent<engine::ui::Text>();
    ref->fontSize = 40;
    // Created inactive so that the prefab, area and font reference are set before `CoreUI` starts.
    auto* uiGo = s.world.createObject("CoreUI", nullptr, false);
    ui = uiGo->addComponent<CoreUI>();
    ui->_floatingNumberPrefab = tmpl;
    ui->_floatingNumberArea = area;
    ui->_horizFontSizeReference = ref;
    uiGo->setActive(true);
    s.driver.runFrames(5);  // the first update fills the pool; font sizes follow two frames later
  }
  ~HudRig() {
    FloatingText::ClearPool_forTests();
    CoreUI::ResetInstance_forTests();
  }
  // Counts the texts in use, as a pooled text is active just while it is shown. Handles whose
  // object is gone are skipped.
  static int shown() {
    int n = 0;
    for (auto& h : FloatingText::pool())
      if (h && h->gameObject().activeSelf()) ++n;
    return n;
  }
};

// The clip is set on the template alone, so finding its name on all thirty texts shows that the
// copies carry it over.
TEST(CoreUI, EveryPooledTextKeepsThePopInClipOfTheTemplate) {
  HudRig r;
  ASSERT_EQ(FloatingText::pool().size(), 30u);
  for (auto& h : FloatingText::pool()) {
    ASSERT_TRUE(h);
    EXPECT_EQ(h->_popIn_thenDownscale_CLIP.name, "floating_pop_in");
  }
}

TEST(CoreUI, FillsAPoolOfThirtyHiddenTextsSizedFromTheReferenceFont) {
  HudRig r;
  ASSERT_EQ(FloatingText::pool().size(), 30u);
  EXPECT_EQ(HudRig::shown(), 0);
  EXPECT_EQ(FloatingText::pool().front()->_text->fontSize, 40);
  EXPECT_EQ(CoreUI::instance(), r.ui);
}

TEST(CoreUI, ZeroShowsNothingAndTwelveDamageShowsOrangeDigits) {
  HudRig r;
  // Taken before the launches, because afterwards the front is a different text.
  FloatingText* head = FloatingText::pool().front().get();
  r.ui->riseFloatingNumber(0, {0, 0, 0}, true, AT::PopIn_then_downscale);
  EXPECT_EQ(HudRig::shown(), 0);
  EXPECT_EQ(FloatingText::pool().front().get(), head) << "the pool was not touched";
  r.ui->riseFloatingNumber(12, {0, 0, 0}, true, AT::PopIn_then_downscale);
  EXPECT_EQ(head->_text->text(), "12");
  EXPECT_EQ(head->_text->color.r, 250 / 255.0f);
  EXPECT_EQ(head->_text->color.g, 150 / 255.0f);
  EXPECT_EQ(head->_text->color.b, 0);
  EXPECT_TRUE(head->gameObject().activeSelf());
  FloatingText* next = FloatingText::pool().front().get();
  r.ui->riseFloatingNumber(7, {0, 0, 0}, false, AT::None);
  // The same call with the flag false gives green instead of the orange used for damage.
  EXPECT_EQ(glm::vec3(next->_text->color.vec()), glm::vec3(30 / 255.0f, 1, 0));
  FloatingText* foes = FloatingText::pool().front().get();
  r.ui->rise_numEnemies_floatingText(3, {0, 0, 0}, AT::None);
  EXPECT_EQ(foes->_text->text(), "3 Foes");
  EXPECT_EQ(glm::vec3(foes->_text->color.vec()), glm::vec3(1, 1, 1));
  EXPECT_LT(foes->_text->color.a, 0.1f) << "it fades in from 0";
}

TEST(FloatingText, RisesFadesAndHidesAfterItsTwoPointSixSeconds) {
  HudRig r;
  FloatingText* ft = FloatingText::pool().front().get();
  r.ui->riseFloatingNumber(5, {0, 0, 0}, true, AT::None);
  float y0 = ft->_textRectTransf->anchoredPosition().y;
  float maxAlpha = 0;
  // The alpha is checked in each frame, so a fade that overshoots for a moment is caught. The peak
  // must be exactly 1, which means the fade-in completes within these 60 frames.
  for (int i = 0; i < 60; ++i) {
    r.s.driver.runFrame();
    maxAlpha = std::max(maxAlpha, ft->textAlpha());
    ASSERT_GE(ft->textAlpha(), 0);
    ASSERT_LE(ft->textAlpha(), 1);
  }
  EXPECT_FLOAT_EQ(maxAlpha, 1);
  EXPECT_GT(ft->_textRectTransf->anchoredPosition().y, y0) << "the text rises on screen";
  // Together with the 60 frames above, this passes the 2.6 second lifetime, so the text must have
  // hidden itself.
  r.s.driver.runFor(1.7);
  EXPECT_FALSE(ft->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(ft->textAlpha(), 0);
}

TEST(FloatingText, TheThirtyFirstLaunchTakesOverTheOldestText) {
  HudRig r;
  FloatingText* first = FloatingText::pool().front().get();
  // Thirty launches use each pooled text once, which brings the first one back to the front as the
  // oldest.
  for (int i = 1; i <= 30; ++i) r.ui->riseFloatingNumber(i, {0, 0, 0}, true, AT::None);
  r.s.driver.runFrames(10);
  EXPECT_EQ(HudRig::shown(), 30);
  // Differs from the origin used by the other launches, so a text that kept its old place would
  // fail the x check.
  glm::vec3 newPoint{2, 0, 0};
  r.ui->riseFloatingNumber(31, newPoint, true, AT::None);
  EXPECT_EQ(first->_text->text(), "31");
  EXPECT_LT(first->textAlpha(), 0.1f) << "it restarts its fade-in (its first step runs at once)";
  glm::vec3 p = first->_pivot_go->transform().position();
  EXPECT_FLOAT_EQ(p.x, newPoint.x);
  EXPECT_NEAR(p.y, newPoint.y, 0.02f) << "one frame's rise from the new point";
}

TEST(FloatingText, WhilePausedItBarelyRisesOrFades) {
  HudRig r;
  Core::PauseGame(true);
  r.s.driver.runFrame();  // a paused frame: the frame time is scaled down from here on
  FloatingText* ft = FloatingText::pool().front().get();
  r.ui->riseFloatingNumber(9, {0, 0, 0}, true, AT::None);
  // Long enough for an unpaused text to fade in fully, so an alpha near zero shows that the
  // animation follows the scaled time.
  r.s.driver.runFor(1.0);
  EXPECT_TRUE(ft->gameObject().activeSelf());
  EXPECT_LT(ft->textAlpha(), 0.01f);
  EXPECT_NEAR(ft->_pivot_go->transform().position().y, 0, 1e-3);
}

TEST(TimeCore, ASecondInstanceLeavesTheFirstStartTimeInPlace) {
  testing::KitScene s;
  TimeCore::ResetInstance_forTests();
  auto* a = s.world.createObject("time")->addComponent<TimeCore>();
  s.driver.runFrames(2);
  ASSERT_EQ(TimeCore::instance(), a);
  auto first = a->login_UTC_Time();
  // A handle and not a plain pointer, because the object destroys itself during the next frames
  // and the handle then reads as null.
  const engine::Handle<TimeCore> b(s.world.createObject("time 2")->addComponent<TimeCore>());
  s.driver.runFrames(3);
  EXPECT_EQ(b.get(), nullptr) << "the second instance destroys itself";
  EXPECT_EQ(TimeCore::instance(), a);
  // The start time must be the one read before the second instance appeared, so the newcomer did
  // not overwrite it on its way out.
  EXPECT_EQ(a->login_UTC_Time(), first);
  EXPECT_GE(a->cheatProof_UTC_time(), first);
  TimeCore::ResetInstance_forTests();
}

}  // namespace
}  // namespace hw
