// Offset_RightActionButton_UI: moves the right column of action buttons inward by
// Settings::offsetRight_abilButton_UI (see ActionButtonColumn_Offsetter). Applied on its first
// frame and whenever Offset() is called (the settings widgets, and the settings store when it sets
// the default at start; its single instance is claimed when it is created).
#pragma once

#include "engine/core/object.h"
#include "game/player/ActionButtonColumn_Offsetter.h"

namespace hw {

class Offset_RightActionButton_UI : public ActionButtonColumn_Offsetter {
 public:
  static Offset_RightActionButton_UI* instance() { return _instance.get(); }
  void Offset();

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  static engine::Handle<Offset_RightActionButton_UI> _instance;
};

}  // namespace hw
