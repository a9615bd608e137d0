// SceneManager: scenes from content/scenes/<name>.json
//   {"format": "hearthward.scene", "version": 1, "objects": [ ...root objects... ]}
// loaded alone (every other scene but the kept objects goes) or additively, at once or over
// several frames. An asynchronous load reads and builds the scene in the frames after the call,
// holds at progress 0.9 while activation is not allowed, and completes (objects created, progress
// 1, scene-loaded event) in the first frame in which activation is allowed.
// Everything else about scenes (create, find, unload, activate, move objects) is the World's.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/object_tree.h"
#include "engine/core/delegate.h"
#include "engine/core/world.h"

namespace engine::content {

enum class LoadMode { Single, Additive };

class AsyncSceneLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  /// The loading scene; null before it is created and once it is unloaded.
  Scene* scene() const { return scene_.get(); }
  /// While false the load holds at 0.9 and the scene's objects stay unborn.
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  std::string name_;
  LoadMode mode_ = LoadMode::Additive;
  int stage_ = 0;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  SceneRef scene_;
  std::unique_ptr<nlohmann::json> parsed_;
  BuiltTree tree_;
};

class SceneManager {
 public:
  static inline const ContentKind kContentKind{"hearthward.scene", 1, {"objects"}};

  /// Attaches itself to the world (World::service<SceneManager>()) and steps loads in its late phase.
  explicit SceneManager(World& world);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  /// Loads now. Null (logged) when the file is missing or broken; nothing is unloaded then.
  Scene* loadScene(const std::string& name, LoadMode mode = LoadMode::Single);
  std::shared_ptr<AsyncSceneLoad> loadSceneAsync(const std::string& name, LoadMode mode = LoadMode::Additive);
  /// The world the scenes load into.
  World& world() const { return world_; }
  /// The scene file exists (does not parse it); false for a name that is not a scene name.
  static bool sceneExists(const std::string& name);
  /// Why `name` cannot name a scene, or "" when it can. A scene name is the file name of a scene in
  /// the content's scene folder, without ".json": not empty, at most 200 bytes, no "/" or "\"
  /// (so no absolute path and no other folder), not "." or "..", no control characters. Loads of
  /// any other name are refused with one error line.
  static std::string sceneNameProblem(std::string_view name);
  /// `name` as a log line shows it: in quotes, control characters written as \xNN, cut at 200 bytes.
  static std::string quotedName(std::string_view name);

  /// Told with each scene whose objects were created and activated.
  Multicast<void(Scene*)> sceneLoaded;
  /// After each load (once its scene-loaded listeners ran) the assets the world's objects refer to
  /// are loaded and the templates prepared (see asset_warmup.h), so play does not load them on
  /// first use.
  bool warmAssets = true;
  /// The load's last step, after the warm-up: prepares, before play shows anything, what the first
  /// frames of play would otherwise prepare when they first draw or use it (the windowed game sets
  /// the drawing device's preparation here: shader variants, uploads). Empty: none.
  std::function<void(Scene*)> prepareStep;

 private:
  void step();
  bool read(AsyncSceneLoad& load);
  bool build(AsyncSceneLoad& load);
  void finish(AsyncSceneLoad& load);

  World& world_;
  int hook_ = 0;
  std::vector<std::shared_ptr<AsyncSceneLoad>> loads_;
};

}  // namespace engine::content
