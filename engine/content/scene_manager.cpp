#include "engine/content/scene_manager.h"

#include <algorithm>
#include <filesystem>

#include "engine/content/asset_warmup.h"
#include "engine/content/content_files.h"
#include "engine/core/log.h"
#include "engine/core/object_memory.h"

namespace engine::content {

namespace {
// The object memory's room a scene's play finds at its load's end (see finish).
constexpr std::size_t kPlayObjectMemoryRoom = std::size_t(4) << 20;
}  // namespace

SceneManager::SceneManager(World& world) : world_(world) {
  world_.attachService(this);
  hook_ = world_.addHook(FramePhase::Late, HookOrder::SceneLoading, [this](World&) { step(); });
}

SceneManager::~SceneManager() {
  world_.removeHook(hook_);
  world_.detachService(this);
}

std::string SceneManager::sceneNameProblem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > 200) return "the name is longer than 200 bytes";
  if (name == "." || name == "..") return "\".\" and \"..\" are folders";
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\') return "a scene name holds no path (no \"/\" or \"\\\"): scenes are files in scenes/";
    if (u < 0x20 || u == 0x7f) return "the name holds a control character";
  }
  return "";
}

std::string SceneManager::quotedName(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < name.size() && i < 200; ++i) {
    const auto u = static_cast<unsigned char>(name[i]);
    if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += name[i];
    }
  }
  if (name.size() > 200) out += "...";
  return out + "\"";
}

bool SceneManager::sceneExists(const std::string& name) {
  if (!sceneNameProblem(name).empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(assetPath("scenes", name), ec);
}

bool SceneManager::read(AsyncSceneLoad& load) {
  if (std::string why = sceneNameProblem(load.name_); !why.empty()) {
    log::error("loading scene " + quotedName(load.name_) + " refused: " + why);
    return false;
  }
  ContentReport report;
  auto j = readContentFile(assetPath("scenes", load.name_), kContentKind, report);
  if (!j) {
    report.logFirst("loading scene \"" + load.name_ + "\"");
    return false;
  }
  load.parsed_ = std::make_unique<nlohmann::json>(std::move(*j));
  return true;
}

bool SceneManager::build(AsyncSceneLoad& load) {
  ContentReport report;
  if (!load.parsed_ && !read(load)) return false;
  static const nlohmann::json none = nlohmann::json::array();
  auto objects = load.parsed_->find("objects");
  const nlohmann::json& list = objects == load.parsed_->end() ? none : *objects;
  if (!list.is_array()) {
    log::error("loading scene \"" + load.name_ + "\" failed: scenes/" + load.name_ + ".json: objects: expected a list");
    return false;
  }
  load.scene_ = world_.createScene(load.name_);
  BuildOptions o;
  o.scene = load.scene_.get();
  o.holdActivation = true;
  load.tree_ = buildObjects(world_, list, "scenes/" + load.name_ + ".json", o, report);
  if (!load.tree_.ok) {
    report.logFirst("loading scene \"" + load.name_ + "\"");
    world_.unloadScene(load.scene_.get());
    load.scene_.reset();
    return false;
  }
  return true;
}

void SceneManager::finish(AsyncSceneLoad& load) {
  Scene* scene = load.scene_.get();
  if (!scene) {  // unloaded while it waited for activation
    log::error("loading scene \"" + load.name_ + "\" failed: the scene was unloaded before it was activated");
    load.failed_ = true;
    load.done_ = true;
    return;
  }
  if (load.mode_ == LoadMode::Single) {
    std::vector<Scene*> others;
    for (auto& s : world_.scenes())
      if (s.get() != scene && s.get() != world_.keptScene()) others.push_back(s.get());
    world_.setActiveScene(scene);
    for (Scene* s : others) world_.unloadScene(s);
  }
  // The scene wakes with room in the slot table for as many slots again as the world holds (its
  // first frames build pages and panels in code, and play spawns and frees), so the table, the
  // lists kept by slot index and the walks' lists grow less while it starts.
  world_.reserveSlotRoom(2 * world_.slotCount());
  activateHeld(load.tree_);
  load.progress_ = 1;
  load.done_ = true;
  sceneLoaded(scene);
  if (warmAssets) AssetWarmup::warmWorld(world_);
  if (prepareStep) prepareStep(scene);
  // Chunks for objects of new sizes (or for more at once than before) are still cut in play, 2 to
  // 3 MiB in a play of a scene: when less than half a region is left, the next one is taken now.
  keepObjectMemoryRoom(kPlayObjectMemoryRoom);
}

Scene* SceneManager::loadScene(const std::string& name, LoadMode mode) {
  AsyncSceneLoad load;
  load.name_ = name;
  load.mode_ = mode;
  if (!build(load)) return nullptr;
  finish(load);
  return load.scene_.get();
}

std::shared_ptr<AsyncSceneLoad> SceneManager::loadSceneAsync(const std::string& name, LoadMode mode) {
  auto load = std::make_shared<AsyncSceneLoad>();
  load->name_ = name;
  load->mode_ = mode;
  loads_.push_back(load);
  return load;
}

void SceneManager::step() {
  // One stage per load per frame: read, build held, then wait for activation.
  for (size_t i = 0; i < loads_.size(); ++i) {
    std::shared_ptr<AsyncSceneLoad> load = loads_[i];
    if (load->done_ || load->failed_) continue;
    switch (load->stage_) {
      case 0:
        if (!read(*load)) {
          load->failed_ = true;
          load->done_ = true;
          break;
        }
        load->progress_ = 0.45f;
        load->stage_ = 1;
        break;
      case 1:
        if (!build(*load)) {
          load->failed_ = true;
          load->done_ = true;
          break;
        }
        load->progress_ = 0.9f;
        load->stage_ = 2;
        break;
      default:
        if (load->allowSceneActivation) finish(*load);
        break;
    }
  }
  loads_.erase(std::remove_if(loads_.begin(), loads_.end(), [](auto& l) { return l->done_; }), loads_.end());
}

}  // namespace engine::content
