/*
 * Checks the project's layer table through lookups both ways and a name mask, then feeds bad
 * tables to loadFromText. Each refusal must give an error containing the listed reason and leave
 * the built-in names in place.
 */
#include <gtest/gtest.h>

#include "engine/core/layers.h"

namespace engine {
namespace {

TEST(Layers, ProjectTableNamesTheGameLayers) {
  const Layers& l = Layers::project();
  EXPECT_EQ(l.nameToLayer("Default"), 0);
  EXPECT_EQ(l.nameToLayer("Terrain"), 8);
  EXPECT_EQ(l.nameToLayer("No Such Layer"), -1);
  EXPECT_EQ(l.layerToName(9), "Monster");
  // Only bit 10 is set: the unknown name adds nothing, though its own lookup gives -1.
  EXPECT_EQ(l.mask({"Player", "No Such Layer"}), 1u << 10);
}

TEST(Layers, BadTablesAreRefusedWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Index 32 is one past the last layer. Version 4294967297 is 2^32 + 1, which would pass as 1 if
  // cut to 32 bits, and 1e400 is beyond a double's range.
  const Case cases[] = {
      {"not json", "not valid JSON"},
      {R"({"format":"other","version":1,"layers":{}})", "expected format \"hearthward.layers\""},
      {R"({"format":"hearthward.layers","version":9,"layers":{}})", "expected version 1, not 9"},
      {R"({"format":"hearthward.layers","version":1,"layers":{"32":"X"}})",
       "layers.32: a layer index is a whole number in 0..31"},
      {R"({"format":"hearthward.layers","version":1,"layers":{"x1":"X"}})", "layers.x1: a layer index"},
      {R"({"format":"hearthward.layers","version":1,"layers":{"3":7}})", "layers.3: expected text"},
      {R"({"format":"hearthward.layers","version":"1","layers":{}})", "version: expected version 1, not \"1\""},
      {R"({"format":"hearthward.layers","version":4294967297,"layers":{}})", "expected version 1, not 4294967297"},
      {R"({"format":"hearthward.layers","version":1,"layers":{},"layer":{}})", "layer: unknown top-level key"},
      {R"({"format":"hearthward.layers","version":1e400,"layers":{}})", "a number is out of range"},
  };
  for (const Case& c : cases) {
    // A fresh table for each case, so no result depends on an earlier load.
    Layers l;
    std::string error;
    EXPECT_FALSE(l.loadFromText(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave " << error;
    EXPECT_EQ(l.nameToLayer("UI"), 5) << "keeps the built-in names";
  }
}

}  // namespace
}  // namespace engine
