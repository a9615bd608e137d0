// PlayerInventory_InitAndUpdate: the scene component that drives the local inventory: when created
// it registers its per-frame step with Core's usual group and its late step with the late group and
// initialises the inventory's holders; when destroyed it removes both. A scene without one neither
// initialises nor flushes the player's records.
#pragma once

#include "engine/core/component.h"
#include "game/foundation/FastFunc.h"

namespace hw {

class PlayerInventory_InitAndUpdate : public engine::Component {
 public:
  using Base = engine::Component;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  Callback0 _update;
  Callback0 _lateUpdate;
};

}  // namespace hw
