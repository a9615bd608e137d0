// RectTransform: the rectangle of a UI element, placed inside its parent's rectangle.
//
// A rectangle is given by two anchors (fractions of the parent's rectangle), a pivot (fraction of
// its own rectangle), an anchored position (pivot offset from the anchor reference point) and a
// size delta (size beyond the anchors' span). The object's Transform stays the truth for the
// position: the anchored position is read from the local position, and every setter here keeps
// the anchored positions of this rectangle and of its descendants while it changes sizes.
// A rectangle whose size changes tells the RectSizeListener components of its object and raises
// `dimensionsChanged`. Main thread only; changes during a layout rebuild are allowed.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/delegate.h"

namespace engine::ui {

/// A rectangle in a local frame: bottom-left corner plus size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  bool overlaps(const Rect& o) const {
    return o.x < x + width && o.x + o.width > x && o.y < y + height && o.y + o.height > y;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Axis2 { Horizontal = 0, Vertical = 1 };
enum class RectEdge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

/// Components told when their own object's rectangle changes size.
class RectSizeListener {
 public:
  virtual ~RectSizeListener() = default;
  virtual void onRectTransformDimensionsChange() = 0;
};

class RectTransform : public Component {
 public:
  glm::vec2 anchorMin() const { return anchorMin_; }
  glm::vec2 anchorMax() const { return anchorMax_; }
  glm::vec2 pivot() const { return pivot_; }
  glm::vec2 sizeDelta() const { return sizeDelta_; }
  /// The pivot's offset from the anchor reference point, in the parent's units.
  glm::vec2 anchoredPosition() const;
  glm::vec3 anchoredPosition3D() const;
  /// Lower-left corner offset from the lower-left anchor; upper-right from the upper-right one.
  glm::vec2 offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
  glm::vec2 offsetMax() const { return anchoredPosition() + sizeDelta_ * (glm::vec2(1) - pivot_); }

  void setAnchorMin(glm::vec2 v);
  void setAnchorMax(glm::vec2 v);
  void setAnchors(glm::vec2 min, glm::vec2 max);
  void setPivot(glm::vec2 v);
  void setSizeDelta(glm::vec2 v);
  void setAnchoredPosition(glm::vec2 v);
  void setAnchoredPosition3D(glm::vec3 v);
  void setOffsetMin(glm::vec2 v);
  void setOffsetMax(glm::vec2 v);

  /// The rectangle in its own local frame (origin at the pivot).
  Rect rect() const;
  /// rect() and setAnchoredPosition() given the parent's rectangle (its rect(); an empty one when
  /// the parent is not a UI rectangle), for a caller that places many children of one parent each
  /// frame: the same results without walking up the parents. A rectangle already at the place
  /// asked is left untouched.
  Rect rectWithin(const Rect& parentRect) const;
  void setAnchoredPositionWithin(glm::vec2 v, const Rect& parentRect);
  glm::vec2 size() const { return rect().size(); }
  /// Corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<glm::vec3, 4> worldCorners() const;
  /// Sets the size along one axis, keeping the anchors (changes the size delta).
  void setSizeWithCurrentAnchors(Axis2 axis, float size);
  /// Anchors both ends to one parent edge and places the rectangle `inset` from it with `size`.
  void setInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

  /// The parent's rectangle, or null when the parent is not a UI rectangle.
  RectTransform* parentRect() const;
  /// Raised after the rectangle's size changed.
  Multicast<void()> dimensionsChanged;

  void describeFields(FieldVisitor& v) override;

  /// Re-applies positions and sizes of this rectangle and its descendants from their stored
  /// values (after a load, or when the parent changed outside a setter). Tells size changes.
  void refreshTree();

  /// What a setter records of each rectangle of the subtree before the change (its list is lent
  /// by the world's UiSystem when there is one, see UiSystem::takeSnapshots).
  struct Snapshot {
    RectTransform* rt;
    glm::vec3 anchored;
    glm::vec2 size;
  };

 protected:
  void onCreated() override;

 private:
  template <class F>
  void change(F&& f);
  void collect(std::vector<Snapshot>& out);
  glm::vec2 referencePoint() const;
  void tellSizeChanged();

  glm::vec2 anchorMin_{0.5f};
  glm::vec2 anchorMax_{0.5f};
  glm::vec2 pivot_{0.5f};
  glm::vec2 sizeDelta_{100, 100};
  glm::vec2 loadedAnchored_{0};  // authored anchored position (applied when created)
  // The snapshot list a setter fills when the world has no UiSystem to lend one, kept so a setter
  // called every frame allocates nothing; a setter reached again from inside one (a size listener)
  // takes a fresh list.
  std::vector<Snapshot> changeScratch_;
  glm::vec2 lastSize_{-1};
};

}  // namespace engine::ui
