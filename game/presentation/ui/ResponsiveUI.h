// ResponsiveUI: shows exactly one of several authored variants (specimens) of a UI piece, chosen
// each frame by the aspect of a reference rectangle (or of the nearest canvas), and hides it
// outside the overall aspect range. It switches objects only when the choice changes or the
// shown specimen was hidden. Also: ObjToggler_ResponsiveUI (a narrow or a wide component by the
// screen's whole-number width-to-height ratio), TransformsLocalPosAspectMorpher (positions blended
// between a wide and a tall layout, once) and gui3Dscale (a 3-D object scaled with its parent
// rectangle, every frame).
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/CoreStepComponent.h"

namespace hw {

class ResponsiveUI : public CoreStepComponent {
 public:
  engine::Handle<engine::ui::RectTransform> _referenceTransform;
  engine::Handle<engine::ui::RectTransform> _parentCanvasTransf;
  std::vector<engine::Handle<engine::GameObject>> _ui_specimen;
  std::vector<glm::vec2> _ui_aspect;
  glm::vec2 _totalMinimum_totalMaximumAspect{0.25f, 3};
  engine::Handle<engine::GameObject> _currentlyShown_specimen;

  float getReferenceAspect();
  /// Repairs the ranges after range `modified_ix`'s lower (isMax false) or upper end changed, so
  /// they run continuously from the overall minimum to the overall maximum.
  void ensure_minMax_areContinious_forSpecimen(int modified_ix, bool isMax);
  void Step();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void step() override { Step(); }
  void onStart() override;

 private:
  void findCanvas();
};

class ObjToggler_ResponsiveUI : public engine::Component {
 public:
  engine::Handle<engine::Component> _component_narrow;
  engine::Handle<engine::Component> _component_wide;
  bool selectedComponentStartsDisabled = false;
  bool _isStretched = false;

  engine::Component* comp() const { return _isStretched ? _component_narrow.get() : _component_wide.get(); }
  void Toggle();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override { Toggle(); }
};

class TransformsLocalPosAspectMorpher : public engine::Component {
 public:
  engine::Handle<engine::ui::RectTransform> _aspectRefenceTransform;
  float _wideAspect = 2;
  float _tallAspect = 1;
  std::vector<engine::Handle<engine::GameObject>> _allTransforms;
  std::vector<glm::vec3> _wideAspectPositions;
  std::vector<glm::vec3> _tallAspectPositions;
  bool _activeInEditor = false;

  /// t = (A - wide) / (tall - wide) clamped to 0..1 (0 when the two are equal).
  static float blendOf(float aspect, float wide, float tall);
  void lerpPositions_dueToAspect();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override { lerpPositions_dueToAspect(); }
};

class gui3Dscale : public engine::Component {
 public:
  float x_factor = 1, y_factor = 1, z_factor = 1;
  bool baseOnWidth = true;
  void Step();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;
};

}  // namespace hw
