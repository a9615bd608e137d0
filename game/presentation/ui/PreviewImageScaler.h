// PreviewImageScaler: every frame, makes its image a centred square as large as the parent's
// larger side (it overlaps the parent along the smaller side).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace hw {

class PreviewImageScaler : public engine::Component {
 public:
  engine::Handle<engine::ui::Image> imgComponent;
  void Step();

 protected:
  void onCreated() override;
  void onDestroyed() override;
};

}  // namespace hw
