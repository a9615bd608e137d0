/*
 * Replaces the running scenes with a new set over several frames. A request is checked in full
 * before it changes anything; then a single call makes an empty scene active, unloads the old
 * scenes and queues the new loads without letting them activate. The tracking coroutine carries on
 * from there: it reports progress, calls back, activates the loads in name order and empties the
 * temporary scene. _isLoading protects the shared operation lists from a second request until just
 * before the last callback.
 */
#include "game/scenes/flow/LoadScene_del_Objects.h"

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/foundation/Core.h"
#include "game/foundation/touch/TouchHelper.h"

namespace hw {

void LoadScene_del_Objects::onCreated() {
  // A duplicate removes its component but not its object, and returns before it could claim the
  // slot or be kept.
  if (LoadScene_del_Objects* live = _instance.get(); live && live != this) {
    world().destroy(this);
    return;
  }
  _instance = engine::Handle<LoadScene_del_Objects>(this);
  if (gameObject().parent()) gameObject().setParent(nullptr, true);
  world().keepAcrossLoads(&gameObject());
}

void LoadScene_del_Objects::onDestroyed() {
  // A duplicate being destroyed finds the live loader in the slot and must leave it there.
  if (_instance.get() == this) _instance = {};
}

namespace {
/// Destroys `c` at once, with its object when the object holds only components for which `only` is true.
template <typename Only>
void destroyWithOwnObject(engine::World& world, engine::Component* c, Only only) {
  engine::GameObject& go = c->gameObject();
  // Children count as content too: an object with a child stays and loses just the component.
  bool alone = go.children().empty();
  for (engine::Component* other : go.components()) alone = alone && (other == c || only(other));
  if (alone)
    world.destroyImmediate(&go);
  else
    world.destroyImmediate(c);
}
}  // namespace

void LoadScene_del_Objects::DestroyOldCore_andTouchHelper(engine::World& world) {
  // An object with Core and CoreLate is destroyed whole; a component of another type beside them
  // keeps the object, and Core alone is destroyed.
  if (Core* core = Core::instance())
    destroyWithOwnObject(world, core, [](engine::Component* o) { return dynamic_cast<CoreLate*>(o) != nullptr; });
  if (TouchHelper* touches = TouchHelper::instance())
    destroyWithOwnObject(world, touches, [](engine::Component*) { return false; });
}

void LoadScene_del_Objects::restartCurrentScenes() { Core::Restart_CurrentScenes(); }

bool LoadScene_del_Objects::loadAdditive_then_del_objects(const std::vector<std::string>& sceneNames,
                                                          engine::GameObject* root_dontDestroy,
                                                          FloatArgFunctionPointer* scenesLoad_AverageProgress,
                                                          ScenesCallback onScenesLoaded_willActivate,
                                                          ScenesCallback onScenesActivated) {
  // This refusal is silent. The progress delegate is kept as a raw pointer, so it must outlive the
  // switch that it was passed to.
  if (_isLoading) return false;
  auto* scenes = world().service<engine::content::SceneManager>();
  if (!scenes) {
    engine::log::error("LoadScene_del_Objects: no scene manager is attached to the world; nothing is loaded");
    return false;
  }
  if (sceneNames.empty()) {
    engine::log::error("LoadScene_del_Objects: a switch needs at least one scene name; nothing is loaded");
    return false;
  }
  // The names are checked before the first change, so one unknown name among three leaves the
  // current scenes untouched.
  for (const std::string& name : sceneNames)
    if (!engine::content::SceneManager::sceneExists(name)) {
      engine::log::error("LoadScene_del_Objects: there is no scene \"" + name + "\"; nothing is loaded");
      return false;
    }
  _isLoading = true;
  clear();
  // The root must be kept before the unloads below, or it would go with its scene.
  if (root_dontDestroy) {
    if (root_dontDestroy->parent()) root_dontDestroy->setParent(nullptr, true);
    world().keepAcrossLoads(root_dontDestroy);
  }
  engine::Scene* temp = world().createScene(kTempSceneName);
  _dummyTmpScene = temp;
  world().setActiveScene(temp);
  // The baked-light-map mode has no counterpart in this renderer.
  std::vector<engine::Scene*> toUnload;
  // Collected first, so that no scene is unloaded while the world's scene list is being walked.
  for (const auto& s : world().scenes())
    if (s.get() != temp && s.get() != world().keptScene()) toUnload.push_back(s.get());
  for (engine::Scene* s : toUnload) {
    world().unloadScene(s);
    ++_unloadingOperations;
  }
  for (const std::string& name : sceneNames) {
    auto load = scenes->loadSceneAsync(name, engine::content::LoadMode::Additive);
    load->allowSceneActivation = false;
    _loadingOperations.push_back(std::move(load));
    _newscenes_names.push_back(name);
  }
  startSequence(
      tracking(scenesLoad_AverageProgress, std::move(onScenesLoaded_willActivate), std::move(onScenesActivated)));
  return true;
}

std::vector<engine::Scene*> LoadScene_del_Objects::loadedScenes() const {
  std::vector<engine::Scene*> out;
  for (const auto& load : _loadingOperations)
    if (engine::Scene* s = load->scene()) out.push_back(s);
  return out;
}

engine::Sequence LoadScene_del_Objects::tracking(FloatArgFunctionPointer* progress, ScenesCallback willActivate,
                                                 ScenesCallback activated) {
  while (true) {
    float loads = 0;
    bool anyFailed = false;
    for (const auto& load : _loadingOperations) {
      loads += load->progress();
      anyFailed = anyFailed || load->failed();
    }
    // The count is not zero here, because a request without names was refused.
    loads /= static_cast<float>(_loadingOperations.size());
    const float unloads = 1.0f;  // immediate (also when there was nothing to unload)
    // With nothing loaded this gives (0 + 1) * 0.5 / 0.9 = 0.556. It reaches 1 at an average load
    // of 0.8; the isDone wait further down covers the rest.
    const float value = (loads + unloads) * 0.5f / 0.9f;
    if (progress) (*progress)(value);
    co_await engine::NextFrame{};
    if (anyFailed) break;  // a broken scene file: logged by the scene manager; go on with what loaded
    if (value >= 1.0f) break;
  }
  std::vector<engine::Scene*> loaded = loadedScenes();
  if (willActivate) willActivate(loaded);
  co_await engine::NextFrame{};
  // Releasing unused assets has no counterpart here: assets are shared and freed with their last user.
  engine::Scene* main = nullptr;
  for (size_t i = 0; i < _loadingOperations.size(); ++i) {
    // The copied pointer keeps the operation alive across the waits.
    auto load = _loadingOperations[i];
    load->allowSceneActivation = true;
    while (!load->isDone()) co_await engine::NextFrame{};
    // The first name alone can supply the main scene. If it brought no scene, main stays null and
    // the temporary scene is unloaded with its objects.
    if (i == 0 && load->scene()) {
      main = load->scene();
      world().setActiveScene(main);
    }
  }
  if (engine::Scene* temp = _dummyTmpScene.get()) {
    if (main)
      for (engine::GameObject* root : temp->rootObjects()) world().moveToScene(root, main);
    world().unloadScene(temp);
  }
  loaded = loadedScenes();
  // The loader is idle again before the callback, so the callback may start another switch; the
  // scene list was taken before clear() drops the operations.
  _isLoading = false;
  clear();
  if (activated) activated(loaded);
}

void LoadScene_del_Objects::clear() {
  _loadingOperations.clear();
  _unloadingOperations = 0;
  _newscenes_names.clear();
}

}  // namespace hw
