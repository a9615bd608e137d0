// Counts of look-ups by name and of whole-world walks, by kind: what the benchmarks report as
// "look-ups a frame" after a scene's load (the goal there is none). The counters are a diagnostic
// only, like the benchmarks' allocation counter: nothing in the game reads them, and counting is
// one relaxed atomic add, so they stay on in every build.
//
// A loader counts each call that takes a name (a template, data asset, clip, controller, mesh,
// material, texture or sprite by name, found in its cache or not); an animator counts parameters
// and states asked for by name; an object counts children looked for by name; the world counts
// its walks over every object (`World::findFirst` / `findAll`). Kept references (`AssetRef::get`,
// parameter ids, handles found once) count nothing.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace engine {

enum class LookupKind : uint8_t {
  Template,            ///< content::Template::find
  DataAsset,           ///< DataAssets::load / loadAny
  AudioClip,           ///< audio::AudioClip::load
  AnimationClip,       ///< animation::AnimationClip::load
  AnimatorController,  ///< animation::AnimatorController::load
  RenderAsset,         ///< RenderAssets: meshes, materials, textures and images by name
  Sprite,              ///< ui::loadSprite
  AnimatorName,        ///< an animator's parameter or state by name
  ChildByName,         ///< GameObject::findChild
  WorldWalk,           ///< World::findFirst / findAll (a walk over every object)
  Count
};

inline constexpr size_t kLookupKinds = static_cast<size_t>(LookupKind::Count);

/// The kind's name as the benchmarks print it.
constexpr const char* lookupKindName(LookupKind kind) {
  constexpr const char* names[kLookupKinds] = {"template",      "data_asset",  "audio_clip",    "animation_clip",
                                               "animator",      "render_asset", "sprite",       "animator_name",
                                               "child_by_name", "world_walk"};
  return names[static_cast<size_t>(kind)];
}

/// Hears of each look-up as it is counted: a benchmark sets one to print where look-ups come from
/// (HW_TRACE_LOOKUPS); null, the default, hears nothing.
using LookupHook = void (*)(LookupKind kind);

namespace detail {
inline std::array<std::atomic<uint64_t>, kLookupKinds>& lookupCounters() {
  static std::array<std::atomic<uint64_t>, kLookupKinds> counters{};
  return counters;
}
inline std::atomic<LookupHook>& lookupHook() {
  static std::atomic<LookupHook> hook{nullptr};
  return hook;
}
}  // namespace detail

/// Counts one look-up of `kind` (any thread).
inline void countLookup(LookupKind kind) {
  detail::lookupCounters()[static_cast<size_t>(kind)].fetch_add(1, std::memory_order_relaxed);
  if (LookupHook hook = detail::lookupHook().load(std::memory_order_relaxed)) hook(kind);
}
/// Sets (or, with null, clears) the hook that hears of each look-up.
inline void setLookupHook(LookupHook hook) { detail::lookupHook().store(hook, std::memory_order_relaxed); }
/// The look-ups of `kind` counted so far in this process.
inline uint64_t lookupCount(LookupKind kind) {
  return detail::lookupCounters()[static_cast<size_t>(kind)].load(std::memory_order_relaxed);
}
/// Every look-up counted so far, all kinds together.
inline uint64_t lookupCount() {
  uint64_t sum = 0;
  for (const auto& c : detail::lookupCounters()) sum += c.load(std::memory_order_relaxed);
  return sum;
}
/// The counts of every kind at one moment, to subtract one from another around a stretch of frames.
struct LookupCounts {
  std::array<uint64_t, kLookupKinds> byKind{};
  static LookupCounts now() {
    LookupCounts c;
    for (size_t k = 0; k < kLookupKinds; ++k) c.byKind[k] = lookupCount(static_cast<LookupKind>(k));
    return c;
  }
  uint64_t total() const {
    uint64_t sum = 0;
    for (uint64_t n : byKind) sum += n;
    return sum;
  }
  friend LookupCounts operator-(const LookupCounts& a, const LookupCounts& b) {
    LookupCounts d;
    for (size_t k = 0; k < kLookupKinds; ++k) d.byKind[k] = a.byKind[k] - b.byKind[k];
    return d;
  }
};

}  // namespace engine
