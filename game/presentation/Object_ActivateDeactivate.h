// Object_ActivateDeactivate: after `_delay`, activates (only `_activate`) or deactivates (only `_deactivate`) its
// object and every descendant, parent before children.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"

namespace hw {

class Object_ActivateDeactivate : public engine::Component {
 public:
  float _delay = 0;
  bool _activate = false;
  bool _deactivate = false;
  engine::Handle<engine::GameObject> _gameObject;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;

 private:
  engine::Sequence run();
};

}  // namespace hw
