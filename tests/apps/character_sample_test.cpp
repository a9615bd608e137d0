// The character sample played headless as the window plays it: the left dummy takes one hit and
// keeps standing; the right one takes a fatal hit in frame N, raises zero health in N+1, announces
// its death and dissolves, and is removed once dissolved; both hits' numbers rise from CoreUI's
// pool of floating texts; the next round brings a new dummy.
#include "tests/apps/character_sample_world.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/combat/Character.h"
#include "game/presentation/Dissolver.h"

namespace hw::test {
namespace {

float health(const Character& c) { return c.character_stats().getCurrent_stat(StatName::health); }

std::vector<FloatingText*> shownNumbers() {
  std::vector<FloatingText*> out;
  for (const auto& h : FloatingText::pool())
    if (FloatingText* f = h.get(); f && f->gameObject().activeSelf()) out.push_back(f);
  return out;
}

TEST(CharacterSample, OneDummyStandsTheOtherDiesADissolvesUnderTheirNumbersAndComesBack) {
  CharacterSampleWorld w;
  w.run(1);
  engine::Handle<Character> standing(w.sample->standingDummy());
  engine::Handle<Character> falling(w.sample->fallingDummy());
  ASSERT_TRUE(standing && falling);
  const float full = health(*falling);
  ASSERT_GT(full, 0);

  int64_t fatalFrame = -1, willDieFrame = -1;
  for (int i = 0; i < 40 && willDieFrame < 0; ++i) {
    w.run(1);
    ASSERT_TRUE(falling);
    if (fatalFrame < 0 && health(*falling) <= 0) {
      fatalFrame = w.frame();
      EXPECT_FALSE(falling->is_will_die()) << "zero health is raised one step after the fatal hit";
    }
    if (falling->is_will_die()) willDieFrame = w.frame();
  }
  ASSERT_GE(fatalFrame, 0) << "the fatal hit never came";
  EXPECT_EQ(willDieFrame, fatalFrame + 1);
  Dissolver* body = falling->dissolveScript();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->isHideFading());

  ASSERT_TRUE(standing);
  EXPECT_LT(health(*standing), full);
  EXPECT_GT(health(*standing), 0);
  EXPECT_FALSE(standing->is_will_die());

  ASSERT_EQ(FloatingText::pool().size(), static_cast<size_t>(FloatingText::kPoolSize)) << "CoreUI filled its pool";
  // Both numbers are up, in the damage colour, with the health each dummy lost.
  std::vector<std::string> texts;
  for (FloatingText* f : shownNumbers()) {
    texts.emplace_back(f->_text->text());
    EXPECT_FLOAT_EQ(f->_text->color.r, 250 / 255.0f);
    EXPECT_FLOAT_EQ(f->_text->color.g, 150 / 255.0f);
  }
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], std::to_string(static_cast<int>(std::nearbyint(full - health(*standing)))));
  EXPECT_GE(std::stoi(texts[1]), static_cast<int>(full)) << "the fatal hit's number";

  // Half way through the 0.6 s dissolve every body material is half gone, then the dummy goes.
  w.run(18);
  ASSERT_TRUE(falling);
  EXPECT_NEAR(body->cachedDissolvedAmount(), 0.5f, 0.05f);
  for (engine::Renderer* r : falling->gameObject().getComponentsInChildren<engine::Renderer>())
    for (const auto& m : r->sharedMaterials())
      EXPECT_NEAR(m->getFloat(Dissolver::kDissolveAmount), body->cachedDissolvedAmount(), 1e-6f);
  w.run(22);
  EXPECT_FALSE(falling) << "removed once dissolved";
  EXPECT_TRUE(standing);
  EXPECT_EQ(w.sample->fallingDummy(), nullptr);

  // The next round (3 s after the first) brings a new falling dummy and hits both again.
  const float standingBefore = health(*standing);
  w.run(static_cast<int>(demo::kRoundSeconds * 60) - 40);
  ASSERT_NE(w.sample->fallingDummy(), nullptr);
  EXPECT_NE(w.sample->fallingDummy()->id(), falling.id());
  EXPECT_LT(health(*standing), standingBefore);
}

}  // namespace
}  // namespace hw::test
