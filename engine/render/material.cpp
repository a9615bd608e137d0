#include "engine/render/material.h"

#include "engine/core/log.h"

namespace engine {

namespace {

const std::vector<ShaderInfo>& shaderTable() {
  static const std::vector<ShaderInfo> table = [] {
    const glm::vec4 white(1), grey(0.5f);
    std::vector<std::pair<std::string, PropertyValue>> common = {
        {"_Color", white},           {"_MainTex", TextureSlot{}}, {"_Tint", white},
        {"_BrightnessAmount", 1.0f}, {"_EffectAmount", 0.0f}};
    auto lit = common;
    lit.push_back({"_RimColor", white});
    lit.push_back({"_RimStrength", 0.0f});
    auto dissolve = lit;
    dissolve.push_back({"_DissolveAmount", 0.0f});
    dissolve.push_back({"_DissolveEdgeColor", glm::vec4(1, 0.55f, 0.1f, 1)});
    dissolve.push_back({"_DissolveEdgeWidth", 0.05f});
    dissolve.push_back({"_NoiseScale", 4.0f});
    std::vector<std::pair<std::string, PropertyValue>> particle = {{"_TintColor", grey}, {"_MainTex", TextureSlot{}}};
    std::vector<ShaderInfo> t;
    t.push_back({"Hearthward/Lit", true, false, false, BlendMode::Opaque, 2000, lit});
    t.push_back({"Hearthward/Unlit", false, false, false, BlendMode::Opaque, 2000, common});
    t.push_back({"Hearthward/Dissolve", true, true, false, BlendMode::Opaque, 2450, dissolve});
    t.push_back({"Hearthward/Transparent", true, false, false, BlendMode::AlphaBlend, 3000, lit});
    t.push_back({"Particles/Additive", false, false, true, BlendMode::Additive, 3000, particle});
    t.push_back({"Particles/Alpha Blended", false, false, true, BlendMode::AlphaBlend, 3000, particle});
    return t;
  }();
  return table;
}

const PropertyValue* declaredDefault(const ShaderInfo& s, std::string_view property) {
  for (const auto& [n, v] : s.properties)
    if (n == property) return &v;
  return nullptr;
}

}  // namespace

const ShaderInfo* findShader(std::string_view name) {
  for (const ShaderInfo& s : shaderTable())
    if (s.name == name) return &s;
  return nullptr;
}

const ShaderInfo& defaultShader() { return shaderTable().front(); }

Material::Material(std::string_view shaderName) : shader_(&defaultShader()) { setShader(shaderName); }

void Material::setShader(std::string_view shaderName) {
  const ShaderInfo* s = findShader(shaderName);
  if (!s) {
    log::error("material " + (name.empty() ? std::string("(unnamed)") : name) + ": no shader named \"" +
               std::string(shaderName) + "\"; using \"" + defaultShader().name + "\"");
    s = &defaultShader();
  }
  shader_ = s;
  for (const auto& [n, v] : s->properties) values_.try_emplace(n, v);
  ++version_;
}

bool Material::hasProperty(std::string_view property) const { return declaredDefault(*shader_, property) != nullptr; }

void Material::setColor(std::string_view property, glm::vec4 color) {
  auto it = values_.find(property);
  if (it == values_.end()) values_.emplace(std::string(property), color);
  else it->second = color;
  ++version_;
}

glm::vec4 Material::getColor(std::string_view property) const {
  auto it = values_.find(property);
  if (it != values_.end())
    if (auto* c = std::get_if<glm::vec4>(&it->second)) return *c;
  return glm::vec4(0);
}

void Material::setFloat(std::string_view property, float value) {
  auto it = values_.find(property);
  if (it == values_.end()) values_.emplace(std::string(property), value);
  else it->second = value;
  ++version_;
}

float Material::getFloat(std::string_view property) const {
  auto it = values_.find(property);
  if (it != values_.end())
    if (auto* f = std::get_if<float>(&it->second)) return *f;
  return 0;
}

TextureSlot& Material::slot(std::string_view property) {
  auto it = values_.find(property);
  if (it == values_.end()) it = values_.emplace(std::string(property), TextureSlot{}).first;
  if (!std::holds_alternative<TextureSlot>(it->second)) it->second = TextureSlot{};
  ++version_;
  return std::get<TextureSlot>(it->second);
}

void Material::setTexture(std::string_view property, std::shared_ptr<Texture> texture) { slot(property).texture = std::move(texture); }
void Material::setTextureOffset(std::string_view property, glm::vec2 offset) { slot(property).offset = offset; }
void Material::setTextureScale(std::string_view property, glm::vec2 scale) { slot(property).scale = scale; }

std::shared_ptr<Texture> Material::getTexture(std::string_view property) const {
  auto it = values_.find(property);
  if (it != values_.end())
    if (auto* t = std::get_if<TextureSlot>(&it->second)) return t->texture;
  return nullptr;
}
glm::vec2 Material::getTextureOffset(std::string_view property) const {
  auto it = values_.find(property);
  if (it != values_.end())
    if (auto* t = std::get_if<TextureSlot>(&it->second)) return t->offset;
  return glm::vec2(0);
}
glm::vec2 Material::getTextureScale(std::string_view property) const {
  auto it = values_.find(property);
  if (it != values_.end())
    if (auto* t = std::get_if<TextureSlot>(&it->second)) return t->scale;
  return glm::vec2(1);
}

const PropertyValue* Material::find(std::string_view property) const {
  auto it = values_.find(property);
  return it != values_.end() ? &it->second : nullptr;
}

std::shared_ptr<Material> Material::clone() const {
  auto m = std::make_shared<Material>(*this);
  m->name = name + " (Instance)";
  m->version_ = 1;
  return m;
}

void MaterialPropertyBlock::setTexture(std::string_view property, std::shared_ptr<Texture> texture) {
  PropertyValue& v = values_[std::string(property)];
  if (!std::holds_alternative<TextureSlot>(v)) v = TextureSlot{};
  std::get<TextureSlot>(v).texture = std::move(texture);
}

void MaterialPropertyBlock::setTextureOffset(std::string_view property, glm::vec2 offset) {
  PropertyValue& v = values_[std::string(property)];
  if (!std::holds_alternative<TextureSlot>(v)) v = TextureSlot{};
  std::get<TextureSlot>(v).offset = offset;
}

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

const PropertyValue* MaterialPropertyBlock::find(std::string_view property) const {
  auto it = values_.find(property);
  return it != values_.end() ? &it->second : nullptr;
}

const PropertyValue* resolveProperty(const Material& m, const MaterialPropertyBlock* block, std::string_view property) {
  if (block)
    if (const PropertyValue* v = block->find(property)) return v;
  return m.find(property);
}

glm::vec4 resolveColor(const Material& m, const MaterialPropertyBlock* block, std::string_view property, glm::vec4 fallback) {
  if (const PropertyValue* v = resolveProperty(m, block, property))
    if (auto* c = std::get_if<glm::vec4>(v)) return *c;
  return fallback;
}

float resolveFloat(const Material& m, const MaterialPropertyBlock* block, std::string_view property, float fallback) {
  if (const PropertyValue* v = resolveProperty(m, block, property))
    if (auto* f = std::get_if<float>(v)) return *f;
  return fallback;
}

TextureSlot resolveTexture(const Material& m, const MaterialPropertyBlock* block, std::string_view property) {
  TextureSlot out;
  if (const PropertyValue* v = m.find(property))
    if (auto* t = std::get_if<TextureSlot>(v)) out = *t;
  if (block)
    if (const PropertyValue* v = block->find(property))
      if (auto* t = std::get_if<TextureSlot>(v)) {
        // A block that only moves the offset keeps the material's texture.
        if (t->texture) out.texture = t->texture;
        out.offset = t->offset;
        out.scale = t->scale;
      }
  return out;
}

}  // namespace engine
