// Tmp_componentReferenceCheck: when created, logs which component `toCheck` refers to.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace hw {

class Tmp_componentReferenceCheck : public engine::Component {
 public:
  engine::Handle<engine::Component> toCheck;

 protected:
  void onCreated() override;
};

}  // namespace hw
