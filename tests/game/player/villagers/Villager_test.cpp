/*
 * Drives villagers through a simulated world frame by frame and checks what the game's rules leave
 * behind: who is registered with the group, which HUD slot is taken, where a villager stands and
 * what was logged. Villagers come either from villagerAt, which starts one at once, or from a
 * spawner, which makes them disabled and starts them a frame later. Effects such as damage,
 * spawning and movement need frames to pass, so a check usually follows a run of a few frames or
 * seconds. Tests that wait for a villager's end watch a handle, because the raw pointer is dead
 * once the object is destroyed.
 */
#include <gtest/gtest.h>

#include "VillagerWorld.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "game/foundation/settings/Settings.h"
#include "game/scenes/BasicTutorialManager.h"

namespace hw::test {
namespace {

class VillagerTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the group, the panel and the screen mark,
  // which outlive a world as static instances, are reset by the VillagerWorld constructor and
  // destructor around every test.
  VillagerWorld w;
};

// Death -----------------------------------------------------------------------------------------------

TEST_F(VillagerTest, DiesOnItsTimelineCountedAsSavedUntilItsDissolveEnds) {
  Villager* v = w.villagerAt({0, 0, -8});
  // The handle turns false once the villager is destroyed, which lets the loop below end without
  // touching the dead object through v.
  const engine::Handle<Villager> h(v);
  w.run(3);
  ASSERT_EQ(w.slots[0]->GetVillager(), v);
  w.kill(v);
  // The fatal tick lands in the next step; the zero-health event one step later.
  w.run(3);
  ASSERT_TRUE(v->is_will_die());
  const double diedAt = w.world.clock().time;
  EXPECT_EQ(v->villagerLocomotion()->current_state(), VillagerLocomotion::CurrentState::is_dead);
  int frames = 0;
  // The cap of 600 frames, 10 s at 60 frames a second, ends the loop if the villager never goes
  // away. The ASSERT after it then reports the failure instead of the test hanging.
  while (h && frames < 600) {
    EXPECT_EQ(w.group->numRegisteredVillagers(), 1) << "still saved while dying";
    // The group is checked before each frame and the handle after it, so the count must still be 1
    // on the last frame that begins with the villager alive in memory.
    w.run(1);
    ++frames;
  }
  ASSERT_FALSE(h);
  const double lasted = w.world.clock().time - diedAt;
  // 2 s of animation plus the 0.6 s dissolve, give or take the frames of the hand-shake.
  EXPECT_GT(lasted, 2.5);
  EXPECT_LT(lasted, 2.8);
  EXPECT_EQ(w.group->numRegisteredVillagers(), 0);
  EXPECT_TRUE(w.slots[0]->isFree());
}

TEST_F(VillagerTest, ASecondZeroHealthIsIgnoredAndTheDeathCompletesOnce) {
  Villager* v = w.villagerAt({0, 0, -8});
  const engine::Handle<Villager> h(v);
  w.run(3);
  w.kill(v);
  w.run(3);
  ASSERT_TRUE(v->isDeathSequenceRunning());
  // Health has to rise above zero again, or the next kill could not bring about a second fall to
  // zero while the death sequence is still running.
  w.changeHealth(v, 1000000.0f);
  w.run(3);
  // Capture starts after the first death began, so the lines counted below come from the second
  // kill and from the end of the sequence.
  engine::LogCapture log;
  w.kill(v);
  w.run(3);
  // The death takes about 2.6 s from its start, so 3 s carry it through the final destruction,
  // where a missing will-die notice would be logged.
  w.runSeconds(3.0);
  EXPECT_FALSE(h);
  EXPECT_EQ(log.count("you called Destroy on Character without first calling notify_will_die"), 0);
  EXPECT_EQ(w.group->numRegisteredVillagers(), 0);
  int errors = 0;
  // The lines are walked by hand because the level matters here as well as the text: the same
  // words logged as a mere warning would not count.
  for (const engine::LogCapture::Line& line : log.lines())
    if (line.level == engine::LogLevel::Error && line.text.find("villager's DeathSequence was launched as second time!") !=
                                                     std::string::npos)
      ++errors;
  EXPECT_EQ(errors, 1) << "the second zero health is logged once, as an error";
}

TEST_F(VillagerTest, WhilePausedTheDeathWaits) {
  Villager* v = w.villagerAt({0, 0, -8});
  const engine::Handle<Villager> h(v);
  w.run(3);
  w.kill(v);
  w.run(3);
  Core::PauseGame(true);
  // At 1/10000 speed these 5 s of frames add only 0.0005 s of game time, far from the roughly 2.6
  // s the death needs. A wait measured in real time would have finished by now.
  w.run(300);  // 5 s of frames: game time runs at 1/10000 of them
  EXPECT_TRUE(h) << "the death waits in game time";
  Core::PauseGame(false);
  // Once unpaused the sequence picks up where it stood, and 3 s of game time are more than all of
  // it.
  w.runSeconds(3.0);
  EXPECT_FALSE(h);
}

TEST_F(VillagerTest, HitsPulseOnlyWhileAlive) {
  Villager* v = w.villagerAt({0, 0, -8});
  w.run(3);
  // The loss of 10 leaves the villager alive, and one loss must give one pulse. The frames after
  // it give the change time to land, as it does not take effect inside the call.
  w.changeHealth(v, -10);
  w.run(3);
  EXPECT_EQ(v->wasHitPulses(), 1);
}

// Fear ---------------------------------------------------------------------------------------------------

TEST_F(VillagerTest, AMonsterWithinTenMetresScaresIt) {
  // The villager stands at z = -10 and the monster is placed along +z from it, so a distance of
  // 9.9 puts the monster at z = -0.1 and 12 puts it at z = 2.
  Villager* v = w.villagerAt({0, 0, -10});
  engine::GameObject* monster = w.world.createObject("monster body");
  monster->setLayer(engine::Layers::project().nameToLayer("Monster"));
  // The tiny radius keeps the collider's surface close to its centre. At 9.9 m it spans 9.85 to
  // 9.95 m, all inside ten metres, so the result does not hang on whether the surface or the
  // centre is measured.
  monster->addComponent<engine::physics::SphereCollider>()->radius = 0.05f;
  auto* body = monster->addComponent<TestCharacter>();
  (void)body;
  struct Case {
    float distance;
    float target;
  };
  // Near and far alternate, so the target has to rise and fall again twice. A fear that stuck at 1
  // would fail at 12 m.
  for (const Case& c : {Case{9.9f, 1}, Case{12, 0}, Case{4, 1}, Case{30, 0}}) {
    monster->transform().setPosition({0, 0.5f, -10 + c.distance});
    // Physics must learn of the moved collider before the frames run, or the search for monsters
    // could still find it at its former place.
    w.physics.syncTransforms();
    w.run(2);
    EXPECT_EQ(v->scaredTarget(), c.target) << c.distance;
  }
}

// HUD slots ---------------------------------------------------------------------------------------------

TEST_F(VillagerTest, SlotsAreTakenInLayoutOrderAndADeathFreesItsSlotForTheNext) {
  // No frame runs between these calls and the slot checks: Init takes the slot and joins the group
  // by itself, so the order of the calls decides the order of the slots.
  Villager* a = w.villagerAt({-2, 0, -8});
  Villager* b = w.villagerAt({0, 0, -8});
  Villager* c = w.villagerAt({2, 0, -8});
  EXPECT_EQ(w.slots[0]->GetVillager(), a);
  EXPECT_EQ(w.slots[1]->GetVillager(), b);
  EXPECT_EQ(w.slots[2]->GetVillager(), c);
  engine::LogCapture log;
  // The panel has three slots, all taken now, so the fourth villager gets none. That costs it a
  // warning but not its membership of the group.
  Villager* fourth = w.villagerAt({4, 0, -8});
  EXPECT_EQ(log.count("couldn't find a HUD for the villager, perhaps you've spanwed too many villagers?"), 1);
  EXPECT_TRUE(w.group->isVillagerRegistered(fourth)) << "it still joins the group";
  w.run(3);
  w.kill(b);
  w.runSeconds(3.5);
  // The fourth villager is still without a slot, yet the freed one stays empty: a slot is looked
  // for when a villager starts, not when one becomes free.
  EXPECT_TRUE(w.slots[1]->isFree());
  // Slots 0 and 2 are still held by a and c, so the first free one in layout order is slot 1.
  Villager* next = w.villagerAt({0, 0, -9});
  EXPECT_EQ(w.slots[1]->GetVillager(), next);
}

// Spawning -----------------------------------------------------------------------------------------------

TEST_F(VillagerTest, ThreeLinksGiveThreeNamedVillagersOnDifferentLinksRegisteredBeforeTheirFirstStep) {
  // The links stand at x = 0, 6 and 12 on z = -8.
  w.spawner(3);
  w.run(2);  // the spawner's first frame: three villagers made, disabled
  auto made = w.villagers();
  ASSERT_EQ(made.size(), 3u);
  // Between being made and being started the villagers exist but are disabled, and none may be in
  // the group yet. Code that counts villagers through the group does not see them during this
  // frame.
  for (Villager* v : made) EXPECT_FALSE(v->enabled());
  EXPECT_EQ(w.group->numRegisteredVillagers(), 0);
  w.run(1);  // one frame later they start
  std::vector<std::string> names;
  std::vector<int> zone;
  for (Villager* v : made) {
    names.emplace_back(v->gameObject().name());
    EXPECT_TRUE(v->enabled());
    EXPECT_TRUE(w.group->isVillagerRegistered(v));
    EXPECT_TRUE(v->spawnBehavior()->spawnCompleted());
    EXPECT_EQ(v->villagerLocomotion()->current_state(), VillagerLocomotion::CurrentState::idle_or_moving_to_destination);
    const float x = v->transform().position().x;
    // With links 6 m apart, any position within 3 m of a link rounds to that link's index: x = 6.9
    // gives 1.15 and so 1, x = 11.2 gives 1.87 and so 2.
    zone.push_back(static_cast<int>(std::lround(x / 6.0f)));
  }
  // Which villager gets which link is not fixed, so names and zones are sorted and compared as
  // sets.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Villager0", "Villager1", "Villager2"}));
  std::sort(zone.begin(), zone.end());
  EXPECT_EQ(zone, (std::vector<int>{0, 1, 2})) << "each on a different link";
  int slotsTaken = 0;
  for (VillagerHudData* s : w.slots) slotsTaken += s->isFree() ? 0 : 1;
  EXPECT_EQ(slotsTaken, 3);
}

TEST_F(VillagerTest, OneLinkPutsEveryVillagerInItsZone) {
  w.spawner(1, {3, 0, -8});
  w.run(3);
  auto made = w.villagers();
  ASSERT_EQ(made.size(), 3u);
  // A corner of a 2 m by 2 m square lies about 1.41 m from its centre, so 1.5 m takes in the whole
  // zone around the link and little more.
  for (Villager* v : made) EXPECT_LT(flatDistance(v->transform().position(), {3, 0, -8}), 1.5f);
}

TEST_F(VillagerTest, ASpawnerWithoutLinksLogsAndMakesNone) {
  // Capture must begin before the spawner exists, so that a line logged at its creation is counted
  // as well as one from its first frames.
  engine::LogCapture log;
  w.spawner(0);
  w.run(3);
  EXPECT_TRUE(w.villagers().empty());
  EXPECT_EQ(log.count("no spawner links to spawn the villager from. Called from villager spawner"), 1);
}

// Regression: a spawner whose villager template was its own spawn template made three copies of
// itself per copy, every frame after, without end.
TEST_F(VillagerTest, AVillagerTemplateThatCarriesASpawnerIsRefusedWithOneLine) {
  engine::content::ContentReport report;
  // The spawner inside this template names the very template it is part of. The reference goes by
  // name, so the template has to be remembered under that name before it is instantiated.
  auto t = engine::content::Template::fromText("self-spawning villagers", R"({"format": "hearthward.template",
    "version": 1, "root": {"name": "Spawns", "children": [{"name": "Villager Spawner", "components": [
      {"type": "VillagerSpawner", "villagerPrefab": "self-spawning villagers"}],
      "children": [{"name": "link", "components": [{"type": "SpawnerLink"}]}]}]}})",
                                               report);
  ASSERT_TRUE(t) << report.firstLine();
  const engine::content::Template* self = engine::content::Template::remember(std::move(t));
  engine::LogCapture log;
  ASSERT_NE(self->instantiate(w.world), nullptr);
  // Thirty frames leave room for many generations of copies, so a loop would show clearly in the
  // count of spawners. They also show that the refusal is logged once and not on each frame.
  w.run(30);
  EXPECT_EQ(w.world.findAll<VillagerSpawner>(true).size(), 1u) << "no copy of the spawner was made";
  EXPECT_TRUE(w.villagers().empty());
  EXPECT_EQ(log.count("VillagerSpawner 'Villager Spawner': the villager template \"self-spawning villagers\" carries a "
                      "spawner (each copy would spawn copies again); no villager is created"),
            1);
}

// The template is looked at when the spawner is made (the scene's load) and again only when the
// name it gives has changed since: one named after the spawner was made is still refused.
TEST_F(VillagerTest, ATemplateNamedAfterTheSpawnerWasMadeIsLookedAtAgain) {
  engine::content::ContentReport report;
  auto t = engine::content::Template::fromText("villagers that spawn again", R"({"format": "hearthward.template",
    "version": 1, "root": {"name": "Spawns", "children": [{"name": "Inner Spawner", "components": [
      {"type": "VillagerSpawner", "villagerPrefab": "villagers that spawn again"}],
      "children": [{"name": "link", "components": [{"type": "SpawnerLink"}]}]}]}})",
                                               report);
  ASSERT_TRUE(t) << report.firstLine();
  engine::content::Template::remember(std::move(t));
  // Created inactive, so the spawner is not made until setActive below, when its template name and
  // its link are already in place.
  engine::GameObject* go = w.world.createObject("late spawner", nullptr, false);
  auto* s = go->addComponent<VillagerSpawner>();
  s->villagerPrefab = engine::AssetRef<engine::content::Template>(VillagerWorld::kTemplate);
  w.link(go, SpawnType::InstantSpawnInZone, {0, 0, -8}, {2, 1, 2});
  go->setActive(true);  // made: the plain villager template is looked at
  // The name changes after the first look but before any frame has run, so the spawner must notice
  // the change when it comes to spawn.
  s->villagerPrefab = engine::AssetRef<engine::content::Template>("villagers that spawn again");
  engine::LogCapture log;
  w.run(3);
  EXPECT_TRUE(w.villagers().empty());
  EXPECT_EQ(log.count("VillagerSpawner 'late spawner': the villager template \"villagers that spawn again\" carries a "
                      "spawner (each copy would spawn copies again); no villager is created"),
            1);
}

TEST_F(VillagerTest, ARestartMakesAFreshSetThatTakesTheSlotsFromTheFirst) {
  // Two links still give three villagers: the number made does not follow the number of links, and
  // a link is used again when there are too few.
  w.spawner(2);
  w.run(3);
  ASSERT_EQ(w.group->numRegisteredVillagers(), 3);
  std::vector<engine::Handle<Villager>> old;
  for (Villager* v : w.villagers()) old.emplace_back(v);
  Core::Restart_CurrentScenes();
  // No frame has run since the restart, so the group is emptied within the call itself. The old
  // objects are checked only after the next frames.
  EXPECT_EQ(w.group->numRegisteredVillagers(), 0);
  w.run(2);
  for (const auto& h : old) EXPECT_FALSE(h);
  EXPECT_EQ(w.group->numRegisteredVillagers(), 3);
  // There are as many slots as villagers, so the new set can fill all three only if the first set
  // gave its own back.
  for (VillagerHudData* s : w.slots) EXPECT_FALSE(s->isFree());
}

TEST_F(VillagerTest, NewVillagersAreProtectedByTheMonstersAlreadyThere) {
  // The monster is there before any villager, so the link between them has to be made from the
  // villager's side when it starts.
  auto m = w.deployed({20, 0, 20}, false);
  w.spawner(1);
  w.run(3);
  ASSERT_NE(m.brain->aggroHolder(), nullptr);
  EXPECT_EQ(m.brain->aggroHolder()->numProtectedChars(), 3);
}

// Following ------------------------------------------------------------------------------------------------

TEST_F(VillagerTest, ThreeVillagersFollowAMoveCommandIntoFormation) {
  // The links lie at x = -6, 0 and 6 on z = -16, about 10 to 13 m from P. At 3 m/s the longest
  // walk takes under 5 s, so 12 s leave ample time.
  w.spawner(3, {-6, 0, -16});
  w.run(3);
  const glm::vec3 P{2, 0, -6};
  auto made = w.villagers();
  ASSERT_EQ(made.size(), 3u);
  std::vector<float> startDistance;
  for (Villager* v : made) startDistance.push_back(flatDistance(v->transform().position(), P));
  w.group->SetDestinations_forVillagers(P);
  w.runSeconds(12.0);
  glm::vec3 mean(0);
  for (size_t i = 0; i < made.size(); ++i) {
    const glm::vec3 pos = made[i]->transform().position();
    const glm::vec3 dest = w.group->getVillagerDestination(made[i]);
    // The mover stops within its end distance (0.2 m) of its goal; 1 m leaves room for slowing down.
    EXPECT_LT(flatDistance(pos, dest), 1.0f) << made[i]->gameObject().name();
    // A place up to 0.9 m from P plus the 1 m allowed above gives 1.9 m, while a quarter of even
    // the shortest start distance, about 9 m, is over 2.2 m.
    EXPECT_LT(flatDistance(pos, P), 0.25f * startDistance[i]) << "most of the way covered";
    mean += pos / 3.0f;
  }
  // The formation is centred on the touched point; each place lies within 1.2 x 1.5 x 0.5 m of it.
  EXPECT_LT(flatDistance(mean, P), 1.2f);
}

// Each villager searches its paths into one path object it keeps: a new search must follow the new
// goal only, whether the last path was walked to its end or cut short by the next send.
TEST_F(VillagerTest, SuccessiveSendsEachLeadToTheirOwnFormation) {
  w.spawner(3, {-6, 0, -16});
  w.run(3);
  auto made = w.villagers();
  ASSERT_EQ(made.size(), 3u);
  auto expectWalkedTo = [&](glm::vec3 P, const char* what) {
    for (Villager* v : made) {
      const glm::vec3 dest = w.group->getVillagerDestination(v);
      const engine::navigation::NavMover* m = v->navAgentComponent();
      // A failed ASSERT leaves only this lambda, not the test. That is enough to keep
      // pathCorners().back() from being read on an empty path, and it needs the lambda to return
      // void.
      ASSERT_TRUE(m->hasPath()) << what;
      EXPECT_LT(flatDistance(m->pathCorners().back(), dest), 0.6f) << what << ": the path ends at its own place";
      EXPECT_LT(flatDistance(v->transform().position(), dest), 1.0f) << what << ": " << v->gameObject().name();
      EXPECT_LT(flatDistance(dest, P), 2.0f) << what;
    }
  };
  // Through the gap in the wall and back again: each path bends differently.
  const glm::vec3 north{2, 0, 6}, south{-4, 0, -10};
  w.group->SetDestinations_forVillagers(north);
  w.runSeconds(12.0);
  expectWalkedTo(north, "walked to the end");
  w.group->SetDestinations_forVillagers(south);
  // In 1 s a villager covers at most 3 m of the roughly 17 m to the south goal, so it is still
  // north of the wall when the next send replaces its path.
  w.runSeconds(1.0);
  w.group->SetDestinations_forVillagers({6, 0, -14});  // cut short halfway
  w.runSeconds(12.0);
  expectWalkedTo({6, 0, -14}, "after a send cut the last one short");
  w.group->SetDestinations_forVillagers(north);
  w.runSeconds(12.0);
  expectWalkedTo(north, "back through the gap");
}

// Regression: the "already heading there" test compared the end of the path with the destination;
// a destination off the villagers' ground gives a path that ends short of it, so the villager asked
// for a new path every frame. It heads for the destination it set, wherever its path ends.
TEST_F(VillagerTest, AVillagerSentWhereItCannotStandAsksForOnePathOnly) {
  Villager* v = w.villagerAt({0, 0, -8});
  w.run(3);
  int framesWithARequest = 0;
  // Counted in the late phase just before the queued requests are computed.
  const int hook = w.world.addHook(engine::FramePhase::Late,
                                   static_cast<engine::HookOrder>(static_cast<int>(engine::HookOrder::Navigation) - 1),
                                   [&](engine::World&) { framesWithARequest += w.nav.queuedCount() > 0 ? 1 : 0; });
  const glm::vec3 inSpawnArea{-15, 0, 15};  // tag 2: not the villagers' ground
  w.group->SetDestinations_forVillagers(inSpawnArea);
  w.runSeconds(1.0);
  // The hook holds references to this test's locals, while the world belongs to the fixture and
  // outlives the test body, so the hook has to go before the function returns.
  w.world.removeHook(hook);
  const engine::navigation::NavMover* m = v->navAgentComponent();
  ASSERT_TRUE(m->hasPath());
  EXPECT_GT(flatDistance(m->pathCorners().back(), w.group->getVillagerDestination(v)), 1.0f)
      << "the path ends where the villager may stand, short of its destination";
  // One second is about 60 frames, so asking again on each of them would give a count near 60.
  EXPECT_EQ(framesWithARequest, 1) << "one path for one destination";
}

TEST_F(VillagerTest, AnUnregisteredVillagerDoesNotMove) {
  Villager* v = w.villagerAt({0, 0, -8});
  w.run(3);
  w.group->UnristerVillager(v);
  const glm::vec3 before = v->transform().position();
  w.runSeconds(2.0);
  // At 3 m/s a moving villager could cover 6 m in these 2 s, so a tenth of a millimetre allows for
  // rounding only.
  EXPECT_LT(glm::distance(v->transform().position(), before), 1e-4f);
}

// Idle variants ---------------------------------------------------------------------------------------------

TEST_F(VillagerTest, AboutOneUprightMoveStartInFivePicksTheLookAround) {
  auto* r = w.world.createObject("receiver")->addComponent<VillagerAnimEvents_Receiver>();
  int ones = 0;
  for (int i = 0; i < 2000; ++i) {
    r->OnAnimUprightMove_animBegan({}, "x");
    // The index serves as its own counter: 0 adds nothing and 1 adds one, so the sum is the number
    // of look-arounds.
    ones += r->lastIdleSpecialIx();
  }
  // Expected 380 of 2000 (spread about 18).
  EXPECT_GT(ones, 300);
  EXPECT_LT(ones, 460);
}

// Screen mark -------------------------------------------------------------------------------------------------

class ScreenMarkTest : public VillagerTest {
 protected:
  ScreenMarkTest() {
    engine::GameObject* go = w.world.createObject("mark");
    rect = go->addComponent<engine::ui::RectTransform>();
    visible = w.world.createObject("mark image", go);
    mark = go->addComponent<Villager_UI_ScreenMark>();
    // The object to be switched off is a child and not the mark's own object, so hiding it leaves
    // the mark's component active and able to show it again.
    mark->_disable_ifPaused = engine::Handle<engine::GameObject>(visible);
    mark->_movable_transf = engine::Handle<engine::ui::RectTransform>(rect);
    Settings::villager_UImakerSize(1.0f);
  }
  // The derived destructor runs before the fixture's world is torn down. Size and pause are global
  // state, so a value left here, such as the 0.7 set below, would leak into the next test.
  ~ScreenMarkTest() override {
    Settings::villager_UImakerSize(1.0f);
    Core::PauseGame(false);
  }
  Villager_UI_ScreenMark* mark = nullptr;
  engine::ui::RectTransform* rect = nullptr;
  engine::GameObject* visible = nullptr;
};

// Goes through the reasons for hiding one at a time and returns to a shown mark before the next,
// so that each hidden result has a single cause.
TEST_F(ScreenMarkTest, HideTable) {
  w.run(2);
  mark->MoveVillager_UI_Mark();
  EXPECT_FALSE(mark->isShown()) << "no villager";
  Villager* v = w.villagerAt({0, 0, -8});
  w.run(2);
  EXPECT_TRUE(mark->isShown());
  // The mark aims 1 m above the villagers' average position, and the viewport coordinates of that
  // point become the anchor of the rectangle.
  const glm::vec3 vp = w.cam->worldToViewportPoint(w.group->getVillagers_AveragePos() + glm::vec3(0, 1, 0));
  EXPECT_NEAR(rect->anchorMin().x, vp.x, 1e-4f);
  EXPECT_NEAR(rect->anchorMin().y, vp.y, 1e-4f);

  Settings::villager_UImakerSize(Villager_UI_ScreenMark::kMinSize);
  w.run(1);
  EXPECT_FALSE(mark->isShown()) << "size at the minimum";
  Settings::villager_UImakerSize(0.7f);
  w.run(1);
  EXPECT_TRUE(mark->isShown());
  EXPECT_NEAR(rect->transform().localScale().x, 0.7f, 1e-5f);

  Core::PauseGame(true);
  // Pausing hides the mark within the call, with no frame in between.
  EXPECT_FALSE(mark->isShown()) << "paused";
  // The lock is taken while the pause still holds, so the two overlap. Ending the pause must not
  // show the mark until this second owner has let go too.
  mark->keepHidden_lock.Lock(&w.world);  // the tutorial's hold
  Core::PauseGame(false);
  w.run(1);
  EXPECT_FALSE(mark->isShown()) << "held by another owner";
  mark->keepHidden_lock.quit_the_lock(&w.world);
  w.run(1);
  EXPECT_TRUE(mark->isShown());

  // The camera now looks along -z from z = -60, which leaves the villager at z = -8 some 52 m
  // behind it.
  w.cam->transform().setPosition({0, 30, -60});
  w.cam->transform().lookAt({0, 30, -100});  // the villagers behind it
  w.run(1);
  EXPECT_FALSE(mark->isShown()) << "behind the camera";
  (void)v;
}

}  // namespace
}  // namespace hw::test
