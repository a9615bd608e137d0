// LoadScene_del_Objects: the single scene loader, kept across scene loads. A switch makes an empty
// temporary scene active, unloads every other scene while the destination scenes load additively
// with their activation held back, reports a combined progress, tells the caller just before the
// destinations activate (the caller destroys what must not survive, e.g. the old Core), then
// activates them, makes the first the active scene and moves what was created in the temporary
// scene into it. Restarting the current scene in place loads nothing: Core's restart group runs.
//
// Rules:
// - A request while a switch runs is ignored. A request naming a scene the content lacks is
//   refused with a log line and the loader stays idle.
// - Unloads are immediate in this engine, so they count as complete at once; the progress rises
//   to about 1.056 for one scene, as the held-back loads report 0.9.
// The first loader claims the class-wide slot; a second destroys itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/core/world.h"
#include "game/foundation/FunctionPointers.h"

namespace engine::content {
class AsyncSceneLoad;
}

namespace hw {

class LoadScene_del_Objects : public engine::Component {
 public:
  using ScenesCallback = std::function<void(const std::vector<engine::Scene*>&)>;
  static constexpr const char* kTempSceneName = "temp dummy scene";

  static LoadScene_del_Objects* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  /// Starts a switch to the named scenes (the first is the main scene); every argument but the
  /// names may be absent. False when the request was ignored or refused.
  bool loadAdditive_then_del_objects(const std::vector<std::string>& sceneNames,
                                     engine::GameObject* root_dontDestroy = nullptr,
                                     FloatArgFunctionPointer* scenesLoad_AverageProgress = nullptr,
                                     ScenesCallback onScenesLoaded_willActivate = nullptr,
                                     ScenesCallback onScenesActivated = nullptr);
  void restartCurrentScenes();
  /// What the load screens do just before the destination activates: destroys at once the live
  /// Core (with its late companion) and the live touch tracker, each with its object when the
  /// object holds nothing else, so the destination's own take over when it activates (and the
  /// scene records are read again by the new Core). Handles to the old ones read as absent after.
  static void DestroyOldCore_andTouchHelper(engine::World& world);
  bool isLoading() const { return _isLoading; }

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  engine::Sequence tracking(FloatArgFunctionPointer* progress, ScenesCallback willActivate, ScenesCallback activated);
  std::vector<engine::Scene*> loadedScenes() const;
  void clear();

  static inline engine::Handle<LoadScene_del_Objects> _instance;
  bool _isLoading = false;
  std::vector<std::shared_ptr<engine::content::AsyncSceneLoad>> _loadingOperations;
  int _unloadingOperations = 0;  ///< unloads are immediate: only their count is kept
  std::vector<std::string> _newscenes_names;
  engine::SceneRef _dummyTmpScene;
};

}  // namespace hw
