// Guaranteed animation events against the ways a state can be left, and the ability
// sub-state machine's reset of "Abil Anim_id int".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/presentation/anim/EventSender_SMBehavior.h"
#include "game/presentation/anim/OnAbil_StateMachine_EnterExit.h"
#include "game/presentation/anim/PlayerAnimEvents_Receiver.h"
#include "game/presentation/anim/register_presentation_anim.h"

namespace {

using engine::animation::Animator;
using engine::animation::StateInfo;
using hw::Guaranteed_AnimEvent;

// Checks which animation events reach a receiver for each way of leaving a state, in what order
// they arrive, and how a receiver finds an operation by name. The fixture puts an animator and a
// receiver on one object, calls the sender's enter, update and exit callbacks by hand, and gathers
// what the receiver passes on in one list. Events built here leave the operation name at its
// default, which ends in the ability VFX event the fixture listens to. The later tests skip the
// sender and call the operations they find directly.
Guaranteed_AnimEvent ev(const char* name, float at, bool guaranteed, bool ignoreSelf = true) {
  Guaranteed_AnimEvent e;
  e._stringParam = name;
  e._launch_normalizedTime = at;
  e._guaranteedExecution = guaranteed;
  e._ignore_if_transitionToSelf = ignoreSelf;
  return e;
}

const char* kController = R"({"format": "hearthward.animator", "version": 1,
  "parameters": [{"name": "Abil Anim_id int", "type": "int"}],
  "layers": [{"stateMachine": {"defaultState": "Idle", "states": [
    {"name": "Idle", "length": 1, "loop": true},
    {"name": "Swing", "length": 1, "loop": true}],
    "stateMachines": [{"name": "Abils", "behaviours": [{"type": "OnAbil_StateMachine_EnterExit", "fields": {"_reset_ifValueEquals": 2}}],
      "states": [{"name": "Cast", "length": 1}]}]}}]})";

class GuaranteedEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration comes before parsing, because the controller text names a behaviour by its
    // type.
    hw::registerPresentationAnimTypes();
    engine::content::ContentReport report;
    auto ctrl = engine::animation::AnimatorControllers::fromText(kController, "t", report);
    // Each content problem becomes a failure with its own text, so a broken controller explains
    // itself before the assertion below ends the setup.
    for (auto& i : report.issues) ADD_FAILURE() << i.line();
    ASSERT_TRUE(ctrl);
    go = world.createObject("knight");
    receiver = go->addComponent<hw::PlayerAnimEvents_Receiver>();
    receiver->_on_abil_VFX_event.add(engine::Delegate<void(const Guaranteed_AnimEvent&, const std::string&)>::lambda(
        nullptr, [this](const Guaranteed_AnimEvent& e, const std::string& sender) {
          delivered.emplace_back(e._stringParam);
          EXPECT_EQ(sender, "Sword_Swing");
        }));
    animator = go->addComponent<Animator>();
    animator->setController(ctrl);
    animator->applyClips = false;
    // Must match the name expected in the listener above, which checks it on each delivery.
    sender._eventSender_name = "Sword_Swing";
  }
  // Drives the sender by hand as the animator would: enter, updates at the given normalized
  // times, exit (into the same state when `toSelf`).
  void visit(std::vector<float> times, bool toSelf) {
    animator->play(toSelf ? "Swing" : "Idle");
    driver.runFrame();
    StateInfo s = animator->currentStateInfo(0);
    StateInfo swing = s;
    // The callbacks need Swing's state info although the animator has to stand in Idle when the
    // exit is sent. Swing is therefore played briefly, its info copied, and Idle played again. In
    // the self-transition case the animator is already in Swing and the first copy serves.
    if (!toSelf) {
      animator->play("Swing");
      swing = animator->currentStateInfo(0);
      animator->play("Idle");
    }
    sender.onStateEnter(*animator, swing, 0);
    for (float n : times) {
      // The time counts loops in its whole part: 2.95 is 95 percent through the third round.
      swing.normalizedTime = n;
      sender.onStateUpdate(*animator, swing, 0);
    }
    // Swing is started again before the exit callback, so the sender sees the animator in the very
    // state it is leaving.
    if (toSelf) animator->play("Swing");
    sender.onStateExit(*animator, swing, 0);
  }

  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::GameObject* go = nullptr;
  hw::PlayerAnimEvents_Receiver* receiver = nullptr;
  Animator* animator = nullptr;
  hw::EventSender_SMBehavior sender;
  std::vector<std::string> delivered;
};

TEST_F(GuaranteedEvents, DeliveredSequenceForEachWayOfLeaving) {
  struct Case {
    const char* what;
    std::vector<float> updates;
    bool toSelf;
    std::vector<std::string> expected;
  };
  std::vector<Case> cases{
      {"normal exit after every time",
       {0.0f, 0.3f, 0.6f, 1.0f},
       false,
       {"at0", "at0.5", "at0.5g", "at0.9g", "never-g"}},
      {"early exit at 0.4", {0.0f, 0.4f}, false, {"at0", "at0.5g", "at0.9g", "never-g"}},
      {"self-transition at 0.4", {0.0f, 0.4f}, true, {"at0", "at0.9g", "never-g"}},
      {"after looping three times",
       {0.2f, 0.6f, 1.2f, 1.6f, 2.2f, 2.95f},
       false,
       {"at0", "at0.5", "at0.5g", "at0.9g", "never-g"}},
  };
  for (const Case& c : cases) {
    // The list is deliberately out of time order, while the expected deliveries follow launch
    // time. No update gets near 100000000, so an event with that time can come from the exit
    // alone, and the one without a guarantee is expected in no case.
    sender._events = {ev("never-g", 100000000.0f, true, false),
                      ev("at0.9g", 0.9f, true, false),
                      ev("at0", 0, false),
                      ev("at0.5", 0.5f, false),
                      ev("at0.5g", 0.5f, true, true),
                      ev("never", 100000000.0f, false)};
    sender._eventsReceiver.reset();
    delivered.clear();
    visit(c.updates, c.toSelf);
    // the 0.5-guaranteed event ignores self-transitions; the 0.9 one and the never one do not
    EXPECT_EQ(delivered, c.expected) << c.what;
    for (auto& e : sender._events) EXPECT_FALSE(e._internal_wasUsed) << c.what << ": marks are cleared at exit";
  }
}

TEST_F(GuaranteedEvents, EqualLaunchTimesKeepTheirAuthoredOrder) {
  sender._events = {ev("b", 0.5f, false), ev("a", 0.2f, false), ev("c", 0.5f, false)};
  visit({0.6f}, false);
  // The event at 0.2 moves to the front, while b and c share 0.5 and must stay as listed; an
  // ordering that is not stable could swap them.
  EXPECT_EQ(delivered, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(GuaranteedEvents, AnUnknownOperationIsLoggedAndDropped) {
  // Due at time 0 and guaranteed, so the event has its chance to run and an empty delivery list
  // comes from the unknown name.
  Guaranteed_AnimEvent e = ev("x", 0, true);
  e.funcName_toInvoke = "No_Such_Op";
  sender._events = {e};
  engine::LogCapture log;
  visit({0.5f}, false);
  EXPECT_TRUE(log.contains("No_Such_Op"));
  EXPECT_TRUE(delivered.empty());
}

TEST_F(GuaranteedEvents, LeavingTheAbilityMachineResetsTheIdOnlyWhenItHoldsTheResetValue) {
  // The controller text sets the reset value to 2: a held 2 becomes 0 when Idle is played and the
  // sub-state machine is left, while 3 stays 3.
  for (int held : {2, 3}) {
    animator->play("Abils/Cast");
    animator->setInteger("Abil Anim_id int", held);
    animator->play("Idle");
    EXPECT_EQ(animator->getInteger("Abil Anim_id int"), held == 2 ? 0 : held) << held;
  }
}

// Receiver operations ----------------------------------------------------------------------------

// A receiver class deriving the player's, with one operation of its own under a name longer than
// any content uses.
struct LongNamedReceiver : hw::PlayerAnimEvents_Receiver {
  int longCalls = 0;
  void Long(const Guaranteed_AnimEvent&, const std::string&) { ++longCalls; }
};
// 159 characters long. The "_Other" name in the table has the same length and the same first 153
// characters, so a lookup that compared a shortened name or just the length would wrongly find it.
const std::string kLongName = "On_" + std::string(150, 'L') + "_Event";

TEST(ReceiverOperations, FoundByNameOnTheClassOrItsBasesWithLetterCaseIgnored) {
  hw::registerPresentationAnimTypes();
  auto& info = engine::TypeRegistry::instance().add<LongNamedReceiver, hw::PlayerAnimEvents_Receiver>(
      "Test_LongNamedReceiver");
  // The operation is added to the derived class alone; the On_Abil names in the table have to be
  // found through the base given at registration.
  hw::AnimatorEvents_Receiver::addReceiverOperation(info, kLongName, &LongNamedReceiver::Long);
  engine::World world;
  auto* r = world.createObject("knight")->addComponent<LongNamedReceiver>();
  int vfx = 0, fade = 0;
  r->_on_abil_VFX_event.add(engine::Delegate<void(const Guaranteed_AnimEvent&, const std::string&)>::lambda(
      nullptr, [&vfx](const Guaranteed_AnimEvent&, const std::string&) { ++vfx; }));
  r->_on_abil_GearFade_event.add(engine::Delegate<void(const Guaranteed_AnimEvent&, const std::string&)>::lambda(
      nullptr, [&fade](const Guaranteed_AnimEvent&, const std::string&) { ++fade; }));
  struct Case {
    std::string name;
    bool found;
    int vfx, fade, longCalls;  // the calls counted so far, the found operation called once more
  };
  // Counts run on from row to row: the second spelling of the VFX name raises vfx from 1 to 2, and
  // the three unknown names leave 2, 1, 1 as they were.
  const std::vector<Case> cases = {
      {"On_Abil_VFX", true, 1, 0, 0},
      {"on_abil_vfx", true, 2, 0, 0},
      {"ON_ABIL_GEARFADE", true, 2, 1, 0},
      {kLongName, true, 2, 1, 1},
      {"No_Such_Op", false, 2, 1, 1},
      {"On_" + std::string(150, 'L') + "_Other", false, 2, 1, 1},
      {"", false, 2, 1, 1},
  };
  Guaranteed_AnimEvent e;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* op = r->findOperation(c.name);
    ASSERT_EQ(op != nullptr, c.found);
    if (op) (*op)(*r, e, "Sender");
    EXPECT_EQ(vfx, c.vfx);
    EXPECT_EQ(fade, c.fade);
    EXPECT_EQ(r->longCalls, c.longCalls);
  }
}

TEST(ReceiverOperations, ThePlayersVfxListHasRoomForEveryEquippedAbilityFromTheStart) {
  hw::registerPresentationAnimTypes();
  engine::World world;
  auto* r = world.createObject("knight")->addComponent<hw::PlayerAnimEvents_Receiver>();
  // Capacity may exceed the reserved count, hence the lower bound; the list itself must still hold
  // no subscriber.
  EXPECT_GE(r->_on_abil_VFX_event.capacity(), hw::PlayerAnimEvents_Receiver::kVfxSubscribersReserved);
  EXPECT_TRUE(r->_on_abil_VFX_event.empty());
}

}  // namespace
