// AssetWarmup: loads ahead of play the assets that loaded content refers to, so that a frame of
// play reads no file, parses no text and prepares no template the first time it spawns an ability,
// plays a sound list or a button clip.
//
// A warm-up starts from what it is given (the objects of a world, an object tree, the data assets
// loaded so far, an asset by kind and name) and follows every asset field it meets: templates are
// loaded and prepared (preparing a template's build plan warms what the plan names, so a template
// first made in play, such as the HUD built on the scene's first frame, brings its button clips and
// sounds along); data assets are loaded and their fields followed (the ability catalogue names the
// ability templates); assets of other kinds go to the loader registered for the kind. Each asset
// is visited once per warm-up.
//
// A warm-up never changes what play sees: it only fills the caches the first use would fill.
// An asset whose file is missing, or whose content has issues, is left alone (nothing logged,
// nothing remembered), so the first use reports it exactly as before. SceneManager warms the whole
// world after each scene load.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine::content {

class Template;

/// Loads and caches the template as Template::find would, but only when its file exists and reads
/// cleanly; otherwise nothing is logged or remembered, so a later find reports it as usual.
const Template* preloadTemplate(const std::string& name);
/// Loads and caches the data asset as DataAssets::loadAny would, on the same terms.
DataAsset* preloadDataAsset(const std::string& name);
/// The data asset by name when it is cached already, else null: nothing is loaded or logged.
DataAsset* findLoadedDataAsset(std::string_view name);
/// Calls `visit` with every data asset loaded so far, in name order.
void forEachLoadedDataAsset(const std::function<void(DataAsset&)>& visit);
/// For a reference of a template or data asset (`kind`): keeps in it what it names when that is
/// cached and the reference does not hold it at its cache's revision already; nothing is loaded or
/// logged. False for any other kind (left as it is).
bool keepCachedContentAsset(std::string_view kind, const AssetRefBase& ref);

class AssetWarmup {
 public:
  /// Loads the named asset of one kind into its module's cache (called only when the file exists).
  using Loader = void (*)(const std::string& name);
  /// How assets of `kind` (an asset folder such as "audio") are loaded: `extension` is their file
  /// ending (".wav"). Registered once by the composition root, like the types; a kind without a
  /// loader is not warmed. Templates and data assets need none.
  static void setLoader(const std::string& kind, const std::string& extension, Loader loader);
  /// Keeps in a reference the cached asset it names, nothing loaded or logged: true when the
  /// reference then holds it (what it kept still stands, or the cache has the asset).
  using Resolver = bool (*)(const AssetRefBase& ref);
  /// How references to assets of `kind` keep what they name, so a build plan hands it on to every
  /// component it builds. Registered once by the composition root, beside the loader; templates
  /// and data assets need none.
  static void setResolver(const std::string& kind, Resolver resolver);
  /// The resolver registered for `kind`, or null.
  static Resolver resolverFor(std::string_view kind);
  /// What play would otherwise make on first use though no field names it: tables kept by class
  /// and assets that code names (a catalogue made at its first look-up). Registered once by the
  /// composition root (a step registered again is kept once); every world warm-up runs them first,
  /// in the order registered, and follows the fields of the data assets they load. A step follows the same rule as the rest: it fills what the
  /// first use would fill and changes nothing play sees.
  using Step = void (*)();
  static void addStep(Step step);

  /// Every live object of every scene of `world`.
  void addWorld(const World& world);
  /// The live tree under `root` (the fields of every component).
  void addTree(const GameObject& root);
  /// One asset by kind and name.
  void add(std::string_view kind, std::string_view name);
  /// The fields of every data asset loaded so far.
  void addLoadedDataAssets();

  /// Warms everything added and what it refers to. Returns the number of assets visited.
  size_t run();

  /// Runs the registered steps, then warms what the objects of `world` and the data assets loaded
  /// so far refer to (SceneManager's step after a load).
  static size_t warmWorld(const World& world);

 private:
  void fieldsOf(DataAsset& asset);
  void fieldsOf(Component& component);

  std::vector<std::pair<std::string, std::string>> queue_;  // kind, name
  std::set<std::pair<std::string, std::string>, std::less<>> seen_;
  std::set<const DataAsset*> walkedData_;
};

}  // namespace engine::content
