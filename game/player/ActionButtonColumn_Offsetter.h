// Ours: a project helper, not one of the game's given classes.
// What the left and right action-button column offsetters share: the column's header and footer
// rectangles, the widgets that redo their layout after a move, and the move itself.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/ui/UI_with_OptimizedUpdates.h"

namespace hw {

class ActionButtonColumn_Offsetter : public Monobehoover {
 public:
  static constexpr float kMaxInward = 0.13f;  ///< of the screen width, at a setting of 1

  engine::Handle<engine::ui::RectTransform> header, footer;
  std::vector<engine::Handle<UI_with_OptimizedUpdates>> _update_if_OffsetChanged;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  /// x = lerp(0, 0.13, setting01): the left column's lower-left anchor x becomes x, the right
  /// column's upper-right anchor x 1 - x (footer first); edge offsets zeroed; widgets re-laid out.
  void moveColumn(float setting01, bool isLeftColumn);
};

}  // namespace hw
