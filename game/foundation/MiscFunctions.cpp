/*
 * Gathers independent helpers for object trees, packed integers, strings, layer masks, reflection,
 * random numbers and materials. Most work on their arguments alone. The random functions draw from
 * one process-wide generator, so each draw shifts the results of later ones. The serializable type
 * reference stores names and resolves them through the type registry when asked, caching the
 * pointer it finds. The material helper first collects the renderers of a subtree, then replaces
 * their shared materials with clones.
 */
#include "game/foundation/MiscFunctions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"

namespace hw {

// Checks position and local scale; rotation is not examined.
bool MiscFunctions::isTransform_NaN(const engine::Transform& t) {
  glm::vec3 p = t.position(), s = t.localScale();
  for (int i = 0; i < 3; ++i)
    if (std::isnan(p[i]) || std::isnan(s[i])) return true;
  return false;
}

engine::GameObject* MiscFunctions::SearchChild(engine::GameObject* thisGO, const std::string& childName) {
  if (!thisGO) return nullptr;
  // The start object itself can match. The search then goes depth first, so a deep match under an
  // earlier child wins over a later direct child.
  if (thisGO->name() == childName) return thisGO;
  for (engine::GameObject* c : thisGO->children()) {
    if (!c->alive()) continue;
    if (engine::GameObject* found = SearchChild(c, childName)) return found;
  }
  return nullptr;
}

int32_t MiscFunctions::EmplaceUshort_inInt(int32_t implaceInto, uint16_t toEmplace, bool isFirstPlace) {
  // Working unsigned keeps the sign bit out of the masks and shifts. Putting 5 in the second place
  // of 0x00020001 gives 0x00050001; the first place is the low half.
  uint32_t v = static_cast<uint32_t>(implaceInto);
  if (isFirstPlace) {
    v = (v & 0xffff0000u) | toEmplace;
  } else {
    v = (v & 0x0000ffffu) | (uint32_t(toEmplace) << 16);
  }
  return static_cast<int32_t>(v);
}

uint16_t MiscFunctions::getUshort_fromInt(int32_t getFrom, bool isFirstPlace) {
  uint32_t v = static_cast<uint32_t>(getFrom);
  return static_cast<uint16_t>(isFirstPlace ? (v & 0xffffu) : (v >> 16));
}

std::string MiscFunctions::autocomplete(const std::string& completeMe, const std::vector<std::string>& options_list) {
  if (completeMe.empty()) return "";
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::string needle = lower(completeMe);
  for (const std::string& option : options_list) {
    // Case is ignored and the first option with this prefix decides: "sw" yields "Sword".
    if (lower(option).rfind(needle, 0) == 0) {
      // An exact match leaves nothing to complete and ends the search, even if a later option is
      // longer. This comparison respects case, so "sword" still yields "Sword".
      if (option.empty() || option == completeMe) return "";
      return option;
    }
  }
  return "";
}

int32_t MiscFunctions::numberFromString(std::string_view inputString) {
  int64_t value = 0;
  bool any = false;
  for (char c : inputString) {
    // Everything but digits is skipped, signs included, so "a1b-23" gives 123.
    if (c < '0' || c > '9') continue;
    any = true;
    value = value * 10 + (c - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is;
    // larger numbers saturate.
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  }
  return any ? static_cast<int32_t>(value) : 0;
}

bool MiscFunctions::hasSpecificParent(const engine::GameObject* source, const engine::GameObject* isHasThis,
                                      engine::GameObject** childOf_isHasThis) {
  // Cleared first so that every failing path leaves the output null.
  if (childOf_isHasThis) *childOf_isHasThis = nullptr;
  if (!source || !isHasThis) return false;
  // Trails one step behind the walk. For C under B under A, asking about A from C reports B; for a
  // direct child it reports the source itself. The source does not count as its own parent.
  const engine::GameObject* below = source;
  for (engine::GameObject* p = source->parent(); p; p = p->parent()) {
    if (p == isHasThis) {
      if (childOf_isHasThis) *childOf_isHasThis = const_cast<engine::GameObject*>(below);
      return true;
    }
    below = p;
  }
  return false;
}

std::string MiscFunctions::Transf_url_rel_parents(const engine::GameObject* transform,
                                                  const engine::GameObject* parent_from) {
  if (!transform || !parent_from || transform == parent_from) return "";
  std::vector<const engine::GameObject*> path;
  for (const engine::GameObject* g = transform; g; g = g->parent()) {
    // The ancestor is tested before being added, so its name is left out: C under B under A gives
    // "B/C" relative to A. Reaching the root without meeting it gives an empty string.
    if (g == parent_from) {
      std::string out;
      for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += (*it)->name();
      }
      return out;
    }
    path.push_back(g);
  }
  return "";
}

uint32_t MiscFunctions::combineCollisionLayers(std::initializer_list<std::string_view> layerMaskNames) {
  uint32_t mask = 0;
  for (std::string_view name : layerMaskNames) {
    int index = engine::Layers::project().nameToLayer(name);
    if (index < 0) {
      engine::log::error("collision mask: the project defines no layer named \"" + std::string(name) + "\"");
      continue;
    }
    // Layers 3 and 5 together give 0x28. The mask on the index keeps the shift below the 32-bit
    // width.
    mask |= 1u << (static_cast<unsigned>(index) & 31u);
  }
  return mask;
}

std::vector<const engine::TypeInfo*> Reflection_Misc::GetAllDerivedTypes(const engine::TypeInfo& aType) {
  return engine::TypeRegistry::instance().derivedFrom(aType);
}

const engine::MemberInfo* Reflection_Misc::getReflectedMember(const engine::TypeInfo& type_withMember,
                                                              std::string_view member_name, bool isNonPublic) {
  // Goes from the class itself toward its bases, so the nearest declaration hides one of the same
  // name further up. At each level a public member of any kind wins over a non-public field.
  for (const engine::TypeInfo* t = &type_withMember; t; t = t->base) {
    for (const engine::MemberInfo& m : t->members)
      if (m.isPublic && m.name == member_name) return &m;
    // Non-public matches are limited to fields and need isNonPublic set; without it this pass
    // accepts public fields only.
    for (const engine::MemberInfo& m : t->members)
      if (m.isField && m.name == member_name && m.isPublic != isNonPublic) return &m;
  }
  return nullptr;
}

std::mt19937_64& Rnd_Nums::generator() {
  // Seeded from the clock on first use. Calling seed replaces that state, which makes the
  // following draws repeatable.
  static std::mt19937_64 g(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return g;
}

void Rnd_Nums::seed(uint64_t s) { generator().seed(s); }

uint32_t Rnd_Nums::getRandomUnsignedNumber() {
  std::uniform_int_distribution<uint32_t> high(0, (1u << 30) - 1), low(0, 3);
  // Thirty high bits and two low bits fill separate positions, so together they cover the whole
  // 32-bit range evenly.
  return (high(generator()) << 2) | low(generator());
}

double Rnd_Nums::getBellCurveVal(double mean, double stdDeviation) {
  std::uniform_real_distribution<double> d(0.0, 1.0);
  double u1 = 1.0 - d(generator());  // (0, 1]: the logarithm stays finite
  double u2 = d(generator());
  // The Box-Muller transform turns two uniform draws into one standard normal value.
  double z = std::sqrt(-2.0 * std::log(u1)) * std::sin(2.0 * 3.14159265358979323846 * u2);
  // Limits results to 2.5 deviations: mean 10 and deviation 2 stay within 5 to 15, with the
  // cut-off tails gathered at the ends.
  z = std::clamp(z, -2.5, 2.5);
  return mean + stdDeviation * z;
}

double Rnd_Nums::getBimodalCurveVal(double mean, double stdDeviation) {
  double z = getBellCurveVal(0, 1);
  // Turns the bell inside out: a draw of 0.5 becomes 2.0 and -0.5 becomes -2.0, so the common
  // values near zero land near the two ends and the rare extremes near the mean.
  return ((z < 0 ? -2.5 : 2.5) - z) * stdDeviation + mean;
}

srlzble_SystemType::srlzble_SystemType(const engine::TypeInfo& type)
    : m_Name(type.name),
      m_AssemblyQualifiedName(type.qualifiedName),
      m_AssemblyName(type.module),
      m_SystemType(&type) {}

srlzble_SystemType::srlzble_SystemType(std::string name, std::string assemblyQualifiedName, std::string assemblyName)
    : m_Name(std::move(name)),
      m_AssemblyQualifiedName(std::move(assemblyQualifiedName)),
      m_AssemblyName(std::move(assemblyName)) {}

const engine::TypeInfo* srlzble_SystemType::SystemType() const {
  // A failed lookup leaves the pointer null, so the next call tries again; a successful one is
  // kept.
  if (!m_SystemType) m_SystemType = engine::TypeRegistry::instance().findByName(m_AssemblyQualifiedName);
  return m_SystemType;
}

const engine::TypeInfo* srlzble_SystemType::GetSystemType() const {
  // Looks the name up afresh each time and overwrites the cached pointer, even with null.
  m_SystemType = engine::TypeRegistry::instance().findByName(m_AssemblyQualifiedName);
  return m_SystemType;
}

bool srlzble_SystemType::Equals(const srlzble_SystemType& other) const {
  const engine::TypeInfo* a = SystemType();
  // An unresolved reference equals nothing, not even itself.
  return a && a == other.SystemType();
}

// Hashes the resolved type, in step with Equals; the value changes if a name that failed earlier
// resolves later.
size_t srlzble_SystemType::GetHashCode() const { return std::hash<const void*>{}(SystemType()); }

std::shared_ptr<engine::ui::Sprite> MiscFunctions::spriteFromTexture2D(std::shared_ptr<engine::Texture> tex2d) {
  if (!tex2d || tex2d->image.empty()) return nullptr;
  auto sprite = engine::ui::Sprite::fromTexture(tex2d);
  const float w = static_cast<float>(tex2d->image.width), h = static_cast<float>(tex2d->image.height);
  sprite->uvRect = {0, 0, 10 / w, 10 / h};
  return sprite;
}

void MiscFunctions::CollectRenderers(engine::GameObject* transf, std::vector<engine::Renderer*>& renderers) {
  if (!transf) return;
  // Adds a parent before its children; this order decides which material is cloned first below.
  if (auto* r = transf->getComponent<engine::Renderer>()) renderers.push_back(r);
  for (engine::GameObject* child : transf->children()) CollectRenderers(child, renderers);
}

std::vector<engine::Renderer*> MiscFunctions::Establish_OwnSharedMaterials(engine::GameObject* parentGO_transf,
                                                                           const std::string& wantedShader) {
  std::vector<engine::Renderer*> renderers;
  CollectRenderers(parentGO_transf, renderers);
  std::vector<std::pair<const engine::ShaderInfo*, std::shared_ptr<engine::Material>>> copies;
  for (engine::Renderer* r : renderers) {
    std::shared_ptr<engine::Material> shared = r->sharedMaterial();
    if (!shared) continue;
    // Clones are keyed by the shader the material had before any replacement. Keying by the new
    // shader would miss on later renderers and clone again for each.
    const engine::ShaderInfo* shader = &shared->shader();
    std::shared_ptr<engine::Material> copy;
    for (auto& [s, m] : copies)
      if (s == shader) copy = m;
    if (!copy) {
      // The first material met with a shader supplies the settings for every later renderer using
      // that shader, as they all share this clone. The source material stays untouched.
      copy = shared->clone();
      if (!wantedShader.empty()) copy->setShader(wantedShader);
      copies.emplace_back(shader, copy);
    }
    r->setSharedMaterial(copy);
  }
  return renderers;
}

}  // namespace hw
