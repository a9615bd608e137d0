#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/json_fields.h"
#include "engine/core/fields.h"

namespace engine::content {
namespace {

struct Leaf {
  int32_t n = 0;
  float f = 0;
  void describeFields(FieldVisitor& v) {
    field(v, "n", n);
    field(v, "f", f);
  }
};
struct Branch {
  std::vector<Leaf> leaves;
  Leaf tip;
  int32_t after = 0;
  void describeFields(FieldVisitor& v) {
    field(v, "leaves", leaves);
    field(v, "tip", tip);
    field(v, "after", after);  // read after two nested frames were left
  }
};
struct Tree {
  std::vector<Branch> branches;
  int32_t last = 0;
  void describeFields(FieldVisitor& v) {
    field(v, "branches", branches);
    field(v, "last", last);
  }
};

// Each issue names its field by its whole path, however deep, and a key read by a record counts
// as read there only: a nested record's keys do not excuse its parent's, nor its parent's its own.
TEST(JsonFieldReader, IssuesNameTheirWholePathAndKeysCountInTheirOwnRecord) {
  const nlohmann::json node = nlohmann::json::parse(R"({
    "branches": [
      {"leaves": [{"n": 1}], "after": 9},
      {"leaves": [{"n": 1}, {"n": "x", "extra": 1}], "tip": {"f": 2, "n": 3, "odd": 0}, "after": 4, "stray": 5, "n": 8}
    ],
    "last": 6, "top": 7, "kept": 0})");
  ContentReport report;
  Tree tree;
  JsonFieldReader reader(node, report, "data/tree.json", "fields", nullptr, {"kept"});
  tree.describeFields(reader);
  reader.finish();

  ASSERT_EQ(tree.branches.size(), 2u);
  EXPECT_EQ(tree.branches[0].after, 9);
  ASSERT_EQ(tree.branches[1].leaves.size(), 2u);
  EXPECT_EQ(tree.branches[1].leaves[0].n, 1);
  EXPECT_FLOAT_EQ(tree.branches[1].tip.f, 2);
  EXPECT_EQ(tree.branches[1].tip.n, 3);
  EXPECT_EQ(tree.branches[1].after, 4);
  EXPECT_EQ(tree.last, 6);

  std::vector<std::pair<std::string, std::string>> issues;
  for (const ContentIssue& i : report.issues) {
    EXPECT_EQ(i.file, "data/tree.json");
    issues.emplace_back(i.path, i.message);
  }
  const std::vector<std::pair<std::string, std::string>> expected{
      {"fields.branches[1].leaves[1].n", "expected a whole number (32-bit)"},
      {"fields.branches[1].leaves[1].extra", "unknown field"},
      {"fields.branches[1].tip.odd", "unknown field"},
      {"fields.branches[1].n", "unknown field"},  // a leaf's key, not the branch's
      {"fields.branches[1].stray", "unknown field"},
      {"fields.top", "unknown field"},  // "kept" is reserved
  };
  EXPECT_EQ(issues, expected);
}

TEST(JsonFieldReader, ATopWithoutAPathNamesItsFieldsAlone) {
  const nlohmann::json node = nlohmann::json::parse(R"({"tip": {"n": true}, "odd": 1})");
  ContentReport report;
  Branch b;
  JsonFieldReader reader(node, report, "f", "", nullptr);
  b.describeFields(reader);
  reader.finish();
  ASSERT_EQ(report.issues.size(), 2u);
  EXPECT_EQ(report.issues[0].path, "tip.n");
  EXPECT_EQ(report.issues[1].path, "odd");
}

}  // namespace
}  // namespace engine::content
