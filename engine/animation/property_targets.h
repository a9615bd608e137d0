// What property clips can drive besides transforms. Components that own animatable values
// implement one of these small interfaces; clips bind to them once (when a clip is bound to its
// object, and again when that object's hierarchy changes) and then hand values over by slot.
//   - MaterialFloatTarget: "material.<name>" curves (renderers, for their material's floats)
//   - PropertyTarget: any other property name, such as "color.r", "alpha" or "rect.x" (UI
//     rectangles, images, texts).
// At bind time the component answers a slot of its own choosing (>= 0) for a name it takes, or
// kNoAnimatedSlot. A component that only implements the by-name call (the default answer is
// kNamedAnimatedSlot) is handed each value with the curve's name instead.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine::animation {

/// How a world's cameras draw it, for work whose only effect is what a camera shows (an
/// animator's pose, a shadow's fade). Attached to the world (World::service) by whatever presents
/// it: the scene renderer stamps here the frame of every camera render, and in each renderer it
/// looks at the last frame a camera drew it or had it near its view; a runner that draws nothing
/// (headless) attaches one with `drawsNothing` set. A world without one counts as drawn in full
/// (tools and tests see every pose written).
struct CameraDraws {
  int64_t lastFrame = -1;     ///< the world frame of the latest camera render (-1: none yet)
  bool drawsNothing = false;  ///< no camera draws this world
};

/// The component has no such property.
inline constexpr int kNoAnimatedSlot = -1;
/// The component takes the value through its by-name call.
inline constexpr int kNamedAnimatedSlot = -2;

class MaterialFloatTarget {
 public:
  virtual ~MaterialFloatTarget() = default;
  /// Bind time: the slot of the material float `name`, or kNoAnimatedSlot.
  virtual int animatedMaterialFloatSlot(std::string_view /*name*/) { return kNamedAnimatedSlot; }
  /// Per frame: sets the material float bound to `slot` (one this component answered).
  virtual void setAnimatedMaterialFloatSlot(int /*slot*/, float /*value*/) {}
  /// Sets the float property `name` of this component's material (its own copy or block).
  virtual void setAnimatedMaterialFloat(std::string_view /*name*/, float /*value*/) {}
  /// Whether a camera of a world drawn as `draws` tells may show this target now (a renderer: the
  /// latest camera render drew it or had it near its view, or none has looked at it since it was
  /// enabled).
  virtual bool mayBeSeen(const CameraDraws& draws) const { return !draws.drawsNothing; }
};

class PropertyTarget {
 public:
  virtual ~PropertyTarget() = default;
  /// Bind time: the slot of `property`, or kNoAnimatedSlot when this component has no such property.
  virtual int animatedPropertySlot(std::string_view /*property*/) { return kNamedAnimatedSlot; }
  /// Per frame: takes the value of the property bound to `slot` (one this component answered).
  virtual void setAnimatedPropertySlot(int /*slot*/, float /*value*/) {}
  /// Takes the value of `property`; false when this component has no such property.
  virtual bool setAnimatedProperty(std::string_view /*property*/, float /*value*/) { return false; }
};

}  // namespace engine::animation
