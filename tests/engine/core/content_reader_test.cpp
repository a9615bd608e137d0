// The content reader: every broken text becomes one issue with file and field path, never an
// exception, a crash or a silently wrong value.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/content_reader.h"

namespace engine::content {
namespace {

// The kind gives the format name, the version and the top-level keys a file may have besides
// format and version. Declared keys are optional: a file without "name" still parses.
const ContentKind kKind{"hearthward.test", 1, {"objects", "name"}};

// One row of the table: name becomes the test's suffix, so it must be unique and hold only
// letters, digits and underscores.
struct BrokenText {
  const char* name;
  std::string text;
  const char* line;  ///< expected in the first issue's line
};

// Lists only, one inside the other: nested(2) is [[]].
std::string nested(int levels) { return std::string(size_t(levels), '[') + std::string(size_t(levels), ']'); }
/// {"a": {"a": ... {} ... }} with `levels` records.
std::string records(int levels) {
  // The innermost {} is itself a level, so the loop adds one opening fewer than levels: records(3)
  // opens two records around {}. At least one level is needed, since 0 would wrap the closing
  // count to a huge size.
  std::string s;
  for (int i = 1; i < levels; ++i) s += "{\"a\": ";
  return s + "{}" + std::string(size_t(levels - 1), '}');
}

class BrokenTexts : public ::testing::TestWithParam<BrokenText> {};

// The expected text is searched for within the line, so a row may give only the part that matters.
// The report is asserted to hold an issue before front() is used, as front() on an empty list is
// undefined.
TEST_P(BrokenTexts, AreOneIssueWithFileAndPathAndNoDocument) {
  const BrokenText& c = GetParam();
  ContentReport report;
  auto doc = parseContent(c.text, "scenes/x.json", kKind, report);
  EXPECT_FALSE(doc.has_value());
  ASSERT_FALSE(report.ok());
  EXPECT_NE(report.issues.front().line().find(c.line), std::string::npos) << report.issues.front().line();
  EXPECT_EQ(report.issues.front().file, "scenes/x.json");
}

// Version 4294967297 is 2^32 + 1, which would pass as 1 if it were cut to 32 bits. The last row
// has one list around 200 more, 201 levels in all; its string ends in an escaped backslash, so the
// quote after it closes the string, and the brackets in the comments must neither add to the depth
// nor lower it.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenTexts,
    ::testing::Values(
        BrokenText{"empty", "  \n", "scenes/x.json: the file is empty"},
        BrokenText{"syntax", "{ \"format\": ", "scenes/x.json: not valid JSON: parse error at line 1"},
        BrokenText{"number_overflow",
                   R"({"format": "hearthward.test", "version": 1, "objects": [{"position": [1e400, 0, 0]}]})",
                   "a number is out of range (number overflow parsing '1e400')"},
        BrokenText{"not_a_record", "[1, 2]",
                   "expected a JSON record { \"format\": \"hearthward.test\", ... }, not a list of 2"},
        BrokenText{"format_of_wrong_type", R"({"format": 5, "version": 1})",
                   "format: expected format \"hearthward.test\", not 5"},
        BrokenText{"format_missing", R"({"version": 1})", "format: expected format \"hearthward.test\" (missing)"},
        BrokenText{"version_as_text", R"({"format": "hearthward.test", "version": "1"})",
                   "version: expected version 1, not \"1\""},
        BrokenText{"version_beyond_32_bits", R"({"format": "hearthward.test", "version": 4294967297})",
                   "version: expected version 1, not 4294967297"},
        BrokenText{"version_not_whole", R"({"format": "hearthward.test", "version": 1.0})",
                   "version: expected version 1"},
        BrokenText{"misspelt_top_level_key", R"({"format": "hearthward.test", "version": 1, "objets": []})",
                   "objets: unknown top-level key"},
        BrokenText{"nesting_beyond_the_cap", nested(201), "lists and records nest deeper than 200 levels"},
        BrokenText{"nesting_that_would_overflow_the_stack", nested(100000), "nest deeper than 200 levels"},
        BrokenText{"records_nesting_beyond_the_cap", records(201), "lists and records nest deeper than 200 levels"},
        BrokenText{"nesting_beyond_the_cap_after_a_string_and_a_comment",
                   "[\"\\\\\", /* ]]] */ // ]]]\n" + nested(200) + "]", "nest deeper than 200 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

// Comments are accepted here, and the lists inside "objects" show that the check for declared keys
// applies to the top level only.
TEST(ContentReader, AGoodFileParsesWithCommentsAndItsDeclaredKeys) {
  ContentReport report;
  auto doc = parseContent("// a scene\n{\"format\": \"hearthward.test\", \"version\": 1, \"objects\": [[[1]]]}",
                          "x.json", kKind, report);
  ASSERT_TRUE(doc.has_value()) << report.firstLine();
  EXPECT_TRUE(report.ok());
  EXPECT_EQ((*doc)["objects"][0][0][0], 1);
}

// The depth cap counts the brackets the parser reads as lists and records: up to the cap parses,
// one more is refused, and brackets inside strings (escaped quotes included) and comments count
// for nothing.
TEST(ContentReader, TheDepthCapCountsOnlyRealNesting) {
  // The middle piece is a backslash and a quote, which JSON reads as a quote inside the string. A
  // scan that took it for the end would count the 500 braces after it as nesting.
  const std::string deepInText = std::string(500, '[') + "\\\"" + std::string(500, '{');
  struct Case {
    const char* what;
    std::string text;
    bool parses;
  } cases[] = {
      {"lists at the cap", nested(200), true},
      {"records at the cap", records(200), true},
      {"one list past the cap", nested(201), false},
      {"one record past the cap", "[" + records(200) + "]", false},
      {"brackets in a string", "[\"" + deepInText + "\", " + nested(199) + "]", true},
      {"brackets in comments", "// " + nested(300) + "\n[/* " + std::string(300, '{') + " */ " + nested(199) + "]",
       true},
      {"a comment at the end", nested(3) + " // [[[[", true},
  };
  // The rows that should parse sit right at the cap: the string row has one outer list plus
  // nested(199), 200 levels in all, so counting even a single bracket from the string would refuse
  // it.
  for (const Case& c : cases) {
    ContentReport report;
    EXPECT_EQ(parseJsonText(c.text, "x.json", report, ReadLimits{}).has_value(), c.parses)
        << c.what << ": " << report.firstLine();
    // A refusal must be for depth, so a row that failed as plain bad JSON would not pass.
    if (!c.parses) {
      EXPECT_NE(report.firstLine().find("nest deeper than 200 levels"), std::string::npos) << c.what;
    }
  }
}

TEST(ContentReader, FilesThatAreNotReadableTextSayWhy) {
  namespace fs = std::filesystem;
  // The process id keeps runs going on at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("hw-reader-" + std::to_string(::getpid()));
  // Creates dir as well as the folder inside it, whose .json name shows that the extension alone
  // does not make it a file.
  fs::create_directories(dir / "folder.json");
  // Valid JSON of 2002 bytes, so its size is the only reason to refuse it. The temporary stream
  // closes at the end of the statement, so the text is on disk before it is read.
  std::ofstream(dir / "big.json") << std::string(2000, ' ') << "{}";
  struct Case {
    fs::path file;
    const char* message;
  } cases[] = {
      {dir / "missing.json", "no such file"},
      {dir / "folder.json", "is a folder, not a file"},
      {dir / "big.json", "more than the 1000 a content file may have"},
  };
  for (const Case& c : cases) {
    ContentReport report;
    EXPECT_FALSE(readContentFile(c.file, kKind, report, ReadLimits{1000, 200}).has_value());
    ASSERT_EQ(report.issues.size(), 1u) << c.file;
    EXPECT_EQ(report.issues[0].file, c.file.string());
    EXPECT_NE(report.issues[0].message.find(c.message), std::string::npos) << report.issues[0].message;
  }
  fs::remove_all(dir);
}

// Every target starts with a known value, so a conversion that fails yet still writes can be
// noticed.
TEST(ContentReader, NumbersAreFiniteAndInTheRangeOfTheirType) {
  using nlohmann::json;
  float f = 7;
  // Finite as a double, but far above the largest float, about 3.4e38; a plain cast could not hold
  // it.
  EXPECT_FALSE(toFloat(json(1e300), f)) << "beyond float range";
  EXPECT_FALSE(toFloat(json("1"), f));
  EXPECT_TRUE(toFloat(json(-2.5), f));
  EXPECT_EQ(f, -2.5f);
  int i = 7;
  // 4294967297 is 2^32 + 1, whose low 32 bits are just 1.
  EXPECT_FALSE(toInteger(json(4294967297ull), i)) << "does not wrap to 1";
  unsigned u = 7;
  EXPECT_FALSE(toInteger(json(-1), u));
  EXPECT_FALSE(toInteger(json(3.0), i)) << "a float is not a whole number";
  EXPECT_EQ(i, 7) << "untouched on failure";
  // The lowest 32-bit value must still be accepted: the range includes its ends.
  EXPECT_TRUE(toInteger(json(-2147483648ll), i));
  EXPECT_EQ(i, -2147483648);
  float v[3] = {1, 2, 3};
  // 1e39 fits a double but not a float, so one bad element fails the whole list.
  EXPECT_FALSE(toFloats(json::array({1, 1e39, 3}), v));
  EXPECT_EQ(v[1], 2) << "untouched on failure";
}

// Asks for fields one by one, then lets finish() report the keys nobody asked for. The issues must
// come out in the order of the calls.
TEST(ContentReader, FieldsReportWrongKindsRangesMissingAndUnknownKeysAtTheirPath) {
  const auto node = nlohmann::json::parse(
      R"({"name": 5, "speed": 1e300, "count": 4294967297, "ratio": 0.5, "limit": 9, "extra": true})");
  ContentReport report;
  ContentFields f(node, report, "data/x.json", "fields");
  // These starting values differ from those in the JSON, so the later checks can tell a kept value
  // from one written by a failed read.
  std::string name = "kept";
  float speed = 1, ratio = 0;
  int count = 3, limit = 0;
  EXPECT_FALSE(f.read("name", name));
  EXPECT_FALSE(f.read("speed", speed));
  EXPECT_FALSE(f.read("count", count));
  EXPECT_TRUE(f.read("ratio", ratio, 0.0f, 1.0f));
  // 9 is a good int but lies outside the bounds given here, and the message names those bounds;
  // count was read without bounds, so its message names the range of int.
  EXPECT_FALSE(f.read("limit", limit, 0, 5));
  EXPECT_FALSE(f.require("size"));
  // Must come after all the reads, since it goes by which keys were asked for. A key whose read
  // failed still counts as asked for: "name" is reported once, for its wrong type, and not again
  // as unknown.
  f.finish();
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(speed, 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ratio, 0.5f);
  std::vector<std::string> lines;
  for (const auto& i : report.issues) lines.push_back(i.line());
  const std::vector<std::string> expected = {
      "data/x.json: fields.name: expected text, not 5",
      "data/x.json: fields.speed: expected a finite number, not 1e+300",
      "data/x.json: fields.count: expected a whole number in -2147483648..2147483647, not 4294967297",
      "data/x.json: fields.limit: expected a whole number in 0..5, not 9",
      "data/x.json: fields.size: missing",
      "data/x.json: fields.extra: unknown field",
  };
  // Comparing the whole list also catches surplus issues, such as one for "ratio", which was read
  // successfully.
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace engine::content
