/*
 * Turns JSON animation clips into curves and events, evaluates them at a time, and writes the
 * results onto an object tree. Loading by name goes through one process-wide cache, which asks
 * fromJson for a clip on the first request and then hands out the same clip, or remembers that the
 * name failed. Sampling produces a Pose, a flat list of values that borrows its path and property
 * strings from the clip. applyPose then finds each target by path and lets routeOf choose between
 * a transform axis, material floats and a component property.
 */
#include "engine/animation/animation_clip.h"
#include "engine/animation/clip_preload.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/animation/property_targets.h"
#include "engine/content/content_files.h"
#include "engine/core/content_paths.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/kept_cache_refs.h"
#include "engine/core/lookup_counts.h"
#include "engine/animation/clip_refs.h"

namespace engine::animation {

using nlohmann::json;

namespace {

// Tries the four-number form first, then the pair. For a pair the tangents are the zeros f started
// with.
bool readKey(const json& k, Keyframe& out) {
  float f[4] = {0, 0, 0, 0};
  if (!content::toFloats(k, std::span<float>(f, 4)) && !content::toFloats(k, std::span<float>(f, 2))) return false;
  out = {f[0], f[1], f[2], f[3]};
  return true;
}

// Goes through the whole object, so one pass reports each misspelt setting. The callers here
// ignore the result: the added issue alone makes fromJson refuse the clip. obj must be a JSON
// object, because key() throws on the elements of an array.
bool knownKey(const json& obj, std::initializer_list<const char*> keys, const std::string& file,
              const std::string& path, content::ContentReport& report) {
  bool ok = true;
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const std::string k = it.key();
    if (std::none_of(keys.begin(), keys.end(), [&](const char* n) { return k == n; })) {
      report.add(file, path + "." + k, "unknown setting");
      ok = false;
    }
  }
  return ok;
}

}  // namespace

// Keeps going after a problem so that the report lists as much as possible, then returns null if
// anything was added. A clip is therefore accepted whole or not at all.
std::shared_ptr<AnimationClip> AnimationClip::fromJson(const json& j, const std::string& name, const std::string& file,
                                                       content::ContentReport& report) {
  // The report may already hold issues from the caller, so only growth beyond this count rejects
  // the clip.
  size_t before = report.issues.size();
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  knownKey(j, {"format", "version", "length", "wrapMode", "curves", "events"}, file, "clip", report);
  float maxKey = 0;
  if (auto c = j.find("curves"); c != j.end()) {
    if (!c->is_array()) {
      report.add(file, "curves", "expected a list");
    } else {
      for (size_t i = 0; i < c->size(); ++i) {
        const json& e = (*c)[i];
        std::string p = "curves[" + std::to_string(i) + "]";
        if (!e.is_object() || !e.contains("property") || !e["property"].is_string() || !e.contains("keys") ||
            !e["keys"].is_array()) {
          report.add(file, p, "a curve needs \"property\" (text) and \"keys\" (a list)");
          continue;
        }
        knownKey(e, {"path", "property", "keys"}, file, p, report);
        ClipCurve cc;
        if (auto path = e.find("path"); path != e.end()) {
          if (!path->is_string()) {
            report.add(file, p + ".path", "expected a child path as text, not " + content::ContentFields::brief(*path));
            continue;
          }
          cc.path = path->get<std::string>();
        }
        cc.property = e["property"].get<std::string>();
        std::vector<Keyframe> keys;
        for (const json& k : e["keys"]) {
          Keyframe kf;
          if (!readKey(k, kf)) {
            report.add(file, p + ".keys", "a key is [time, value] or [time, value, inTangent, outTangent]");
            // One bad key ends this curve's keys, giving one message per curve rather than one per
            // key. The shortened curve is still stored, but the issue just added discards the
            // whole clip.
            break;
          }
          keys.push_back(kf);
          maxKey = std::max(maxKey, kf.time);
        }
        cc.curve.setKeys(std::move(keys));
        clip->curves.push_back(std::move(cc));
      }
    }
  }
  if (auto ev = j.find("events"); ev != j.end()) {
    if (!ev->is_array()) {
      report.add(file, "events", "expected a list");
    } else {
      for (size_t i = 0; i < ev->size(); ++i) {
        const json& e = (*ev)[i];
        std::string p = "events[" + std::to_string(i) + "]";
        float time = 0;
        if (!e.is_object() || !e.contains("function") || !e["function"].is_string() || !e.contains("time") ||
            !content::toFloat(e["time"], time)) {
          report.add(file, p, "an event needs \"time\" (seconds) and \"function\" (text)");
          continue;
        }
        knownKey(e, {"time", "function", "string", "float", "int"}, file, p, report);
        ClipEvent ce;
        ce.time = time;
        ce.function = e["function"].get<std::string>();
        content::ContentFields args(e, report, file, p);
        args.allow({"time", "function"});
        args.read("string", ce.argument.stringParameter);
        args.read("float", ce.argument.floatParameter);
        args.read("int", ce.argument.intParameter);
        clip->events.push_back(std::move(ce));
      }
      // Events end up in time order whatever order the file uses. The stable sort keeps file order
      // for equal times, so two events at 0.5 s stay as written.
      std::stable_sort(clip->events.begin(), clip->events.end(),
                       [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
  }
  // Without a "length" setting the clip ends at its latest key: keys at 0, 0.5 and 1.25 give 1.25,
  // and no keys give 0. An explicit length may be shorter than the curves, and clampTime then
  // hides the keys beyond it.
  clip->length = maxKey;
  if (auto l = j.find("length"); l != j.end()) {
    float length = 0;
    // Written as a negated comparison so that NaN is refused too; length < 0 would let it through.
    if (!content::toFloat(*l, length) || !(length >= 0))
      report.add(file, "length", "expected seconds, 0 or more");
    else
      clip->length = length;
  }
  if (auto w = j.find("wrapMode"); w != j.end()) {
    if (*w == "loop")
      clip->wrapMode = WrapMode::Loop;
    else if (*w == "once")
      clip->wrapMode = WrapMode::Once;
    else
      report.add(file, "wrapMode", "expected \"once\" or \"loop\"");
  }
  if (report.issues.size() != before) return nullptr;
  return clip;
}

// NaN would pass straight through clamp, so any non-finite time, even positive infinity, becomes
// 0, the start of the clip. clamp also needs length to be 0 or more, which fromJson ensures.
float AnimationClip::clampTime(float time) const { return std::clamp(std::isfinite(time) ? time : 0.0f, 0.0f, length); }

// Appends to out without clearing it. The entries point at this clip's own strings, so the pose
// must not outlive the clip or a change to its curves.
void AnimationClip::sample(float time, Pose& out) const {
  const float t = clampTime(time);
  for (const ClipCurve& c : curves) out.push_back({&c.path, &c.property, c.curve.evaluate(t)});
}

void AnimationClip::sampleOn(GameObject& root, float time) const {
  Pose pose;
  sample(time, pose);
  applyPose(root, pose);
}

// Walks one name per level: "arm/hand" looks for "arm" among the root's children, then "hand"
// among that child's. An empty path is the root itself. The first living child with the name wins,
// and a missing step gives null.
GameObject* findByPath(GameObject& root, const std::string& path) {
  GameObject* at = &root;
  size_t start = 0;
  while (at && start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + start, end - start);
    GameObject* next = nullptr;
    for (GameObject* c : at->children())
      if (c->alive() && c->name() == part) {
        next = c;
        break;
      }
    at = next;
    start = end + 1;
  }
  return at;
}

namespace {
// The length test comes first, so the index of the dot is in range. "localPosition.y" gives 1;
// "localPosition.w" and a bare "localPosition" give -1.
int axisOf(std::string_view p, std::string_view prefix) {
  if (p.size() != prefix.size() + 2 || p.substr(0, prefix.size()) != prefix || p[prefix.size()] != '.') return -1;
  char a = p.back();
  return a == 'x' ? 0 : a == 'y' ? 1 : a == 'z' ? 2 : -1;
}
}  // namespace

// Names that match no axis or material prefix fall through to Property, including near misses such
// as "localPosition.w". The axis means something only for the three transform routes.
RoutedProperty routeOf(std::string_view p) {
  if (int a = axisOf(p, "localPosition"); a >= 0) return {PropertyRoute::Position, a};
  if (int b = axisOf(p, "localRotation"); b >= 0) return {PropertyRoute::Rotation, b};
  if (int s = axisOf(p, "localScale"); s >= 0) return {PropertyRoute::Scale, s};
  if (p.substr(0, 9) == "material.") return {PropertyRoute::Material, 0};
  return {PropertyRoute::Property, 0};
}

// A curve drives a single axis, so the vector is read, changed in one place and written back to
// keep the other two. For rotation those two are whatever localEulerAngles() reports after the
// previous write. Other routes change nothing.
void writeTransformAxis(Transform& t, PropertyRoute route, int axis, float value) {
  if (route == PropertyRoute::Position) {
    glm::vec3 x = t.localPosition();
    x[axis] = value;
    t.setLocalPosition(x);
  } else if (route == PropertyRoute::Rotation) {
    glm::vec3 x = t.localEulerAngles();
    x[axis] = value;
    t.setLocalEulerAngles(x);
  } else if (route == PropertyRoute::Scale) {
    glm::vec3 x = t.localScale();
    x[axis] = value;
    t.setLocalScale(x);
  }
}

float readTransformAxis(const Transform& t, PropertyRoute route, int axis) {
  if (route == PropertyRoute::Position) return t.localPosition()[axis];
  if (route == PropertyRoute::Rotation) return t.localEulerAngles()[axis];
  if (route == PropertyRoute::Scale) return t.localScale()[axis];
  return 0;
}

// Visits the object's own living components before descending into its children, so the whole
// subtree is covered. The caller's state travels through context, as Write does in applyPose.
void forEachMaterialTarget(GameObject& object, MaterialTargetVisit visit, void* context) {
  for (Component* c : object.components())
    if (auto* m = dynamic_cast<MaterialFloatTarget*>(c); m && c->alive()) visit(context, c, m);
  for (GameObject* child : object.children())
    if (child) forEachMaterialTarget(*child, visit, context);
}

// Values whose path finds no object are skipped, so a clip can be applied to a tree that lacks
// some of its children.
void applyPose(GameObject& root, const Pose& pose) {
  for (const PoseValue& v : pose) {
    GameObject* target = findByPath(root, *v.path);
    if (!target) continue;
    std::string_view p = *v.property;
    const RoutedProperty r = routeOf(p);
    if (r.route == PropertyRoute::Material) {
      struct Write {
        std::string_view name;
        float value;
      } write{materialFloatName(p), v.value};
      // A material value reaches each target in the subtree, while a plain property stays on the
      // one object.
      forEachMaterialTarget(
          *target,
          [](void* w, Component*, MaterialFloatTarget* m) {
            auto* x = static_cast<Write*>(w);
            m->setAnimatedMaterialFloat(x->name, x->value);
          },
          &write);
    } else if (r.route == PropertyRoute::Property) {
      for (Component* c : target->components())
        if (auto* pt = dynamic_cast<PropertyTarget*>(c); pt && c->alive())
          if (pt->setAnimatedProperty(p, v.value)) break;
    } else {
      writeTransformAxis(target->transform(), r.route, r.axis, v.value);
    }
  }
}

// Moves a's values towards b's by w: 2 and 6 at 0.25 give 3. Values found only in a stay as they
// are, and those only in b enter at full strength whatever w is. The result borrows strings from
// both sources.
Pose blendPoses(const Pose& a, const Pose& b, float w) {
  Pose out = a;
  for (const PoseValue& bv : b) {
    // Compares the text, not the pointers, since two clips hold separate copies of the same path.
    auto it = std::find_if(out.begin(), out.end(),
                           [&](const PoseValue& x) { return *x.path == *bv.path && *x.property == *bv.property; });
    if (it == out.end())
      out.push_back(bv);
    else
      it->value = it->value + (bv.value - it->value) * w;
  }
  return out;
}

namespace {
// A name sits in at most one of the two containers, because loadByName adds to either only after
// missing both. The transparent comparison lets a string_view be looked up without building a
// string.
struct ClipCache {
  std::map<std::string, AnimationClipPtr, std::less<>> loaded;
  std::set<std::string, std::less<>> failed;
  // Checks a kept reference (clip_refs.h): changes with every clearCache, never 0.
  uint64_t revision = 1;
};
// Created on first use and shared by all the functions below. No lock guards the containers, so
// loading and clearing must not overlap between threads.
ClipCache& clipCache() {
  static ClipCache c;
  return c;
}
}  // namespace

AnimationClipPtr resolveAsset(const AssetRef<AnimationClip>& ref) {
  ClipCache& c = clipCache();
  return resolveCachedEntry(ref, c.loaded, [&c] { return c.revision; },
                            [](std::string_view name) { return AnimationClips::load(name); });
}

// Unlike resolveAsset, this passes no loader, only the clips already in the cache.
bool keepCachedClip(const AssetRefBase& ref) {
  return keepCachedEntry(ref, clipCache().loaded, clipCache().revision, LookupKind::AnimationClip);
}

AnimationClipPtr AnimationClips::load(std::string_view name) {
  countLookup(LookupKind::AnimationClip);
  return loadByName(name);
}

// A null name becomes an empty view, for which loadByName returns null. This overload does not
// count a look-up, unlike the one above.
AnimationClipPtr AnimationClips::load(const char* name) { return loadByName(name ? std::string_view(name) : std::string_view{}); }

AnimationClipPtr AnimationClips::loadByName(std::string_view clipName) {
  if (clipName.empty()) return nullptr;
  ClipCache& c = clipCache();
  // A clip read before is found by the name as given (code names its clips by literal).
  if (auto it = c.loaded.find(clipName); it != c.loaded.end()) return it->second;
  // A failed name is neither read nor logged again until clearCache, so a broken clip requested
  // every frame costs one file read.
  if (c.failed.find(clipName) != c.failed.end()) return nullptr;
  const std::string name(clipName);
  content::ContentReport report;
  auto file = content::assetPath(AnimationClip::kAssetKind, name);
  auto j = content::readContentFile(file, AnimationClip::kContentKind, report);
  AnimationClipPtr clip = j ? AnimationClip::fromJson(*j, name, file.string(), report) : nullptr;
  if (!clip) {
    report.logFirst("animation clip \"" + name + "\" (the clip is left out)");
    c.failed.insert(name);
    return nullptr;
  }
  c.loaded.emplace(name, clip);
  return clip;
}

// Broken files are cached as failures here too, so later requests for them do not touch the disk.
void preloadAllClips() {
  for (const std::string& name : contentFileStems(AnimationClip::kAssetKind, ".json")) (void)AnimationClips::load(name);
}

// Failures count as well: ten files of which two are broken give 10 after a preload into an empty
// cache.
size_t cachedClipCount() { return clipCache().loaded.size() + clipCache().failed.size(); }

// Clips still held by shared pointers stay alive; later loads read the files afresh, including
// names that failed. The revision must rise with the clearing, or kept references would still pass
// as current.
void AnimationClips::clearCache() {
  clipCache().loaded.clear();
  clipCache().failed.clear();
  ++clipCache().revision;
}

}  // namespace engine::animation
