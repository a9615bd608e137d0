// PlayerGamplayInfoDisplayer: the place of a table of the player's gameplay information (two
// columns of text rows made from two row templates). It registers an empty per-frame step on its
// first frame and removes it when destroyed; it shows nothing in this version.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace hw {

class PlayerGamplayInfoDisplayer : public engine::Component {
 public:
  std::vector<engine::Handle<engine::ui::Text>> _leftColumn_rows;
  std::vector<engine::Handle<engine::ui::Text>> _rightColumn_rows;
  // Editor data: the two column rectangles and the two row templates.
  engine::Handle<engine::ui::RectTransform> _leftColumn;
  engine::Handle<engine::ui::RectTransform> _rightColumn;
  engine::Handle<engine::GameObject> _leftRow_template;
  engine::Handle<engine::GameObject> _rightRow_template;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;
  void onDestroyed() override;

 private:
  void OnUpdate() {}
  bool _registered = false;
};

}  // namespace hw
