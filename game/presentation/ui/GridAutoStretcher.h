// GridAutoStretcher: every frame, lowers its rectangle's bottom edge to the lowest child.
#pragma once

#include "engine/core/component.h"

namespace hw {

class GridAutoStretcher : public engine::Component {
 public:
  bool _stretchHoriz = true;  ///< authored; the rule does not consult it
  void Step();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kUpdateCall; }
  void onStart() override;
  void onDestroyed() override;

 private:
  bool _registered = false;
};

}  // namespace hw
