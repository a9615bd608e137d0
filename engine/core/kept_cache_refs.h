// What the asset kinds with a cache of shared assets by name (clips, sounds, controllers, sprites,
// materials, meshes) share in keeping references (see AssetRefBase): a reference keeps its name's
// entry of the cache's map, valid while the map's `revision` stands (the entries stay where they
// are until the cache is cleared, which changes it), so `ref.get()` and a build plan's hand-on
// find the asset without a look-up. Main thread only, as the caches are.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/fields.h"
#include "engine/core/lookup_counts.h"

namespace engine {

/// The entry of `Map` (a map from names to shared assets) that `ref` keeps, while it still stands
/// at `revision` for the reference's name; null otherwise.
template <class Map>
const typename Map::value_type* keptCacheEntry(const AssetRefBase& ref, uint64_t revision) {
  return ref.keptAt<typename Map::value_type>(revision,
                                              [](const typename Map::value_type& e) { return std::string_view(e.first); });
}

/// Keeps in `ref` the entry `cache` holds for its name: false when it holds none.
template <class Map>
bool keepCacheEntry(const AssetRefBase& ref, const Map& cache, uint64_t revision) {
  auto it = cache.find(std::string_view(ref.name));
  if (it == cache.end() || !it->second) return false;
  ref.keep(&*it, revision);
  return true;
}

/// A kind's resolver for build plans (AssetWarmup::Resolver): keeps in `ref` what `cache` holds
/// for its name, nothing loaded or logged; true when `ref` then holds it. Looking the name up
/// (when nothing valid was kept) counts as a look-up of `kind`.
template <class Map>
bool keepCachedEntry(const AssetRefBase& ref, const Map& cache, uint64_t revision, LookupKind kind) {
  if (ref.empty()) return false;
  if (keptCacheEntry<Map>(ref, revision)) return true;
  countLookup(kind);
  return keepCacheEntry(ref, cache, revision);
}

/// A kind's `resolveAsset`: the kept entry's asset, else `load(name)` (the kind's loader, which
/// caches what it gives and logs a missing one), keeping the entry the cache then holds. Null for
/// an empty reference. `revision()` is read after the load.
template <class Map, class Load, class Revision>
typename Map::mapped_type resolveCachedEntry(const AssetRefBase& ref, const Map& cache, Revision revision, Load load) {
  if (ref.empty()) return nullptr;
  if (const auto* kept = keptCacheEntry<Map>(ref, revision())) return kept->second;
  typename Map::mapped_type loaded = load(std::string_view(ref.name));
  if (loaded) (void)keepCacheEntry(ref, cache, revision());
  return loaded;
}

}  // namespace engine
