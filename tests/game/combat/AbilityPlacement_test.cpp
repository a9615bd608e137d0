// The target search and placement helpers of CharacterAbility, over a real physics world.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "CombatWorld.h"
#include "engine/content/object_tree.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/foundation/MiscFunctions.h"

namespace hw::test {
namespace {

// setLayer takes a layer index while the queries take a bit mask, so index 9 becomes 1u << 9 =
// 512. Passing the plain 9 as a mask would select layers 0 and 3 instead.
constexpr int kCharLayer = 9;
constexpr int kGroundLayer = 8;
constexpr uint32_t kChars = 1u << kCharLayer;
constexpr uint32_t kGround = 1u << kGroundLayer;

// The physics member is built from the inherited world, which the base has already constructed by
// then. Tests place their objects, call sync() and only then query, so that the colliders stand
// where the transforms say.
struct PhysicsCombatWorld : CombatWorld {
  engine::physics::PhysicsWorld physics{world};

  /// A character at `pos` with `colliders` sphere colliders on itself and its children, and a chest
  /// point `chestOffset` above its root.
  TestCharacter* placed(const std::string& name, glm::vec3 pos, int colliders = 1, glm::vec3 chestOffset = {0, 1, 0}) {
    TestCharacter* c = character(name);
    c->transform().setPosition(pos);
    c->gameObject().setLayer(kCharLayer);
    for (int i = 0; i < colliders; ++i) {
      // The first collider sits on the character's own object and each further one on a new child,
      // so one character can be touched through several objects.
      engine::GameObject* host = i == 0 ? &c->gameObject() : world.createObject("part", &c->gameObject());
      host->setLayer(kCharLayer);
      host->addComponent<engine::physics::SphereCollider>()->radius = 0.3f;
    }
    engine::GameObject* chest = world.createObject("chest", &c->gameObject());
    // The offset is local to the root, so a character at {0, 0, 0.3} with offset {0.2, 1, 0} has
    // its chest at {0.2, 1, 0.3}. The ranking tests rely on this to separate chest from root.
    chest->transform().setLocalPosition(chestOffset);
    c->setBody(CharacterBodypart::chestBone_Transf, chest);
    return c;
  }
  /// A flat ground slab whose top is at y = `top`, `thickness` thick.
  void ground(float top, float thickness = 0.02f) {
    engine::GameObject* g = world.createObject("ground");
    g->setLayer(kGroundLayer);
    // The box is centred on its object, hence the half thickness. With top 0 and thickness 0.02
    // the centre is at -0.01 and the underside at -0.02, which the probe tests expect.
    g->transform().setPosition({0, top - thickness / 2, 0});
    g->addComponent<engine::physics::BoxCollider>()->size = {100, thickness, 100};
  }
  void sync() { physics.syncTransforms(); }
};

class PlacementTest : public ::testing::Test {
 protected:
  PhysicsCombatWorld w;
};

TEST_F(PlacementTest, ACharacterWithSeveralCollidersIsFoundOnce) {
  // Three colliders lie within the radius of 3, but the result holds the character once. The
  // second character, 20 units away, shows that the radius limits the search.
  TestCharacter* m = w.placed("monster", {1, 0, 0}, 3);
  TestCharacter* other = w.placed("other", {20, 0, 0});
  w.sync();
  const auto found = CharacterAbility::CheckCharsBySphere(w.world, {0, 0, 0}, 3, kChars, false);
  EXPECT_EQ(found, (std::vector<Character*>{m}));
  (void)other;
  EXPECT_TRUE(CharacterAbility::CheckCharsBySphere(w.world, {0, 0, 0}, 3, kGround, false).empty());  // layer mask
}

TEST_F(PlacementTest, DyingAndIgnoredCharactersAreLeftOutWhenAsked) {
  TestCharacter* a = w.placed("a", {1, 0, 0});
  TestCharacter* b = w.placed("b", {-1, 0, 0});
  w.sync();
  // No frame runs after this call, so the filter must see the dying state at once. With the flag
  // off, both characters are still returned.
  a->notify_will_die(false);
  EXPECT_EQ(CharacterAbility::CheckCharsBySphere(w.world, {0, 0, 0}, 3, kChars, false).size(), 2u);
  EXPECT_EQ(CharacterAbility::CheckCharsBySphere(w.world, {0, 0, 0}, 3, kChars, true), (std::vector<Character*>{b}));
  // Here the flag is off and only the ignore list filters, so the dying character stays in the
  // result and the living one drops out: the two filters work independently.
  Character* ignore[] = {b};
  EXPECT_EQ(CharacterAbility::CheckCharsBySphere(w.world, {0, 0, 0}, 3, kChars, false, ignore),
            (std::vector<Character*>{a}));
}

TEST_F(PlacementTest, TheNearestFewAreRankedByChestPoint) {
  // Roots all at the same distance; chests say who is nearest.
  std::vector<TestCharacter*> cs;
  // Seen from {0, 1, 0} the chests are about 2.0, 0.51, 1.51, 0.36 and 2.53 away, so c3 and then
  // c1 lead. Ranking by roots would put c0 first.
  const float chestX[] = {2.0f, -0.5f, 1.5f, 0.2f, 2.5f};
  for (int i = 0; i < 5; ++i)
    cs.push_back(w.placed("c" + std::to_string(i), {0, 0, static_cast<float>(i) * 0.1f}, 1, {chestX[i], 1, 0}));
  w.sync();
  const auto two = CharacterAbility::NearestCharsSphere_numLimited(w.world, {0, 1, 0}, 5, 2, kChars, false);
  EXPECT_EQ(two, (std::vector<Character*>{cs[3], cs[1]}));
  // A limit of 0 gives an empty list, and a limit of 9 over five candidates gives all five without
  // padding.
  EXPECT_TRUE(CharacterAbility::NearestCharsSphere_numLimited(w.world, {0, 1, 0}, 5, 0, kChars, false).empty());
  EXPECT_EQ(CharacterAbility::NearestCharsSphere_numLimited(w.world, {0, 1, 0}, 5, 9, kChars, false).size(), 5u);
}

TEST_F(PlacementTest, TiesKeepTheQueryOrder) {
  // All four chests coincide with their roots at x = 1 or x = -1, exactly 1 from the centre. With
  // every distance equal, the ranking has nothing to reorder and must return the query's own
  // sequence.
  std::vector<TestCharacter*> cs;
  for (int i = 0; i < 4; ++i)
    cs.push_back(w.placed("t" + std::to_string(i), {i % 2 ? 1.0f : -1.0f, 0, 0}, 1, {0, 0, 0}));
  w.sync();
  const auto queried = CharacterAbility::CheckCharsBySphere(w.world, {0, 0, 0}, 5, kChars, false);
  const auto ranked = CharacterAbility::NearestCharsSphere_numLimited(w.world, {0, 0, 0}, 5, 4, kChars, false);
  EXPECT_EQ(ranked, queried);
}

// The in-place forms answer exactly as the list forms, for many characters (more than a small list
// holds) and with ties, and empty what they are given first.
TEST_F(PlacementTest, InPlaceFormsAnswerAsTheListForms) {
  std::vector<TestCharacter*> cs;
  for (int i = 0; i < 40; ++i) {
    const float a = static_cast<float>(i) * 0.7f;
    const float r = 0.5f + static_cast<float>(i % 5);  // five rings: many equal distances
    cs.push_back(w.placed("m" + std::to_string(i), {r * std::cos(a), 0, r * std::sin(a)}, 1 + i % 3, {0, 0, 0}));
  }
  w.sync();
  cs[7]->notify_will_die(false);
  // Only the unranked query takes this list; the ranked one is called without it, so these two
  // characters can appear there.
  Character* ignore[] = {cs[3], cs[11]};
  CharacterAbility::FoundCharacters found;
  found.push_back(cs[0]);  // stale contents are dropped
  // The rings lie at 0.5, 1.5, 2.5, 3.5 and 4.5 with eight characters each. Radius 0.1 therefore
  // reaches nobody, 2.0 the 16 on the two inner rings and 10.0 all 40, before the filters apply.
  // The same result object is reused throughout, so leftovers from a larger answer would show up
  // in the next comparison.
  for (bool ignoreDead : {false, true})
    for (float radius : {0.1f, 2.0f, 10.0f}) {
      const auto list = CharacterAbility::CheckCharsBySphere(w.world, {0, 0, 0}, radius, kChars, ignoreDead, ignore);
      CharacterAbility::CheckCharsBySphere(found, w.world, {0, 0, 0}, radius, kChars, ignoreDead, ignore);
      EXPECT_EQ(std::vector<Character*>(found.begin(), found.end()), list) << radius << " " << ignoreDead;
      for (int limit : {0, 1, 5, 100}) {
        const auto near =
            CharacterAbility::NearestCharsSphere_numLimited(w.world, {0, 0, 0}, radius, limit, kChars, ignoreDead);
        CharacterAbility::NearestCharsSphere_numLimited(found, w.world, {0, 0, 0}, radius, limit, kChars, ignoreDead);
        EXPECT_EQ(std::vector<Character*>(found.begin(), found.end()), near) << radius << " " << limit;
      }
    }
}

// The comparison looks at the key alone, while each pair also carries its starting position.
// Comparing whole pairs therefore catches equal keys that changed places. With only six keys, a
// list of seven or more items must contain duplicates. The fixed seed makes a failing round
// repeatable.
TEST(StableSortShort, GivesTheOrderOfStdStableSort) {
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::pair<int, int>> items(rng() % 40);  // (key, original position)
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = {static_cast<int>(rng() % 6), static_cast<int>(i)};
    auto expected = items;
    const auto less = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(expected.begin(), expected.end(), less);
    CharacterAbility::stableSortShort(std::span<std::pair<int, int>>(items), less);
    ASSERT_EQ(items, expected) << "round " << round;
  }
}

TEST_F(PlacementTest, TheQueryGluesTheAbilityOntoEveryoneFound) {
  TestCharacter* a = w.placed("a", {1, 0, 0});
  TestCharacter* b = w.placed("b", {-1, 0, 0});
  TestCharacter* owner = w.character("owner");
  w.run(2);
  // The sync comes after the frames have run, so the query works on the positions they left
  // behind.
  w.sync();
  TestStrike* s = w.ability(owner, -1);
  const auto found = CharacterAbility::CheckCharsBySphere_thenGlueAbil(*s, {0, 0, 0}, 3, kChars, 0, 1, false);
  EXPECT_EQ(found.size(), 2u);
  w.run(3);
  // Two ticks are one for each character found, and each records the -1 the ability was made with.
  // The hits appear only after further frames, not inside the query call.
  EXPECT_EQ(s->ticks, 2);
  EXPECT_NEAR(a->hits.at(0), -1, 1e-4);
  EXPECT_NEAR(b->hits.at(0), -1, 1e-4);
}

TEST_F(PlacementTest, TheGroundProbeTakesTheNearerOfUpAndDown) {
  w.ground(0);
  w.sync();
  // From y = 0.5 the downward ray meets the top at 0. From y = -0.5 the upward ray meets the
  // underside at -0.02.
  const auto above = CharacterAbility::raycastToGround(w.world, {0, 0.5f, 0}, kGround, 10);
  EXPECT_NEAR(above.point.y, 0.0f, 1e-4);
  EXPECT_NE(above.collider, nullptr);
  const auto below = CharacterAbility::raycastToGround(w.world, {0, -0.5f, 0}, kGround, 10);
  EXPECT_NEAR(below.point.y, -0.02f, 1e-4);  // the slab's underside, straight above
  EXPECT_NE(below.collider, nullptr);
  // The slab is 20 below and the reach is 10, so both rays miss. The answer then falls back to the
  // start point, an upward normal and distance 0; the null collider is what tells a miss from a
  // hit.
  const auto none = CharacterAbility::raycastToGround(w.world, {0, 20, 0}, kGround, 10);
  EXPECT_EQ(none.point, glm::vec3(0, 20, 0));
  EXPECT_EQ(none.normal, glm::vec3(0, 1, 0));
  EXPECT_EQ(none.collider, nullptr);
  EXPECT_FLOAT_EQ(none.distance, 0);
}

TEST_F(PlacementTest, BothRaysHittingGiveTheNearerOne) {
  w.ground(0);
  w.ground(3);  // a ceiling
  w.sync();
  // From y = 1 the floor is 1 away and the ceiling's underside 1.98, so the floor wins. From y =
  // 2.5 the distances are 2.5 and 0.48, so the ceiling's underside at 2.98 wins.
  EXPECT_NEAR(CharacterAbility::raycastToGround(w.world, {0, 1, 0}, kGround, 10).point.y, 0.0f, 1e-4);
  EXPECT_NEAR(CharacterAbility::raycastToGround(w.world, {0, 2.5f, 0}, kGround, 10).point.y, 2.98f, 1e-4);
}

TEST(NearestHit, TheFirstNearestWins) {
  // The second and third points are both 1 from the origin and the first is 3 away. The distances
  // 1 and 2 tell which of the tied hits came back: the earlier one.
  std::vector<engine::physics::RaycastHit> hits(3);
  hits[0].point = {3, 0, 0};
  hits[1].point = {0, 1, 0};
  hits[1].distance = 1;
  hits[2].point = {-1, 0, 0};
  hits[2].distance = 2;
  EXPECT_FLOAT_EQ(CharacterAbility::nearestCollisionHit(hits, {0, 0, 0}).distance, 1.0f);
  // With no hits, the result carries the reference position as its point.
  const auto none = CharacterAbility::nearestCollisionHit({}, {4, 5, 6});
  EXPECT_EQ(none.point, glm::vec3(4, 5, 6));
}

TEST(LineUp, CountIsLengthOverStepRoundedUp) {
  struct Row {
    float length, step;
    int count;
  };
  // 5 / 2 = 2.5 rounds up to 3, 4 / 2 stays 2, and 0.5 / 2 still gives one. A zero length, or a
  // step of zero or less, gives 0.
  for (Row r : {Row{5, 2, 3}, Row{4, 2, 2}, Row{0.5f, 2, 1}, Row{0, 2, 0}, Row{5, 0, 0}, Row{5, -1, 0}})
    EXPECT_EQ(CharacterAbility::lineUp_count(r.length, r.step), r.count) << r.length << " / " << r.step;
}

TEST_F(PlacementTest, ALineOfObjectsIsLaidOneByOneOnTheGround) {
  w.ground(0);
  w.sync();
  engine::content::ContentReport report;
  auto t = engine::content::Template::fromText(
      "Line Piece",
      R"({"format": "hearthward.template", "version": 1, "root": {"name": "Line Piece", "rotation": [30, 0, 0]}})",
      report);
  ASSERT_TRUE(t) << (report.issues.empty() ? "" : report.issues[0].line());
  engine::GameObject* host = w.world.createObject("host");
  auto* hostComponent = host->addComponent<engine::physics::SphereCollider>();  // any component hosts it
  // The sequence receives this vector's address and appends to it over later frames, so the vector
  // has to outlive the sequence.
  std::vector<engine::Handle<engine::GameObject>> placed;
  hostComponent->startSequence(
      CharacterAbility::LineUp_prefabObjects(&w.world, {0, 1, 0}, {5, 1, 0}, t.get(), &placed, 2, kGround, 0.1f));
  EXPECT_EQ(placed.size(), 1u);  // the first at once
  // 30 frames are half a second, enough for the two remaining pieces at 0.1 s apart. A length of 5
  // with step 2 makes three pieces, at x = 0, 2 and 4.
  w.run(30);
  ASSERT_EQ(placed.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const engine::Transform& tr = placed[i].get()->transform();
    EXPECT_NEAR(tr.position().x, 2.0f * static_cast<float>(i), 1e-4);
    EXPECT_NEAR(tr.position().y, 0.0f, 1e-4);
    // The template is tilted by 30 degrees, which would leave up().y near 0.87. A value of 1 shows
    // that the piece was aligned upright on the flat ground.
    EXPECT_NEAR(tr.up().y, 1.0f, 1e-4);
  }
  // Start and end coincide, so the length is 0, the count is 0 and the sequence places nothing.
  std::vector<engine::Handle<engine::GameObject>> none;
  hostComponent->startSequence(
      CharacterAbility::LineUp_prefabObjects(&w.world, {1, 1, 1}, {1, 1, 1}, t.get(), &none, 2, kGround, 0.1f));
  w.run(5);
  EXPECT_TRUE(none.empty());
}

// The test does not assume which side comes first. It reads the sign of the first object's x and
// compares the others by product: not negative for even indices, not positive for odd ones. An
// offset of exactly 0 passes either way.
TEST_F(PlacementTest, TheScatterAlternatesSides) {
  Rnd_Nums::seed(7);
  for (int round = 0; round < 6; ++round) {
    std::vector<engine::Handle<engine::GameObject>> objs;
    // Each round scatters newly made objects, so offsets from an earlier round cannot affect the
    // signs.
    for (int i = 0; i < 4; ++i) objs.emplace_back(w.world.createObject("o"));
    CharacterAbility::tangentScatter_objects(objs, {1, 0, 0}, 0.5f, round % 2 == 0, false);
    const float first = objs[0].get()->transform().position().x;
    for (int i = 0; i < 4; ++i) {
      const float x = objs[static_cast<size_t>(i)].get()->transform().position().x;
      if (i % 2 == 0) {
        EXPECT_GE(x * first, 0.0f) << i;  // even ones on the first side
      } else {
        EXPECT_LE(x * first, 0.0f) << i;
      }
      EXPECT_EQ(objs[static_cast<size_t>(i)].get()->transform().position().y, 0.0f);
    }
  }
}

TEST_F(PlacementTest, YawAlignmentKeepsOnlyTheYaw) {
  engine::GameObject* from = w.world.createObject("from");
  engine::GameObject* to = w.world.createObject("to");
  // A yaw of 90 turns forward to +x. The pitch of 20 and roll of 10 must vanish, which up().y = 1
  // confirms. Passing true faces the target the opposite way, to -x.
  from->transform().setEulerAngles({20, 90, 10});
  CharacterAbility::zeroXZ_and_matchY(to->transform(), from->transform(), false);
  EXPECT_NEAR(to->transform().forward().x, 1.0f, 1e-3);
  EXPECT_NEAR(to->transform().up().y, 1.0f, 1e-5);
  CharacterAbility::zeroXZ_and_matchY(to->transform(), from->transform(), true);
  EXPECT_NEAR(to->transform().forward().x, -1.0f, 1e-3);
  EXPECT_NEAR(to->transform().up().y, 1.0f, 1e-5);
}

}  // namespace
}  // namespace hw::test
