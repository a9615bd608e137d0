/*
 * Builds small UI scenes and checks what sliders, toggles, scroll rects, texts and sprite
 * references report after code changes them. Results are read back at once, except in the elastic
 * scroll test, which lets frames pass. The sprite tests share the picture cache behind
 * RenderAssets, and clearing it makes the next load create new sprites. Text memory is checked by
 * comparing addresses, so the order of frees and allocations matters there.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/lookup_counts.h"
#include "engine/render/render_assets.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite_refs.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace engine::ui {
namespace {

using testing::UiScene;

TEST(Slider, ClampsRoundsAndTellsChangesMadeByCode) {
  UiScene s;
  auto* sl = s.rect("slider", nullptr)->gameObject().addComponent<Slider>();
  sl->setMaxValue(10);
  sl->setWholeNumbers(true);
  std::vector<float> seen;
  // The listener gets the value after rounding and clamping: 3.6 arrives as 4 and 42 as 10. The
  // silent set to 1 changes the value without adding a third entry.
  sl->onValueChanged += Delegate<void(float)>::lambda(nullptr, [&](float v) { seen.push_back(v); });
  sl->setValue(3.6f);
  sl->setValue(42);
  sl->setValueWithoutNotify(1);
  EXPECT_EQ(seen, (std::vector<float>{4, 10}));
  EXPECT_FLOAT_EQ(sl->value(), 1);
}

TEST(ToggleGroup, KeepsExactlyOneOnUnlessSwitchingOffIsAllowed) {
  UiScene s;
  auto* group = s.rect("g", nullptr)->gameObject().addComponent<ToggleGroup>();
  auto* a = s.rect("a", nullptr)->gameObject().addComponent<Toggle>();
  auto* b = s.rect("b", nullptr)->gameObject().addComponent<Toggle>();
  a->setGroup(group);
  b->setGroup(group);
  // Counts b's changes: on, then off once the group allows it, which makes 2. The refused
  // switch-off in between must not call the listener.
  int bChanges = 0;
  b->onValueChanged += Delegate<void(bool)>::lambda(nullptr, [&](bool) { ++bChanges; });
  a->setIsOn(true);
  b->setIsOn(true);
  EXPECT_FALSE(a->isOn());
  b->setIsOn(false);  // the last one on stays on
  EXPECT_TRUE(b->isOn());
  group->allowSwitchOff = true;
  b->setIsOn(false);
  EXPECT_FALSE(b->isOn());
  EXPECT_EQ(bChanges, 2);
}

TEST(ScrollRect, NormalizedPositionRunsFromBottomLeftToTopRight) {
  UiScene s;
  RectTransform* view = s.rect("view", nullptr);
  view->setSizeDelta({100, 100});
  RectTransform* content = s.rect("content", &view->gameObject());
  // With anchors and pivot at the top left, the anchored y equals the distance scrolled down.
  // Content of 500 in a view of 100 has 400 to travel, so position n means y = (1 - n) * 400: 0
  // gives 400 and 0.5 gives 200.
  content->setAnchors({0, 1}, {0, 1});
  content->setPivot({0, 1});
  content->setSizeDelta({100, 500});
  content->setAnchoredPosition({0, 0});
  auto* sr = view->gameObject().addComponent<ScrollRect>();
  sr->content = content;
  sr->horizontal = false;
  EXPECT_NEAR(sr->verticalNormalizedPosition(), 1, 1e-4);  // top
  sr->setVerticalNormalizedPosition(0);
  EXPECT_NEAR(content->anchoredPosition().y, 400, 1e-3);
  sr->setVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(content->anchoredPosition().y, 200, 1e-3);
}

TEST(ScrollRect, ElasticContentPulledPastItsEndComesBack) {
  UiScene s;
  RectTransform* view = s.rect("view", nullptr);
  view->setSizeDelta({100, 100});
  RectTransform* content = s.rect("content", &view->gameObject());
  content->setAnchors({0, 1}, {0, 1});
  content->setPivot({0, 1});
  content->setSizeDelta({100, 500});
  auto* sr = view->gameObject().addComponent<ScrollRect>();
  sr->content = content;
  content->setAnchoredPosition({0, -50});  // 50 below the top
  s.driver.runFor(1.0);
  EXPECT_NEAR(content->anchoredPosition().y, 0, 0.5);
}

TEST(FormatNumber, UsesTheDecimalsOfTheFormat) {
  // 59.996 carries into the whole part. 2.25 is exact in binary, so it is a true tie and must
  // round away from zero, and -0.4 must lose its minus sign.
  EXPECT_EQ(formatNumber(59.996, "0.00"), "60.00");
  EXPECT_EQ(formatNumber(2.25, "0.0"), "2.3");
  EXPECT_EQ(formatNumber(-0.4, "0"), "0");
  EXPECT_EQ(formatNumber(12, "0"), "12");
}

TEST(Text, BestFitShrinksTheSizeUntilTheTextFits) {
  UiScene s;
  RectTransform* r = s.rect("t", nullptr);
  r->setSizeDelta({200, 30});
  auto* t = r->gameObject().addComponent<Text>();
  t->setText("a rather long line of text that wraps");
  t->resizeTextForBestFit = true;
  t->resizeTextMinSize = 6;
  t->resizeTextMaxSize = 40;
  int used = 0;
  // layoutGlyphs writes the size it chose to used; the glyph bounds are then held against the
  // box's sides with one unit of slack.
  auto glyphs = t->layoutGlyphs(&used);
  EXPECT_LT(used, 20);
  EXPECT_GE(used, 6);
  for (auto& g : glyphs) {
    EXPECT_GE(g.min.x, r->rect().x - 1);
    EXPECT_LE(g.max.x, r->rect().x + r->rect().width + 1);
  }
}

TEST(Text, ALongTextLivesInTheObjectMemoryAndGoesBackWithItsText) {
  if (!Object::pooled(32)) GTEST_SKIP() << "object memory is off in this build";
  UiScene s;
  RectTransform* r = s.rect("t", nullptr);
  auto* t = r->gameObject().addComponent<Text>();
  const std::string line(30, 'x');  // 31 bytes with its end: the 32-byte class
  t->setText(line);
  EXPECT_EQ(t->text(), line);
  const char* block = t->text().data();
  t->setText("short");  // a shorter text keeps the storage
  EXPECT_EQ(t->text().data(), block);
  EXPECT_EQ(t->text(), "short");
  t->setText(t->text().substr(1, 3));  // a text set from a part of itself
  EXPECT_EQ(t->text(), "hor");
  EXPECT_EQ(t->length(), 3);
  // The text must be gone at once, so that its block is the last one freed in its class before the
  // allocation below asks for that class. From here on block is only compared, never read.
  s.world.destroyImmediate(t);
  void* again = Object::operator new(line.size() + 1);
  EXPECT_EQ(again, block) << "the text's block is the newest free one of its class";
  Object::operator delete(again, line.size() + 1);
}

TEST(LoadedSprites, AReferenceKeepsItsSpriteUntilThePicturesAreForgottenOrItsNameChanges) {
  RenderAssets::clearCache();
  LogCapture capture;
  AssetRef<Sprite> ref("hud_plate");
  const std::shared_ptr<Sprite> first = ref.get();
  ASSERT_TRUE(first);
  EXPECT_EQ(first, loadSprite("hud_plate"));
  // Read after the first get, so that the ten repeats and the copy's get must leave the counter
  // unchanged.
  const uint64_t before = lookupCount(LookupKind::Sprite);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(ref.get(), first);
  const AssetRef<Sprite> copy = ref;
  EXPECT_EQ(copy.get(), first) << "a copy keeps what was resolved";
  EXPECT_EQ(lookupCount(LookupKind::Sprite), before) << "kept uses look nothing up";

  // The sprites made before are dropped with the pictures: the kept one must not be read.
  RenderAssets::clearCache();
  // first still owns the old sprite, so a new one cannot land at its address and the inequality
  // below is meaningful.
  const std::shared_ptr<Sprite> again = ref.get();
  ASSERT_TRUE(again);
  EXPECT_NE(again, first);
  EXPECT_EQ(again, loadSprite("hud_plate"));
  EXPECT_EQ(again->texture, RenderAssets::image("hud_plate")) << "the kept sprite follows the image cache";

  // The name is changed in place, so get has to notice by itself that what it kept belongs to
  // another name.
  ref.name.assign("hud_coin");
  EXPECT_EQ(ref.get(), loadSprite("hud_coin")) << "a renamed reference looks again";
  ref.name.assign("no such kept picture");
  const std::shared_ptr<Sprite> fallback = ref.get();
  ASSERT_TRUE(fallback && fallback->texture);
  EXPECT_EQ(fallback->texture, RenderAssets::image("no such kept picture")) << "the documented magenta";
  // The fallback is kept like a found sprite, so a second get neither makes another nor logs
  // again.
  EXPECT_EQ(ref.get(), fallback);
  EXPECT_EQ(capture.count(LogLevel::Error), 1) << "the missing picture is logged once";
  EXPECT_EQ(AssetRef<Sprite>().get(), nullptr);
}

}  // namespace
}  // namespace engine::ui

namespace engine::ui {
namespace {

TEST(LoadedSprites, OnePictureNameGivesOneSpriteUntilThePicturesAreForgotten) {
  // The cache is not cleared first: the checks hold whether or not an earlier test has loaded
  // hud_plate.
  const std::shared_ptr<Sprite> first = loadSprite("hud_plate");
  ASSERT_TRUE(first && first->texture);
  EXPECT_EQ(loadSprite("hud_plate"), first) << "a page built in play makes no sprite of its own";
  EXPECT_EQ(first->texture, RenderAssets::image("hud_plate"));
  EXPECT_NE(loadSprite("hud_coin"), first);
  RenderAssets::clearCache();  // content rewritten (tests)
  const std::shared_ptr<Sprite> again = loadSprite("hud_plate");
  EXPECT_NE(again, first);
  EXPECT_EQ(again->texture, RenderAssets::image("hud_plate")) << "the sprite follows the image cache";
}

}  // namespace
}  // namespace engine::ui
