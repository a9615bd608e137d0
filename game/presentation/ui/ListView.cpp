/*
 * Fills the area with copies of one row template and scrolls by shifting their anchors, reusing
 * rows instead of creating more. At each step KeepFilled() builds the rows if there are none,
 * Displace() applies the drag movement, and WrapArround() carries rows from one end to the other.
 * The visible rows stay ordered from top to bottom, and topVisibleCell_global_ix is the list index
 * of the first, so a row's index follows from its place. The drag handlers just set the speed and
 * the dragging flag, which the next step uses.
 */
#include "game/presentation/ui/ListView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "game/foundation/Core.h"

namespace hw {

using engine::ui::RectTransform;

RectTransform* ListView::rectOf(CellView* c) { return c ? c->gameObject().getComponent<RectTransform>() : nullptr; }

void ListView::onStart() {
  _listViewArea = engine::Handle<RectTransform>(gameObject().getComponent<RectTransform>());
  _cellViewPrefab_RectTransf = engine::Handle<RectTransform>(rectOf(_cellViewPrefab.get()));
  CoreStepComponent::onStart();
}

// The height is the anchor span as a share of the parent's height. When the anchors meet, it comes
// from the real size instead: 80 in a parent of 400 gives 0.2. Without a given cell the last
// visible row is measured, or the template while there are no rows.
float ListView::getCellHeight(bool withSpacing, CellView* cv) const {
  RectTransform* rt = nullptr;
  if (cv)
    rt = rectOf(cv);
  else if (!_visibleCellViews.empty())
    rt = rectOf(_visibleCellViews.back().get());
  else
    rt = _cellViewPrefab_RectTransf.get();
  float h = 0;
  if (rt) {
    h = rt->anchorMax().y - rt->anchorMin().y;
    if (h < 0.001f) {
      RectTransform* parent = rt->parentRect();
      if (!parent) parent = _listViewArea.get();
      float ph = parent ? parent->size().y : 0;
      h = ph > 0 ? rt->size().y / ph : 0;
    }
  }
  return h + (withSpacing ? _spacing : 0);
}

void ListView::OnUpdate() {
  KeepFilled();
  if (Displace()) WrapArround();
}

CellView* ListView::makeCell(const std::string& name) {
  CellView* prefab = _cellViewPrefab.get();
  RectTransform* area = _listViewArea.get();
  if (!prefab || !area) return nullptr;
  engine::GameObject* go = engine::content::instantiateCopy(world(), &prefab->gameObject(), &area->gameObject());
  if (!go) return nullptr;
  go->setName(name);
  go->setActive(true);
  return go->getComponent<CellView>();
}

void ListView::KeepFilled() {
  if (!_visibleCellViews.empty()) return;
  float h = std::max(getCellHeight(false, nullptr), kMinCellHeight);
  // A height of 0.3 gives 4 + 1 = 5 rows; the extra one covers the gap while the first is partly
  // scrolled out.
  int n = static_cast<int>(std::ceil(1.0f / h)) + 1;
  afterVisibleCellViews_Resized(n, h);
  if (_visibleCellViews.empty()) return;
  if (CellView* spare = makeCell("offscreen")) {
    _offScreenCellView = engine::Handle<CellView>(spare);
    if (RectTransform* rt = rectOf(spare)) rt->setAnchoredPosition({-9999999.0f, 9999999.0f});
  }
  for (size_t i = 0; i < _visibleCellViews.size(); ++i)
    if (CellView* c = _visibleCellViews[i].get()) c->OnCellViewShow(static_cast<int>(i) + topVisibleCell_global_ix);
}

void ListView::afterVisibleCellViews_Resized(int n, float h) {
  engine::log::info("resized!");
  RectTransform* tmpl = _cellViewPrefab_RectTransf.get();
  if (!tmpl) return;
  // Each row's span includes the spacing: with a height of 0.2 and a spacing of 0.01, row 0 covers
  // 0.79 to 1 and row 1 covers 0.58 to 0.79.
  float top = 1, bottom = 1 - h - _spacing;
  for (int i = 0; i < n; ++i) {
    CellView* c = makeCell(std::to_string(i));
    if (!c) return;
    RectTransform* rt = rectOf(c);
    rt->setAnchors({tmpl->anchorMin().x, bottom}, {tmpl->anchorMax().x, top});
    rt->setOffsetMin(tmpl->offsetMin());
    rt->setOffsetMax(tmpl->offsetMax());
    _visibleCellViews.emplace_back(c);
    top -= h + _spacing;
    bottom -= h + _spacing;
  }
}

void ListView::moveAll(float dy) {
  auto shift = [dy](RectTransform* rt) {
    if (!rt) return;
    rt->setAnchors(rt->anchorMin() + glm::vec2(0, dy), rt->anchorMax() + glm::vec2(0, dy));
  };
  for (auto& h : _visibleCellViews) shift(rectOf(h.get()));
  shift(rectOf(_offScreenCellView.get()));
}

// Besides answering, this moves the rows: once row 0 is first and its top is at 0.93, all are
// raised by 0.07. There is no end at the bottom, so restrict_further is not returned.
restrictScroll ListView::isShouldRestrict() {
  if (_visibleCellViews.empty()) return restrictScroll::restrict_none;
  RectTransform* first = rectOf(_visibleCellViews.front().get());
  if (first && topVisibleCell_global_ix <= 0 && first->anchorMax().y < 1) {
    moveAll(1 - first->anchorMax().y);
    return restrictScroll::restrict_earlier;
  }
  return restrictScroll::restrict_none;
}

bool ListView::Displace() {
  // Coasting fades per frame, not per second: 0.1 becomes 0.09, then 0.081.
  if (!_draggingListView) _dragSpeed_ratio *= 0.9f;
  if (isShouldRestrict() == restrictScroll::restrict_earlier) return false;
  moveAll(_dragSpeed_ratio);
  return true;
}

void ListView::WrapArround() {
  // Each pass moves one row; a row pitch of at least kMinCellHeight bounds the passes.
  for (int guard = 0; guard < 100000 && !_visibleCellViews.empty(); ++guard) {
    restrictScroll r = isShouldRestrict();
    RectTransform* first = rectOf(_visibleCellViews.front().get());
    RectTransform* last = rectOf(_visibleCellViews.back().get());
    CellView* spare = _offScreenCellView.get();
    RectTransform* spareRt = rectOf(spare);
    if (!first || !last || !spareRt) return;
    int count = static_cast<int>(_visibleCellViews.size());
    // The first row has left through the top by more than 0.005. With rows 3 to 8 visible, the
    // spare goes below the last as row 9, and row 3 becomes the spare.
    if (r != restrictScroll::restrict_further && first->anchorMin().y > 1 + 0.005f) {
      // Row anchors already include the spacing, so adding it here would widen the gap.
      float pitch = getCellHeight(false, nullptr);
      int oldFirst = topVisibleCell_global_ix;
      engine::Handle<CellView> leaving = _visibleCellViews.front();
      _visibleCellViews.erase(_visibleCellViews.begin());
      spareRt->setAnchors(last->anchorMin() - glm::vec2(0, pitch), last->anchorMax() - glm::vec2(0, pitch));
      spareRt->setOffsetMin(last->offsetMin());
      spareRt->setOffsetMax(last->offsetMax());
      _visibleCellViews.emplace_back(spare);
      _offScreenCellView = leaving;
      ++topVisibleCell_global_ix;
      spare->OnCellViewShow(oldFirst + count);
      if (CellView* l = leaving.get()) l->OnCellViewHide(oldFirst);
      continue;
    }
    // A gap has opened above the first row. Rows 3 to 8 become 2 to 7: the index drops first, so
    // row 2 is shown and 2 + 6 = 8 is hidden.
    if (r != restrictScroll::restrict_earlier && first->anchorMax().y < 1 - 0.005f) {
      float pitch = getCellHeight(false, nullptr);
      engine::Handle<CellView> leaving = _visibleCellViews.back();
      _visibleCellViews.pop_back();
      spareRt->setAnchors(first->anchorMin() + glm::vec2(0, pitch), first->anchorMax() + glm::vec2(0, pitch));
      spareRt->setOffsetMin(first->offsetMin());
      spareRt->setOffsetMax(first->offsetMax());
      _visibleCellViews.insert(_visibleCellViews.begin(), engine::Handle<CellView>(spare));
      _offScreenCellView = leaving;
      --topVisibleCell_global_ix;
      spare->OnCellViewShow(topVisibleCell_global_ix);
      if (CellView* l = leaving.get()) l->OnCellViewHide(topVisibleCell_global_ix + count);
      continue;
    }
    return;
  }
}

void ListView::RefreshAllCellViews() {
  for (size_t i = 0; i < _visibleCellViews.size(); ++i)
    if (CellView* c = _visibleCellViews[i].get()) c->Refresh(getGlobalIndex(static_cast<int>(i)));
}

void ListView::onBeginDrag(engine::ui::PointerEventData& /*e*/) {
  _dragSpeed_ratio = 0;
  _draggingListView = true;
}

void ListView::onDrag(engine::ui::PointerEventData& e) {
  RectTransform* area = _listViewArea.get();
  engine::ui::Canvas* canvas = engine::ui::Canvas::nearestOf(gameObject());
  float hPx = area ? engine::ui::screenRectOf(*area, canvas ? canvas->eventCamera() : nullptr).height : 0;
  // The movement is measured on screen, so it is divided by the area's height on screen: 20 of 800
  // gives 0.025 in anchor units.
  _dragSpeed_ratio = hPx > 0 ? e.delta.y / hPx : 0;
  _draggingListView = e.delta.y != 0;
}

void ListView::onEndDrag(engine::ui::PointerEventData& /*e*/) { _draggingListView = false; }

void ListView::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  // Just the template and the spacing are visited; rows, index and speed are built up at run time.
  engine::field(v, "_cellViewPrefab", _cellViewPrefab);
  engine::field(v, "_spacing", _spacing);
}

}  // namespace hw
