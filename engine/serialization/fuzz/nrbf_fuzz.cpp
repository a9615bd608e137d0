// Fuzz target: any bytes through the parser and the binders of every standard layout. Nothing may
// crash, leak or hang; a refused stream is the expected outcome for nearly every input.
// The seed corpus (corpus/) holds save files written by the reference BinaryFormatter.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "engine/core/log.h"
#include "engine/serialization/dotnet_collections.h"
#include "engine/serialization/nrbf_graph.h"
#include "engine/serialization/object_reader.h"

namespace es = engine::serialization;
namespace dn = engine::serialization::dotnet;

namespace {

/// Visits every object reachable from `v`, reading every member and element as what it is.
void walk(es::ObjectReader& r, const es::Value& v, int depth) {
  if (!r.ok() || depth > 64 || v.kind != es::Value::Kind::Object) return;
  const es::Node& n = r.graph().nodes[v.node];
  if (n.kind == es::Node::Kind::String) {
    (void)r.string(v);
  } else if (n.kind == es::Node::Kind::Class) {
    es::ClassRef c = r.asClass(v, r.className(v));
    if (!c) return;
    for (const auto& m : c.info->members) walk(r, r.member(c, m.name), depth + 1);
  } else {
    for (const es::Value& e : r.elements(r.asArray(v))) walk(r, e, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::log::setEnabled(false);
  es::ParseResult parsed = es::parseGraph(std::span<const uint8_t>(data, size));
  if (!parsed.ok) return 0;
  const dn::Type str = dn::Type::string();
  const dn::Type i32 = dn::Type::primitive(es::PrimitiveType::Int32);
  const std::function<void(es::ObjectReader&)> binders[] = {
      [](es::ObjectReader& r) { walk(r, r.root(), 0); },
      [&](es::ObjectReader& r) { dn::readStringList(r, r.root()); },
      [&](es::ObjectReader& r) { dn::readStringHashSet(r, r.root()); },
      [&](es::ObjectReader& r) {
        dn::readDictionary(r, r.root(), str, i32, [&](const es::Value& k, const es::Value& v) {
          r.nonNullString(k);
          r.int32(v);
        });
      },
      [&](es::ObjectReader& r) {
        const dn::Type part = dn::Type::enumeration("CharacterBodypart", "");
        dn::readDictionary(r, r.root(), part, dn::Type::primitive(es::PrimitiveType::UInt32),
                           [&](const es::Value& k, const es::Value& v) {
                             dn::readEnum(r, k, part);
                             r.uint32(v);
                           });
      },
      [&](es::ObjectReader& r) {
        es::ClassRef c = r.asClass(r.root(), "SceneLoading.ScenesDat_savable");
        dn::readStringList(r, r.member(c, "scenes_forWhenWin"));
        r.string(r.member(c, "latestScene"));
        r.boolean(r.member(c, "latestScene_isUnstable"));
      },
  };
  for (const auto& bind : binders) {
    es::ObjectReader reader(parsed.graph);
    bind(reader);
  }
  return 0;
}
