#include "game/foundation/debug/Notify_if_hasTriggerEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/foundation/debug/trigger_world.h"

namespace hw {
namespace {

std::vector<std::string>* g_heard = nullptr;

struct Both : engine::Component, IOnTriggerEnter_Notifiable, IOnTriggerExit_Notifiable {
  std::string tag;
  void TriggerEnterOccured(Notify_if_hasTriggerEvent* who, engine::physics::Collider* c) override {
    g_heard->push_back(tag + " enter " + c->gameObject().name() + " via " + who->gameObject().name());
  }
  void TriggerExitOccured(Notify_if_hasTriggerEvent* who, engine::physics::Collider* c) override {
    g_heard->push_back(tag + " exit " + c->gameObject().name() + " via " + who->gameObject().name());
  }
};
struct EnterOnly : engine::Component, IOnTriggerEnter_Notifiable {
  void TriggerEnterOccured(Notify_if_hasTriggerEvent*, engine::physics::Collider* c) override {
    g_heard->push_back("enter-only enter " + c->gameObject().name());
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
  relay->notifyOnTriggerEnter = {b, deaf, enterOnly, a};
  relay->notifyOnTriggerExit = {a, enterOnly};  // the enter-only listener is skipped here

  engine::GameObject* orc = w.walker("Orc", "Monster", {1, 0, 0});
  w.step();
  EXPECT_EQ(heard,
            (std::vector<std::string>{"B enter Orc via Volume", "enter-only enter Orc", "A enter Orc via Volume"}));
  heard.clear();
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
  w.world.destroy(&gone->gameObject());
  w.walker("Orc", "Monster", {1, 0, 0});
  w.step();
  EXPECT_EQ(heard, (std::vector<std::string>{"kept enter Orc via Volume"}));
  g_heard = nullptr;
}

}  // namespace
}  // namespace hw
