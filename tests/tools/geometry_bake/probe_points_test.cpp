/*
 * Feeds probe point text to the parser and checks both outcomes: the parsed points on success, and
 * on failure an empty optional with the reason in `why`. The refusal cases look for a fragment of
 * the reason, so the rest of its wording can change freely.
 */
#include <gtest/gtest.h>

#include "tools/geometry_bake/probe_points.h"

namespace hw {
namespace {

TEST(ProbePoints, ParsesPointsWithComments) {
  std::string why;
  const auto pts = bake::parseProbePoints(
      R"({ // probes
        "format": "hearthward.probe_points", "version": 1, "points": [[1, 2, 3], [-0.5, 0, 1e2]] })",
      &why);
  ASSERT_TRUE(pts.has_value()) << why;
  EXPECT_EQ(*pts, (std::vector<glm::vec3>{{1, 2, 3}, {-0.5f, 0, 100}}));
}

TEST(ProbePoints, RefusesBadFilesWithTheReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // The bad points sit at different indices to show that the reason names the right one. 1e300 is
  // valid JSON but too large for a float.
  const Case cases[] = {
      {"{", "not readable JSON"},
      {R"({"format": "hearthward.spline", "version": 1, "points": []})", "format"},
      {R"({"format": "hearthward.probe_points", "version": 3, "points": []})", "version"},
      {R"({"format": "hearthward.probe_points", "version": 1})", "points"},
      {R"({"format": "hearthward.probe_points", "version": 1, "points": [[1, 2]]})", "points[0]"},
      {R"({"format": "hearthward.probe_points", "version": 1, "points": [[0,0,0], [1, "x", 2]]})", "points[1]"},
      {R"({"format": "hearthward.probe_points", "version": 1, "points": [[1e300, 0, 0]]})", "finite"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(bake::parseProbePoints(c.text, &why).has_value()) << c.text;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  std::string why;
  EXPECT_FALSE(bake::loadProbePoints("/nonexistent/probes.json", &why).has_value());
  EXPECT_NE(why.find("cannot be opened"), std::string::npos);
}

}  // namespace
}  // namespace hw
