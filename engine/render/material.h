// Materials: a shader name plus named properties (colours, floats, textures with offset and scale).
//
// Property names are interned: every name a built-in shader reads has a fixed small id
// (`PropertyId`, see `properties::`), and values for those ids sit in a fixed array, so the device
// and per-frame code set and read them by index. The string forms look the id up; names no shader
// reads have no id and live in a small side table (set and read back, never drawn).
//
// Rules:
// - A shader declares which properties it has, with their defaults; hasProperty answers from that
//   list. Setting an undeclared property stores it but hasProperty stays false (and the shader
//   ignores it).
// - Materials are shared assets (std::shared_ptr). A renderer's material() makes a private copy
//   the first time it is asked for, so writes through it stay local to that renderer; its
//   sharedMaterial() is the asset every renderer using it sees.
// - A MaterialPropertyBlock on a renderer overrides properties for that renderer only, without
//   copying or changing the material.
//
// Shaders (names as content uses them):
//   "Hearthward/Lit"          one directional light, point lights, ambient, rim term, tint, brightness, grey-out
//   "Hearthward/Unlit"        colour x texture x vertex colour, tint, brightness
//   "Hearthward/Dissolve"     lit, pixels whose noise is below _DissolveAmount are cut, with a glowing edge
//   "Hearthward/Transparent"  lit and alpha-blended (fades)
//   "Particles/Additive"      2 x _TintColor x texture x vertex colour, added
//   "Particles/Alpha Blended" 2 x _TintColor x texture x vertex colour, alpha-blended
//   "Sprites/Default"         colour x texture x vertex colour, alpha-blended (world sprites)
//   "UI/Grayscale"            a UI graphic's effect material: the 2-D layer greys the graphic by
//                             _EffectAmount and multiplies it by _BrightnessAmount (draw2d.h)
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object_memory_allocator.h"
#include "engine/render/texture.h"

namespace engine {

enum class BlendMode { Opaque, AlphaBlend, Additive };

struct TextureSlot {
  std::shared_ptr<Texture> texture;  ///< none: white
  glm::vec2 offset{0};
  glm::vec2 scale{1};
  friend bool operator==(const TextureSlot&, const TextureSlot&) = default;
};

using PropertyValue = std::variant<float, glm::vec4, TextureSlot>;

/// The interned id of a property name a built-in shader reads.
struct PropertyId {
  uint8_t index = 0;
  friend bool operator==(PropertyId, PropertyId) = default;
};

namespace properties {
inline constexpr PropertyId Color{0};
inline constexpr PropertyId MainTex{1};
inline constexpr PropertyId Tint{2};
inline constexpr PropertyId BrightnessAmount{3};
inline constexpr PropertyId EffectAmount{4};
inline constexpr PropertyId RimColor{5};
inline constexpr PropertyId RimStrength{6};
inline constexpr PropertyId DissolveAmount{7};
inline constexpr PropertyId DissolveEdgeColor{8};
inline constexpr PropertyId DissolveEdgeWidth{9};
inline constexpr PropertyId NoiseScale{10};
inline constexpr PropertyId TintColor{11};
inline constexpr int kCount = 12;
}  // namespace properties

/// The id of an interned name ("_Color" ...), or none for a name no built-in shader reads.
std::optional<PropertyId> propertyId(std::string_view name);
/// The name of an id ("_Color" ...).
std::string_view propertyName(PropertyId id);

/// Values by property: interned ids in a fixed array, other names in a side table.
class PropertyTable {
 public:
  const PropertyValue* find(PropertyId id) const { return (set_ >> id.index) & 1u ? &known_[id.index] : nullptr; }
  const PropertyValue* find(std::string_view name) const;
  /// The stored value (inserted as `initial` when absent).
  PropertyValue& at(PropertyId id, const PropertyValue& initial);
  PropertyValue& at(std::string_view name, const PropertyValue& initial);
  bool empty() const { return set_ == 0 && extra_.empty(); }
  void clear();

 private:
  std::array<PropertyValue, properties::kCount> known_{};
  uint32_t set_ = 0;  // bit i: known_[i] holds a value
  std::map<std::string, PropertyValue, std::less<>> extra_;
};

struct ShaderInfo {
  std::string name;
  bool lit = false;
  bool dissolve = false;
  bool particle = false;  ///< the 2 x _TintColor convention
  BlendMode blend = BlendMode::Opaque;
  int renderQueue = 2000;                                        ///< lower draws first; 3000 and above are transparent
  std::vector<std::pair<PropertyId, PropertyValue>> properties;  ///< declared properties and defaults
};

/// The shader of this name, or null when there is none.
const ShaderInfo* findShader(std::string_view name);
/// The shader used for unknown names ("Hearthward/Lit").
const ShaderInfo& defaultShader();

class MaterialPropertyBlock;

class Material {
 public:
  static constexpr const char* kAssetKind = "render/materials";
  /// A material of the named shader with the shader's defaults. An unknown shader logs one line
  /// and falls back to "Hearthward/Lit".
  explicit Material(std::string_view shaderName = "Hearthward/Lit");

  /// Kept in the object memory, as copies are: a copy and its name take no heap storage in a
  /// steady state that makes and drops copies. Assign any text; std::string(name) for a std::string.
  ObjectMemoryString name;
  const ShaderInfo& shader() const { return *shader_; }
  const std::string& shaderName() const { return shader_->name; }
  /// Switches the shader; values already set are kept, new declared properties get their defaults.
  void setShader(std::string_view shaderName);
  int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue; }
  void setRenderQueue(int queue) { renderQueue_ = queue; }

  bool hasProperty(std::string_view property) const;
  bool hasProperty(PropertyId property) const;

  void setColor(PropertyId property, glm::vec4 color);
  glm::vec4 getColor(PropertyId property) const;
  void setFloat(PropertyId property, float value);
  float getFloat(PropertyId property) const;
  void setColor(std::string_view property, glm::vec4 color);
  glm::vec4 getColor(std::string_view property) const;  ///< (0,0,0,0) when unset and undeclared
  void setFloat(std::string_view property, float value);
  float getFloat(std::string_view property) const;  ///< 0 when unset and undeclared
  void setTexture(std::string_view property, std::shared_ptr<Texture> texture);
  std::shared_ptr<Texture> getTexture(std::string_view property) const;
  void setTextureOffset(std::string_view property, glm::vec2 offset);
  glm::vec2 getTextureOffset(std::string_view property) const;
  void setTextureScale(std::string_view property, glm::vec2 scale);
  glm::vec2 getTextureScale(std::string_view property) const;

  /// This material's own value of the property (set or declared default), or null.
  const PropertyValue* find(std::string_view property) const { return values_.find(property); }
  const PropertyValue* find(PropertyId property) const { return values_.find(property); }

  /// A copy (name + " (Instance)") that shares nothing mutable with this one.
  std::shared_ptr<Material> clone() const;
  /// The same copy named `cloneName`. A copy and its shared pointer's count sit in one block of
  /// the object memory (engine/core/object.h), and its name in another when it is longer than a
  /// short string holds, so a steady state that makes and drops copies allocates nothing for them.
  std::shared_ptr<Material> clone(std::string_view cloneName) const;
  /// A copy of `from` named `copyName` (version 1), as clone makes.
  Material(const Material& from, std::string_view copyName);
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;
  /// Counts writes; backends and tests use it to see that a material changed.
  uint32_t version() const { return version_; }

 private:
  template <class Key>
  TextureSlot& slot(Key property);
  template <class Key>
  void set(Key property, const PropertyValue& value);
  const ShaderInfo* shader_;
  int renderQueue_ = -1;
  PropertyTable values_;
  uint32_t version_ = 1;
};

/// Per-renderer overrides of material properties.
class MaterialPropertyBlock {
 public:
  void setColor(PropertyId property, glm::vec4 color) { values_.at(property, color) = color; }
  void setFloat(PropertyId property, float value) { values_.at(property, value) = value; }
  void setColor(std::string_view property, glm::vec4 color) { values_.at(property, color) = color; }
  void setFloat(std::string_view property, float value) { values_.at(property, value) = value; }
  void setTexture(std::string_view property, std::shared_ptr<Texture> texture);
  void setTextureOffset(std::string_view property, glm::vec2 offset);
  std::optional<glm::vec4> getColor(std::string_view property) const;
  std::optional<float> getFloat(std::string_view property) const;
  const PropertyValue* find(std::string_view property) const { return values_.find(property); }
  const PropertyValue* find(PropertyId property) const { return values_.find(property); }
  bool empty() const { return values_.empty(); }
  void clear() { values_.clear(); }

 private:
  PropertyTable values_;
};

/// What a shader sees for `property` given a material and optional overrides.
const PropertyValue* resolveProperty(const Material& m, const MaterialPropertyBlock* block, std::string_view property);
glm::vec4 resolveColor(const Material& m, const MaterialPropertyBlock* block, std::string_view property,
                       glm::vec4 fallback);
float resolveFloat(const Material& m, const MaterialPropertyBlock* block, std::string_view property, float fallback);
TextureSlot resolveTexture(const Material& m, const MaterialPropertyBlock* block, std::string_view property);
const PropertyValue* resolveProperty(const Material& m, const MaterialPropertyBlock* block, PropertyId property);
glm::vec4 resolveColor(const Material& m, const MaterialPropertyBlock* block, PropertyId property, glm::vec4 fallback);
float resolveFloat(const Material& m, const MaterialPropertyBlock* block, PropertyId property, float fallback);
/// The texture slot's texture comes from the block only when the block sets one (an offset-only
/// override keeps the material's texture).
TextureSlot resolveTexture(const Material& m, const MaterialPropertyBlock* block, PropertyId property);

}  // namespace engine
