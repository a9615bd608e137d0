// Property clips: keyframed curves bound by object path and property name, a length, a wrap
// mode and named events. Loaded by name from content/animation/clips/<name>.json:
//   {"format": "hearthward.clip", "version": 1, "length": 0.5, "wrapMode": "once" | "loop",
//    "curves": [{"path": "Sword", "property": "localRotation.x", "keys": [[0, 0], [0.2, -90]]}],
//    "events": [{"time": 0.25, "function": "OnHit", "string": "", "float": 0, "int": 0}]}
// Paths name children below the animated object, separated by "/" ("" is the object itself).
// Properties: localPosition.x|y|z, localRotation.x|y|z (Euler degrees), localScale.x|y|z,
// material.<name> (MaterialFloatTarget), anything else goes to PropertyTarget components.
// A material curve reaches every material target on its object and on the objects below it, so
// one curve on a model's root dissolves or tints every part the model is drawn with, its held
// items included; targets that do not have the float answer no slot and are left alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animation/animation_events.h"
#include "engine/core/content_reader.h"
#include "engine/core/curve.h"

namespace engine {
class Component;
class GameObject;
class Transform;
}  // namespace engine

namespace engine::animation {

enum class WrapMode { Once, Loop };

struct ClipCurve {
  std::string path;
  std::string property;
  Curve curve;
};

struct ClipEvent {
  float time = 0;  ///< seconds from the clip's start
  std::string function;
  EventArgument argument;
};

/// One sampled value of a clip (a pose is a list of them).
struct PoseValue {
  const std::string* path;
  const std::string* property;
  float value;
};
using Pose = std::vector<PoseValue>;

class AnimationClip {
 public:
  static constexpr const char* kAssetKind = "animation/clips";
  static inline const content::ContentKind kContentKind{
      "hearthward.clip", 1, {"length", "wrapMode", "curves", "events"}};

  std::string name;
  float length = 0;
  WrapMode wrapMode = WrapMode::Once;
  std::vector<ClipCurve> curves;
  std::vector<ClipEvent> events;  ///< sorted by time

  /// Parses a clip file's JSON (format already checked); null with issues in `report`.
  static std::shared_ptr<AnimationClip> fromJson(const nlohmann::json& j, const std::string& name,
                                                 const std::string& file, content::ContentReport& report);

  /// `time` clamped to 0..length (0 when not finite): where the curves are sampled.
  float clampTime(float time) const;
  /// Values of every curve at `time` (clamped to 0..length).
  void sample(float time, Pose& out) const;
  /// Samples at `time` and writes the values to `root` and the children the paths name
  /// (the legacy clip player). Unknown paths and properties are skipped silently.
  void sampleOn(GameObject& root, float time) const;
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

/// Where a curve's property goes: a transform axis, a material float or a PropertyTarget.
enum class PropertyRoute : uint8_t { Position, Rotation, Scale, Material, Property };
struct RoutedProperty {
  PropertyRoute route = PropertyRoute::Property;
  int axis = 0;  ///< for transform routes
};
RoutedProperty routeOf(std::string_view property);
/// Writes one axis of a transform route.
void writeTransformAxis(Transform& t, PropertyRoute route, int axis, float value);
/// The transform's value for a transform route and axis; 0 for any other route.
float readTransformAxis(const Transform& t, PropertyRoute route, int axis);
/// The material float name of a "material.<name>" property.
inline std::string_view materialFloatName(std::string_view property) { return property.substr(9); }

class MaterialFloatTarget;
/// Calls `visit(context, component, target)` for every live material target on `object` and on the
/// objects below it (inactive ones included), depth first, parents before children. Walks the
/// subtree: for bind time, not for every frame. Allocates nothing.
using MaterialTargetVisit = void (*)(void* context, Component* component, MaterialFloatTarget* target);
void forEachMaterialTarget(GameObject& object, MaterialTargetVisit visit, void* context);

/// Writes a pose to `root`; values of the same path and property later in the list win.
void applyPose(GameObject& root, const Pose& pose);
/// a blended toward b by w (0: a, 1: b); values only in one pose are taken as they are.
Pose blendPoses(const Pose& a, const Pose& b, float w);
/// The object at `path` below `root` ("" is root itself); null when absent.
GameObject* findByPath(GameObject& root, const std::string& path);

/// Clips by name from content/animation/clips/<name>.json, loaded once and cached.
class AnimationClips {
 public:
  /// The clip, or null (logged once) when missing or broken.
  static AnimationClipPtr load(std::string_view name);
  /// The same for a name given by literal: a cached one is found without making a std::string.
  static AnimationClipPtr load(const char* name);
  static void clearCache();

 private:
  static AnimationClipPtr loadByName(std::string_view name);
};

}  // namespace engine::animation
