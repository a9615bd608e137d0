// Malformed streams: each one must be refused with a reason, never crash or loop.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "codec_sample.h"
#include "engine/serialization/data_folder.h"
#include "engine/serialization/nrbf_graph.h"
#include "engine/serialization/save_file.h"

namespace engine::serialization {
namespace {

// Builds a stream byte by byte, so that a test can write records no real writer would produce.
// Each call returns the builder itself, which lets a case read from left to right in stream order.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Bytes& i32(int32_t v) {
    // Low byte first: 1 becomes 01 00 00 00. The cast to unsigned makes -1 come out as ff ff ff ff
    // without shifting a negative number.
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    return *this;
  }
  Bytes& str(std::string_view s) {
    // One length byte is enough up to 127 characters; from 128 on, the format's length prefix
    // takes more bytes, so keep texts given to this short.
    u8(static_cast<uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // The root id is the only part that varies; a case that needs another version spells the header
  // out by hand.
  Bytes& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
  /// A system class record with one member `m` declared as Object; its value follows.
  Bytes& holder(int32_t id) { return u8(4).i32(id).str("Holder").i32(1).str("m").u8(2); }
  Bytes& ref(int32_t id) { return u8(9).i32(id); }
  Bytes& end() { return u8(11); }
};

TEST(NrbfCorruptInput, EveryMalformedStreamIsRefusedWithAReason) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Many cases start from a header, a holder with a null member and the end record, then break one
  // thing, so a refusal points at that thing. In the reference cycle, object 1 refers to object 2,
  // which reuses the metadata of object 1 and refers back to it.
  std::vector<Case> cases = {
      {"empty", {}},
      {"no header", Bytes().holder(1).u8(10).end().b},
      {"another format version", Bytes().u8(0).i32(1).i32(-1).i32(2).i32(0).holder(1).u8(10).end().b},
      {"no message end", Bytes().header().holder(1).u8(10).b},
      {"trailing bytes", Bytes().header().holder(1).u8(10).end().u8(0).b},
      {"unknown record", Bytes().header().u8(99).end().b},
      {"root missing", Bytes().header(5).holder(1).u8(10).end().b},
      {"reference to a missing object", Bytes().header().holder(1).ref(7).end().b},
      {"reference cycle", Bytes().header().holder(1).ref(2).u8(1).i32(2).i32(1).ref(1).end().b},
      {"self reference", Bytes().header().holder(1).ref(1).end().b},
      {"duplicate object id", Bytes().header().holder(1).u8(6).i32(1).str("x").end().b},
      {"duplicate library id", Bytes().header().u8(12).i32(3).str("A").u8(12).i32(3).str("B").holder(1).u8(10).end().b},
      {"class in an undeclared library", Bytes().header().u8(5).i32(1).str("C").i32(0).i32(4).end().b},
      {"metadata reuse of an unknown class", Bytes().header().u8(1).i32(1).i32(42).end().b},
      {"huge array length", Bytes().header().u8(17).i32(1).i32(0x7fffffff).end().b},
      {"array longer than the stream", Bytes().header().u8(17).i32(1).i32(200).u8(14).i32(200).end().b},
      {"null run past its array", Bytes().header().u8(17).i32(1).i32(2).u8(13).u8(3).end().b},
      {"null run outside an array", Bytes().header().holder(1).u8(13).u8(2).end().b},
      {"negative member count", Bytes().header().u8(4).i32(1).str("C").i32(-1).end().b},
      {"multi-dimensional array", Bytes().header().u8(7).i32(1).u8(2).i32(2).i32(1).i32(1).u8(1).end().b},
      {"boolean that is not 0 or 1", Bytes().header().u8(4).i32(1).str("C").i32(1).str("b").u8(0).u8(1).u8(2).end().b},
      {"text that is not UTF-8", Bytes().header().holder(1).u8(6).i32(2).u8(2).u8(0xc3).u8(0x28).end().b},
      {"string length past the end", Bytes().header().holder(1).u8(6).i32(2).u8(0x7f).u8('a').end().b},
      {"primitive code that does not exist", Bytes().header().u8(15).i32(1).i32(1).u8(4).u8(0).end().b},
  };
  // Inline records nested far deeper than any record holds.
  Bytes deep;
  deep.header().holder(1);
  // Each record reuses the class of object 1 and sits inline as the single member of the one
  // before it, with ids 2 to 201. The null after the loop closes the innermost one, so depth is
  // the only thing wrong.
  for (int k = 0; k < 200; ++k) deep.u8(1).i32(2 + k).i32(1);
  deep.u8(10).end();
  cases.push_back({"records nested too deeply", deep.b});

  for (const Case& c : cases) {
    ParseResult r = parseGraph(c.bytes);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
  }
}

TEST(NrbfCorruptInput, EveryTruncationOfAValidStreamIsRefused) {
  auto bytes = testing::writeSample(testing::Sample{});
  // Without this check a sample that never parsed would pass the whole loop below.
  ASSERT_TRUE(parseGraph(bytes).ok);
  // Starts at the empty prefix and stops one byte short of the full stream, which is valid.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(parseGraph(prefix).ok) << "truncated to " << n << " bytes";
  }
}

TEST(NrbfCorruptInput, SharingAnObjectManyTimesOverCannotExplodeBinding) {
  // Each level's array refers twice to the next level's array: 2^40 paths through 40 arrays.
  Bytes b;
  b.header();
  // Array k holds two references to array k + 1, which comes later in the stream, and array 41 is
  // empty and ends the chain.
  for (int k = 1; k <= 40; ++k) b.u8(16).i32(k).i32(2).ref(k + 1).ref(k + 1);
  b.u8(16).i32(41).i32(0).end();
  ParseResult parsed = parseGraph(b.b);
  // Sharing without a cycle is legal, so the parser has to accept this graph. The limit under test
  // belongs to the reader that walks it.
  ASSERT_TRUE(parsed.ok) << parsed.error;
  ObjectReader r(parsed.graph);
  std::function<void(const Value&)> walk = [&](const Value& v) {
    for (const Value& e : r.elements(r.asArray(v))) walk(e);
  };
  // The walk returns in reasonable time only if the reader stops handing out elements once it has
  // failed; following all the paths would not finish.
  walk(r.root());
  EXPECT_FALSE(r.ok());
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro for the sanitizer while Clang answers through __has_feature. That test is
// nested because a compiler without __has_feature could not parse it in the same condition.
#define HW_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HW_UNDER_ASAN 1
#endif
#endif

// Regression: a file of null runs took about 430 bytes of memory per byte (1 MiB took 436 MiB).
TEST(NrbfCorruptInput, NullRunsCannotMakeTheGraphLargeUnderAMemoryLimit) {
#ifdef HW_UNDER_ASAN
  GTEST_SKIP() << "an address-space limit does not combine with the sanitizer's shadow memory";
#else
  // Arrays as long as the stream allows, each filled by one five-byte run of nulls.
  Bytes b;
  b.header();
  const auto length = static_cast<int32_t>(kMaxSaveFileBytes / 2);
  // An array takes 9 bytes and its null run 5, so 14 bytes claim half the size limit in values.
  // Stopping 32 bytes short leaves room for the last pair and the end record.
  for (int32_t id = 1; b.b.size() + 32 < kMaxSaveFileBytes; ++id) b.u8(16).i32(id).i32(length).u8(14).i32(length);
  b.end();
  ASSERT_LE(b.b.size(), kMaxSaveFileBytes);
  // The body runs in a child process, so the lowered limit does not touch the other tests. Exit
  // code 0 needs a refusal for some reason other than exhausted memory, and the pattern requires
  // that reason to be the limit on values.
  EXPECT_EXIT(
      {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        rlimit low = limit;
        low.rlim_cur = 192u << 20;  // the test process itself takes a few tens of MiB
        ::setrlimit(RLIMIT_AS, &low);
        ParseResult parsed = parseGraph(b.b);
        std::fprintf(stderr, "refused: %s\n", parsed.error.c_str());
        std::_Exit(!parsed.ok && parsed.error != "out of memory" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "refused: more values than");
#endif
}

}  // namespace
}  // namespace engine::serialization
