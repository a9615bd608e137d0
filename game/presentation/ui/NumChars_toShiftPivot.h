// NumChars_toShiftPivot: the pivot's x (or y) follows a table indexed by the text's length
// (entry min(n - 1, last); entry 0 for an empty text), every frame or on ManualUpdate.
// An empty table does nothing.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace hw {

class NumChars_toShiftPivot : public engine::Component {
 public:
  engine::Handle<engine::ui::RectTransform> _myRTransf;
  engine::Handle<engine::ui::Text> _text;
  bool manualUpdateDuringGame = false;
  bool isHoriz = true;
  bool maintainZeroLocalPos = true;
  std::vector<float> _numChar_toPivotOffset;

  void ManualUpdate();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void Step() {
    if (!manualUpdateDuringGame) ManualUpdate();
  }
};

}  // namespace hw
