// Static routines of general use: easing, scene-graph searches, bit halves of an integer, text
// matching, collision-layer masks; bit tests; class-registry queries; bell-shaped and two-peaked
// random values; angles and powers of two; a storable reference to a class by name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine::ui {
struct Sprite;
}

namespace hw {

class MiscFunctions {
 public:
  template <class V>
  static V Sinerp(const V& startVec, const V& endVec, float elapsed01) {
    float a = std::sin(elapsed01 * 3.14159265f * 0.5f);
    return startVec * (1 - a) + endVec * a;
  }
  template <class V>
  static V Sinerp_EaseOut(const V& startVec, const V& endVec, float elapsed01) {
    float a = std::sin(elapsed01 * 3.14159265f * 0.5f - 3.14159265f * 0.5f) + 1;
    return startVec * (1 - a) + endVec * a;
  }
  static bool isTransform_NaN(const engine::Transform& transform);
  /// The object itself when named so, else the first match depth-first in child order; null when none.
  static engine::GameObject* SearchChild(engine::GameObject* thisGO, const std::string& childName);
  /// A sprite over the 10 x 10 pixel rectangle at the texture's corner (pixel (0, 0) to (10, 10));
  /// null without a texture. The sprite type carries no pivot or pixels-per-unit: the UI draws
  /// sprites in its rectangles (centre pivot, 1 pixel per unit).
  static std::shared_ptr<engine::ui::Sprite> spriteFromTexture2D(std::shared_ptr<engine::Texture> tex2d);
  /// Appends the object's renderer, if any, then does the same for each child's subtree in child
  /// order. The pointers are for this frame only.
  static void CollectRenderers(engine::GameObject* transf, std::vector<engine::Renderer*>& renderers);
  /// Gives every renderer under the object a new shared material: per shader in use, the first
  /// renderer's material is copied once (switched to `wantedShader` when that is not empty) and
  /// every renderer whose material used that shader gets the same copy. Renderers without a
  /// material are left alone. Returns the renderers collected.
  static std::vector<engine::Renderer*> Establish_OwnSharedMaterials(engine::GameObject* parentGO_transf,
                                                                     const std::string& wantedShader = "");
  static int32_t EmplaceUshort_inInt(int32_t implaceInto, uint16_t toEmplace, bool isFirstPlace);
  static uint16_t getUshort_fromInt(int32_t getFrom, bool isFirstPlace);
  /// The first option starting with the input (case ignored); "" for empty input, no match, or an
  /// option that is empty or exactly the input.
  static std::string autocomplete(const std::string& completeMe, const std::vector<std::string>& options_list);
  /// The decimal digits of the text, in order, as a 32-bit integer (saturating); 0 without digits.
  static int32_t numberFromString(std::string_view inputString);
  /// True when `isHasThis` is a strict ancestor of `source`; `childOf_isHasThis` receives the
  /// object on that path that is a direct child of `isHasThis` (null when false).
  static bool hasSpecificParent(const engine::GameObject* source, const engine::GameObject* isHasThis,
                                engine::GameObject** childOf_isHasThis = nullptr);
  /// Names from `parent_from`'s child down to `transform`, joined by "/"; "" when not below it.
  static std::string Transf_url_rel_parents(const engine::GameObject* transform, const engine::GameObject* parent_from);
  /// OR of the bits of the named layers; an undefined name sets no bit and is logged (the log's
  /// repeat bound keeps a name asked for every frame to a line a second).
  static uint32_t combineCollisionLayers(std::initializer_list<std::string_view> layerMaskNames);
};

class Bitwise_Misc {
 public:
  static void toggleBitsByMask(int32_t& num, int32_t mask) { num ^= mask; }
  static bool compareBit(int32_t firstNum, int32_t secondNum, int bit_pos) {
    return isBit_set(firstNum, bit_pos) && isBit_set(secondNum, bit_pos);
  }
  static bool isBit_set(int32_t num, int bit_pos) {
    return (static_cast<uint32_t>(num) >> (static_cast<unsigned>(bit_pos) & 31u)) & 1u;
  }
  /// The highest set bit among bits 0..3 only (1, 2, 4 or 8), 0 when none.
  static int32_t GetIntWIthMostSignificantBit(int32_t value) {
    for (int b = 3; b >= 0; --b)
      if (value & (1 << b)) return 1 << b;
    return 0;
  }
};

class Reflection_Misc {
 public:
  /// Every registered class strictly derived from `aType`.
  static std::vector<const engine::TypeInfo*> GetAllDerivedTypes(const engine::TypeInfo& aType);
  /// From `type_withMember` up through its bases: at each level the public member of that name,
  /// else the field of that name (non-public ones when `isNonPublic`); null when none.
  static const engine::MemberInfo* getReflectedMember(const engine::TypeInfo& type_withMember,
                                                      std::string_view member_name, bool isNonPublic);
};

class Rnd_Nums {
 public:
  static uint32_t getRandomUnsignedNumber();
  /// Box-Muller, clamped to mean +- 2.5 standard deviations.
  static double getBellCurveVal(double mean, double stdDeviation);
  /// Piles up near mean +- 2.5 standard deviations, thins out toward the mean.
  static double getBimodalCurveVal(double mean, double stdDeviation);
  /// Reseeds the class-wide generator (tests).
  static void seed(uint64_t s);

 private:
  static std::mt19937_64& generator();
};

class ExtensionMethods {
 public:
  static float ToAngleDeg(glm::vec2 v) { return std::atan2(v.x, v.y) * 57.29578f; }
  static glm::vec2 DegToVector(float angle) {
    float a = angle * 0.017453292f;
    return {std::cos(a), std::sin(a)};
  }
  static bool isPowerOfTwo(int64_t x) { return x != 0 && (x & -x) == x; }
};

/// A storable reference to a class by name.
class srlzble_SystemType {
 public:
  srlzble_SystemType() = default;
  explicit srlzble_SystemType(const engine::TypeInfo& type);
  /// From stored names (as loaded from content).
  srlzble_SystemType(std::string name, std::string assemblyQualifiedName, std::string assemblyName);

  const std::string& Name() const { return m_Name; }
  const std::string& AssemblyQualifiedName() const { return m_AssemblyQualifiedName; }
  const std::string& AssemblyName() const { return m_AssemblyName; }
  /// The class, looked up by the qualified name when not resolved yet; null when it does not exist.
  const engine::TypeInfo* SystemType() const;
  const engine::TypeInfo* GetSystemType() const;
  bool verifySystemTypeExists() const { return GetSystemType() != nullptr; }

  /// Same resolved class (a reference resolving to none equals nothing).
  bool Equals(const srlzble_SystemType& other) const;
  size_t GetHashCode() const;

 private:
  std::string m_Name;
  std::string m_AssemblyQualifiedName;
  std::string m_AssemblyName;
  mutable const engine::TypeInfo* m_SystemType = nullptr;
};

/// == and != on possibly-none references: two none are equal, one none is unequal.
bool operator==(const srlzble_SystemType* a, const srlzble_SystemType& b) = delete;
inline bool sameSystemType(const srlzble_SystemType* a, const srlzble_SystemType* b) {
  if (!a && !b) return true;
  if (!a || !b) return false;
  return a->Equals(*b);
}

}  // namespace hw
