/*
 * Checks which pairs of layers may collide: a new matrix lets them meet until loadFromText reads
 * an ignore list that switches some off. A refused text must return false with a reason and leave
 * earlier settings alone. The last test takes the shared project matrix instead of building one.
 */
#include "engine/physics/layer_collision_matrix.h"

#include <gtest/gtest.h>

#include "engine/core/layers.h"
#include "engine/core/log.h"

namespace engine::physics {
namespace {

int layer(const char* name) { return Layers::project().nameToLayer(name); }

TEST(LayerCollisionMatrix, EveryPairMeetsUntilTheFileSaysOtherwise) {
  LayerCollisionMatrix m;
  EXPECT_TRUE(m.meets(layer("Monster"), layer("Monster")));
  std::string error;
  // The // line is inside the raw string, so loading succeeds only if the parser accepts comments
  // in the JSON.
  ASSERT_TRUE(m.loadFromText(R"({"format": "hearthward.layercollisions", "version": 1,
      // monsters pass through each other
      "ignore": [["Monster", "Monster"], ["Player", "Projectile"]]})",
                             &error))
      << error;
  EXPECT_FALSE(m.meets(layer("Monster"), layer("Monster")));
  EXPECT_FALSE(m.meets(layer("Projectile"), layer("Player"))) << "a pair is symmetric";
  EXPECT_TRUE(m.meets(layer("Monster"), layer("Player")));
}

TEST(LayerCollisionMatrix, BadFilesAreRefusedAndLeaveTheMatrixAsItWas) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"[1, 2]", "expected a JSON record"},
      {R"({"format": 5, "version": 1})", "format: expected format \"hearthward.layercollisions\", not 5"},
      {R"({"format": "something else", "version": 1})", "format"},
      {R"({"format": "hearthward.layercollisions", "version": 2})", "version"},
      {R"({"format": "hearthward.layercollisions", "version": 1, "ignore": [["Monster", "Nope"]]})", "unknown layer"},
      {R"({"format": "hearthward.layercollisions", "version": 1, "ignore": [["Monster"]]})", "pair"},
  };
  for (const Case& c : cases) {
    LayerCollisionMatrix m;
    // Differs from the default of meeting, so a failed load that reset the matrix would show up
    // below.
    m.setMeets(layer("Player"), layer("Villager"), false);
    std::string error;
    EXPECT_FALSE(m.loadFromText(c.text, &error)) << c.text;
    // Matches a fragment, so the rest of the message may change freely.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    EXPECT_FALSE(m.meets(layer("Player"), layer("Villager"))) << "unchanged after " << c.text;
    EXPECT_TRUE(m.meets(layer("Monster"), layer("Monster")));
  }
}

TEST(LayerCollisionMatrix, TheProjectFileLoadsWithoutComplaint) {
  LogCapture capture;
  // Called after the capture exists, so that anything logged during the call is counted.
  const LayerCollisionMatrix& m = LayerCollisionMatrix::project();
  EXPECT_EQ(capture.count(LogLevel::Error), 0);
  EXPECT_EQ(capture.count(LogLevel::Warning), 0);
  // A default matrix would answer true here, so this pair shows that exclusions were applied.
  EXPECT_FALSE(m.meets(layer("UI"), layer("Monster")));
}

}  // namespace
}  // namespace engine::physics
