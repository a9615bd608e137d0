/*
 * Loads data assets from JSON and shares them by name through one process-wide cache. A load tries
 * the cached assets, then the names that failed, and only then reads the file. Its text goes
 * through fromText, which picks the class from the type registry, fills the fields with a
 * JsonFieldReader and runs onAfterLoad last. References keep the pointer they resolved together
 * with the cache's revision, so whatever destroys cached assets must also raise that number.
 */
#include "engine/content/data_assets.h"

#include <filesystem>
#include <map>
#include <set>

#include "engine/content/asset_warmup.h"
#include "engine/content/content_files.h"
#include "engine/content/json_fields.h"
#include "engine/core/content_paths.h"
#include "engine/core/lookup_counts.h"

namespace engine {

namespace {
struct Cache {
  std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> loaded;
  // Names loadAny could not load, so a broken file is not read and logged again at each use;
  // clearCache forgets them.
  std::set<std::string, std::less<>> failed;
  uint64_t revision = 1;
};
Cache& cache() {
  static Cache c;
  return c;
}
}  // namespace

std::unique_ptr<DataAsset> DataAssets::fromText(const std::string& name, const std::string& text,
                                                content::ContentReport& report) {
  std::string file = "data/" + name + ".json";
  auto j = content::parseContent(text, file, {"hearthward.data", 1, {"type", "fields"}}, report);
  if (!j) return nullptr;
  auto type = j->find("type");
  if (type == j->end() || !type->is_string()) {
    report.add(file, "type", "a data asset needs \"type\"");
    return nullptr;
  }
  const TypeInfo* info = TypeRegistry::instance().findByName(type->get<std::string>());
  if (!info || !info->dataAssetFactory) {
    report.add(file, "type", "unknown data asset type \"" + type->get<std::string>() + "\"");
    return nullptr;
  }
  std::unique_ptr<DataAsset> asset = info->dataAssetFactory();
  asset->assetName_ = name;
  // An asset without "fields" is read from this empty record and so keeps its class's defaults.
  static const nlohmann::json empty = nlohmann::json::object();
  auto fields = j->find("fields");
  const nlohmann::json& node = fields == j->end() ? empty : *fields;
  if (!node.is_object()) {
    report.add(file, "fields", "expected a record { ... }");
    return nullptr;
  }
  // The caller's report may already hold issues, so only growth counts as failure: with 2 before
  // and 2 after, the asset is accepted.
  size_t before = report.issues.size();
  const size_t correctedBefore = report.corrected.size();
  content::JsonFieldReader reader(node, report, file, "fields", nullptr);
  asset->describeFields(reader);
  reader.finish();
  report.logCorrected(correctedBefore);
  if (report.issues.size() != before) return nullptr;
  asset->onAfterLoad();
  return asset;
}

DataAsset* DataAssets::loadAny(std::string_view wanted) {
  countLookup(LookupKind::DataAsset);
  Cache& c = cache();
  if (auto it = c.loaded.find(wanted); it != c.loaded.end()) return it->second.get();
  if (c.failed.find(wanted) != c.failed.end()) return nullptr;
  const std::string name(wanted);
  content::ContentReport report;
  std::unique_ptr<DataAsset> asset;
  if (std::string text; content::readContentBytes(content::assetPath("data", name), text, report))
    asset = fromText(name, text, report);
  if (!asset) {
    report.logFirst("loading data asset \"" + name + "\"");
    c.failed.insert(name);
    return nullptr;
  }
  DataAsset* raw = asset.get();
  c.loaded.emplace(name, std::move(asset));
  return raw;
}

DataAsset* DataAssets::resolve(const AssetRefBase& ref) {
  if (ref.empty()) return nullptr;
  // Read before the load: had loading cleared the cache, the reference would carry the older
  // number and be looked up again.
  const uint64_t revision = cache().revision;
  // Assets are handed out for writing (load gives a T*), so the kept pointer is the same one.
  if (const auto* kept = ref.keptAt<DataAsset>(revision, [](const DataAsset& a) { return std::string_view(a.assetName()); }))
    return const_cast<DataAsset*>(kept);
  DataAsset* asset = loadAny(ref.name);
  ref.keep(asset, revision);
  return asset;
}

uint64_t DataAssets::revision() { return cache().revision; }

DataAsset* content::findLoadedDataAsset(std::string_view name) {
  countLookup(LookupKind::DataAsset);
  const Cache& c = cache();
  auto it = c.loaded.find(name);
  return it != c.loaded.end() ? it->second.get() : nullptr;
}

// A failure here is neither passed to logFirst nor put in failed, so a later loadAny tries the
// file again and logs it then.
DataAsset* content::preloadDataAsset(const std::string& name) {
  countLookup(LookupKind::DataAsset);
  Cache& c = cache();
  if (auto it = c.loaded.find(name); it != c.loaded.end()) return it->second.get();
  if (c.failed.count(name)) return nullptr;
  std::error_code ec;
  const auto path = content::assetPath("data", name);
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  content::ContentReport report;
  std::unique_ptr<DataAsset> asset;
  if (std::string text; content::readContentBytes(path, text, report)) asset = DataAssets::fromText(name, text, report);
  if (!asset) return nullptr;
  DataAsset* raw = asset.get();
  c.loaded.emplace(name, std::move(asset));
  return raw;
}

// Goes in name order, as the map is sorted; visit must not clear the cache, which would destroy
// the entries being walked.
void content::forEachLoadedDataAsset(const std::function<void(DataAsset&)>& visit) {
  for (auto& [name, asset] : cache().loaded)
    if (asset) visit(*asset);
}

// Destroys every cached asset, so plain pointers from earlier loads must not be used after it.
void DataAssets::clearCache() {
  cache().loaded.clear();
  cache().failed.clear();
  ++cache().revision;
}

}  // namespace engine
