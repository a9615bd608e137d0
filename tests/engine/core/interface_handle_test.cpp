/*
 * Checks that a handle built from a component pointer reaches an interface the component also
 * inherits, and reads as absent once the world destroys that component. The last test searches an
 * object, then its parents, for the first live implementation.
 */
#include "engine/core/interface_handle.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace engine {
namespace {

struct Greeter {
  virtual ~Greeter() = default;
  virtual int greet() = 0;
};
struct Other {
  virtual ~Other() = default;
};

struct Plain : Component {};
struct Implementation : Component, Other, Greeter {
  int greet() override { return 7; }
};

TEST(InterfaceHandle, IsEmptyForAComponentThatDoesNotImplementTheInterface) {
  World world;
  auto* plain = world.createObject("a")->addComponent<Plain>();
  InterfaceHandle<Greeter> h(static_cast<Component*>(plain));
  EXPECT_FALSE(h);
  EXPECT_EQ(h.component(), nullptr);
}

TEST(InterfaceHandle, ReachesTheImplementationAndReadsAbsentOnceItIsDestroyed) {
  World world;
  auto* impl = world.createObject("a")->addComponent<Implementation>();
  // The static_cast hides the concrete type, so Greeter must be found at run time here, while
  // direct is given the full type; both must compare equal.
  InterfaceHandle<Greeter> cast(static_cast<Component*>(impl));
  InterfaceHandle<Greeter> direct(impl);
  ASSERT_TRUE(cast);
  EXPECT_EQ(cast->greet(), 7);
  EXPECT_EQ(cast.component(), impl);
  EXPECT_EQ(cast, direct);
  world.destroy(impl);
  EXPECT_FALSE(cast);
  EXPECT_EQ(cast.get(), nullptr);
  EXPECT_EQ(cast.component(), nullptr);
}

TEST(InterfaceHandle, FindInterfaceTakesTheFirstLiveImplementationOnTheObjectThenItsParents) {
  World world;
  GameObject* parent = world.createObject("parent");
  GameObject* child = world.createObject("child", parent);
  child->addComponent<Plain>();
  auto* onParent = parent->addComponent<Implementation>();
  EXPECT_FALSE(findInterface<Greeter>(*child));
  EXPECT_EQ(findInterfaceInParent<Greeter>(*child).component(), onParent);
  auto* first = child->addComponent<Implementation>();
  auto* second = child->addComponent<Implementation>();
  EXPECT_EQ(findInterfaceInParent<Greeter>(*child).component(), first);
  // No frame is stepped after this, so the search has to skip the destroyed component at once and
  // return second.
  world.destroy(first);
  EXPECT_EQ(findInterface<Greeter>(*child).component(), second);
}

}  // namespace
}  // namespace engine
