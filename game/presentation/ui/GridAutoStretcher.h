// GridAutoStretcher: every frame, lowers its rectangle's bottom edge to the lowest child.
#pragma once

#include "engine/core/component.h"
#include "game/foundation/CoreStepComponent.h"

namespace hw {

class GridAutoStretcher : public CoreStepComponent {
 public:
  bool _stretchHoriz = true;  ///< authored; the rule does not consult it
  void Step();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void step() override { Step(); }
  void onStart() override;
};

}  // namespace hw
