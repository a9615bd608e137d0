// Offset_LeftActionButton_UI: moves the left column of action buttons inward by
// Settings::offsetLeft_abilButton_UI (see ActionButtonColumn_Offsetter). Applied on its first
// frame and whenever Offset() is called (the settings widgets; its single instance is claimed when it is created).
#pragma once

#include "engine/core/object.h"
#include "game/player/ActionButtonColumn_Offsetter.h"

namespace hw {

class Offset_LeftActionButton_UI : public ActionButtonColumn_Offsetter {
 public:
  static Offset_LeftActionButton_UI* instance() { return _instance.get(); }
  void Offset();

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  static engine::Handle<Offset_LeftActionButton_UI> _instance;
};

}  // namespace hw
