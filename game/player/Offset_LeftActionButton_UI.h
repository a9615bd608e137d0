// Offset_LeftActionButton_UI: moves the left column of action buttons inward by the player's
// setting: x = lerp(0, 0.13, Settings::offsetLeft_abilButton_UI) of the screen width, applied to
// the column's footer and header anchors, with their edge offsets zeroed; then the listed widgets
// redo their layout. Applied on its first frame and whenever Offset() is called.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/ui/UI_with_OptimizedUpdates.h"

namespace hw {

class Offset_LeftActionButton_UI : public Monobehoover {
 public:
  static constexpr float kMaxInward = 0.13f;  ///< of the screen width, at a setting of 1
  static Offset_LeftActionButton_UI* instance() { return _instance.get(); }

  engine::Handle<engine::ui::RectTransform> header, footer;
  std::vector<engine::Handle<UI_with_OptimizedUpdates>> _update_if_OffsetChanged;

  void Offset();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  static engine::Handle<Offset_LeftActionButton_UI> _instance;
};

}  // namespace hw
