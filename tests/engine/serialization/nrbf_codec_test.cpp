/*
 * Writes a sample object graph to bytes, binds it back and checks that nothing is lost, that
 * shared texts and metadata are stored once, and that a binder asking for the wrong shape gets an
 * error. Bytes come from writeSample; they go through bindBytes, which parses and binds, or
 * through parseGraph when the nodes themselves are inspected. The default Sample is the populated
 * case and serves as the expected value in several tests, so changing its defaults changes the
 * counts and numbers asserted here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "codec_sample.h"
#include "engine/serialization/nrbf_graph.h"
#include "engine/serialization/save_file.h"

namespace engine::serialization {
namespace {

using testing::Sample;

// Counts matches in the raw stream, so member and class names count as well as values. Stepping
// one byte past each match keeps the search from finding the same one forever, and lets
// overlapping matches count.
int occurrences(const std::vector<uint8_t>& bytes, std::string_view text) {
  int n = 0;
  auto it = bytes.begin();
  while ((it = std::search(it, bytes.end(), text.begin(), text.end())) != bytes.end()) {
    ++n;
    ++it;
  }
  return n;
}

// `out` starts as the default Sample, so a bind that fails before reading anything still returns
// one that equals Sample{}. Callers must check `error` as well as the value.
Sample roundTrip(const std::vector<uint8_t>& bytes, std::string* error) {
  Sample out;
  *error = bindBytes(bytes, [&](ObjectReader& r) { out = testing::readSample(r); });
  return out;
}

TEST(NrbfCodec, EveryShapeReadsBackAsWritten) {
  Sample populated;
  Sample empty;
  empty.name.reset();
  // Eight empty slots rather than none: this tests nulls inside an array, while the containers
  // cleared below test the empty ones.
  empty.slots.assign(8, std::nullopt);
  empty.names.clear();
  empty.set.clear();
  empty.map.clear();
  empty.gear.clear();
  empty.items.clear();
  for (const Sample& s : {populated, empty}) {
    std::string error;
    Sample back = roundTrip(testing::writeSample(s), &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(back, s);
  }
}

TEST(NrbfCodec, TextsAndMetadataAreWrittenOnceAndSharedByReference) {
  auto bytes = testing::writeSample(Sample{});
  EXPECT_EQ(occurrences(bytes, "Apathy"), 1) << "a text used in four places is stored once";
  EXPECT_EQ(occurrences(bytes, "quantity"), 1) << "three items share one class record's metadata";
  EXPECT_EQ(occurrences(bytes, "value__"), 1) << "enum values share their metadata";
  // Empty arrays leave no text to search for, so they are counted as nodes of the parsed graph.
  ParseResult parsed = parseGraph(bytes);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  // The two empty lists share one empty array, as the runtime's lists do.
  int emptyArrays = 0;
  for (const Node& n : parsed.graph.nodes)
    if (n.kind == Node::Kind::Array && n.count == 0 && n.elementType == BinaryType::String) ++emptyArrays;
  EXPECT_EQ(emptyArrays, 1);
}

TEST(NrbfCodec, LibraryAndVersionStringsOfAnotherBuildAreIgnored) {
  auto bytes = testing::writeSample(Sample{}, "SomeOtherBuild, Version=9.9.9.9, Culture=neutral, PublicKeyToken=null");
  std::string error;
  EXPECT_EQ(roundTrip(bytes, &error), Sample{});
  EXPECT_EQ(error, "");
}

// Lists start at 4 and double, so a fifth add gives 8. Hash sizes go to the first prime in the
// runtime's table that is at least twice the old size: 3, then 7 (from 6), 17 (from 14) and 37
// (from 34). A size holds until it is exceeded, so 13 adds pass 7 and give 17, and 18 adds pass 17
// and give 37.
TEST(NrbfCodec, ListCountersFollowTheRuntimesGrowth) {
  EXPECT_EQ(dotnet::listCapacityAfterAdds(0), 0);
  EXPECT_EQ(dotnet::listCapacityAfterAdds(3), 4);
  EXPECT_EQ(dotnet::listCapacityAfterAdds(5), 8);
  EXPECT_EQ(dotnet::hashSizeAfterAdds(0), 0);
  EXPECT_EQ(dotnet::hashSizeAfterAdds(1), 3);
  EXPECT_EQ(dotnet::hashSizeAfterAdds(4), 7);
  EXPECT_EQ(dotnet::hashSizeAfterAdds(13), 17);
  EXPECT_EQ(dotnet::hashSizeAfterAdds(18), 37);
}

// The bytes are a valid stream in each case; only what the binder asks of them is wrong. The error
// must therefore come from the reader's type and name checks, not from parsing.
TEST(NrbfCodec, BinderRejectsShapesItDoesNotExpect) {
  auto bytes = testing::writeSample(Sample{});
  struct Case {
    const char* what;
    std::function<void(ObjectReader&)> bind;
  };
  const Case cases[] = {
      {"another root class", [](ObjectReader& r) { r.asClass(r.root(), "Sample.Other"); }},
      {"a missing member", [](ObjectReader& r) { r.member(r.asClass(r.root(), "Sample.CodecSample"), "absent"); }},
      {"a signed id read as unsigned",
       [](ObjectReader& r) { r.uint32(r.member(r.asClass(r.root(), "Sample.CodecSample"), "count")); }},
      {"a text read as a list",
       [](ObjectReader& r) { dotnet::readStringList(r, r.member(r.asClass(r.root(), "Sample.CodecSample"), "name")); }},
      {"a list of texts read as a list of items",
       [](ObjectReader& r) {
         // "names" really is a list, so only its element type can be refused. The callback does
         // nothing, which leaves the refusal to readList itself.
         dotnet::readList(r, r.member(r.asClass(r.root(), "Sample.CodecSample"), "names"),
                          dotnet::Type::userClass("SampleItem", ""), [](const Value&) {});
       }},
  };
  for (const Case& c : cases) EXPECT_NE(bindBytes(bytes, c.bind), "") << c.what;
}

TEST(NrbfCodec, MembersTheBinderDoesNotAskForAreIgnored) {
  auto bytes = testing::writeSample(Sample{});
  int32_t count = 0;
  EXPECT_EQ(bindBytes(bytes,
                      [&](ObjectReader& r) {
                        count = r.int32(r.member(r.asClass(r.root(), "Sample.CodecSample"), "count"));
                      }),
            "");
  // The count started at 0, so -7 can only have come from the stream.
  EXPECT_EQ(count, -7);
}

}  // namespace
}  // namespace engine::serialization
