// The standard collection layouts refuse what the counters and the members do not agree on.
#include "engine/serialization/dotnet_collections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/serialization/save_file.h"
#include "tests/support/nrbf_samples.h"

namespace engine::serialization {
namespace {

namespace dn = dotnet;

// The written set is itself the root object: finish takes the index of the record that the layout
// writer hands back.
std::vector<uint8_t> stringSet(const std::vector<std::string>& items) {
  ObjectWriter w;
  return w.finish(dn::writeStringHashSet(w, dn::stringHashSetLayout(), items).index);
}

// Gives bindBytes' error text, empty when the read succeeds. `out` is assigned only when the
// reader yields a set, so a refused read leaves the caller's vector as it was.
std::string readSet(std::span<const uint8_t> bytes, std::vector<std::string>* out = nullptr) {
  return bindBytes(bytes, [&](ObjectReader& r) {
    auto set = dn::readStringHashSet(r, r.root(), dn::stringHashSetLayout());
    if (out && set) *out = *set;
  });
}

using hw::test::patched;

TEST(DotnetCollections, ASetWithItemsReadsBackWithThem) {
  std::vector<std::string> read;
  EXPECT_EQ(readSet(stringSet({"Apathy", "Calm", "Denial Stomp"}), &read), "");
  EXPECT_EQ(read, (std::vector<std::string>{"Apathy", "Calm", "Denial Stomp"}));
  // `read` still holds the three texts of the first read, so the check that it is empty also
  // proves that the reader yielded an empty set rather than nothing.
  EXPECT_EQ(readSet(stringSet({}), &read), "") << "a set that never had buckets stores no elements";
  EXPECT_TRUE(read.empty());
}

// Regression: one corrupted byte in "Elements" gave an empty set and a file counted as loaded.
TEST(DotnetCollections, ASetWhoseElementsAreMissingIsRefused) {
  const auto good = stringSet({"Apathy", "Calm"});
  // Both names have eight letters, like "Elements", so only the name is wrong and not its length.
  // The second differs in case alone, so a match that ignored case would fail here.
  for (std::string_view renamed : {"Elemdnts", "elements"})
    EXPECT_NE(readSet(patched(good, "Elements", renamed)), "") << renamed;
}

TEST(DotnetCollections, CountersThatSayNothingIsStoredBesideStoredItemsAreRefused) {
  const auto& set = dn::stringHashSetLayout();
  {
    ObjectWriter w;
    auto cmp = ObjectWriter::ref(w.object(w.type(&set.comparer), {}));
    const std::vector<std::string> items = {"Apathy"};
    auto elements = ObjectWriter::ref(w.stringArray(std::span<const std::string>(items)));
    // The counters are 1 and 0 around the comparer, while the array beside them holds one text, so
    // the members contradict each other though each is well formed.
    auto root = w.object(w.type(&set.filled), {WValue::int32(1), cmp, WValue::int32(0), elements});
    EXPECT_NE(readSet(w.finish(root)), "") << "a capacity of 0 beside elements";
  }
  int calls = 0;
  const dn::DictionaryLayout map(dn::Type::string(), dn::Type::primitive(PrimitiveType::Int32));
  EXPECT_NE(bindBytes(hw::test::pairsBesideAnEmptyHash(),
                      [&](ObjectReader& r) {
                        dn::readDictionary(r, r.root(), map, [&](const Value&, const Value&) { ++calls; });
                      }),
            "")
      << "a hash size of 0 beside pairs";
}

TEST(DotnetCollections, AListWhoseSizeSaysItHasItemsButWhoseItemsAreMissingIsRefused) {
  ObjectWriter w;
  const std::vector<std::string> items = {"Immured Vault", "Mushroom Grove"};
  // The size written here counts two items. Renaming the array's member afterwards leaves that
  // count in place with nothing to back it.
  const auto bytes = w.finish(dn::writeStringList(w, dn::stringListLayout(), items).index);
  EXPECT_NE(bindBytes(patched(bytes, "_items", "_itemz"), [](ObjectReader& r) { dn::readStringList(r, r.root()); }),
            "");
}

}  // namespace
}  // namespace engine::serialization
