/*
 * Sizes and places rectangles from what their components ask for. A change queues the topmost
 * enclosing layout group, and a rebuild then runs four passes: gather widths, apply widths, gather
 * heights, apply heights. Gathering goes from the children up, because a group's totals come from
 * its children; applying goes from the parent down, because a group divides a size that must
 * already be final. The totals are kept per axis between the two, so applying an axis relies on
 * its gathering pass having run. Fitters size their own rectangle from the same measurements or
 * from an aspect ratio.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/small_vector.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {

// The value with the highest priority wins, and among equal priorities the larger one. A negative
// value means no opinion and is passed over. So 40 at priority 1 beats 64 at priority 0, while at
// equal priority 64 wins. If no enabled component answers, the fallback stands.
template <class Get>
float layoutProperty(const RectTransform& rt, Get get, float fallback) {
  float value = fallback;
  int priority = INT_MIN;
  for (Component* c : rt.gameObject().components()) {
    auto* src = dynamic_cast<LayoutElementSource*>(c);
    if (!src || !c->alive() || !c->isActiveAndEnabled()) continue;
    float v = get(*src);
    if (v < 0) continue;
    int p = src->layoutPriority();
    if (p > priority || (p == priority && v > value)) {
      priority = p;
      value = v;
    }
  }
  return value;
}

// Visits the children before the object's own components, since a group adds up sizes its children
// must have computed first. An inactive object is left out together with everything below it.
void calcInputs(GameObject& go, int axis) {
  if (!go.activeInHierarchy()) return;
  for (GameObject* c : go.children())
    if (c->alive()) calcInputs(*c, axis);
  for (Component* c : go.components())
    if (auto* src = dynamic_cast<LayoutElementSource*>(c); src && c->alive() && c->isActiveAndEnabled()) {
      if (axis == 0)
        src->calculateLayoutInputHorizontal();
      else
        src->calculateLayoutInputVertical();
    }
}

// Runs top down, the opposite of calcInputs: the object settles itself and its direct children
// before the recursion enters them.
void control(GameObject& go, int axis) {
  if (!go.activeInHierarchy()) return;
  // (An object has a controller or two: the lists stay inside this call's frame.)
  SmallVector<Handle<Component>, 4> selfControllers, groups;
  for (Component* c : go.components())
    if (auto* ctl = dynamic_cast<LayoutController*>(c); ctl && c->alive() && c->isActiveAndEnabled())
      (ctl->isLayoutGroup() ? groups : selfControllers).emplace_back(c);
  // Controllers of the object's own size go first, so that a group on the same object divides the
  // size they set.
  for (auto* list : {&selfControllers, &groups})
    for (auto& h : *list)
      if (Component* c = h.get()) {
        auto* ctl = dynamic_cast<LayoutController*>(c);
        if (axis == 0)
          ctl->setLayoutHorizontal();
        else
          ctl->setLayoutVertical();
      }
  for (GameObject* c : go.children())
    if (c->alive()) control(*c, axis);
}

}  // namespace

// A disabled LayoutElement has no say, so its object takes part in the layout again.
bool layoutIgnored(const RectTransform& rt) {
  for (Component* c : rt.gameObject().components())
    if (auto* le = dynamic_cast<LayoutElement*>(c); le && le->alive() && le->isActiveAndEnabled() && le->ignoreLayout)
      return true;
  return false;
}

float layoutMinSize(const RectTransform& rt, int axis) {
  return axis == 0 ? layoutProperty(
                         rt, [](LayoutElementSource& e) { return e.minWidth(); }, 0)
                   : layoutProperty(
                         rt, [](LayoutElementSource& e) { return e.minHeight(); }, 0);
}

// Raised to the minimum when needed: a minimum of 50 with a preferred size of 30 gives 50.
float layoutPreferredSize(const RectTransform& rt, int axis) {
  float p = axis == 0 ? layoutProperty(
                            rt, [](LayoutElementSource& e) { return e.preferredWidth(); }, 0)
                      : layoutProperty(
                            rt, [](LayoutElementSource& e) { return e.preferredHeight(); }, 0);
  return std::max(p, layoutMinSize(rt, axis));
}

float layoutFlexibleSize(const RectTransform& rt, int axis) {
  return axis == 0 ? layoutProperty(
                         rt, [](LayoutElementSource& e) { return e.flexibleWidth(); }, 0)
                   : layoutProperty(
                         rt, [](LayoutElementSource& e) { return e.flexibleHeight(); }, 0);
}

// Queues the highest rectangle whose layout the change can reach. For a label in a row, in a
// column, in a plain panel, the column is queued, because a new label size can move its neighbours
// and change the totals of the row and the column.
void markLayoutForRebuild(RectTransform& rt) {
  if (!rt.alive()) return;
  UiSystem* ui = rt.world().service<UiSystem>();
  if (!ui) return;
  RectTransform* root = &rt;
  for (GameObject* p = rt.gameObject().parent(); p; p = p->parent()) {
    auto* g = p->getComponent<LayoutGroup>();
    auto* prt = p->getComponent<RectTransform>();
    // Stops at the first parent that is not an enabled group; groups above such a gap are not
    // affected through this chain.
    if (!g || !g->isActiveAndEnabled() || !prt) break;
    root = prt;
  }
  ui->queueRebuild(*root);
}

// Widths are finished before heights are gathered because a height may depend on a width: a
// flexible grid counts its rows from its current width. Works at once, without the queue.
void forceRebuildLayoutImmediate(RectTransform& root) {
  GameObject& go = root.gameObject();
  calcInputs(go, 0);
  control(go, 0);
  calcInputs(go, 1);
  control(go, 1);
}

// LayoutElement ------------------------------------------------------------------------------

void LayoutElement::dirty() {
  // Without a RectTransform there is nothing to lay out, so the change is only stored.
  if (auto* rt = gameObject().getComponent<RectTransform>()) markLayoutForRebuild(*rt);
}
// As in the setters below, an equal value queues nothing, so setting the same size each frame
// costs no rebuild.
void LayoutElement::setMinWidth(float v) {
  if (v != minWidth_) {
    minWidth_ = v;
    dirty();
  }
}
void LayoutElement::setMinHeight(float v) {
  if (v != minHeight_) {
    minHeight_ = v;
    dirty();
  }
}
void LayoutElement::setPreferredWidth(float v) {
  if (v != preferredWidth_) {
    preferredWidth_ = v;
    dirty();
  }
}
void LayoutElement::setPreferredHeight(float v) {
  if (v != preferredHeight_) {
    preferredHeight_ = v;
    dirty();
  }
}
void LayoutElement::setFlexibleWidth(float v) {
  if (v != flexibleWidth_) {
    flexibleWidth_ = v;
    dirty();
  }
}
void LayoutElement::setFlexibleHeight(float v) {
  if (v != flexibleHeight_) {
    flexibleHeight_ = v;
    dirty();
  }
}

// Writes the members directly, past the setters, so reading fields does not call dirty().
void LayoutElement::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "ignoreLayout", ignoreLayout);
  field(v, "minWidth", minWidth_);
  field(v, "minHeight", minHeight_);
  field(v, "preferredWidth", preferredWidth_);
  field(v, "preferredHeight", preferredHeight_);
  field(v, "flexibleWidth", flexibleWidth_);
  field(v, "flexibleHeight", flexibleHeight_);
  field(v, "layoutPriority", layoutPriority_);
}

// LayoutGroup --------------------------------------------------------------------------------

void Padding::describeFields(FieldVisitor& v) {
  field(v, "left", left);
  field(v, "right", right);
  field(v, "top", top);
  field(v, "bottom", bottom);
}

// Adds a RectTransform when the object has none, so even this const call can change the object;
// setDirty() looks it up without adding.
RectTransform& LayoutGroup::rectTransform() const {
  auto* rt = gameObject().getComponent<RectTransform>();
  return rt ? *rt : *gameObject().addComponent<RectTransform>();
}

// The single filter for which children take part: alive, active, with a RectTransform and not
// ignored. Counting, measuring and placing all pass through it, so their child counts and indices
// agree. Backwards, three children come as 2, 1, 0.
template <class Fn>
void LayoutGroup::forEachRectChild(Fn&& fn, bool backwards) const {
  const auto children = gameObject().children();
  const size_t n = children.size();
  for (size_t k = 0; k < n; ++k) {
    GameObject* c = children[backwards ? n - 1 - k : k];
    if (!c->alive() || !c->activeInHierarchy()) continue;
    auto* rt = c->getComponent<RectTransform>();
    if (rt && !layoutIgnored(*rt)) fn(*rt);
  }
}

int LayoutGroup::rectChildCount() const {
  int n = 0;
  forEachRectChild([&n](RectTransform&) { ++n; });
  return n;
}

// Reads the alignment as a cell of a 3 x 3 table in row order, so the enumerators must keep that
// order. Value 5 is column 2 and row 1: 1.0 horizontally, 0.5 vertically.
float LayoutGroup::alignmentOnAxis(int axis) const {
  int a = static_cast<int>(childAlignment);
  return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// Distance from the left or top edge at which the content starts. A width of 300 with paddings of
// 10 and content of 100 leaves a surplus of 180, so centred content starts at 10 + 90 = 100. When
// the content is too large the surplus is negative, and any alignment but the first shifts the
// start back past the padding.
float LayoutGroup::startOffset(int axis, float requiredSpaceWithoutPadding) const {
  float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  float available = rectTransform().rect().size()[axis];
  float surplus = available - (requiredSpaceWithoutPadding + pad);
  return (axis == 0 ? padding.left : padding.top) + surplus * alignmentOnAxis(axis);
}

// Positions count from the left edge, or from the top edge downwards. This overload sets the size
// too; the next one hands the child's own sizeDelta back.
void LayoutGroup::setChildAlongAxis(RectTransform& child, int axis, float pos, float size) const {
  child.setInsetAndSizeFromParentEdge(axis == 0 ? RectEdge::Left : RectEdge::Top, pos, size);
}

void LayoutGroup::setChildAlongAxis(RectTransform& child, int axis, float pos) const {
  child.setInsetAndSizeFromParentEdge(axis == 0 ? RectEdge::Left : RectEdge::Top, pos, child.sizeDelta()[axis]);
}

void LayoutGroup::setDirty() {
  if (auto* rt = gameObject().getComponent<RectTransform>()) markLayoutForRebuild(*rt);
}
void LayoutGroup::onRectTransformDimensionsChange() { setDirty(); }
void LayoutGroup::onEnable() { setDirty(); }
void LayoutGroup::onDisable() {
  // A group that is being destroyed queues nothing.
  if (!alive()) return;
  setDirty();
}

void LayoutGroup::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "padding", padding);
  field(v, "childAlignment", childAlignment);
}

// Horizontal and vertical --------------------------------------------------------------------

namespace {
struct ChildSizes {
  float min, preferred, flexible;
};
// A child whose size is not controlled counts with its present size as both minimum and preferred.
// Forced expansion still gives it a flexible share of at least 1: its cell grows, and the child is
// aligned inside.
ChildSizes childSizes(const RectTransform& child, int axis, bool controlSize, bool forceExpand) {
  ChildSizes s;
  if (!controlSize) {
    s.min = child.sizeDelta()[axis];
    s.preferred = s.min;
    s.flexible = 0;
  } else {
    s.min = layoutMinSize(child, axis);
    s.preferred = layoutPreferredSize(child, axis);
    s.flexible = layoutFlexibleSize(child, axis);
  }
  if (forceExpand) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}
}  // namespace

void HorizontalOrVerticalLayoutGroup::calcAlongAxis(int axis, bool isVertical) {
  float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = pad, totalPref = pad, totalFlex = 0;
  // True when the axis runs across the stacking direction: the width of a vertical group or the
  // height of a horizontal one. Across, the largest child decides; along, the children add up.
  bool alongOther = isVertical ^ (axis == 1);
  int count = 0;
  forEachRectChild([&](RectTransform& c) {
    ++count;
    ChildSizes s = childSizes(c, axis, controlSize, forceExpand);
    if (alongOther) {
      totalMin = std::max(s.min + pad, totalMin);
      totalPref = std::max(s.preferred + pad, totalPref);
      totalFlex = std::max(s.flexible, totalFlex);
    } else {
      totalMin += s.min + spacing;
      totalPref += s.preferred + spacing;
      totalFlex += s.flexible;
    }
  });
  // Each child added one spacing, one more than there are gaps. Padding of 20, spacing of 5 and
  // three children of 50 give 20 + 165 - 5 = 180. Without children only the padding remains.
  if (!alongOther && count > 0) {
    totalMin -= spacing;
    totalPref -= spacing;
  }
  totalPref = std::max(totalMin, totalPref);
  // Stored as minimum, preferred, flexible; setChildrenAlongAxis reads them as x, y and z.
  total_[axis] = {totalMin, totalPref, totalFlex};
}

void HorizontalOrVerticalLayoutGroup::setChildrenAlongAxis(int axis, bool isVertical) {
  float size = rectTransform().rect().size()[axis];
  bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float align = alignmentOnAxis(axis);
  float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  bool alongOther = isVertical ^ (axis == 1);
  if (alongOther) {
    float inner = size - pad;
    forEachRectChild(
        [&](RectTransform& c) {
          ChildSizes s = childSizes(c, axis, controlSize, forceExpand);
          // Across the stack each child is sized alone. In a group of 100 with a padding sum of
          // 20, inner is 80: a child with minimum 30 and preferred 50 gets 50, and 80 if it is
          // flexible.
          float required = std::clamp(inner, s.min, s.flexible > 0 ? size : std::max(s.min, s.preferred));
          float start = startOffset(axis, required);
          if (controlSize) {
            setChildAlongAxis(c, axis, start, required);
          } else {
            // The cell can be larger than an uncontrolled child. A child of 40 in a cell of 80,
            // centred, moves in by 20.
            float offsetInCell = (required - c.sizeDelta()[axis]) * align;
            setChildAlongAxis(c, axis, start + offsetInCell);
          }
        },
        reverseArrangement);
    return;
  }
  float pos = axis == 0 ? padding.left : padding.top;
  float totalMin = total_[axis].x, totalPref = total_[axis].y, totalFlex = total_[axis].z;
  float flexMul = 0;
  float surplus = size - totalPref;
  // Space beyond the preferred total goes to the flexible children, or else moves the whole row by
  // the alignment. With size 300, preferred 180 and a flexible sum of 3, each unit gets 40. The
  // padding is taken off the total because startOffset adds it again.
  if (surplus > 0) {
    if (totalFlex == 0)
      pos = startOffset(axis, totalPref - pad);
    else if (totalFlex > 0)
      flexMul = surplus / totalFlex;
  }
  float minMaxLerp = 0;
  // Between minimum and preferred, the children grow in step: totals of 100 and 200 in a size of
  // 150 give 0.5, so each child lies halfway between its own two sizes. Below the minimum the
  // factor is 0 and the children overflow. Equal totals are left out to avoid dividing by zero.
  if (totalMin != totalPref) minMaxLerp = std::clamp((size - totalMin) / (totalPref - totalMin), 0.0f, 1.0f);
  forEachRectChild(
      [&](RectTransform& c) {
        ChildSizes s = childSizes(c, axis, controlSize, forceExpand);
        float childSize = s.min + (s.preferred - s.min) * minMaxLerp + s.flexible * flexMul;
        if (controlSize) {
          setChildAlongAxis(c, axis, pos, childSize);
        } else {
          float offsetInCell = (childSize - c.sizeDelta()[axis]) * align;
          setChildAlongAxis(c, axis, pos + offsetInCell);
        }
        // Advances by the cell, not by the child's own size, so uncontrolled children keep the
        // computed spacing.
        pos += childSize + spacing;
      },
      reverseArrangement);
}

// The totals are not fields, since calcAlongAxis computes them anew.
void HorizontalOrVerticalLayoutGroup::describeFields(FieldVisitor& v) {
  LayoutGroup::describeFields(v);
  field(v, "spacing", spacing);
  field(v, "childForceExpandWidth", childForceExpandWidth);
  field(v, "childForceExpandHeight", childForceExpandHeight);
  field(v, "childControlWidth", childControlWidth);
  field(v, "childControlHeight", childControlHeight);
  field(v, "reverseArrangement", reverseArrangement);
}

// Grid ---------------------------------------------------------------------------------------

void GridLayoutGroup::setCellSize(glm::vec2 v) {
  if (v == cellSize) return;
  cellSize = v;
  setDirty();
}

void GridLayoutGroup::calculateLayoutInputHorizontal() {
  int n = rectChildCount();
  int minCols, prefCols;
  // At least 1, as the count is a divisor below.
  int k = std::max(1, constraintCount);
  if (constraint == Constraint::FixedColumnCount) {
    minCols = prefCols = k;
  } else if (constraint == Constraint::FixedRowCount) {
    // Rounds up, less a small margin that keeps a float error from adding a column: 7 cells in 3
    // rows need 3 columns, 6 need 2.
    minCols = prefCols = static_cast<int>(std::ceil(n / float(k) - 0.001f));
  } else {
    minCols = 1;
    // Prefers a grid near a square: 10 cells ask for ceil(3.16) = 4 columns.
    prefCols = static_cast<int>(std::ceil(std::sqrt(float(n))));
  }
  float pad = padding.left + padding.right;
  // One spacing less than columns: three cells of 100 with spacing 10 take 110 * 3 - 10 = 320 plus
  // padding. A flexible size of -1 is negative, which layoutProperty reads as no opinion.
  total_[0] = {pad + (cellSize.x + spacing.x) * minCols - spacing.x,
               pad + (cellSize.x + spacing.x) * prefCols - spacing.x, -1};
}

void GridLayoutGroup::calculateLayoutInputVertical() {
  int n = rectChildCount();
  int k = std::max(1, constraintCount);
  int minRows;
  if (constraint == Constraint::FixedColumnCount) {
    minRows = static_cast<int>(std::ceil(n / float(k) - 0.001f));
  } else if (constraint == Constraint::FixedRowCount) {
    minRows = k;
  } else {
    // Uses the width as it is now, so the horizontal passes must be done. A width of 320 with
    // cells of 100 and spacing 10 holds floor(330.001 / 110) = 3 columns; the 0.001 keeps an exact
    // fit from rounding down to 2.
    float width = rectTransform().rect().width;
    int cellCountX =
        std::max(1, static_cast<int>(std::floor((width - padding.left - padding.right + spacing.x + 0.001f) /
                                                std::max(cellSize.x + spacing.x, 1e-6f))));
    minRows = static_cast<int>(std::ceil(n / float(cellCountX)));
  }
  float space = padding.top + padding.bottom + (cellSize.y + spacing.y) * minRows - spacing.y;
  total_[1] = {space, space, -1};
}

void GridLayoutGroup::setCellsAlongAxis(int axis) {
  // The first pass only sets the anchors to the top left and the cell size. Positions wait for the
  // vertical pass, because the cell counts need both width and height, and that pass then places x
  // and y together.
  if (axis == 0) {
    forEachRectChild([&](RectTransform& c) {
      c.setAnchors({0, 1}, {0, 1});
      c.setSizeDelta(cellSize);
    });
    return;
  }
  int n = rectChildCount();
  Rect r = rectTransform().rect();
  int k = std::max(1, constraintCount);
  int cx = 1, cy = 1;
  if (constraint == Constraint::FixedColumnCount) {
    cx = k;
    // Whole-number rounding up: 7 children in 3 columns give 2 full rows and 1 more.
    if (n > cx) cy = n / cx + (n % cx > 0 ? 1 : 0);
  } else if (constraint == Constraint::FixedRowCount) {
    cy = k;
    if (n > cy) cx = n / cy + (n % cy > 0 ? 1 : 0);
  } else {
    // A cell plus spacing of zero or less cannot be divided by, so the count is taken as
    // unlimited; the clamps below bring it down to what n children need.
    cx = cellSize.x + spacing.x <= 0
             ? INT_MAX
             : std::max(1, static_cast<int>(std::floor((r.width - padding.left - padding.right + spacing.x + 0.001f) /
                                                       (cellSize.x + spacing.x))));
    cy = cellSize.y + spacing.y <= 0
             ? INT_MAX
             : std::max(1, static_cast<int>(std::floor((r.height - padding.top - padding.bottom + spacing.y + 0.001f) /
                                                       (cellSize.y + spacing.y))));
  }
  // The low bit mirrors the columns, the next one the rows.
  int cornerX = static_cast<int>(startCorner) % 2, cornerY = static_cast<int>(startCorner) / 2;
  int perMain, ax, ay;
  // Must come before the clamps, whose upper bound would otherwise fall below 1.
  if (n == 0) return;
  if (startAxis == StartAxis::Horizontal) {
    perMain = cx;
    // Counts the columns and rows really used, so the block is aligned by its true size: room for
    // 4 columns with 3 children gives ax = 3.
    ax = std::clamp(cx, 1, n);
    ay = std::clamp(cy, 1, static_cast<int>(std::ceil(n / float(perMain))));
  } else {
    perMain = cy;
    ay = std::clamp(cy, 1, n);
    ax = std::clamp(cx, 1, static_cast<int>(std::ceil(n / float(perMain))));
  }
  glm::vec2 required{ax * cellSize.x + (ax - 1) * spacing.x, ay * cellSize.y + (ay - 1) * spacing.y};
  glm::vec2 start{startOffset(0, required.x), startOffset(1, required.y)};
  int i = 0;
  forEachRectChild([&](RectTransform& c) {
    int px, py;
    // With 4 cells per line, child 6 lands in column 2, row 1 when filling rows, and in column 1,
    // row 2 when filling columns.
    if (startAxis == StartAxis::Horizontal) {
      px = i % perMain;
      py = i / perMain;
    } else {
      px = i / perMain;
      py = i % perMain;
    }
    // Mirrors inside the used block, not the whole rectangle: with ax = 3, column 0 becomes 2.
    if (cornerX == 1) px = ax - 1 - px;
    if (cornerY == 1) py = ay - 1 - py;
    setChildAlongAxis(c, 0, start.x + (cellSize.x + spacing.x) * px, cellSize.x);
    setChildAlongAxis(c, 1, start.y + (cellSize.y + spacing.y) * py, cellSize.y);
    ++i;
  });
}

void GridLayoutGroup::describeFields(FieldVisitor& v) {
  LayoutGroup::describeFields(v);
  field(v, "startCorner", startCorner);
  field(v, "startAxis", startAxis);
  field(v, "cellSize", cellSize);
  field(v, "spacing", spacing);
  field(v, "constraint", constraint);
  field(v, "constraintCount", constraintCount);
}

// Fitters ------------------------------------------------------------------------------------

void ContentSizeFitter::fit(int axis) {
  FitMode mode = axis == 0 ? horizontalFit : verticalFit;
  auto* rt = gameObject().getComponent<RectTransform>();
  if (mode == FitMode::Unconstrained || !rt) return;
  float size = mode == FitMode::MinSize ? layoutMinSize(*rt, axis) : layoutPreferredSize(*rt, axis);
  // The tolerance ends the cycle in which a size change queues a rebuild that sets the same size
  // again. The cast relies on Axis2 numbering horizontal as 0 and vertical as 1.
  if (std::abs(rt->rect().size()[axis] - size) > 1e-4f) rt->setSizeWithCurrentAnchors(static_cast<Axis2>(axis), size);
}

void ContentSizeFitter::onRectTransformDimensionsChange() {
  if (auto* rt = gameObject().getComponent<RectTransform>()) markLayoutForRebuild(*rt);
}

void ContentSizeFitter::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "horizontalFit", horizontalFit);
  field(v, "verticalFit", verticalFit);
}

void AspectRatioFitter::updateRect() {
  auto* rt = gameObject().getComponent<RectTransform>();
  // Setting the size below can call back into this method through the dimensions change; updating_
  // turns that inner call away.
  if (!rt || updating_ || !isActiveAndEnabled()) return;
  updating_ = true;
  // The ratio is width over height and also a divisor, so 0 counts as 1.
  float ratio = aspectRatio == 0 ? 1.0f : aspectRatio;
  switch (aspectMode) {
    case AspectMode::HeightControlsWidth:
      rt->setSizeWithCurrentAnchors(Axis2::Horizontal, rt->rect().height * ratio);
      break;
    case AspectMode::WidthControlsHeight:
      rt->setSizeWithCurrentAnchors(Axis2::Vertical, rt->rect().width / ratio);
      break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
      RectTransform* p = rt->parentRect();
      glm::vec2 ps = p ? p->rect().size() : glm::vec2(0);
      // With anchors stretched over the parent, sizeDelta is the difference from the parent's
      // size, which is what sd holds.
      rt->setAnchors({0, 0}, {1, 1});
      rt->setAnchoredPosition({0, 0});
      glm::vec2 sd{0};
      // Chooses which side departs from the parent. For a 400 x 200 parent and ratio 1,
      // FitInParent sets sd.x to -200, giving 200 x 200 inside; EnvelopeParent sets sd.y to 200,
      // giving 400 x 400, which covers it.
      if ((ps.y * ratio < ps.x) ^ (aspectMode == AspectMode::FitInParent))
        sd.y = ps.x / ratio - ps.y;
      else
        sd.x = ps.y * ratio - ps.x;
      rt->setSizeDelta(sd);
      break;
    }
    case AspectMode::None:
      break;
  }
  // The switch has no early return, so the flag is released in every mode.
  updating_ = false;
}

void AspectRatioFitter::onRectTransformDimensionsChange() { updateRect(); }

void AspectRatioFitter::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "aspectMode", aspectMode);
  field(v, "aspectRatio", aspectRatio);
}

}  // namespace engine::ui
