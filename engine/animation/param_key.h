// ParamKey: an animator parameter's name with its 64-bit hash, made once: at compile time for a
// name written in code (`static constexpr ParamKey kWasHit{"was hit"}`), when its field is read for
// a name that content gives (ParamName). Animators find a parameter by the hash, an integer compare
// per parameter of the controller, so code that runs every frame or at every spawn names its
// parameters without looking a name up. The name stays beside the hash for messages.
//
// Two names of one controller with the same hash are a content error (the controller's check
// reports them); another name matching one of them by chance is a 1 in 2^64 event per pair.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/fields.h"

namespace engine::animation {

class ParamKey {
 public:
  /// FNV-1a over the name's bytes.
  static constexpr uint64_t hashOf(std::string_view name) {
    uint64_t h = 14695981039346656037ull;
    for (const char c : name) {
      h ^= static_cast<uint8_t>(c);
      h *= 1099511628211ull;
    }
    return h;
  }

  constexpr ParamKey() = default;
  /// The key of a name written in code, made at compile time; the key views the name.
  consteval explicit ParamKey(std::string_view name) : hash_(hashOf(name)), name_(name) {}
  /// The key of a name known only when the program runs (hashed now); it views the name, which
  /// must outlive it.
  static constexpr ParamKey of(std::string_view name) { return {hashOf(name), name}; }
  /// A key whose hash was made earlier (hash == hashOf(name)).
  constexpr ParamKey(uint64_t hash, std::string_view name) : hash_(hash), name_(name) {}

  constexpr uint64_t hash() const { return hash_; }
  constexpr std::string_view name() const { return name_; }

 private:
  uint64_t hash_ = hashOf({});
  std::string_view name_;
};

/// A parameter name held as text (a field of content) with its hash, made again whenever the
/// name is set (`set`, or `rehash` after a field visitor wrote `name`).
struct ParamName {
  std::string name;
  uint64_t hash = ParamKey::hashOf({});

  ParamName() = default;
  explicit ParamName(std::string n) : name(std::move(n)), hash(ParamKey::hashOf(name)) {}
  ParamName& operator=(std::string n) {
    set(std::move(n));
    return *this;
  }
  void set(std::string n) {
    name = std::move(n);
    rehash();
  }
  void rehash() { hash = ParamKey::hashOf(name); }
  bool empty() const { return name.empty(); }
  ParamKey key() const { return {hash, name}; }
};

}  // namespace engine::animation

namespace engine {
/// A parameter name as a text field; its hash follows what the visitor wrote.
inline void field(FieldVisitor& v, std::string_view name, animation::ParamName& value) {
  field(v, name, value.name);
  value.rehash();
}
}  // namespace engine
