// Layout: sizes reported by elements (min, preferred, flexible) and controllers that place
// rectangles from them: horizontal, vertical and grid groups, content-size and aspect fitters.
//
// A rebuild of a layout root runs four passes over its subtree: horizontal inputs (children
// before parents), horizontal placement (parents before children; on each object self
// controllers before groups), then the same two for the vertical axis. `markLayoutForRebuild`
// queues the topmost enclosing layout group for the next UiSystem update (nothing happens when the
// world has no UiSystem); `forceRebuildLayoutImmediate` rebuilds now.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

/// What an element reports to the layout. Negative values mean "not set" for LayoutElement.
class LayoutElementSource {
 public:
  virtual ~LayoutElementSource() = default;
  virtual void calculateLayoutInputHorizontal() {}
  virtual void calculateLayoutInputVertical() {}
  virtual float minWidth() const { return -1; }
  virtual float preferredWidth() const { return -1; }
  virtual float flexibleWidth() const { return -1; }
  virtual float minHeight() const { return -1; }
  virtual float preferredHeight() const { return -1; }
  virtual float flexibleHeight() const { return -1; }
  virtual int layoutPriority() const { return 1; }
};

/// Places rectangles in the horizontal, then the vertical pass.
class LayoutController {
 public:
  virtual ~LayoutController() = default;
  virtual void setLayoutHorizontal() = 0;
  virtual void setLayoutVertical() = 0;
  /// Groups place their children; self controllers only their own rectangle.
  virtual bool isLayoutGroup() const { return false; }
};

/// Resolved sizes of an object (the highest-priority set value of its sources; 0 when none).
float layoutMinSize(const RectTransform& rt, int axis);
float layoutPreferredSize(const RectTransform& rt, int axis);  ///< at least the minimum
float layoutFlexibleSize(const RectTransform& rt, int axis);
bool layoutIgnored(const RectTransform& rt);

void markLayoutForRebuild(RectTransform& rt);
void forceRebuildLayoutImmediate(RectTransform& root);

class LayoutElement : public Component, public LayoutElementSource {
 public:
  bool ignoreLayout = false;
  float minWidth_ = -1, minHeight_ = -1, preferredWidth_ = -1, preferredHeight_ = -1;
  float flexibleWidth_ = -1, flexibleHeight_ = -1;
  int layoutPriority_ = 1;

  void setMinWidth(float v);
  void setMinHeight(float v);
  void setPreferredWidth(float v);
  void setPreferredHeight(float v);
  void setFlexibleWidth(float v);
  void setFlexibleHeight(float v);

  float minWidth() const override { return minWidth_; }
  float preferredWidth() const override { return preferredWidth_; }
  float flexibleWidth() const override { return flexibleWidth_; }
  float minHeight() const override { return minHeight_; }
  float preferredHeight() const override { return preferredHeight_; }
  float flexibleHeight() const override { return flexibleHeight_; }
  int layoutPriority() const override { return layoutPriority_; }
  void describeFields(FieldVisitor& v) override;

 private:
  void dirty();
};

/// Where children sit inside the group's free space: rows top, middle, bottom; columns left,
/// centre, right.
enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  void describeFields(FieldVisitor& v);
};

class LayoutGroup : public Component, public LayoutElementSource, public LayoutController, public RectSizeListener {
 public:
  Padding padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  float minWidth() const override { return total_[0].x; }
  float preferredWidth() const override { return total_[0].y; }
  float flexibleWidth() const override { return total_[0].z; }
  float minHeight() const override { return total_[1].x; }
  float preferredHeight() const override { return total_[1].y; }
  float flexibleHeight() const override { return total_[1].z; }
  int layoutPriority() const override { return 0; }
  bool isLayoutGroup() const override { return true; }
  void onRectTransformDimensionsChange() override;
  void setDirty();
  void describeFields(FieldVisitor& v) override;

 protected:
  /// Children that take part: active, with a rectangle, not ignoring layout. Walked in place (in
  /// sibling order, or backwards), so a rebuild makes no list of them.
  template <class Fn>
  void forEachRectChild(Fn&& fn, bool backwards = false) const;
  int rectChildCount() const;
  RectTransform& rectTransform() const;
  void setChildAlongAxis(RectTransform& child, int axis, float pos, float size) const;
  void setChildAlongAxis(RectTransform& child, int axis, float pos) const;
  float startOffset(int axis, float requiredSpace) const;
  float alignmentOnAxis(int axis) const;
  void onEnable() override;
  void onDisable() override;

  glm::vec3 total_[2]{};  // min, preferred, flexible per axis
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool reverseArrangement = false;

  void describeFields(FieldVisitor& v) override;

 protected:
  void calcAlongAxis(int axis, bool isVertical);
  void setChildrenAlongAxis(int axis, bool isVertical);
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void calculateLayoutInputHorizontal() override { calcAlongAxis(0, false); }
  void calculateLayoutInputVertical() override { calcAlongAxis(1, false); }
  void setLayoutHorizontal() override { setChildrenAlongAxis(0, false); }
  void setLayoutVertical() override { setChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void calculateLayoutInputHorizontal() override { calcAlongAxis(0, true); }
  void calculateLayoutInputVertical() override { calcAlongAxis(1, true); }
  void setLayoutHorizontal() override { setChildrenAlongAxis(0, true); }
  void setLayoutVertical() override { setChildrenAlongAxis(1, true); }
};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class StartAxis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
  Corner startCorner = Corner::UpperLeft;
  StartAxis startAxis = StartAxis::Horizontal;
  glm::vec2 cellSize{100, 100};
  glm::vec2 spacing{0, 0};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void setCellSize(glm::vec2 v);
  void calculateLayoutInputHorizontal() override;
  void calculateLayoutInputVertical() override;
  void setLayoutHorizontal() override { setCellsAlongAxis(0); }
  void setLayoutVertical() override { setCellsAlongAxis(1); }
  void describeFields(FieldVisitor& v) override;

 private:
  void setCellsAlongAxis(int axis);
};

class ContentSizeFitter : public Component, public LayoutController, public RectSizeListener {
 public:
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void setLayoutHorizontal() override { fit(0); }
  void setLayoutVertical() override { fit(1); }
  void onRectTransformDimensionsChange() override;
  void describeFields(FieldVisitor& v) override;

 private:
  void fit(int axis);
};

class AspectRatioFitter : public Component, public LayoutController, public RectSizeListener {
 public:
  enum class AspectMode {
    None = 0,
    WidthControlsHeight = 1,
    HeightControlsWidth = 2,
    FitInParent = 3,
    EnvelopeParent = 4
  };
  AspectMode aspectMode = AspectMode::None;
  float aspectRatio = 1;  ///< width / height; 0 counts as 1
  void setLayoutHorizontal() override {}
  void setLayoutVertical() override {}
  /// Applies the aspect now (also called by rebuilds and size changes).
  void updateRect();
  void onRectTransformDimensionsChange() override;
  void describeFields(FieldVisitor& v) override;

 protected:
  void onEnable() override { updateRect(); }

 private:
  bool updating_ = false;
};

}  // namespace engine::ui
