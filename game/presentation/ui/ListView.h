// ListView: a vertical list of unbounded length that keeps n + 1 row objects alive (n visible,
// one spare), moving rows that scroll out at one end to the other end. Rows start at 0 and never
// end; positions are anchor values in fractions of the list area's height (0 bottom, 1 top).
// Drags set a per-frame movement that the list applies once per frame and that decays by 0.9
// per frame after the finger lifts. The template's height share is clamped to at least
// kMinCellHeight, so a degenerate template cannot ask for an unbounded number of rows.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/CoreStepComponent.h"
#include "game/presentation/ui/CellView.h"

namespace hw {

enum class restrictScroll { restrict_none = 0, restrict_earlier = 1, restrict_further = 2 };

class ListView : public CoreStepComponent,
                 public engine::ui::BeginDragHandler,
                 public engine::ui::DragHandler,
                 public engine::ui::EndDragHandler {
 public:
  static constexpr float kMinCellHeight = 0.01f;

  /// The row template: an object (inactive or in another place) with a CellView and a rectangle.
  engine::Handle<CellView> _cellViewPrefab;
  engine::Handle<engine::ui::RectTransform> _listViewArea;
  float _spacing = 0.01f;
  int topVisibleCell_global_ix = 0;
  engine::Handle<engine::ui::RectTransform> _cellViewPrefab_RectTransf;
  std::vector<engine::Handle<CellView>> _visibleCellViews;
  engine::Handle<CellView> _offScreenCellView;
  float _dragSpeed_ratio = 0;
  bool _draggingListView = false;

  const std::vector<engine::Handle<CellView>>& visibleCellViews() const { return _visibleCellViews; }
  int getGlobalIndex(int ixInVisible) const { return ixInVisible + topVisibleCell_global_ix; }
  float getCellHeight(bool withSpacing, CellView* cv = nullptr) const;
  void RefreshAllCellViews();

  void onBeginDrag(engine::ui::PointerEventData& e) override;
  void onDrag(engine::ui::PointerEventData& e) override;
  void onEndDrag(engine::ui::PointerEventData& e) override;
  void OnUpdate();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void step() override { OnUpdate(); }
  void onStart() override;

 private:
  void KeepFilled();
  void afterVisibleCellViews_Resized(int n, float h);
  bool Displace();
  void WrapArround();
  restrictScroll isShouldRestrict();
  void moveAll(float dy);
  CellView* makeCell(const std::string& name);
  static engine::ui::RectTransform* rectOf(CellView* c);
};

}  // namespace hw
