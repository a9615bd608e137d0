// Hand-made damage to save-file streams, shared by the codec and record tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/serialization/dotnet_collections.h"

namespace hw::test {

/// The stream with its first `from` replaced by `to` (same length: a corrupted name).
inline std::vector<uint8_t> patched(std::vector<uint8_t> bytes, std::string_view from, std::string_view to) {
  auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  EXPECT_NE(at, bytes.end()) << from;
  if (at != bytes.end()) std::copy(to.begin(), to.end(), at);
  return bytes;
}

/// A dictionary from text to Int32 holding one pair beside a hash size of 0.
inline std::vector<uint8_t> pairsBesideAnEmptyHash() {
  namespace es = engine::serialization;
  namespace dn = engine::serialization::dotnet;
  static const dn::DictionaryLayout map(dn::Type::string(), dn::Type::primitive(es::PrimitiveType::Int32));
  es::ObjectWriter w;
  auto cmp = es::ObjectWriter::ref(w.object(w.type(&map.comparer), {}));
  std::vector<es::WValue> pairs = {
      es::ObjectWriter::inlined(w.object(w.type(&map.pair), {w.string("Immured Vault"), es::WValue::int32(2)}))};
  auto array = es::ObjectWriter::ref(w.typedArray(&map.pairElement, pairs));
  return w.finish(w.object(w.type(&map.filled), {es::WValue::int32(1), cmp, es::WValue::int32(0), array}));
}

}  // namespace hw::test
