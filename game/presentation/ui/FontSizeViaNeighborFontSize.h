// FontSizeViaNeighborFontSize: a budgeted widget: its text's font size is a share of a
// reference text's size. Nothing without a reference.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/presentation/ui/UI_with_OptimizedUpdates.h"

namespace hw {

class FontSizeViaNeighborFontSize : public UI_with_OptimizedUpdates {
 public:
  engine::Handle<engine::ui::Text> _referenceText;
  float _percentage_of_referenced_txt = 1;
  engine::Handle<engine::ui::Text> _ownText;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void OnUpdate() override;
};

}  // namespace hw
