/*
 * Pins down the results of small helpers for bits, strings, angles, hierarchies, random curves,
 * layer masks and type lookup. Many checks are plain input and output on literals. The hierarchy
 * test builds its own world, the mask test depends on the project's layer numbers and captures the
 * log, and the reflection test must add its types to the process-wide registry before asking about
 * them.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/foundation/MiscFunctions.h"
#include "game/foundation/QuickLayerMask.h"

namespace hw {
namespace {

TEST(MiscFunctions, BitHalves) {
  int32_t v = (1 << 16) | 2;
  // The last argument picks the half, true meaning the low 16 bits. Starting from halves 1 and 2,
  // one call gives 1 and 3, the other 3 and 2. The input v is not modified, as the last two checks
  // show.
  int32_t low = MiscFunctions::EmplaceUshort_inInt(v, 3, true);
  int32_t high = MiscFunctions::EmplaceUshort_inInt(v, 3, false);
  EXPECT_EQ(MiscFunctions::getUshort_fromInt(low, false), 1);
  EXPECT_EQ(MiscFunctions::getUshort_fromInt(low, true), 3);
  EXPECT_EQ(MiscFunctions::getUshort_fromInt(high, false), 3);
  EXPECT_EQ(MiscFunctions::getUshort_fromInt(high, true), 2);
  EXPECT_EQ(MiscFunctions::getUshort_fromInt(v, true), 2);
  EXPECT_EQ(MiscFunctions::getUshort_fromInt(v, false), 1);
}

TEST(MiscFunctions, Autocomplete) {
  // Matching ignores case and returns the candidate in its own spelling. An exact match, an empty
  // input and no match all give an empty string.
  EXPECT_EQ(MiscFunctions::autocomplete("ab", {"xy", "Abc"}), "Abc");
  EXPECT_EQ(MiscFunctions::autocomplete("abc", {"abc"}), "");
  EXPECT_EQ(MiscFunctions::autocomplete("", {"abc"}), "");
  EXPECT_EQ(MiscFunctions::autocomplete("q", {"abc"}), "");
}

TEST(MiscFunctions, NumberFromString) {
  // Digits are joined across the letters between them, so 1 and 2 make 12; text without digits
  // gives 0.
  EXPECT_EQ(MiscFunctions::numberFromString("a1b2"), 12);
  EXPECT_EQ(MiscFunctions::numberFromString("abc"), 0);
  EXPECT_EQ(MiscFunctions::numberFromString("99999999999"), 2147483647);  // saturates
}

TEST(MiscFunctions, Bits) {
  EXPECT_EQ(Bitwise_Misc::GetIntWIthMostSignificantBit(48), 0);
  EXPECT_EQ(Bitwise_Misc::GetIntWIthMostSignificantBit(10), 8);
  EXPECT_TRUE(Bitwise_Misc::isBit_set(1 << 3, 35));  // positions modulo 32
  EXPECT_TRUE(Bitwise_Misc::compareBit(6, 2, 1));
  EXPECT_FALSE(Bitwise_Misc::compareBit(6, 1, 1));
  int32_t n = 5;
  // Binary 101 with mask 011 flips the two low bits and gives 110, which is 6.
  Bitwise_Misc::toggleBitsByMask(n, 3);
  EXPECT_EQ(n, 6);
  // Zero needs its own refusal, since the usual n & (n - 1) test alone would accept it.
  EXPECT_FALSE(ExtensionMethods::isPowerOfTwo(0));
  EXPECT_TRUE(ExtensionMethods::isPowerOfTwo(64));
  EXPECT_FALSE(ExtensionMethods::isPowerOfTwo(12));
}

TEST(MiscFunctions, AnglesAndVectors) {
  // This angle is measured from the +y axis towards +x, whereas DegToVector measures from +x
  // towards +y. The two are therefore not inverses: 90 degrees comes from (1, 0) but turns into
  // (0, 1).
  EXPECT_NEAR(ExtensionMethods::ToAngleDeg({1, 0}), 90, 1e-4);
  EXPECT_NEAR(ExtensionMethods::ToAngleDeg({0, 1}), 0, 1e-4);
  glm::vec2 d = ExtensionMethods::DegToVector(90);
  EXPECT_NEAR(d.x, 0, 1e-6);
  EXPECT_NEAR(d.y, 1, 1e-6);
}

TEST(MiscFunctions, HierarchySearches) {
  engine::World world;
  auto* root = world.createObject("root");
  auto* child = world.createObject("child", root);
  auto* grand = world.createObject("grand", child);
  // This twin sits directly under root but after child, so a depth-first search meets the deeper
  // twin first; a breadth-first one would return this one.
  world.createObject("twin", root);
  world.createObject("twin", child);
  // The path leaves out the ancestor itself. It is empty when both objects are the same or when
  // the second is not above the first.
  EXPECT_EQ(MiscFunctions::Transf_url_rel_parents(grand, root), "child/grand");
  EXPECT_EQ(MiscFunctions::Transf_url_rel_parents(root, root), "");
  EXPECT_EQ(MiscFunctions::Transf_url_rel_parents(root, grand), "");
  EXPECT_EQ(MiscFunctions::SearchChild(root, "root"), root);
  EXPECT_EQ(MiscFunctions::SearchChild(root, "twin")->parent(), child);  // depth-first in child order
  EXPECT_EQ(MiscFunctions::SearchChild(root, "nobody"), nullptr);
  engine::GameObject* via = nullptr;
  EXPECT_TRUE(MiscFunctions::hasSpecificParent(grand, root, &via));
  EXPECT_EQ(via, child);
  // An object is not its own parent, and a failed search clears the out pointer, which still held
  // child from the call before.
  EXPECT_FALSE(MiscFunctions::hasSpecificParent(root, root, &via));
  EXPECT_EQ(via, nullptr);
}

TEST(Rnd_Nums, BellAndBimodalStayInsideTheirClamps) {
  Rnd_Nums::seed(11);
  for (int i = 0; i < 20000; ++i) {
    double b = Rnd_Nums::getBellCurveVal(10, 2);
    // The clamp lies 2.5 deviations from the center: 10 - 2.5 * 2 = 5 and 10 + 2.5 * 2 = 15. The
    // bimodal limits follow the same way from 0 and 1. Many draws are needed for values near the
    // limits to turn up.
    ASSERT_GE(b, 5);
    ASSERT_LE(b, 15);
    double m = Rnd_Nums::getBimodalCurveVal(0, 1);
    ASSERT_GE(m, -2.5);
    ASSERT_LE(m, 2.5);
    ASSERT_TRUE(std::isfinite(b));
  }
}

TEST(QuickLayerMask, MasksFollowTheProjectLayersAndUnknownNamesSetNoBit) {
  const QuickLayerMask& q = QuickLayerMask::get();
  EXPECT_EQ(q.terrain, 1u << 8);
  EXPECT_EQ(q.player_villager, (1u << 10) | (1u << 11));
  EXPECT_EQ(q.monsterProjectileAbil, q.projectileSurface | q.friendlyToPlayer);
  engine::LogCapture capture;
  // The unknown name contributes no bit and does not spoil the known one, so only bit 9 is set.
  EXPECT_EQ(MiscFunctions::combineCollisionLayers({"No Such Layer", "Monster"}), 1u << 9);
  EXPECT_EQ(capture.count("No Such Layer"), 1);
  EXPECT_EQ(MiscFunctions::combineCollisionLayers({"No Such Layer"}), 0u);
  EXPECT_EQ(capture.count("No Such Layer"), 2) << "each ask names it (nothing is remembered between runs)";
  EXPECT_EQ(capture.count("Monster"), 0);
}

struct BaseThing {
  virtual ~BaseThing() = default;
};
struct DerivedThing : BaseThing {};
struct DeeperThing : DerivedThing {};

TEST(Reflection, DerivedTypesAndStoredClassReferences) {
  auto& reg = engine::TypeRegistry::instance();
  auto& base = reg.add<BaseThing>("BaseThing", "Tests");
  reg.add<DerivedThing, BaseThing>("DerivedThing", "Tests").members.push_back({"_hidden", false, true});
  reg.add<DeeperThing, DerivedThing>("DeeperThing", "Tests").members.push_back({"visible", true, false});
  auto derived = Reflection_Misc::GetAllDerivedTypes(base);
  // Both the direct subclass and the one below it are counted, but not the base itself.
  EXPECT_EQ(derived.size(), 2u);
  const auto* deeper = reg.find<DeeperThing>();
  // The member is declared on DerivedThing, so the lookup has to climb from DeeperThing; the last
  // argument decides whether a non-public member may be found.
  EXPECT_NE(Reflection_Misc::getReflectedMember(*deeper, "_hidden", true), nullptr);
  EXPECT_EQ(Reflection_Misc::getReflectedMember(*deeper, "_hidden", false), nullptr);
  EXPECT_NE(Reflection_Misc::getReflectedMember(*deeper, "visible", false), nullptr);

  srlzble_SystemType ref(*deeper);
  // Built from names alone, this reference must resolve to the same type and give the same hash as
  // the one built from the type.
  srlzble_SystemType stored("DeeperThing", ref.AssemblyQualifiedName(), ref.AssemblyName());
  EXPECT_TRUE(stored.Equals(ref));
  EXPECT_EQ(stored.GetHashCode(), ref.GetHashCode());
  srlzble_SystemType gone("Gone", "Tests.Gone", "Tests");
  EXPECT_FALSE(gone.verifySystemTypeExists());
  // A reference whose type cannot be found equals nothing, not even itself, so Equals is not
  // reflexive here.
  EXPECT_FALSE(gone.Equals(gone));
  EXPECT_TRUE(sameSystemType(nullptr, nullptr));
  EXPECT_FALSE(sameSystemType(&ref, nullptr));
}

}  // namespace
}  // namespace hw
