/*
 * Holds the built-in shaders with their default property values, and stores and looks up the
 * values that materials and property blocks give. A property name is first turned into a small id,
 * which picks a place in a fixed array; names without an id go to a map beside it. A material
 * fills its table from its shader's defaults, and its setters raise a version number with each
 * change. For a draw, the resolve functions combine a material with an optional block, whose
 * values come first.
 */
#include "engine/render/material.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

namespace {

// A name's position here is its PropertyId index, so the order must match the constants in
// properties; swapping two names would make text lookups reach the wrong value.
constexpr std::array<std::string_view, properties::kCount> kPropertyNames = {
    "_Color",      "_MainTex",     "_Tint",           "_BrightnessAmount",  "_EffectAmount",
    "_RimColor",   "_RimStrength", "_DissolveAmount", "_DissolveEdgeColor", "_DissolveEdgeWidth",
    "_NoiseScale", "_TintColor"};

const std::vector<ShaderInfo>& shaderTable() {
  // Built once, on first use, and constant afterwards. Materials keep pointers to its entries, so
  // the vector must not grow or be reordered later.
  static const std::vector<ShaderInfo> table = [] {
    namespace p = properties;
    const glm::vec4 white(1), grey(0.5f);
    std::vector<std::pair<PropertyId, PropertyValue>> common = {{p::Color, white},
                                                                {p::MainTex, TextureSlot{}},
                                                                {p::Tint, white},
                                                                {p::BrightnessAmount, 1.0f},
                                                                {p::EffectAmount, 0.0f}};
    // Each list starts as a copy of the one before and adds to it: 5 common properties, 7 for lit,
    // 11 for dissolve.
    auto lit = common;
    lit.push_back({p::RimColor, white});
    lit.push_back({p::RimStrength, 0.0f});
    auto dissolve = lit;
    dissolve.push_back({p::DissolveAmount, 0.0f});
    dissolve.push_back({p::DissolveEdgeColor, glm::vec4(1, 0.55f, 0.1f, 1)});
    dissolve.push_back({p::DissolveEdgeWidth, 0.05f});
    dissolve.push_back({p::NoiseScale, 4.0f});
    std::vector<std::pair<PropertyId, PropertyValue>> particle = {{p::TintColor, grey}, {p::MainTex, TextureSlot{}}};
    // The 2-D layer's effect material: drawn by the UI's own shader, which reads these two.
    std::vector<std::pair<PropertyId, PropertyValue>> uiEffect = {
        {p::Color, white}, {p::MainTex, TextureSlot{}}, {p::BrightnessAmount, 1.0f}, {p::EffectAmount, 0.0f}};
    std::vector<ShaderInfo> t;
    // This entry must stay first: defaultShader returns the front of the table, and unknown shader
    // names fall back to it.
    t.push_back({"Hearthward/Lit", true, false, false, BlendMode::Opaque, 2000, lit});
    t.push_back({"Hearthward/Unlit", false, false, false, BlendMode::Opaque, 2000, common});
    t.push_back({"Hearthward/Dissolve", true, true, false, BlendMode::Opaque, 2450, dissolve});
    t.push_back({"Hearthward/Transparent", true, false, false, BlendMode::AlphaBlend, 3000, lit});
    t.push_back({"Particles/Additive", false, false, true, BlendMode::Additive, 3000, particle});
    t.push_back({"Particles/Alpha Blended", false, false, true, BlendMode::AlphaBlend, 3000, particle});
    t.push_back({"UI/Grayscale", false, false, false, BlendMode::AlphaBlend, 3000, uiEffect});
    t.push_back({"Sprites/Default", false, false, false, BlendMode::AlphaBlend, 3000, common});
    return t;
  }();
  return table;
}

bool declares(const ShaderInfo& s, PropertyId property) {
  for (const auto& [id, v] : s.properties)
    if (id == property) return true;
  return false;
}

}  // namespace

std::optional<PropertyId> propertyId(std::string_view name) {
  // The index found becomes the id. A name outside the list is no error: PropertyTable keeps its
  // value under the text itself.
  for (size_t i = 0; i < kPropertyNames.size(); ++i)
    if (kPropertyNames[i] == name) return PropertyId{static_cast<uint8_t>(i)};
  return std::nullopt;
}

std::string_view propertyName(PropertyId id) {
  return id.index < kPropertyNames.size() ? kPropertyNames[id.index] : "";
}

// PropertyTable -------------------------------------------------------------------------------

const PropertyValue* PropertyTable::find(std::string_view name) const {
  // A name with an id is looked up in the array alone, so a value set by id is found by name and
  // the reverse. Only other names reach the map.
  if (auto id = propertyId(name)) return find(*id);
  auto it = extra_.find(name);
  return it != extra_.end() ? &it->second : nullptr;
}

PropertyValue& PropertyTable::at(PropertyId id, const PropertyValue& initial) {
  // Bit id.index of set_ tells a stored value from an untouched place; index 7, for example, uses
  // the bit worth 128. The initial value is written only on the first access, and later calls
  // return what is there.
  if (!((set_ >> id.index) & 1u)) {
    known_[id.index] = initial;
    set_ |= 1u << id.index;
  }
  return known_[id.index];
}

PropertyValue& PropertyTable::at(std::string_view name, const PropertyValue& initial) {
  if (auto id = propertyId(name)) return at(*id, initial);
  auto it = extra_.find(name);
  // The key string is built only when the name is new; finding an existing one needs no copy.
  if (it == extra_.end()) it = extra_.emplace(std::string(name), initial).first;
  return it->second;
}

void PropertyTable::clear() {
  // Resetting the values as well as the bits releases the textures they hold; clearing the bits
  // alone would hide the values but keep those textures alive.
  known_ = {};
  set_ = 0;
  extra_.clear();
}

// Material ------------------------------------------------------------------------------------

const ShaderInfo* findShader(std::string_view name) {
  for (const ShaderInfo& s : shaderTable())
    if (s.name == name) return &s;
  return nullptr;
}

const ShaderInfo& defaultShader() { return shaderTable().front(); }

// The pointer starts at the default shader and setShader only ever stores a table entry, so
// shader_ is not null after construction.
Material::Material(std::string_view shaderName) : shader_(&defaultShader()) { setShader(shaderName); }

void Material::setShader(std::string_view shaderName) {
  const ShaderInfo* s = findShader(shaderName);
  if (!s) {
    log::error("material " + (name.empty() ? std::string("(unnamed)") : std::string(name)) + ": no shader named \"" +
               std::string(shaderName) + "\"; using \"" + defaultShader().name + "\"");
    s = &defaultShader();
  }
  shader_ = s;
  // at() writes a default only where nothing is stored, so values survive a change of shader: a
  // _Color set to red stays red when the material goes from Lit to Unlit. Values that the new
  // shader does not declare stay in the table too.
  for (const auto& [id, v] : s->properties) values_.at(id, v);
  ++version_;
}

// Asks the shader's declaration, not the stored values: a property that was set but that the
// shader does not list gives false.
bool Material::hasProperty(PropertyId property) const { return declares(*shader_, property); }

bool Material::hasProperty(std::string_view property) const {
  auto id = propertyId(property);
  // A name without an id gives false even when the material stores a value for it.
  return id && declares(*shader_, *id);
}

template <class Key>
void Material::set(Key property, const PropertyValue& value) {
  // Both halves are needed: at() uses the value only if the property was unset, and the assignment
  // replaces one already there, even one of another type.
  values_.at(property, value) = value;
  ++version_;
}

void Material::setColor(PropertyId property, glm::vec4 color) { set(property, color); }
void Material::setColor(std::string_view property, glm::vec4 color) { set(property, color); }
void Material::setFloat(PropertyId property, float value) { set(property, value); }
void Material::setFloat(std::string_view property, float value) { set(property, value); }

namespace {
// A value of another type counts as absent: reading a float property as a colour gives the
// fallback, not a conversion.
template <class T>
T valueOr(const PropertyValue* v, T fallback) {
  if (v)
    if (auto* x = std::get_if<T>(v)) return *x;
  return fallback;
}
const TextureSlot* slotOf(const PropertyValue* v) { return v ? std::get_if<TextureSlot>(v) : nullptr; }
}  // namespace

glm::vec4 Material::getColor(PropertyId property) const { return valueOr(find(property), glm::vec4(0)); }
glm::vec4 Material::getColor(std::string_view property) const { return valueOr(find(property), glm::vec4(0)); }
float Material::getFloat(PropertyId property) const { return valueOr(find(property), 0.0f); }
float Material::getFloat(std::string_view property) const { return valueOr(find(property), 0.0f); }

// Returns the property's texture slot for writing, creating it if needed. The version is raised
// before the caller writes, so the reference is for immediate use; a write through a kept
// reference would change the slot without a new version.
template <class Key>
TextureSlot& Material::slot(Key property) {
  PropertyValue& v = values_.at(property, TextureSlot{});
  // Replaces a colour or number stored under this property, since std::get below would throw on
  // it.
  if (!std::holds_alternative<TextureSlot>(v)) v = TextureSlot{};
  ++version_;
  return std::get<TextureSlot>(v);
}

void Material::setTexture(std::string_view property, std::shared_ptr<Texture> texture) {
  // Only the texture changes; the slot's offset and scale stay, just as the two setters below
  // leave the texture alone.
  slot(property).texture = std::move(texture);
}
void Material::setTextureOffset(std::string_view property, glm::vec2 offset) { slot(property).offset = offset; }
void Material::setTextureScale(std::string_view property, glm::vec2 scale) { slot(property).scale = scale; }

std::shared_ptr<Texture> Material::getTexture(std::string_view property) const {
  const TextureSlot* t = slotOf(find(property));
  return t ? t->texture : nullptr;
}
glm::vec2 Material::getTextureOffset(std::string_view property) const {
  const TextureSlot* t = slotOf(find(property));
  return t ? t->offset : glm::vec2(0);
}
glm::vec2 Material::getTextureScale(std::string_view property) const {
  const TextureSlot* t = slotOf(find(property));
  // Without a slot the scale is 1 and the offset above is 0, which together leave texture
  // coordinates unchanged.
  return t ? t->scale : glm::vec2(1);
}

// Copies ----------------------------------------------------------------------------------------


Material::Material(const Material& from, std::string_view copyName)
    : name(copyName), shader_(from.shader_), renderQueue_(from.renderQueue_), values_(from.values_) {}

// The copy has its own value table but shares the textures, which are held by shared pointers.
// Setting another texture on the copy leaves the source as it was.
std::shared_ptr<Material> Material::clone(std::string_view cloneName) const {
  // The count and the material in one block, which a released copy gives to the next copy of
  // about its size.
  return std::allocate_shared<Material>(ObjectMemoryAllocator<Material>{}, *this, cloneName);
}

std::shared_ptr<Material> Material::clone() const {
  constexpr std::string_view kSuffix = " (Instance)";
  // Starts with an empty name so that the reserve below can size it once: "Stone" needs 5 + 11 =
  // 16 characters. Cloning a clone adds the suffix again.
  std::shared_ptr<Material> m = clone(std::string_view{});
  m->name.reserve(name.size() + kSuffix.size());  // the name in one piece of storage
  m->name.append(name).append(kSuffix);
  return m;
}

// Works like Material::slot, including the replacement of a value of another type, but raises no
// version.
void MaterialPropertyBlock::setTexture(std::string_view property, std::shared_ptr<Texture> texture) {
  PropertyValue& v = values_.at(property, TextureSlot{});
  if (!std::holds_alternative<TextureSlot>(v)) v = TextureSlot{};
  std::get<TextureSlot>(v).texture = std::move(texture);
}

void MaterialPropertyBlock::setTextureOffset(std::string_view property, glm::vec2 offset) {
  // If the block had no slot here, this makes one without a texture, which resolveSlot reads as
  // keeping the material's own.
  PropertyValue& v = values_.at(property, TextureSlot{});
  if (!std::holds_alternative<TextureSlot>(v)) v = TextureSlot{};
  std::get<TextureSlot>(v).offset = offset;
}

// An empty result means not set, or set to another type, so a caller can tell it from a colour of
// all zeros, which Material::getColor cannot.
std::optional<glm::vec4> MaterialPropertyBlock::getColor(std::string_view property) const {
  if (const PropertyValue* v = find(property))
    if (auto* c = std::get_if<glm::vec4>(v)) return *c;
  return std::nullopt;
}

std::optional<float> MaterialPropertyBlock::getFloat(std::string_view property) const {
  if (const PropertyValue* v = find(property))
    if (auto* f = std::get_if<float>(v)) return *f;
  return std::nullopt;
}

namespace {

// The block's value wins whole, whatever its type. If it has the wrong type, the callers' valueOr
// gives the fallback and does not go back to the material. The pointer refers into the block or
// the material, so it must not outlive them.
template <class Key>
const PropertyValue* resolve(const Material& m, const MaterialPropertyBlock* block, Key property) {
  if (block)
    if (const PropertyValue* v = block->find(property)) return v;
  return m.find(property);
}

// Textures are merged part by part instead: the material's slot is the base and the block's is
// laid over it.
template <class Key>
TextureSlot resolveSlot(const Material& m, const MaterialPropertyBlock* block, Key property) {
  TextureSlot out;
  if (const TextureSlot* t = slotOf(m.find(property))) out = *t;
  if (block)
    if (const TextureSlot* t = slotOf(block->find(property))) {
      // A block that only moves the offset keeps the material's texture.
      if (t->texture) out.texture = t->texture;
      // Offset and scale are taken together whenever the block has a slot, even if only one of
      // them was set there.
      out.offset = t->offset;
      out.scale = t->scale;
    }
  return out;
}

}  // namespace

const PropertyValue* resolveProperty(const Material& m, const MaterialPropertyBlock* block, std::string_view property) {
  return resolve(m, block, property);
}
const PropertyValue* resolveProperty(const Material& m, const MaterialPropertyBlock* block, PropertyId property) {
  return resolve(m, block, property);
}
glm::vec4 resolveColor(const Material& m, const MaterialPropertyBlock* block, std::string_view property,
                       glm::vec4 fallback) {
  // The fallback serves when neither block nor material has a colour here. With red in the block
  // and white in the material, the result is red.
  return valueOr(resolve(m, block, property), fallback);
}
glm::vec4 resolveColor(const Material& m, const MaterialPropertyBlock* block, PropertyId property, glm::vec4 fallback) {
  return valueOr(resolve(m, block, property), fallback);
}
float resolveFloat(const Material& m, const MaterialPropertyBlock* block, std::string_view property, float fallback) {
  return valueOr(resolve(m, block, property), fallback);
}
float resolveFloat(const Material& m, const MaterialPropertyBlock* block, PropertyId property, float fallback) {
  return valueOr(resolve(m, block, property), fallback);
}
// Returns a copy, so the slot keeps its texture alive even if the material or block changes
// afterwards.
TextureSlot resolveTexture(const Material& m, const MaterialPropertyBlock* block, std::string_view property) {
  return resolveSlot(m, block, property);
}
TextureSlot resolveTexture(const Material& m, const MaterialPropertyBlock* block, PropertyId property) {
  return resolveSlot(m, block, property);
}

}  // namespace engine
