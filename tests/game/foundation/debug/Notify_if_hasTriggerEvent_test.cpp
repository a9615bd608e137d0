/*
 * Checks that a relay on a trigger volume passes physics enter and exit events on to the
 * components in its lists, in list order. The listeners append text to the vector behind g_heard,
 * so each test points it at a local vector before stepping physics and then compares the whole
 * transcript. Covered are listeners that lack the matching interface, a listener destroyed before
 * the event, and a list edited while its entries are being told.
 */
#include "game/foundation/debug/Notify_if_hasTriggerEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/foundation/debug/trigger_world.h"

namespace hw {
namespace {

// Borrowed pointer to the running test's local vector, null between tests. Listeners dereference
// it unchecked, so set it before any step that can deliver an event.
std::vector<std::string>* g_heard = nullptr;

struct Both : engine::Component, IOnTriggerEnter_Notifiable, IOnTriggerExit_Notifiable {
  std::string tag;
  void TriggerEnterOccured(Notify_if_hasTriggerEvent* who, engine::physics::Collider* c) override {
    g_heard->push_back(tag + " enter " + std::string(c->gameObject().name()) + " via " +
                       std::string(who->gameObject().name()));
  }
  void TriggerExitOccured(Notify_if_hasTriggerEvent* who, engine::physics::Collider* c) override {
    g_heard->push_back(tag + " exit " + std::string(c->gameObject().name()) + " via " +
                       std::string(who->gameObject().name()));
  }
};
struct EnterOnly : engine::Component, IOnTriggerEnter_Notifiable {
  void TriggerEnterOccured(Notify_if_hasTriggerEvent*, engine::physics::Collider* c) override {
    g_heard->push_back("enter-only enter " + std::string(c->gameObject().name()));
  }
};
struct Deaf : engine::Component {};

TEST(Notify_if_hasTriggerEvent, RelaysEntriesAndExitsToTheListedComponentsInOrder) {
  std::vector<std::string> heard;
  g_heard = &heard;
  test::TriggerWorld w;
  auto* relay = w.volume->addComponent<Notify_if_hasTriggerEvent>();
  engine::GameObject* ability = w.world.createObject("Ability");
  auto* a = ability->addComponent<Both>();
  a->tag = "A";
  auto* b = ability->addComponent<Both>();
  b->tag = "B";
  auto* enterOnly = ability->addComponent<EnterOnly>();
  auto* deaf = ability->addComponent<Deaf>();
  // List order differs from creation order (a, b, enterOnly, deaf), so the transcript proves that
  // the list decides. The deaf component implements neither interface and adds no line.
  relay->notifyOnTriggerEnter = {b, deaf, enterOnly, a};
  relay->notifyOnTriggerExit = {a, enterOnly};  // the enter-only listener is skipped here

  engine::GameObject* orc = w.walker("Orc", "Monster", {1, 0, 0});
  w.step();
  EXPECT_EQ(heard,
            (std::vector<std::string>{"B enter Orc via Volume", "enter-only enter Orc", "A enter Orc via Volume"}));
  heard.clear();
  // At x = 10 the walker's 0.5 sphere is far outside the volume's radius of 2, so the next step
  // reports an exit.
  orc->transform().setPosition({10, 0, 0});
  w.step();
  EXPECT_EQ(heard, (std::vector<std::string>{"A exit Orc via Volume"})) << "an enter-only listener hears no exits";
  g_heard = nullptr;
}

TEST(Notify_if_hasTriggerEvent, ADestroyedListenerIsSkipped) {
  std::vector<std::string> heard;
  g_heard = &heard;
  test::TriggerWorld w;
  auto* relay = w.volume->addComponent<Notify_if_hasTriggerEvent>();
  auto* gone = w.world.createObject("Gone")->addComponent<Both>();
  auto* kept = w.world.createObject("Kept")->addComponent<Both>();
  kept->tag = "kept";
  relay->notifyOnTriggerEnter = {gone, kept};
  // The relay's list still names the destroyed component when the event arrives; telling it would
  // add a second line to the transcript.
  w.world.destroy(&gone->gameObject());
  w.walker("Orc", "Monster", {1, 0, 0});
  w.step();
  EXPECT_EQ(heard, (std::vector<std::string>{"kept enter Orc via Volume"}));
  g_heard = nullptr;
}

// Cuts the relay's enter list down to its first entry while it is told.
struct Cutter : engine::Component, IOnTriggerEnter_Notifiable {
  Notify_if_hasTriggerEvent* relay = nullptr;
  void TriggerEnterOccured(Notify_if_hasTriggerEvent*, engine::physics::Collider*) override {
    g_heard->push_back("cutter");
    // Shrinks the list in the middle of the delivery. A relay walking the live list would lose the
    // remaining listeners or read past the new end.
    relay->notifyOnTriggerEnter.resize(1);
  }
};

// Short lists and lists longer than a relay usually has: everyone listed when the event came is
// told, in order, and an edit made meanwhile applies to the next event.
TEST(Notify_if_hasTriggerEvent, AListEditedWhileToldChangesOnlyTheNextEvent) {
  for (int listeners : {2, 15, 16, 17, 40}) {
    SCOPED_TRACE(listeners);
    std::vector<std::string> heard;
    g_heard = &heard;
    test::TriggerWorld w;
    auto* relay = w.volume->addComponent<Notify_if_hasTriggerEvent>();
    engine::GameObject* ability = w.world.createObject("Ability");
    auto* cutter = ability->addComponent<Cutter>();
    cutter->relay = relay;
    // The cutter must be the first entry, because resize(1) keeps only index 0 and the second
    // event has to reach it again.
    relay->notifyOnTriggerEnter = {cutter};
    std::vector<std::string> expected = {"cutter"};
    for (int i = 1; i < listeners; ++i) {
      auto* b = ability->addComponent<Both>();
      b->tag = std::to_string(i);
      relay->notifyOnTriggerEnter.emplace_back(b);
      expected.push_back(b->tag + " enter Orc via Volume");
    }
    engine::GameObject* orc = w.walker("Orc", "Monster", {1, 0, 0});
    w.step();
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(relay->notifyOnTriggerEnter.size(), 1u);
    heard.clear();
    // The walker has to leave before it can enter again. The exit list is empty, so leaving adds
    // no line.
    orc->transform().setPosition({10, 0, 0});
    w.step();
    orc->transform().setPosition({1, 0, 0});
    w.step();
    EXPECT_EQ(heard, (std::vector<std::string>{"cutter"}));
    g_heard = nullptr;
  }
}

}  // namespace
}  // namespace hw
