#include <gtest/gtest.h>

#include "VillagerWorld.h"

namespace hw::test {
namespace {

class DefZoneTest : public ::testing::Test {
 protected:
  VillagerWorld w;
  std::vector<Villager*> make(const std::vector<glm::vec3>& at) {
    std::vector<Villager*> out;
    for (glm::vec3 p : at) out.push_back(w.villagerAt(p));
    return out;
  }
  static glm::vec3 destOf(const DefZone::Destinations& d, const Villager* v) {
    for (const auto& e : d)
      if (e.first.get() == v) return e.second;
    return glm::vec3(NAN);
  }
};

TEST_F(DefZoneTest, RegistryKeepsOrderAndStartsEachVillagerAtItsOwnPlace) {
  auto vs = make({{0, 0, -8}, {2, 0, -8}});
  EXPECT_EQ(w.group->numRegisteredVillagers(), 2);
  EXPECT_TRUE(w.group->isVillagerRegistered(vs[0]));
  EXPECT_LT(glm::distance(w.group->getVillagerDestination(vs[1]), glm::vec3(2, 0, -8)), 0.2f);
  w.group->TryRegisterVillager(vs[0]);
  EXPECT_EQ(w.group->numRegisteredVillagers(), 2) << "registered twice: unchanged";
  w.group->UnristerVillager(vs[0]);
  w.group->UnristerVillager(vs[0]);
  EXPECT_EQ(w.group->numRegisteredVillagers(), 1);
  EXPECT_EQ(w.group->getVillagerDestination(vs[0]), DefZone::kUnregistered);
  vs[1]->notify_will_die(false);
  EXPECT_TRUE(w.group->getCopy_ofRegisteredVillagers().empty()) << "the copy leaves the dying out";
  EXPECT_EQ(w.group->numRegisteredVillagers(), 1) << "the count keeps them";
}

TEST_F(DefZoneTest, OneVillagerGoesExactlyToThePoint) {
  auto vs = make({{3, 0, -9}});
  const auto d = DefZone::assignDestinations_toVillagers({0, 0, -5}, {0, 1, 0}, vs);
  ASSERT_TRUE(d);
  EXPECT_LT(glm::distance(destOf(*d, vs[0]), glm::vec3(0, 0, -5)), 1e-5f);
  EXPECT_FALSE(DefZone::assignDestinations_toVillagers({0, 0, 0}, {0, 1, 0}, {}));
}

TEST_F(DefZoneTest, TwoVillagersStandOnEitherSideOfThePointAlongTheGroupsDirection) {
  // Group mean at z -10, point at z -4: D = (0, 0, -1). The nearer villager is put 1.2 x b x r along D.
  auto vs = make({{-1, 0, -10}, {1, 0, -10.5f}});
  const glm::vec3 P{0, 0, -4};
  const auto d = DefZone::assignDestinations_toVillagers(P, {0, 1, 0}, vs);
  ASSERT_TRUE(d);
  const glm::vec3 nearer = destOf(*d, vs[0]), farther = destOf(*d, vs[1]);
  EXPECT_LT(glm::distance((nearer + farther) * 0.5f, P), 1e-4f) << "centred on the point";
  EXPECT_NEAR(nearer.x, 0.0f, 1e-4f);
  EXPECT_NEAR(farther.x, 0.0f, 1e-4f);
  EXPECT_LT(nearer.z, farther.z) << "the nearer one toward the group's former mean";
  // Spacing 1.2 x b x 0.5 with b in [0.5, 1.5]: 0.3 to 0.9 m.
  EXPECT_GE(farther.z - nearer.z, 0.3f - 1e-4f);
  EXPECT_LE(farther.z - nearer.z, 0.9f + 1e-4f);
}

TEST_F(DefZoneTest, FiveVillagersPairUpOnTheAxisAndOnTheAxisTurnedBySeventyTwoDegrees) {
  auto vs = make({{0, 0, -10}, {0.5f, 0, -10}, {1, 0, -10}, {1.5f, 0, -10}, {2, 0, -10}});
  const glm::vec3 P{-6, 0, -10};  // D = +x from the point toward the group
  const auto d = DefZone::assignDestinations_toVillagers(P, {0, 1, 0}, vs);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->size(), 5u);
  // In the order taken: farthest first (at P before the shift), then two on D, then two on D turned 72.
  const glm::vec3 first = (*d)[0].second;
  auto dir = [&](size_t i) { return glm::normalize((*d)[i].second - first); };
  EXPECT_EQ((*d)[0].first.get(), vs[4]);
  EXPECT_NEAR(glm::dot(dir(1), glm::vec3(1, 0, 0)), 1.0f, 1e-3f);
  EXPECT_NEAR(glm::dot(dir(2), glm::vec3(-1, 0, 0)), 1.0f, 1e-3f);
  const glm::vec3 turned = glm::angleAxis(glm::radians(72.0f), glm::vec3(0, 1, 0)) * glm::vec3(1, 0, 0);
  EXPECT_NEAR(glm::dot(dir(3), turned), 1.0f, 1e-3f);
  EXPECT_NEAR(glm::dot(dir(4), -turned), 1.0f, 1e-3f);
}

TEST_F(DefZoneTest, APointAtTheGroupsMeanSendsEveryoneToIt) {
  auto vs = make({{-1, 0, -8}, {1, 0, -8}});
  const glm::vec3 P{0, 0, -8};
  const auto d = DefZone::assignDestinations_toVillagers(P, {0, 1, 0}, vs);
  ASSERT_TRUE(d);
  for (const auto& e : *d) EXPECT_LT(glm::distance(e.second, P), 1e-5f);
}

TEST_F(DefZoneTest, AtEqualDistancesTheLaterRegisteredIsTakenFirst) {
  auto vs = make({{-2, 0, -8}, {2, 0, -8}});
  const auto d = DefZone::assignDestinations_toVillagers({0, 0, -4}, {0, 1, 0}, vs);
  ASSERT_TRUE(d);
  EXPECT_EQ((*d)[0].first.get(), vs[1]);
}

TEST_F(DefZoneTest, ThreeVillagersTwoAtOnceTheThirdATenthOfASecondLaterAtMost) {
  auto vs = make({{-2, 0, -8}, {0, 0, -9}, {2, 0, -8}});
  w.run(2);
  std::vector<glm::vec3> before;
  for (Villager* v : vs) before.push_back(w.group->getVillagerDestination(v));
  w.group->SetDestinations_forVillagers({0, 0, -14});
  auto changed = [&] {
    int n = 0;
    for (size_t i = 0; i < vs.size(); ++i) n += w.group->getVillagerDestination(vs[i]) != before[i] ? 1 : 0;
    return n;
  };
  EXPECT_EQ(changed(), 2);
  w.run(1);  // 0.017 s: below the shortest pause of 0.04 s
  EXPECT_EQ(changed(), 2);
  w.run(7);  // 0.13 s: beyond the longest pause of 0.1 s
  EXPECT_EQ(changed(), 3);
  EXPECT_FALSE(w.group->isSettingDestinations());
}

TEST_F(DefZoneTest, ANewCommandReplacesTheRemainderOfTheOldOne) {
  auto vs = make({{-2, 0, -8}, {0, 0, -9}, {2, 0, -8}});
  w.run(2);
  w.group->SetDestinations_forVillagers({0, 0, -14});
  w.group->SetDestinations_forVillagers({6, 0, -14});
  w.runSeconds(0.3);
  for (Villager* v : vs) EXPECT_LT(flatDistance(w.group->getVillagerDestination(v), {6, 0, -14}), 2.0f);
}

TEST_F(DefZoneTest, ADyingVillagerIsSkippedByTheDeferredApplication) {
  auto vs = make({{-2, 0, -8}});
  w.run(2);
  const glm::vec3 before = w.group->getVillagerDestination(vs[0]);
  vs[0]->notify_will_die(false);
  w.group->SetDestinations_forVillagers({0, 0, -14});
  w.run(2);
  EXPECT_EQ(w.group->getVillagerDestination(vs[0]), before);
}

// The group keeps its move command's lists from one send to the next: every send must still hand
// out exactly the formation a fresh computation gives for the villagers registered at that moment,
// with nothing left over from a larger group, an interrupted command or a villager that has left.
TEST_F(DefZoneTest, EverySendHandsOutTheFreshFormationOfTheGroupAsItIsThen) {
  auto vs = make({{-2, 0, -8}, {0, 0, -9}, {2, 0, -8}, {1, 0, -10}});
  w.run(2);
  uint64_t seed = 100;
  auto send = [&](glm::vec3 P) {
    const std::vector<Villager*> now = w.group->getCopy_ofRegisteredVillagers();
    Rnd_Nums::seed(seed);
    const auto expected = DefZone::assignDestinations_toVillagers(P, {0, 1, 0}, now);
    Rnd_Nums::seed(seed++);
    w.group->SetDestinations_forVillagers(P);
    return expected;
  };
  auto expectHandedOut = [&](const std::optional<DefZone::Destinations>& expected, const char* what) {
    ASSERT_TRUE(expected) << what;
    EXPECT_FALSE(w.group->isSettingDestinations()) << what;
    EXPECT_EQ(static_cast<size_t>(w.group->numRegisteredVillagers()), expected->size()) << what;
    for (const auto& [v, at] : *expected)
      EXPECT_EQ(w.group->getVillagerDestination(v.get()), at) << what << ": " << v.get()->gameObject().name();
  };
  const auto first = send({0, 0, -14});
  w.runSeconds(0.3);
  expectHandedOut(first, "first send");
  // Interrupted: the first command's remainder is dropped, not handed out after the second.
  send({-3, 0, -13});
  const auto second = send({3, 0, -13});
  w.runSeconds(0.3);
  expectHandedOut(second, "a send replacing an unfinished one");
  // A smaller group: the one who left keeps no place in the lists.
  w.group->UnristerVillager(vs[1]);
  const auto third = send({0, 0, -12});
  w.runSeconds(0.3);
  expectHandedOut(third, "after a villager left");
  EXPECT_EQ(w.group->getVillagerDestination(vs[1]), DefZone::kUnregistered);
  // And a larger one again.
  w.group->TryRegisterVillager(vs[1]);
  const auto fourth = send({2, 0, -15});
  w.runSeconds(0.3);
  expectHandedOut(fourth, "after it came back");
}

struct ClampCase {
  glm::vec2 v, k;
  bool clamped;
  glm::vec2 expected;
};
class ViewClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ViewClamp, DestinationsLeavingTheSidesComeBackIntoTheBand) {
  const auto r = DefZone::forceClampPos_ByViewRect(GetParam().v, GetParam().k);
  ASSERT_EQ(r.has_value(), GetParam().clamped);
  if (!r) return;
  EXPECT_NEAR(r->x, GetParam().expected.x, 1e-5f);
  EXPECT_NEAR(r->y, GetParam().expected.y, 1e-5f);
  EXPECT_TRUE(std::isfinite(r->y));
}
INSTANTIATE_TEST_SUITE_P(
    Table, ViewClamp,
    ::testing::Values(ClampCase{{0.95f, 0.5f}, {0.5f, 0.5f}, true, {0.939f, 0.5f}},  // level with the knight
                      ClampCase{{0.5f, 0.3f}, {0.5f, 0.5f}, false, {}},              // inside the band
                      ClampCase{{0.06f, 0.5f}, {0.5f, 0.5f}, true, {0.061f, 0.5f}},  // exactly on the edge
                      // toward the knight up and left at 45 degrees: y rises by e
                      ClampCase{{1.0f, 0.2f}, {0.5f, 0.7f}, true, {0.939f, 0.26f}},
                      // the knight straight above: |u.x| is 0, y kept (no NaN)
                      ClampCase{{0.97f, 0.2f}, {0.97f, 0.8f}, true, {0.939f, 0.2f}},
                      // the knight on the destination: y kept
                      ClampCase{{0.02f, 0.4f}, {0.02f, 0.4f}, true, {0.061f, 0.4f}}));

TEST_F(DefZoneTest, TheRayHittingNothingGivesTheMeanOfTheDestinations) {
  // A narrow view from 200 m up: the rays of 50 m never reach the field, and villagers 8 m to
  // either side lie beyond the view's sides (its half width is about 6 m).
  w.cam->fieldOfView = 2;
  w.cam->transform().setPosition({0, 200, -8});
  w.cam->transform().setEulerAngles({90, 0, 0});  // straight down, +x to the right
  auto vs = make({{-8, 0, -8}, {8, 0, -8}});
  w.run(2);
  // Both project beyond the sides. In registration order: the first takes the mean of the two
  // stored destinations (x 0); the second the mean of the first's new one and its own (x 4), which
  // lies inside the view.
  EXPECT_LT(flatDistance(w.group->getVillagerDestination(vs[0]), {0, 0, -8}), 1e-3f);
  EXPECT_LT(flatDistance(w.group->getVillagerDestination(vs[1]), {4, 0, -8}), 1e-3f);
}

TEST_F(DefZoneTest, ARestartEmptiesTheGroup) {
  make({{-2, 0, -8}, {2, 0, -8}});
  w.run(2);
  Core::Restart_CurrentScenes();
  EXPECT_EQ(w.group->numRegisteredVillagers(), 0);
}

}  // namespace
}  // namespace hw::test
