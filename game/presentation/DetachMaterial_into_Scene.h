// DetachMaterial_into_Scene: gives its renderer a private copy of the shared material when created.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Renderer;
}

namespace hw {

class DetachMaterial_into_Scene : public engine::Component {
 public:
  engine::Handle<engine::Renderer> r;
  bool _detachSharedMat_onStart = true;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
};

}  // namespace hw
