/*
 * Checks how stat curves are looked up by level and how they are read from JSON. A stat and a
 * zero-based level select a starting value and a curve that turns it into a usable one; missing
 * data reads as zero. A broken document yields the empty asset and one error, while a bad entry
 * costs only itself and a warning. Tests that count messages create their LogCapture before
 * loading. The last two read the authored files, so edits to that content can fail them.
 */
#include "game/combat/CharStatsCurves.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"

namespace hw {
namespace {

// Two points make a straight line through the origin, so reading it at 10 gives 10 times the
// slope. The tests use that to tell which curve was picked.
VertexGraph line(float slope) {
  VertexGraph g;
  g.Insert({0, 0});
  g.Insert({100, 100 * slope});
  return g;
}

/// Health curves for three levels (slopes 1, 2, 3), starting values 10, 20; haste curves 1, 2, 3.
CharStatsCurves threeLevelCurves() {
  // In the starting graph x is the level and y the value, so level 0 starts at 10 and level 1 at
  // 20. Haste gets curves but no starting graph.
  CharStatsCurves c;
  c._health_statCurves._charLvl_to_statCurves = {line(1), line(2), line(3)};
  VertexGraph start;
  start.Insert({0, 10});
  start.Insert({1, 20});
  c._health_statCurves._charLvl_toStartStat = start;
  c._haste_statCurves._charLvl_to_statCurves = {line(1), line(2), line(3)};
  return c;
}

TEST(CharStatsCurves, LevelLookupsClampIntoTheCurvesRange) {
  const CharStatsCurves c = threeLevelCurves();
  // Level 7 uses the last curve and -2 the first. The starting graph ends at level 1, so level 2
  // keeps its 20 while already reading the third curve's 30.
  struct Case {
    int level0;
    float usableAt10, start;
  } cases[] = {{0, 10, 10}, {1, 20, 20}, {2, 30, 20}, {7, 30, 20}, {-2, 10, 10}};
  for (const Case& k : cases) {
    EXPECT_FLOAT_EQ(c.get_statCurve(StatName::health, k.level0).getValueFor(10), k.usableAt10) << k.level0;
    EXPECT_FLOAT_EQ(c.get_startingStat(StatName::health, k.level0), k.start) << k.level0;
  }
}

TEST(CharStatsCurves, HasteKindsReadTheHasteCurvesAndMissingDataGivesZero) {
  const CharStatsCurves c = threeLevelCurves();
  EXPECT_FLOAT_EQ(c.get_statCurve(StatName::magical_haste, 2).getValueFor(10), 30);
  EXPECT_FLOAT_EQ(c.get_statCurve(StatName::grim_haste, 0).getValueFor(10), 10);
  // The haste kinds fall back to the haste curves only in get_statCurve; this direct lookup has no
  // entry of its own for them and returns null.
  EXPECT_EQ(c.StatCurve_fromStatName(StatName::physical_haste), nullptr);
  EXPECT_FLOAT_EQ(c.get_startingStat(StatName::armor, 0), 0) << "no starting graph";
  EXPECT_FLOAT_EQ(c.get_statCurve(StatName::armor, 3).getValueFor(50), 0) << "no curves";
  EXPECT_FLOAT_EQ(c.get_statCurve(StatName::unknown, 0).getValueFor(50), 0);
  EXPECT_FLOAT_EQ(c.get_startingStat(StatName::magical_haste, 0), 0);
}

TEST(CharStatsCurves, StoredListGoesToItsFieldsAndLaterEntriesWin) {
  CharStatsCurves c;
  StatCurves a(StatName::armor), b(StatName::armor), other(StatName::grim_haste);
  a._charLvl_to_statCurves = {line(1)};
  b._charLvl_to_statCurves = {line(2)};
  other._charLvl_to_statCurves = {line(9)};
  // Armor appears twice, with slopes 1 and 2. The later entry wins, so reading at 10 gives 20.
  c._statCurves = {a, other, b};
  c.OnAfterDeserialize();
  EXPECT_FLOAT_EQ(c.get_statCurve(StatName::armor, 0).getValueFor(10), 20);
  // The stored grim_haste entry does not fill the haste field, so haste still has no curve and
  // reads 0.
  EXPECT_FLOAT_EQ(c.get_statCurve(StatName::haste, 0).getValueFor(10), 0);
  c._statName_toCurves[StatName::haste] = a;
  c._statName_toCurves[StatName::health] = b;
  // Saving rebuilds the list from the map: its two entries replace the three stored before.
  c.OnBeforeSerialize();
  ASSERT_EQ(c._statCurves.size(), 2u);
}

// All four stats have a curve here, because a stat without one is warned about and the test below
// expects a silent load.
const char* kValid = R"(// comments are allowed
{
  "format": "hearthward.charStatsCurves", "version": 1, "name": "test",
  "statCurves": [
    { "stat": "health", "startByLevel": [50, 60], "usableByLevel": [ [[0, 0], [100, 50]] ] },
    { "stat": "armor", "startByLevel": [0.3], "usableByLevel": [ [[0, 0], [1, 1]] ] },
    { "stat": "haste", "startByLevel": [1], "usableByLevel": [ [[0, 0], [1, 1]] ] },
    { "stat": "movement_speed", "startByLevel": [1], "usableByLevel": [ [[0, 0], [1, 1]] ] }
  ]
})";

TEST(CharStatsCurves, ContentFormParsesStartsAndCurves) {
  engine::LogCapture log;
  const CharStatsCurves c = CharStatsCurves::fromJsonText(kValid, "test.json");
  EXPECT_TRUE(c._loadedFromContent);
  EXPECT_EQ(c._name, "test");
  // The position in startByLevel is the level, so level 1 gives 60, and level 4, past the end,
  // keeps that last value. The curve from (0, 0) to (100, 50) gives 25 at 50.
  EXPECT_FLOAT_EQ(c.get_startingStat(StatName::health, 1), 60);
  EXPECT_FLOAT_EQ(c.get_startingStat(StatName::health, 4), 60);
  EXPECT_FLOAT_EQ(c.get_statCurve(StatName::health, 0).getValueFor(50), 25);
  EXPECT_FLOAT_EQ(c.get_startingStat(StatName::armor, 0), 0.3f);
  EXPECT_EQ(log.count(engine::LogLevel::Error) + log.count(engine::LogLevel::Warning), 0);
}

TEST(CharStatsCurves, BrokenContentLogsOneErrorAndGivesTheEmptyAsset) {
  // Each text breaks a single requirement, and the message must name both that requirement and the
  // source. A version written as the string "1" is refused, and a valid JSON array counts as a
  // format error.
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"{ not json", "not valid JSON"},
      {R"({"format": "other", "version": 1, "statCurves": []})", "format"},
      {R"({"version": 1, "statCurves": []})", "format"},
      {R"({"format": "hearthward.charStatsCurves", "version": 2, "statCurves": []})", "version"},
      {R"({"format": "hearthward.charStatsCurves", "version": "1", "statCurves": []})", "version"},
      {R"({"format": "hearthward.charStatsCurves", "version": 1})", "statCurves"},
      {R"([1, 2])", "format"},
  };
  for (const Case& k : cases) {
    engine::LogCapture log;
    const CharStatsCurves c = CharStatsCurves::fromJsonText(k.text, "bad.json");
    EXPECT_FALSE(c._loadedFromContent) << k.text;
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1) << k.text;
    EXPECT_TRUE(log.contains(k.why)) << k.text;
    EXPECT_TRUE(log.contains("bad.json")) << k.text;
    EXPECT_FLOAT_EQ(c.get_startingStat(StatName::health, 0), 0);
  }
}

TEST(CharStatsCurves, BadEntriesAreSkippedWithAWarning) {
  // Five entries fail: an unknown stat name, a haste kind that may not have its own entry,
  // descending x values, a point whose x is text, and a starting list containing text. Only
  // movement_speed survives, and it has no curve either, so all four stats give the curve warning.
  const char* text = R"({
    "format": "hearthward.charStatsCurves", "version": 1,
    "statCurves": [
      { "stat": "speed", "startByLevel": [1] },
      { "stat": "grim_haste", "startByLevel": [1] },
      { "stat": "haste", "usableByLevel": [ [[1, 0], [0, 1]] ] },
      { "stat": "armor", "usableByLevel": [ [[0, 0], ["x", 1]] ] },
      { "stat": "health", "startByLevel": [40, "x"] },
      { "stat": "movement_speed", "startByLevel": [2] }
    ]})";
  engine::LogCapture log;
  const CharStatsCurves c = CharStatsCurves::fromJsonText(text, "partial.json");
  EXPECT_TRUE(c._loadedFromContent);
  EXPECT_EQ(log.count("entry skipped"), 5);
  EXPECT_EQ(log.count("no usable-value curve"), 4);
  EXPECT_TRUE(log.contains("ascending x"));
  // The bad element discards the whole entry, including the valid 40 before it, so health starts
  // at 0.
  EXPECT_FLOAT_EQ(c.get_startingStat(StatName::health, 0), 0);
  EXPECT_FLOAT_EQ(c.get_startingStat(StatName::movement_speed, 0), 2);
}

TEST(CharStatsCurves, ArmourAboveOneIsKeptButWarnedAbout) {
  const char* text = R"({"format": "hearthward.charStatsCurves", "version": 1,
    "statCurves": [ { "stat": "armor", "usableByLevel": [ [[0, 0], [10, 1.2]] ] } ]})";
  engine::LogCapture log;
  const CharStatsCurves c = CharStatsCurves::fromJsonText(text, "armour.json");
  EXPECT_EQ(log.count("above 1"), 1);
  // The warning does not clamp anything: the curve still returns 1.2 at its last point.
  EXPECT_FLOAT_EQ(c.get_statCurve(StatName::armor, 0).getValueFor(10), 1.2f);
}

TEST(CharStatsCurves, EqualXPointsKeepTheirAuthoredOrder) {
  // Two points share x = 5, which the ascending check accepts. Their order decides which way the
  // step at 5 goes, from 1 up to 2, so inserting must not swap them.
  const char* text = R"({"format": "hearthward.charStatsCurves", "version": 1,
    "statCurves": [ { "stat": "health", "usableByLevel": [ [[0, 0], [5, 1], [5, 2], [9, 3]] ] } ]})";
  const CharStatsCurves c = CharStatsCurves::fromJsonText(text, "eq.json");
  const auto& pts = c.get_statCurve(StatName::health, 0).coords();
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_FLOAT_EQ(pts[1].y, 1);
  EXPECT_FLOAT_EQ(pts[2].y, 2);
}

TEST(CharStatsCurves, MissingFileIsAnErrorAndTheEmptyAsset) {
  engine::LogCapture log;
  const CharStatsCurves c = CharStatsCurves::loadFromFile("/nonexistent/stats/none.json");
  EXPECT_FALSE(c._loadedFromContent);
  EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
}

// The authored curves under content/stats/.
TEST(CharStatsCurvesContent, EveryStatsFileLoadsCleanly) {
  // The directory comes from a path fixed at build time, so the test needs the source tree
  // present. The iterator throws if the folder does not exist.
  const std::filesystem::path dir = std::filesystem::path(HW_SOURCE_ROOT) / "content" / "stats";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    engine::LogCapture log;
    const CharStatsCurves c = CharStatsCurves::loadFromFile(entry.path().string());
    EXPECT_TRUE(c._loadedFromContent) << entry.path();
    EXPECT_EQ(log.count(engine::LogLevel::Error) + log.count(engine::LogLevel::Warning), 0) << entry.path();
    // The name inside the file must equal the file name without its extension, so a copied file
    // that keeps its old name fails here.
    EXPECT_EQ(c._name, entry.path().stem().string());
  }
  // Without this lower bound, a folder with no JSON files would pass, since the loop would check
  // nothing.
  EXPECT_GE(files, 3);
}

TEST(CharStatsCurvesContent, KnightVillagerAndSkeletonHaveUsableStats) {
  for (const char* name : {"knight", "villager", "skeleton"}) {
    const CharStatsCurves c = CharStatsCurves::loadByName(name);
    ASSERT_TRUE(c._loadedFromContent) << name;
    // Both a first-level and a higher-level character are checked; where a file lists fewer
    // levels, level 4 reads its last entry.
    for (int level0 : {0, 4}) {
      // The bounds apply to the usable value, found by feeding the level's starting value through
      // the curve of the same level, not to the raw starting number.
      const auto usable = [&](StatName s) {
        return c.get_statCurve(s, level0).getValueFor(c.get_startingStat(s, level0));
      };
      EXPECT_GT(usable(StatName::health), 0) << name;
      EXPECT_GE(usable(StatName::armor), 0) << name;
      EXPECT_LT(usable(StatName::armor), 1) << name;
      EXPECT_NEAR(usable(StatName::haste), 1, 0.2) << name;
      EXPECT_GT(usable(StatName::movement_speed), 0.5) << name;
      EXPECT_LT(usable(StatName::movement_speed), 2) << name;
    }
  }
}

}  // namespace
}  // namespace hw
