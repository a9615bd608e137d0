/*
 * Gathers the assets that live components and loaded data assets name, then loads them along with
 * whatever they name in turn. Field walkers turn asset fields into kind and name pairs on a queue;
 * running the queue loads each pair, and a loaded data asset can append more. Once the queue is
 * done, a second walk stores the cached assets in the references themselves. Loaders, resolvers
 * and steps sit in process-wide tables, while the queue and its visited sets belong to one
 * AssetWarmup.
 */
#include "engine/content/asset_warmup.h"

#include <filesystem>

#include "engine/content/build_plan.h"
#include "engine/content/data_assets.h"
#include "engine/content/object_tree.h"
#include "engine/core/component.h"
#include "engine/core/content_paths.h"
#include "engine/core/fields.h"

namespace engine::content {

// True means the kind is handled here, not that the reference now holds an asset. When the cache
// lacks the name, the reference stays as it was, so a later call looks again.
bool keepCachedContentAsset(std::string_view kind, const AssetRefBase& ref) {
  if (kind == Template::kAssetKind) {
    if (!ref.resolved || ref.resolvedRevision != Template::revision())
      if (const Template* t = Template::findLoaded(ref.name)) ref.keep(t, Template::revision());
    return true;
  }
  if (kind == DataAsset::kAssetKind) {
    if (!ref.resolved || ref.resolvedRevision != DataAssets::revision())
      if (const DataAsset* asset = findLoadedDataAsset(ref.name)) ref.keep(asset, DataAssets::revision());
    return true;
  }
  return false;
}

namespace {

// One row per kind, filled by setLoader and setResolver in either order; the half not registered
// yet stays null.
struct KindLoader {
  std::string kind;
  std::string extension;
  AssetWarmup::Loader load = nullptr;
  AssetWarmup::Resolver keep = nullptr;
};
std::vector<KindLoader>& kindLoaders() {
  static std::vector<KindLoader> loaders;
  return loaders;
}

std::vector<AssetWarmup::Step>& steps() {
  static std::vector<AssetWarmup::Step> registered;
  return registered;
}

/// Reads a field description and hands every asset it names to the warm-up (a writing visitor:
/// it changes nothing).
class AssetCollector final : public FieldWalker {
 public:
  explicit AssetCollector(AssetWarmup& warmup) : warmup_(warmup) {}

  // A null kind must be stopped here, since add() takes a string_view, which cannot be built from
  // a null pointer.
  void visitAsset(std::string_view, AssetRefBase& ref, const char* kind) override {
    if (!ref.empty() && kind) warmup_.add(kind, ref.name);
  }

 private:
  AssetWarmup& warmup_;
};

/// Keeps in each template and data asset reference met what it names, when that is cached (after
/// a warm-up, everything a reference names is), so its first use in play looks nothing up.
class ReferenceResolver final : public FieldWalker {
 public:
  void visitAsset(std::string_view, AssetRefBase& ref, const char* kind) override {
    if (!ref.empty() && kind) keepCachedContentAsset(kind, ref);
  }
};

// Only finds what is already cached, so it has to run after the queue has been loaded.
void resolveReferencesOf(const World& world) {
  ReferenceResolver resolver;
  std::vector<const GameObject*> stack;
  for (const auto& scene : world.scenes())
    if (scene && scene->isLoaded())
      for (GameObject* root : scene->rootObjects())
        if (root && root->alive()) stack.push_back(root);
  while (!stack.empty()) {
    const GameObject* go = stack.back();
    stack.pop_back();
    for (Component* c : go->components())
      if (c && c->alive()) c->describeFields(resolver);
    for (const GameObject* k : go->children())
      if (k && k->alive()) stack.push_back(k);
  }
  forEachLoadedDataAsset([&resolver](DataAsset& asset) { asset.describeFields(resolver); });
}

}  // namespace

void AssetWarmup::setLoader(const std::string& kind, const std::string& extension, Loader loader) {
  for (KindLoader& k : kindLoaders())
    if (k.kind == kind) {
      k.extension = extension;
      k.load = loader;
      return;
    }
  kindLoaders().push_back({kind, extension, loader, nullptr});
}

// Updates just the resolver of an existing row, so a loader registered earlier for the kind
// survives.
void AssetWarmup::setResolver(const std::string& kind, Resolver resolver) {
  for (KindLoader& k : kindLoaders())
    if (k.kind == kind) {
      k.keep = resolver;
      return;
    }
  kindLoaders().push_back({kind, {}, nullptr, resolver});
}

// Null also when the kind has a loader but no resolver.
AssetWarmup::Resolver AssetWarmup::resolverFor(std::string_view kind) {
  for (const KindLoader& k : kindLoaders())
    if (k.kind == kind) return k.keep;
  return nullptr;
}

void AssetWarmup::addStep(Step step) {
  if (!step) return;
  for (Step s : steps())
    if (s == step) return;
  steps().push_back(step);
}

void AssetWarmup::addWorld(const World& world) {
  for (const auto& scene : world.scenes())
    if (scene && scene->isLoaded())
      for (GameObject* root : scene->rootObjects())
        if (root && root->alive()) addTree(*root);
}

void AssetWarmup::addTree(const GameObject& root) {
  std::vector<const GameObject*> stack{&root};
  while (!stack.empty()) {
    const GameObject* go = stack.back();
    stack.pop_back();
    for (Component* c : go->components())
      if (c && c->alive()) fieldsOf(*c);
    for (const GameObject* k : go->children())
      if (k && k->alive()) stack.push_back(k);
  }
}

// The set refuses a pair queued before, which also ends cycles: if data asset A names B and B
// names A, the second add of A does nothing.
void AssetWarmup::add(std::string_view kind, std::string_view name) {
  if (kind.empty() || name.empty()) return;
  std::pair<std::string, std::string> key{std::string(kind), std::string(name)};
  if (seen_.insert(key).second) queue_.push_back(std::move(key));
}

void AssetWarmup::fieldsOf(Component& component) {
  AssetCollector collector(*this);
  component.describeFields(collector);
}

// The same asset can arrive from addLoadedDataAssets and again by name from the queue; its address
// in walkedData_ keeps its fields from being walked twice.
void AssetWarmup::fieldsOf(DataAsset& asset) {
  if (!walkedData_.insert(&asset).second) return;
  AssetCollector collector(*this);
  asset.describeFields(collector);
}

void AssetWarmup::addLoadedDataAssets() {
  forEachLoadedDataAsset([this](DataAsset& asset) { fieldsOf(asset); });
}

size_t AssetWarmup::run() {
  // Goes by index and rereads the size each round, because fieldsOf below may append to the queue
  // and reallocate it.
  for (size_t i = 0; i < queue_.size(); ++i) {
    const std::pair<std::string, std::string> next = queue_[i];  // a copy: the queue grows below
    const std::string& kind = next.first;
    const std::string& name = next.second;
    if (kind == Template::kAssetKind) {
      if (const Template* t = preloadTemplate(name)) (void)t->plan();  // the plan warms what it names
    } else if (kind == DataAsset::kAssetKind) {
      if (DataAsset* asset = preloadDataAsset(name)) fieldsOf(*asset);
    } else {
      for (const KindLoader& k : kindLoaders()) {
        if (k.kind != kind || !k.load) continue;
        std::error_code ec;
        // For kind "audio", name "hit" and extension ".wav" this checks
        // contentPath("audio/hit.wav"). With the error code, a failed check counts as no file
        // instead of throwing.
        if (std::filesystem::is_regular_file(contentPath(kind + "/" + name + k.extension), ec)) k.load(name);
        break;
      }
    }
  }
  // Plans recorded above before the assets they name were loaded (later in the queue) keep those
  // now, so that nothing they build looks a name up in play.
  for (const auto& [kind, name] : queue_)
    if (kind == Template::kAssetKind)
      if (const Template* t = Template::findLoaded(name))
        if (const BuildPlan* plan = t->plan()) plan->resolveAssets();
  // Counts every queued pair, including those whose file was missing or whose kind has no loader.
  return queue_.size();
}

size_t AssetWarmup::warmWorld(const World& world) {
  // The steps first: the data assets they load are followed like the rest.
  for (Step step : steps()) step();
  AssetWarmup warmup;
  warmup.addWorld(world);
  warmup.addLoadedDataAssets();
  const size_t visited = warmup.run();
  resolveReferencesOf(world);
  return visited;
}

}  // namespace engine::content
