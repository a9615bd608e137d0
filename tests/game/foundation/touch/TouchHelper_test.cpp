#include "game/foundation/touch/TouchHelper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/world.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

using engine::TouchPhase;
using Log = std::vector<std::string>;

engine::Touch T(int id, float x, float y, TouchPhase phase) { return {id, {x, y}, {0, 0}, phase}; }

/// A tracker that plays a list of platform readings keyed by frame (frames not listed have no
/// touch and no mouse button).
class ScriptedTracker : public TouchHelper {
 public:
  std::map<int64_t, PlatformTouches> frames;

 protected:
  void readPlatform(PlatformTouches& out) override {
    auto it = frames.find(world().clock().frameCount);
    out = it != frames.end() ? it->second : PlatformTouches{};
    out.screenWidth = 1000;
    out.dpi = 100;
    out.unscaledTime = static_cast<float>(world().clock().unscaledTime);
  }
};

std::string at(const TouchInfoRef& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d@%g,%g", t->touchID, t->mostRecent_pixelPos.x, t->mostRecent_pixelPos.y);
  return buf;
}

/// Writes every notification it gets into a shared log; optional extra actions run inside.
struct Recorder : engine::Component {
  Log* log = nullptr;
  std::string name;
  std::function<void(const TouchInfoRef&)> alsoOnDown, alsoOnUp;
  void down(const TouchInfoRef& t) {
    log->push_back(name + ".down " + std::to_string(t->touchID));
    if (alsoOnDown) alsoOnDown(t);
  }
  void up(const TouchInfoRef& t) {
    log->push_back(name + ".up " + at(t));
    if (alsoOnUp) alsoOnUp(t);
  }
  void once(const TouchInfoRef& t) { log->push_back(name + ".once " + std::to_string(t->touchID)); }
  void end(const TouchInfoRef& t) { log->push_back(name + ".end " + std::to_string(t->touchID)); }
  void lastUp(const TouchInfoRef& t) {
    TouchHelper* tracker = TouchHelper::instance();
    log->push_back(name + ".lastUp " + std::to_string(t->touchID) + " peak " +
                   (tracker ? std::to_string(tracker->maxNumTouches_recentInteraction()) : "-"));
  }
  TouchInfoArg_FuncPtr cb(void (Recorder::*m)(const TouchInfoRef&)) { return TouchInfoArg_FuncPtr(this, m); }
};

struct TouchFixture : ::testing::Test {
  Log log;  // declared first: outlives the world and the tracker's farewell calls
  test::GameWorld w;

  template <class Tracker = ScriptedTracker>
  Tracker* makeTracker() {
    return w.world.createObject("Touch")->addComponent<Tracker>();
  }
  Recorder* recorder(const std::string& name) {
    auto* r = w.world.createObject(name)->addComponent<Recorder>();
    r->log = &log;
    r->name = name;
    return r;
  }
  /// Runs frames up to and including `frame`; returns what was logged on the way.
  Log runTo(int64_t frame) {
    log.clear();
    while (w.world.clock().frameCount < frame) w.run(1);
    return log;
  }
};

TouchHelper::PlatformTouches touches(std::vector<engine::Touch> list) {
  TouchHelper::PlatformTouches p;
  p.touches = std::move(list);
  return p;
}
TouchHelper::PlatformTouches mouse(std::array<bool, 3> held, std::array<bool, 3> down, glm::vec2 pos) {
  TouchHelper::PlatformTouches p;
  p.mouseHeld = held;
  p.mouseDown = down;
  p.mousePosition = pos;
  return p;
}

// One interaction from first finger to the mouse, with every notification of every refresh.
TEST_F(TouchFixture, AScriptedInteractionNotifiesInTheDocumentedOrder) {
  auto* tracker = makeTracker();
  Recorder* A = recorder("A");
  Recorder* B = recorder("B");
  Recorder* C = recorder("C");
  using R = Recorder;

  tracker->frames[2] = touches({T(1, 100, 100, TouchPhase::Began), T(2, 200, 100, TouchPhase::Began)});
  tracker->frames[3] = touches(
      {T(1, 130, 140, TouchPhase::Moved), T(2, 200, 100, TouchPhase::Stationary), T(3, 300, 300, TouchPhase::Began)});
  // Finger 2 lifts and lands again in the same frame; finger 1 lifts somewhere else.
  tracker->frames[4] = touches({T(1, 160, 180, TouchPhase::Ended), T(2, 200, 100, TouchPhase::Ended),
                                T(3, 300, 300, TouchPhase::Stationary), T(2, 50, 50, TouchPhase::Began)});
  tracker->frames[5] = touches({T(3, 300, 300, TouchPhase::Ended), T(2, 55, 50, TouchPhase::Canceled)});
  // frame 6: nothing at all
  tracker->frames[7] = mouse({true, false, false}, {true, false, false}, {10, 20});
  tracker->frames[8] = mouse({true, true, false}, {false, true, false}, {15, 25});
  tracker->frames[9] = touches({T(5, 400, 400, TouchPhase::Began)});
  tracker->frames[9].mouseHeld = {false, true, true};
  tracker->frames[9].mouseDown = {false, false, true};  // ignored: the platform reports a touch

  tracker->OnAnyTouchDown(A->cb(&R::down));
  tracker->OnAnyTouchDown(A->cb(&R::down));  // twice: still told once per touch
  tracker->OnAnyTouchUp(A->cb(&R::up));
  tracker->OnAnyTouchDown_ONCE(B->cb(&R::once));
  tracker->OnLastTouchUp(A->cb(&R::lastUp));
  tracker->OnTouchUp_ONCE(A->cb(&R::end), 1);     // no touch 1 yet: waits for one
  tracker->rmv_OnAnyTouchUp(B->cb(&R::up));       // removal requested before the addition
  tracker->OnAnyTouchUp(B->cb(&R::up));           // ... still ends up unsubscribed
  tracker->rmv_OnLastTouchUp(B->cb(&R::lastUp));  // never subscribed: nothing happens

  TouchInfoRef first;
  A->alsoOnDown = [&](const TouchInfoRef& t) {
    if (t->touchID != 1 || first) return;
    first = t;
    tracker->OnAnyTouchDown(C->cb(&R::down));  // during a refresh: from the next one on
    log.push_back(tracker->getCurrent_TouchInfo_forTouch(1) == t ? "query sees 1" : "query misses 1");
  };
  A->alsoOnUp = [&](const TouchInfoRef& t) {
    if (t->touchID == 1) tracker->rmv_OnAnyTouchDown(C->cb(&R::down));  // still told for the rest of this refresh
    if (t->touchID == 3) tracker->OnAnyTouchDown_ONCE(B->cb(&R::once));
  };

  EXPECT_EQ(runTo(1), Log{});  // Core first runs the tracker's refresh in frame 2
  EXPECT_EQ(runTo(2), (Log{"A.down 1", "query sees 1", "B.once 1", "A.down 2", "B.once 2"}));
  EXPECT_EQ(tracker->maxNumTouches_recentInteraction(), 2);

  EXPECT_EQ(runTo(3), (Log{"A.down 3", "C.down 3"}));
  EXPECT_EQ(first->mostRecent_pixelPos, glm::vec2(130, 140));
  EXPECT_FLOAT_EQ(first->totalMovedDist_rel_screenWidth, 0.05f);  // 50 px of a 1000 px screen
  EXPECT_FLOAT_EQ(first->startPosToRecent_inchesMoved(), 0.5f);   // 50 px at 100 dpi
  EXPECT_EQ(tracker->maxNumTouches_recentInteraction(), 3);
  tracker->OnTouchUp_ONCE(B->cb(&R::end), 3);

  // Ends first (the lift position is not recorded), then the reused id begins again.
  EXPECT_EQ(runTo(4), (Log{"A.up 1@130,140", "A.end 1", "A.up 2@200,100", "A.down 2", "C.down 2"}));
  TouchInfoRef second = tracker->getCurrent_TouchInfo_forTouch(2);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->start_pixelPos, glm::vec2(50, 50));
  EXPECT_EQ(second->totalMovedDist_rel_screenWidth, 0.0f);   // began in this refresh
  EXPECT_EQ(tracker->maxNumTouches_recentInteraction(), 4);  // the platform reported four

  // Both lift: in the order they began, the last-up once with the first of them, peak still held.
  EXPECT_EQ(runTo(5), (Log{"A.up 3@300,300", "B.end 3", "A.up 2@50,50", "A.lastUp 3 peak 4"}));
  EXPECT_EQ(runTo(6), Log{});
  EXPECT_EQ(tracker->maxNumTouches_recentInteraction(), 0);

  // The mouse: a press begins a touch that ends at the next refresh, even while held.
  EXPECT_EQ(runTo(7), (Log{"A.down -1", "B.once -1"}));
  EXPECT_EQ(runTo(8), (Log{"A.up -1@10,20", "A.lastUp -1 peak 1", "A.down -2"}));
  EXPECT_EQ(tracker->maxNumTouches_recentInteraction(), 2);  // two buttons held
  EXPECT_EQ(runTo(9), (Log{"A.up -2@15,25", "A.lastUp -2 peak 2", "A.down 5"}));
  EXPECT_EQ(runTo(10), (Log{"A.up 5@400,400", "A.lastUp 5 peak 2"}));
  EXPECT_EQ(tracker->getCurrent_TouchInfo_forTouch(-3), nullptr);
}

// The tracker on the engine's own input: scripted events through the world's input phase.
TEST_F(TouchFixture, EngineInputDrivesTheTrackerAndAnEarlyQueryRefreshesOnlyOnce) {
  auto* tracker = makeTracker<TouchHelper>();
  Recorder* A = recorder("A");
  tracker->OnAnyTouchDown(A->cb(&Recorder::down));
  tracker->OnAnyTouchUp(A->cb(&Recorder::up));
  engine::ScriptedInput script;
  script.fingerDown(3, 7, {10, 10});
  script.fingerMove(4, 7, {20, 10});
  script.fingerUp(5, 7, {90, 10});
  script.at(7, {engine::InputEvent::Kind::MouseDown, 0, {5, 5}, {}});
  script.at(9, {engine::InputEvent::Kind::MouseUp, 0, {5, 5}, {}});
  w.world.addHook(engine::FramePhase::Input,
                  [&](engine::World& world) { script.feed(world.input(), world.clock().frameCount); });
  // Runs after the input is applied and before Core's group: a query here reads this frame.
  w.world.addHook(engine::FramePhase::Fixed, [&](engine::World& world) {
    if (world.clock().frameCount == 3)
      log.push_back(tracker->getCurrent_TouchInfo_forTouch(7) ? "early query sees 7" : "missed");
  });

  EXPECT_EQ(runTo(3), (Log{"A.down 7", "early query sees 7"}));
  EXPECT_EQ(runTo(4), Log{});
  EXPECT_EQ(runTo(5), (Log{"A.up 7@20,10"}));  // the position of the last frame it was active
  EXPECT_EQ(runTo(7), (Log{"A.down -1"}));
  EXPECT_EQ(runTo(8), (Log{"A.up -1@5,5"}));
  EXPECT_EQ(tracker->maxNumTouches_recentInteraction(), 1);  // the button is still held
  EXPECT_EQ(runTo(10), Log{});
  EXPECT_EQ(tracker->maxNumTouches_recentInteraction(), 0);
}

TEST_F(TouchFixture, DestroyingTheTrackerLiftsItsTouchesForTheUpListenersOnly) {
  auto* tracker = makeTracker();
  Recorder* A = recorder("A");
  tracker->frames[2] = touches({T(1, 1, 1, TouchPhase::Began), T(2, 2, 2, TouchPhase::Began)});
  tracker->frames[3] = touches({T(1, 1, 1, TouchPhase::Stationary), T(2, 2, 2, TouchPhase::Stationary)});
  tracker->OnAnyTouchUp(A->cb(&Recorder::up));
  tracker->OnLastTouchUp(A->cb(&Recorder::lastUp));
  tracker->OnTouchUp_ONCE(A->cb(&Recorder::end), 1);
  runTo(2);
  log.clear();
  w.world.destroy(&tracker->gameObject());
  EXPECT_EQ(TouchHelper::instance(), nullptr);  // at once, so the next scene's tracker can claim it
  w.run(1);
  EXPECT_EQ(log, (Log{"A.up 1@1,1", "A.up 2@2,2", "A.lastUp 2 peak -"}));
}

TEST_F(TouchFixture, ASecondTrackerDestroysItsOwnObjectAndTheFirstIsKeptAcrossLoads) {
  engine::GameObject* parent = w.world.createObject("SceneRoot");
  auto* first = w.world.createObject("Touch", parent)->addComponent<ScriptedTracker>();
  EXPECT_EQ(TouchHelper::instance(), first);
  EXPECT_EQ(first->gameObject().parent(), nullptr);
  EXPECT_EQ(first->gameObject().scene(), w.world.keptScene());
  auto* secondObject = w.world.createObject("Touch 2");
  secondObject->addComponent<ScriptedTracker>();
  EXPECT_FALSE(secondObject->alive());
  EXPECT_EQ(TouchHelper::instance(), first);
  w.run(2);
  EXPECT_EQ(TouchHelper::instance(), first);
}

TEST_F(TouchFixture, TouchesAreFoundByTheirLatestScreenPoint) {
  auto* tracker = makeTracker();
  tracker->frames[1] =
      touches({T(4, 10, 10, TouchPhase::Began), T(5, 30, 30, TouchPhase::Began), T(6, 10, 10, TouchPhase::Began)});
  w.run(1);
  struct Case {
    glm::vec2 point;
    std::vector<int> ids;
  };
  for (const Case& c : std::vector<Case>{{{10, 10}, {4, 6}},
                                         {{10.000001f, 10}, {4, 6}},  // within 1e-10 px squared
                                         {{10.0001f, 10}, {}},
                                         {{30, 30}, {5}},
                                         {{0, 0}, {}}}) {
    SCOPED_TRACE(c.point.x);
    std::vector<int> ids;
    for (const auto& t : tracker->getAllTouches_fromScreenCoord(c.point)) ids.push_back(t->touchID);
    EXPECT_EQ(ids, c.ids);
    TouchInfoRef firstHit = tracker->tryGetTouch_fromScreenCoord(c.point);
    EXPECT_EQ(firstHit ? firstHit->touchID : 0, c.ids.empty() ? 0 : c.ids.front());
  }
  EXPECT_EQ(tracker->getCurrent_TouchInfo_forTouch(99), nullptr);
}

TEST_F(TouchFixture, RemovedEndCallbacksLeaveAnEmptyEntryThatALaterOneFills) {
  auto* tracker = makeTracker();
  Recorder* A = recorder("A");
  Recorder* B = recorder("B");
  tracker->frames[2] = touches({T(1, 0, 0, TouchPhase::Began)});
  tracker->frames[3] = touches({T(1, 0, 0, TouchPhase::Ended)});
  tracker->frames[4] = touches({T(1, 0, 0, TouchPhase::Began)});
  tracker->frames[5] = touches({T(1, 0, 0, TouchPhase::Ended)});
  tracker->OnTouchUp_ONCE(A->cb(&Recorder::end), 1);
  tracker->OnTouchUp_ONCE(B->cb(&Recorder::end), 1);
  tracker->OnTouchUp_ONCE(A->cb(&Recorder::end), 1);  // already a member: once
  tracker->rmv_OnTouchUp(1, B->cb(&Recorder::end));
  EXPECT_EQ(runTo(3), (Log{"A.end 1"}));  // then dropped with its entry
  tracker->OnTouchUp_ONCE(A->cb(&Recorder::end), 1);
  tracker->rmv_OnTouchUp(1, A->cb(&Recorder::end));  // the entry stays, empty
  tracker->OnTouchUp_ONCE(B->cb(&Recorder::end), 2);
  tracker->rmv_OnTouchUp(7, B->cb(&Recorder::end));  // no entry: nothing
  EXPECT_EQ(runTo(4), Log{});
  tracker->OnTouchUp_ONCE(B->cb(&Recorder::end), 1);
  EXPECT_EQ(runTo(5), (Log{"B.end 1"}));
}

// The one-shot end lists live in entries made at creation; an emptied one is taken by the next id
// that needs one. More ids than entries, and entries changing hands, must still tell each ending
// touch its own callbacks only.
TEST_F(TouchFixture, EndCallbacksOfManyIdsAndOfIdsTakingEmptiedEntriesReachOnlyTheirOwnTouch) {
  auto* tracker = makeTracker();
  Recorder* A = recorder("A");
  Recorder* B = recorder("B");
  std::vector<engine::Touch> began, firstEnd, secondFrame;
  for (int id = 0; id < 14; ++id) {
    began.push_back(T(id, float(id), 0, TouchPhase::Began));
    (id < 7 ? firstEnd : secondFrame).push_back(T(id, float(id), 0, id < 7 ? TouchPhase::Ended : TouchPhase::Stationary));
    tracker->OnTouchUp_ONCE(A->cb(&Recorder::end), id);
  }
  for (int id = 7; id < 14; ++id) firstEnd.push_back(T(id, float(id), 0, TouchPhase::Stationary));
  for (engine::Touch& t : secondFrame) t.phase = TouchPhase::Ended;
  secondFrame.push_back(T(3, 3, 0, TouchPhase::Began));
  secondFrame.push_back(T(20, 20, 0, TouchPhase::Began));
  tracker->frames[2] = touches(began);
  tracker->frames[3] = touches(firstEnd);
  tracker->frames[4] = touches(secondFrame);
  tracker->frames[5] = touches({T(3, 3, 0, TouchPhase::Ended), T(20, 20, 0, TouchPhase::Ended)});
  EXPECT_EQ(runTo(3), (Log{"A.end 0", "A.end 1", "A.end 2", "A.end 3", "A.end 4", "A.end 5", "A.end 6"}));
  tracker->OnTouchUp_ONCE(B->cb(&Recorder::end), 20);  // take entries the ended ids emptied
  tracker->OnTouchUp_ONCE(B->cb(&Recorder::end), 21);
  tracker->OnTouchUp_ONCE(A->cb(&Recorder::end), 3);
  tracker->rmv_OnTouchUp(21, B->cb(&Recorder::end));
  EXPECT_EQ(runTo(4), (Log{"A.end 7", "A.end 8", "A.end 9", "A.end 10", "A.end 11", "A.end 12", "A.end 13"}));
  EXPECT_EQ(runTo(5), (Log{"A.end 3", "B.end 20"}));
  tracker->frames[6] = touches({T(21, 0, 0, TouchPhase::Began)});
  tracker->frames[7] = touches({T(21, 0, 0, TouchPhase::Ended)});
  EXPECT_EQ(runTo(7), Log{}) << "21's callback was removed before its touch";
}

// Ended touches nobody kept lend their storage to later touches: a kept one must stay as it ended,
// and a later touch must start from its own values.
TEST_F(TouchFixture, ATouchKeptByASubscriberStaysAsItEndedWhileLaterTouchesBegin) {
  auto* tracker = makeTracker();
  Recorder* A = recorder("A");
  std::map<int, TouchInfoRef> began;  // every touch's own object, as it was told
  A->alsoOnDown = [&began](const TouchInfoRef& t) { began[t->touchID] = t; };
  tracker->OnAnyTouchDown(A->cb(&Recorder::down));
  tracker->frames[2] = touches({T(1, 10, 10, TouchPhase::Began), T(2, 20, 20, TouchPhase::Began)});
  tracker->frames[3] = touches({T(1, 110, 10, TouchPhase::Moved), T(2, 520, 20, TouchPhase::Moved)});
  tracker->frames[4] = touches({T(1, 110, 10, TouchPhase::Ended), T(2, 520, 20, TouchPhase::Ended)});
  tracker->frames[6] = touches({T(3, 40, 40, TouchPhase::Began)});
  tracker->frames[7] = touches({T(3, 40, 40, TouchPhase::Stationary), T(4, 60, 60, TouchPhase::Began)});
  runTo(5);
  const TouchInfoRef kept = began[1];
  began.erase(2);  // touch 2 is kept by nobody from here on
  runTo(7);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->touchID, 1);
  EXPECT_EQ(kept->start_pixelPos, glm::vec2(10, 10));
  EXPECT_EQ(kept->mostRecent_pixelPos, glm::vec2(110, 10));
  EXPECT_FLOAT_EQ(kept->totalMovedDist_rel_screenWidth, 0.1f);  // 100 px of 1000
  for (int id : {3, 4}) {
    SCOPED_TRACE(id);
    ASSERT_NE(began[id], nullptr);
    EXPECT_NE(began[id], kept);
    EXPECT_EQ(tracker->getCurrent_TouchInfo_forTouch(id), began[id]);
    const glm::vec2 at = id == 3 ? glm::vec2(40, 40) : glm::vec2(60, 60);
    EXPECT_EQ(began[id]->touchID, id);
    EXPECT_EQ(began[id]->start_pixelPos, at);
    EXPECT_EQ(began[id]->mostRecent_pixelPos, at);
    EXPECT_FLOAT_EQ(began[id]->totalMovedDist_rel_screenWidth, 0.0f);
  }
  EXPECT_GT(began[4]->startTime_unscaled, began[3]->startTime_unscaled);
  EXPECT_FLOAT_EQ(began[3]->startPosToRecent_inchesMoved(), 0.0f);
}

TEST(TouchInfo, InchesUseTheScreenDpiOrAFallbackWhenUnknown) {
  TouchInfo t(3, {0, 0}, 1.5f, 200);
  t.mostRecent_pixelPos = {300, 400};
  EXPECT_FLOAT_EQ(t.startPosToRecent_inchesMoved(), 2.5f);
  TouchInfo unknown(3, {0, 0}, 0, 0);
  unknown.mostRecent_pixelPos = {96, 0};
  EXPECT_FLOAT_EQ(unknown.startPosToRecent_inchesMoved(), 1.0f);
  EXPECT_EQ(TouchInfo().touchID, -9999);
}

}  // namespace
}  // namespace hw
