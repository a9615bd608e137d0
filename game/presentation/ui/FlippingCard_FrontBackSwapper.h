// FlippingCard_FrontBackSwapper: shows a 3-D card's front or back by the side that faces the
// camera. Does nothing while the camera or a face is missing.
#pragma once

#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace hw {

class FlippingCard_FrontBackSwapper : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _backFace;
  engine::Handle<engine::GameObject> _frontFace;
  engine::Handle<engine::Camera> _cam;
  bool _beginWithFront = true;

  bool isFrontEnabled() const { return _isFrontEnabled; }
  void Step();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  bool _isFrontEnabled = true;
};

}  // namespace hw
