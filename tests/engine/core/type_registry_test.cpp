/*
 * Checks how component classes enter the type registry and how hooks are looked up on a type's
 * entry. The registry tests add classes with a base, either passed as a template argument or taken
 * from the class's Base alias, then read the outcome through find, the entry's base links and the
 * captured log. They call registerCoreTypes first, because Component has to be registered before
 * anything can be added below it. The hook test works on a local TypeInfo, so it leaves the
 * registry as it was.
 */
#include "engine/core/type_registry.h"

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/register_types.h"

namespace engine {
namespace {

// Each test registers classes of its own: the registry is process-wide.
struct Unlisted : Component {};
// Unlisted has to stay unregistered: this refusal and the null RegisteredType<Unlisted>::info
// checked further down both depend on it.
struct BelowUnlisted : Unlisted {};

TEST(TypeRegistry, RefusesAClassWhoseBaseIsNotRegistered) {
  registerCoreTypes();
  LogCapture log;
  // A refused add still returns a reference, so the entry's empty factory can be checked although
  // neither lookup finds it.
  TypeInfo& t = TypeRegistry::instance().add<BelowUnlisted, Unlisted>("RegistryTest.BelowUnlisted", "Tests");
  EXPECT_EQ(TypeRegistry::instance().find<BelowUnlisted>(), nullptr);
  EXPECT_EQ(TypeRegistry::instance().findByName("RegistryTest.BelowUnlisted"), nullptr);
  EXPECT_EQ(t.componentFactory, nullptr);
  EXPECT_TRUE(log.contains("refused RegistryTest.BelowUnlisted: its base"));
}

struct Middle : Component {};
struct Leaf : Middle {};

TEST(TypeRegistry, RefusesAStatedBaseThatSkipsARegisteredClass) {
  registerCoreTypes();
  auto& reg = TypeRegistry::instance();
  reg.add<Middle, Component>("RegistryTest.Middle", "Tests");
  LogCapture log;
  reg.add<Leaf, Component>("RegistryTest.Leaf", "Tests");  // Leaf derives from Middle
  EXPECT_EQ(reg.find<Leaf>(), nullptr);
  EXPECT_TRUE(log.contains("refused RegistryTest.Leaf: it derives from RegistryTest.Middle"));
  // Drops the refusal's message so that the error count below covers the second add alone.
  log.clear();
  // The refusal did not use up the class or its name: the same pair is accepted once the direct
  // base is given.
  const TypeInfo& leaf = reg.add<Leaf, Middle>("RegistryTest.Leaf", "Tests");
  EXPECT_EQ(reg.find<Leaf>(), &leaf);
  EXPECT_EQ(log.count(LogLevel::Error), 0);
  EXPECT_TRUE(leaf.is(*reg.find<Middle>()));
  EXPECT_TRUE(leaf.derivesFrom(*reg.find<Component>()));
  // derivesFrom is strict, so a type does not derive from itself.
  EXPECT_FALSE(leaf.derivesFrom(leaf));
  EXPECT_FALSE(reg.find<Middle>()->is(leaf));
  // Two base links: Leaf to Middle, Middle to Component.
  EXPECT_EQ(leaf.depth(), 2u);
}

struct Stated : Component {
  using Base = Component;
};
struct StatedChild : Stated {
  using Base = Stated;
};
struct InheritsTheAlias : Stated {};  // states nothing itself: the inherited Base would skip Stated

TEST(TypeRegistry, TakesTheBaseAClassStatesAndCatchesAnInheritedStatement) {
  registerCoreTypes();
  auto& reg = TypeRegistry::instance();
  const TypeInfo& stated = reg.add<Stated>("RegistryTest.Stated", "Tests");
  const TypeInfo& child = reg.add<StatedChild>("RegistryTest.StatedChild", "Tests");
  EXPECT_EQ(stated.base, reg.find<Component>());
  EXPECT_EQ(child.base, &stated);
  LogCapture log;
  reg.add<InheritsTheAlias>("RegistryTest.InheritsTheAlias", "Tests");
  EXPECT_EQ(reg.find<InheritsTheAlias>(), nullptr);
  EXPECT_TRUE(log.contains("it derives from RegistryTest.Stated"));
}

TEST(TypeRegistry, RegisteredTypeHoldsTheEntryForComponentLookups) {
  registerCoreTypes();
  auto& reg = TypeRegistry::instance();
  // Another test adds Middle too, so this add must work whether or not the entry already exists.
  const TypeInfo& middle = reg.add<Middle, Component>("RegistryTest.Middle", "Tests");
  EXPECT_EQ(RegisteredType<Middle>::info, &middle);
  EXPECT_GT(middle.id, 0u);
  EXPECT_EQ(RegisteredType<Unlisted>::info, nullptr);
}

TEST(TypeRegistry, HooksAreFoundByAnySpellingOfTheirNameAndOnlyWithTheirSignature) {
  TypeInfo info;
  int called = 0;
  // Names longer than a short string, and names with characters that sort between the capitals
  // and the small letters ('[', '_'), which ordering by the lowered form must keep apart.
  const char* names[] = {"OnEquipped_byPlayer", "onunequipped_byplayer", "[Bracketed]", "Zed", "zed_", "a"};
  // Each hook writes its own 1-based position, so the number left in called tells which one
  // answered.
  for (int i = 0; i < 6; ++i) info.addHook<void(int&)>(names[i], [i](int& n) { n = i + 1; });
  struct Case {
    const char* asked;
    int expected;  // which hook answers (1-based), 0: none
  };
  const Case cases[] = {{"OnEquipped_byPlayer", 1}, {"ONEQUIPPED_BYPLAYER", 1}, {"onequipped_byplayer", 1},
                        {"OnUnequipped_ByPlayer", 2}, {"[bracketed]", 3}, {"[BRACKETED]", 3},
                        {"zED", 4}, {"ZED_", 5}, {"A", 6}, {"Ze", 0}, {"OnEquipped", 0}, {"", 0}};
  // "Ze" and "OnEquipped" are mere beginnings of stored names and must find nothing.
  for (const Case& c : cases) {
    const auto* fn = info.hook<void(int&)>(c.asked);
    if (c.expected == 0) {
      EXPECT_EQ(fn, nullptr) << c.asked;
      continue;
    }
    ASSERT_NE(fn, nullptr) << c.asked;
    (*fn)(called);
    EXPECT_EQ(called, c.expected) << c.asked;
  }
  EXPECT_EQ(info.hook<void(long&)>("zed"), nullptr) << "another signature";
  // A later hook under another spelling replaces the earlier one.
  info.addHook<void(int&)>("ZED", [](int& n) { n = 40; });
  (*info.hook<void(int&)>("zed"))(called);
  EXPECT_EQ(called, 40);
  EXPECT_EQ(TypeInfo::lower("MiXed_Case[1]"), "mixed_case[1]");
}

}  // namespace
}  // namespace engine
