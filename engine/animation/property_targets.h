// What property clips can drive besides transforms. Components that own animatable values
// implement one of these small interfaces; the clip sampler finds them on the bound object.
//   - MaterialFloatTarget: "material.<name>" curves (renderers, for their material's floats)
//   - PropertyTarget: any other property name, such as "color.r", "alpha" or "rect.x" (UI
//     rectangles, images, texts): the component answers true when it took the value.
#pragma once

#include <string_view>

namespace engine::animation {

class MaterialFloatTarget {
 public:
  virtual ~MaterialFloatTarget() = default;
  /// Sets the float property `name` of this component's material (its own copy or block).
  virtual void setAnimatedMaterialFloat(std::string_view name, float value) = 0;
};

class PropertyTarget {
 public:
  virtual ~PropertyTarget() = default;
  /// Takes the value of `property`; false when this component has no such property.
  virtual bool setAnimatedProperty(std::string_view property, float value) = 0;
};

}  // namespace engine::animation
