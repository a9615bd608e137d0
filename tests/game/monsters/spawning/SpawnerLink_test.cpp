/*
 * Checks how a spawner link carries a deployed monster into the world, from the hand-over to the
 * completion callback. A test usually makes a link and an inactive monster, calls Deploy with the
 * link, then steps frames with w.run and reads the monster's position, its animation flags and
 * spawnCompletions. Deploy reaches the spawn behaviour, which leaves a record with the link; the
 * link works through its records as frames pass and calls back when one is finished. The cases
 * cover arrivals on the link's first step, timed descents along a spline, death or termination on
 * the way, repeated requests, and splines built from content.
 */
#include <gtest/gtest.h>

#include "SpawningWorld.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"

namespace hw::test {
namespace {

// GoogleTest builds a new fixture for each test, so each starts with its own SpawningWorld, whose
// constructor resets the state shared across the process.
class SpawnerLinkTest : public ::testing::Test {
 protected:
  SpawningWorld w;
  /// Deploys a lone monster through the link; returns it.
  SpawnTestMonster* deployThrough(SpawnerLink* link, MonsterSpawner* spawner = nullptr) {
    // Deploy hands the monster to the link at once, but no frame has run when this returns; the
    // caller steps the world itself.
    SpawnTestMonster* m = w.loneMonster();
    m->Deploy(false, spawner, link, true);
    return m;
  }
  // The cast would yield null for another kind of behaviour. Callers use the result unchecked
  // because loneMonster installs a Simple_MonsterSpawnBehavior.
  Simple_MonsterSpawnBehavior* behaviourOf(SpawnTestMonster* m) {
    return dynamic_cast<Simple_MonsterSpawnBehavior*>(m->spawnBehavior());
  }
};

// Pairs a spawn kind with the integer its animation parameter must show. Of the kinds used here
// CrawlOut expects 1 and the other three expect 0.
struct KindCase {
  SpawnType kind;
  int spawnTypeInt;
};
class FirstStepKinds : public SpawnerLinkTest, public ::testing::WithParamInterface<KindCase> {};

// Runs once per KindCase. These kinds need no travel time, so a single step of the link finishes
// the transfer.
TEST_P(FirstStepKinds, CompleteOnTheFirstStepAfterTheHandOver) {
  engine::GameObject* holder = w.world.createObject("holder");
  holder->transform().setPosition({4, 0, 4});
  SpawnerLink* link = w.link(holder, GetParam().kind, {4, 0, 4}, {2, 1, 2});
  // The offset is added to the link's position, so the zone's centre is (4,0,4) + (1,0,0) =
  // (5,0,4).
  link->_zone_offsetPos = {1, 0, 0};
  SpawnTestMonster* m = deployThrough(link);
  Simple_MonsterSpawnBehavior* b = behaviourOf(m);
  // Checked before any frame runs: the stage, the link's record and the animation values are set
  // inside Deploy itself, while completion has to wait for the link's step.
  EXPECT_EQ(b->spawningStage(), MonsterSpawningStage::Appearing_from_SpawnLink);
  EXPECT_EQ(m->spawnCompletions, 0);
  EXPECT_EQ(link->num_currTransferingCreatures(), 1);
  EXPECT_EQ(b->ANIM_spawnTypeInt(), GetParam().spawnTypeInt);
  EXPECT_TRUE(b->ANIM_isSpawnAppearing());
  // The link joins Core's group through its add queue: its first step is in the second frame.
  w.run(1);
  EXPECT_EQ(m->spawnCompletions, 0);
  w.run(1);
  EXPECT_EQ(m->spawnCompletions, 1);
  EXPECT_TRUE(b->spawnCompleted());
  EXPECT_EQ(link->num_currTransferingCreatures(), 0);
  const glm::vec3 p = m->transform().position();
  // The zone is 2 m by 2 m, so its corners lie sqrt(1 + 1), about 1.41 m, from the centre. The 1.5
  // m bound therefore accepts a random point in the zone as well as the exact point of a dig-out.
  EXPECT_LT(glm::distance(p, glm::vec3(5, 0, 4)), 1.5f) << "in the link's zone or at its point";
  w.run(2);
  EXPECT_FALSE(link->isBeingUpdated_byCore()) << "an idle link leaves the frame group";
}
INSTANTIATE_TEST_SUITE_P(Kinds, FirstStepKinds,
                         ::testing::Values(KindCase{SpawnType::InstantSpawnInZone, 0}, KindCase{SpawnType::DigOut, 0},
                                           KindCase{SpawnType::DigOutInZone, 0}, KindCase{SpawnType::CrawlOut, 1}));

TEST_F(SpawnerLinkTest, ADigOutPutsTheCreatureAtItsPointInTheLinksSpace) {
  engine::GameObject* holder = w.world.createObject("holder");
  SpawnerLink* link = w.link(holder, SpawnType::DigOut, {10, 0, 0});
  // A yaw of 90 degrees turns local +z into world +x, so this test fails if the offset is added
  // without the link's rotation: that would give (10,0,2) and not (12,0,0).
  link->gameObject().transform().setEulerAngles({0, 90, 0});
  link->_zone_offsetPos = {0, 0, 2};  // 2 m ahead of the link, which faces +x
  SpawnTestMonster* m = deployThrough(link);
  w.run(2);
  EXPECT_LT(glm::distance(m->transform().position(), glm::vec3(12, 0, 0)), 1e-3f);
}

TEST_F(SpawnerLinkTest, DigOutAppearingFallsAfterItsDurationUnlessDeathCutsItShort) {
  SpawnerLink* link = w.link(w.world.createObject("holder"), SpawnType::DigOut);
  SpawnTestMonster* m = deployThrough(link);
  // Two monsters share the link, so the same frames show the normal end of a dig-out beside one
  // interrupted by death.
  SpawnTestMonster* dying = deployThrough(link);
  w.run(2);
  EXPECT_TRUE(behaviourOf(m)->ANIM_isSpawnAppearing()) << "still appearing after the transfer completed";
  // Death comes after the transfer is over but early in the 0.8 s of appearing: two frames are
  // only about 0.03 s. The urgent-terminate flag must go up, and the timed reset must then leave
  // the appearing flag alone.
  dying->notify_will_die(false);
  w.run(60);  // 1 s, beyond the 0.8 s
  EXPECT_FALSE(behaviourOf(m)->ANIM_isSpawnAppearing());
  EXPECT_FALSE(behaviourOf(m)->ANIM_spawnUrgentTerminate());
  EXPECT_TRUE(behaviourOf(dying)->ANIM_isSpawnAppearing()) << "the reset is skipped";
  EXPECT_TRUE(behaviourOf(dying)->ANIM_spawnUrgentTerminate());
  EXPECT_TRUE(behaviourOf(dying)->spawnLink_was_Terminated());
}

// A spawn animation on "spawn-appearing" (the monster kinds' controllers have the same shape).
constexpr const char* kSpawnController = R"({"format": "hearthward.animator", "version": 1,
  "parameters": [{"name": "spawn-appearing", "type": "bool"}, {"name": "spawn-appearing urgent terminate", "type": "bool"},
                 {"name": "SpawnType int", "type": "int"}],
  "layers": [{"name": "Base Layer", "stateMachine": {"defaultState": "Idle", "states": [
    {"name": "Idle", "length": 1, "loop": true,
     "transitions": [{"to": "Spawn Appear", "conditions": [{"parameter": "spawn-appearing"}], "duration": 0}]},
    {"name": "Spawn Appear", "length": 1,
     "transitions": [{"to": "Idle", "conditions": [{"parameter": "spawn-appearing", "mode": "ifNot"}], "exitTime": 1}]}]}}]})";

/// Deploys the monster through the link from a sequence, as the dispensers do (after the
/// animators' step of that frame); returns the frame of the deploy.
int64_t deployFromASequence(SpawningWorld& w, SpawnTestMonster* m, SpawnerLink* link) {
  // The deploy sits in a sequence of its own, awaited by Next below, so it runs nested inside
  // another sequence. The co_return makes this function a coroutine although it never waits.
  struct Deploy {
    static engine::Sequence run(SpawnTestMonster* monster, SpawnerLink* l) {
      monster->Deploy(false, nullptr, l, true);
      co_return;
    }
  };
  w.run(1);
  // Names the frame that the last run(1) will step. If the count is 1 after the run above, the
  // deploy belongs to frame 2.
  const int64_t frame = w.world.clock().frameCount + 1;
  struct Next {
    static engine::Sequence run(SpawnTestMonster* monster, SpawnerLink* l) {
      // Keeps the deploy out of the startSequence call, so that it happens while the next frame is
      // being stepped.
      co_await engine::NextFrame{};
      co_await Deploy::run(monster, l);
    }
  };
  link->startSequence(Next::run(m, link));
  w.run(1);
  return frame;
}

// Regression: a monster deployed from a dispenser's sequence (after the animators' step) set
// "spawn-appearing" after its animator had stepped, so the spawn animation began a frame late; a
// dig-out's "spawn-appearing" also waited a frame before its 0.8 s. The animation begins in the
// frame the spawn begins, and the dig-out's flag falls 0.8 s later (within the frame that ends it).
TEST_F(SpawnerLinkTest, TheSpawnAnimationBeginsInTheFrameTheSpawnBeginsAndADigOutEndsAfterItsDuration) {
  engine::content::ContentReport report;
  auto controller = engine::animation::AnimatorControllers::fromText(kSpawnController, "spawn test", report);
  ASSERT_TRUE(controller);
  for (SpawnType kind : {SpawnType::InstantSpawnInZone, SpawnType::CrawlOut, SpawnType::DigOut}) {
    SCOPED_TRACE(static_cast<int>(kind));
    SpawnerLink* link = w.link(w.world.createObject("holder"), kind);
    SpawnTestMonster* m = w.loneMonster();
    auto* animator = m->gameObject().addComponent<engine::animation::Animator>();
    animator->setController(controller);
    // loneMonster leaves _animator unset, so it is wired by hand. This must come before the
    // deploy, which raises the appearing flag the controller's transition waits for.
    behaviourOf(m)->_animator = engine::Handle<engine::animation::Animator>(animator);
    const int64_t deployFrame = deployFromASequence(w, m, link);
    ASSERT_EQ(w.world.clock().frameCount, deployFrame);
    ASSERT_TRUE(behaviourOf(m)->ANIM_isSpawnAppearing());
    EXPECT_EQ(std::string(animator->currentStateInfo(0).name), "Spawn Appear") << "in the deploy frame";
    // The clock stands at the deploy frame, so the differences below count from the start of the
    // spawn. The loop gives up after 2 s, so a flag that never falls fails the upper bound instead
    // of hanging the test.
    const double deployedAt = w.world.clock().time;
    while (behaviourOf(m)->ANIM_isSpawnAppearing() && w.world.clock().time < deployedAt + 2) w.run(1);
    const double appearing = w.world.clock().time - deployedAt;
    // A dig-out holds its flag for 0.8 s, the other two kinds until the link's step one frame
    // later. With one frame of slack the accepted ranges are about 0.800 to 0.817 s and 0.017 to
    // 0.033 s.
    const double expected = kind == SpawnType::DigOut ? 0.8 : 1.0 / 60;
    EXPECT_GE(appearing, expected - 1e-6);
    EXPECT_LE(appearing, expected + 1.0 / 60 + 1e-6) << "falls within the frame that ends its time";
  }
}

TEST_F(SpawnerLinkTest, ADescentOfSixMetresTakesAboutSixSeconds) {
  SpawnerLink* link = w.link(w.world.createObject("holder"), SpawnType::Descend);
  link->_spline = engine::Handle<Tarnwick_CubicSpline_GOsOnPoints>(w.straightSpline({0, 6, 0}, {0, 0, 0}));
  SpawnTestMonster* m = deployThrough(link);
  int frames = 0, descentFrames = 0;
  float lastY = 6.0f;
  bool descending = true;
  // The cap of 1200 frames is 20 s of game time, over three times the expected descent, so a
  // transfer that never completes ends in a failed check.
  while (m->spawnCompletions == 0 && frames < 1200) {
    w.run(1);
    ++frames;
    const float y = m->transform().position().y;
    // Skipping here keeps the parked height out of both descentFrames and lastY. The frame still
    // counts towards the cap.
    if (y < -1000.0f) continue;  // still parked: the link has not stepped yet
    ++descentFrames;
    // Once false it stays false, so a single upward move anywhere on the way fails the test. The
    // 1e-4 allows for float rounding.
    descending = descending && y <= lastY + 1e-4f;
    lastY = y;
  }
  // At 1 m/s the 6 m take 360 steps of 1/60 s; a step either way is rounding.
  EXPECT_GE(descentFrames, 330);
  EXPECT_LE(descentFrames, 390);
  EXPECT_TRUE(descending);
  EXPECT_LT(glm::distance(m->transform().position(), glm::vec3(0, 0, 0)), 1e-3f);
}

TEST_F(SpawnerLinkTest, ADescentTurnsFromMarkerToMarker) {
  SpawnerLink* link = w.link(w.world.createObject("holder"), SpawnType::Descend);
  auto* spline = w.straightSpline({0, 4, 0}, {0, 0, 0});
  const auto& entries = spline->gameObjects_onPoints();
  // One entry stands for one curve and holds the markers at its two ends, so a single-curve spline
  // gives exactly one.
  ASSERT_EQ(entries.size(), 1u);
  entries[0].second._p0_GO->transform().setEulerAngles({0, 0, 0});
  entries[0].second._p3_GO->transform().setEulerAngles({0, 90, 0});
  link->_spline = engine::Handle<Tarnwick_CubicSpline_GOsOnPoints>(spline);
  SpawnTestMonster* m = deployThrough(link);
  // At 1 m/s, 120 frames cover 2 m of the 4 m. An even turn from 0 to 90 degrees is then near 45,
  // the middle of the accepted 30 to 60.
  w.run(120);  // half way
  const float yaw = m->transform().eulerAngles().y;
  EXPECT_GT(yaw, 30.0f);
  EXPECT_LT(yaw, 60.0f);
  // Makes 320 frames in total, past the roughly 240 that 4 m need.
  w.run(200);
  ASSERT_EQ(m->spawnCompletions, 1);
  EXPECT_NEAR(m->transform().eulerAngles().y, 90.0f, 1.0f);
}

TEST_F(SpawnerLinkTest, AZeroLengthSplineEndsAtItsEndPointOnTheFirstStep) {
  SpawnerLink* link = w.link(w.world.createObject("holder"), SpawnType::Descend);
  // The last argument authors a length of 0 although the end points are about 3.6 m apart.
  // Progress measured against that length would divide by zero, so the monster has to land
  // straight on the end point.
  link->_spline = engine::Handle<Tarnwick_CubicSpline_GOsOnPoints>(w.straightSpline({0, 3, 0}, {2, 0, 0}, 0));
  SpawnTestMonster* m = deployThrough(link);
  w.run(2);
  EXPECT_EQ(m->spawnCompletions, 1);
  EXPECT_LT(glm::distance(m->transform().position(), glm::vec3(2, 0, 0)), 1e-3f);
}

TEST_F(SpawnerLinkTest, AMonsterThatDiesWhileDescendingStopsAndNeverCompletes) {
  SpawnerLink* link = w.link(w.world.createObject("holder"), SpawnType::Descend);
  link->_spline = engine::Handle<Tarnwick_CubicSpline_GOsOnPoints>(w.straightSpline({0, 6, 0}, {0, 0, 0}));
  SpawnTestMonster* m = deployThrough(link);
  // About 1 s of descent, so the monster is near y = 5 when it dies, which is why the height must
  // still be above 4.
  w.run(60);
  m->notify_will_die(false);
  w.run(1);
  const glm::vec3 stopped = m->transform().position();
  EXPECT_GT(stopped.y, 4.0f);
  // Ten more seconds would be ample to finish the 6 m. The position is compared exactly because a
  // stopped monster must not drift at all, and the link must have dropped its record.
  w.run(600);
  EXPECT_EQ(m->spawnCompletions, 0);
  EXPECT_EQ(m->transform().position(), stopped);
  EXPECT_EQ(link->num_currTransferingCreatures(), 0);
}

TEST_F(SpawnerLinkTest, ADeployWithoutALinkPlacesTheMonsterBackAndCompletesAtOnce) {
  SpawnTestMonster* m = w.loneMonster();
  m->transform().setPosition({7, 0, -3});
  // No frame is run after this, so both the placement and the callback must have happened inside
  // Deploy.
  m->Deploy(false, nullptr, nullptr, true);
  EXPECT_EQ(m->spawnCompletions, 1);
  EXPECT_LT(glm::distance(m->transform().position(), glm::vec3(7, 0, -3)), 1e-3f);
}

TEST_F(SpawnerLinkTest, TheSameCreatureTwiceKeepsItsFirstRecordAndATerminatedOneIsNeverCalled) {
  SpawnerLink* link = w.link(w.world.createObject("holder"), SpawnType::InstantSpawnInZone);
  SpawnTestMonster* a = w.loneMonster();
  SpawnTestMonster* b = w.loneMonster();
  int firstCalls = 0, secondCalls = 0, bCalls = 0;
  // The callbacks capture the counters by reference, which holds because the frames that call them
  // run before this function returns.
  SpawnerLink_TransferData d1{1, engine::Handle<Character>(a), Callback0::lambda(nullptr, [&] { ++firstCalls; }), 0};
  SpawnerLink_TransferData d2{1, engine::Handle<Character>(a), Callback0::lambda(nullptr, [&] { ++secondCalls; }), 0};
  SpawnerLink_TransferData d3{1, engine::Handle<Character>(b), Callback0::lambda(nullptr, [&] { ++bCalls; }), 0};
  link->TransferCreature(d1);
  link->TransferCreature(d2);
  link->TransferCreature(d3);
  // Three requests leave two records: the second one for a is ignored, callback included.
  EXPECT_EQ(link->num_currTransferingCreatures(), 2);
  // Comes before the link has stepped, so b's record goes while its callback is still pending.
  link->TerminateTransfer(b);
  w.run(2);
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(bCalls, 0);
}

TEST_F(SpawnerLinkTest, BeginSpawningTwiceCallsOnlyTheFirstCallback) {
  SpawnerLink* link = w.link(w.world.createObject("holder"), SpawnType::InstantSpawnInZone);
  SpawnTestMonster* m = w.loneMonster();
  m->Deploy(false, nullptr, link, true);  // first begin: the monster's own callback
  int second = 0;
  // No frame has passed since Deploy, so the first spawn is still under way and this request must
  // be dropped together with its callback.
  behaviourOf(m)->BeginSpawning(Callback0::lambda(nullptr, [&] { ++second; }));
  w.run(2);
  EXPECT_EQ(m->spawnCompletions, 1);
  EXPECT_EQ(second, 0);
}

TEST_F(SpawnerLinkTest, ACombinationOfFlagsCarriesNothing) {
  // The combined value equals neither single kind. The link accepts the monster but never moves it
  // on, so its record is still held after 30 frames.
  SpawnerLink* link = w.link(w.world.createObject("holder"), SpawnType::DigOut | SpawnType::Descend);
  SpawnTestMonster* m = deployThrough(link);
  w.run(30);
  EXPECT_EQ(m->spawnCompletions, 0);
  EXPECT_EQ(link->num_currTransferingCreatures(), 1);
}

TEST_F(SpawnerLinkTest, ZoneQueriesTable) {
  SpawnerLink* l = w.link(w.world.createObject("holder"), SpawnType::InstantSpawnInZone, {0, 0, 0}, {3, 9, 4});
  // The area is x times z, 3 * 4 = 12, despite the XY in the name; the height of 9 plays no part.
  EXPECT_FLOAT_EQ(l->GetLocalScale_XY_Area(), 12.0f);
  struct Case {
    SpawnType kind;
    bool instant, spline, zone;
  };
  // The last row shows that the queries differ on combined flags: the instant query finds its flag
  // within the mask, while the spline and zone queries reject the combination.
  for (const Case& c : {Case{SpawnType::InstantSpawnInZone, true, false, true}, Case{SpawnType::DigOutInZone, false, false, true},
                       Case{SpawnType::Descend, false, true, false}, Case{SpawnType::DigOut, false, false, false},
                       Case{SpawnType::InstantSpawnInZone | SpawnType::Descend, true, false, false}}) {
    l->_spawnType = c.kind;
    EXPECT_EQ(l->isForInstantSpawn(), c.instant) << static_cast<int>(c.kind);
    EXPECT_EQ(l->isSpline_SpawnerLink(), c.spline) << static_cast<int>(c.kind);
    EXPECT_EQ(l->isZone_SpawnerLink(), c.zone) << static_cast<int>(c.kind);
  }
  // A zone turned by 90 degrees: its 3 m width lies along z.
  l->_spawnType = SpawnType::InstantSpawnInZone;
  // Zero depth shrinks the zone to a line. Turned by 90 degrees it runs along z, so x stays at the
  // offset of 1 and z stays within half the width, 1.5.
  l->_zone_scale = {3, 1, 0};
  l->_zone_y_rotation = 90;
  l->_zone_offsetPos = {1, 0, 0};
  // The points are random, so many are drawn to give a wrong rotation or range the chance to show.
  for (int i = 0; i < 50; ++i) {
    const glm::vec3 p = l->Rnd_worldPos_inZoneOnNavMesh();
    EXPECT_NEAR(p.x, 1.0f, 1e-4f);
    EXPECT_LE(std::abs(p.z), 1.5f + 1e-4f);
  }
}

TEST_F(SpawnerLinkTest, TheSplineContentFormBuildsCurvesAndTurnedMarkersForADescent) {
  engine::content::ContentReport report;
  auto t = engine::content::Template::fromText("descent spline test", R"({"format": "hearthward.template", "version": 1,
      "root": {"name": "Descent", "position": [1, 0, 0], "components": [{"type": "Tarnwick_CubicSpline_GOsOnPoints",
      "_splineFile": "sample_road", "_markerRotations": [[0, 0, 0], [0, 90, 0], [0, 180, 0], [0, -90, 0]]}]}})",
                                               report);
  ASSERT_TRUE(t) << report.firstLine();
  engine::GameObject* go = t->instantiate(w.world);
  auto* spline = go->getComponent<Tarnwick_CubicSpline_GOsOnPoints>();
  ASSERT_NE(spline, nullptr);
  // Three curves joined end to end have four points, which is why the content lists four marker
  // rotations.
  ASSERT_EQ(spline->curves_count(), 3);
  EXPECT_NEAR(spline->spline_totalCachedLength(), 32.48f, 0.01f);
  ASSERT_EQ(spline->gameObjects_onPoints().size(), 3u);
  engine::GameObject* start = spline->gameObject_fromCurveIx(0, 0);
  // The arguments are the curve index and then its start (0) or end (1). The end of curve 0 is the
  // second point, so it carries the second rotation, 90 degrees.
  engine::GameObject* second = spline->gameObject_fromCurveIx(0, 1);
  engine::GameObject* end = spline->gameObject_fromCurveIx(2, 1);
  ASSERT_TRUE(start && second && end);
  EXPECT_LT(glm::distance(start->transform().position(), glm::vec3(1, 0, 0)), 1e-3f) << "on the first point";
  // The root stands at x = 1 and shifts the whole spline, so this end point is (6,0,-16) in the
  // spline's own space.
  EXPECT_LT(glm::distance(end->transform().position(), glm::vec3(7, 0, -16)), 1e-3f) << "on the end point";
  EXPECT_NEAR(second->transform().eulerAngles().y, 90.0f, 0.5f);
  // The same facing may read as -90 or 270. Adding 360 and taking the remainder turns both into
  // 270.
  EXPECT_NEAR(std::fmod(end->transform().eulerAngles().y + 360.0f, 360.0f), 270.0f, 0.5f);

  // A descent along it ends at its end point, facing as the end marker does.
  SpawnerLink* link = w.link(w.world.createObject("holder"), SpawnType::Descend);
  link->_spline = engine::Handle<Tarnwick_CubicSpline_GOsOnPoints>(spline);
  SpawnTestMonster* m = deployThrough(link);
  // 36 s at 1 m/s is enough for the 32.48 m of the spline.
  w.run(60 * 36);
  ASSERT_EQ(m->spawnCompletions, 1);
  EXPECT_LT(glm::distance(m->transform().position(), glm::vec3(7, 0, -16)), 1e-2f);
}

TEST_F(SpawnerLinkTest, AnUnreadableSplineFileLeavesTheSplineWithoutCurves) {
  engine::content::ContentReport report;
  auto t = engine::content::Template::fromText("bad spline test", R"({"format": "hearthward.template", "version": 1,
      "root": {"name": "Descent", "components": [{"type": "Tarnwick_CubicSpline_GOsOnPoints", "_splineFile": "no such spline"}]}})",
                                               report);
  ASSERT_TRUE(t) << report.firstLine();
  // Capturing starts after the template has been parsed, so the message must come from
  // instantiating it, which is when the spline file is looked up.
  engine::LogCapture log;
  engine::GameObject* go = t->instantiate(w.world);
  auto* spline = go->getComponent<Tarnwick_CubicSpline_GOsOnPoints>();
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->curves_count(), 0);
  EXPECT_TRUE(spline->gameObjects_onPoints().empty());
  EXPECT_TRUE(log.contains("no such spline"));
}

}  // namespace
}  // namespace hw::test
