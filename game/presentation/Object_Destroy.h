// Object_Destroy: destroys its object `_delay` seconds after its first frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace hw {

class Object_Destroy : public engine::Component {
 public:
  float _delay = 4;
  engine::Handle<engine::GameObject> _gameObject;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;
};

}  // namespace hw
