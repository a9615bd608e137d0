// CycleCamera: a class-wide instance (the last one created wins) whose `percent` runs from 0 to 1
// at 1% of a second's frame time while `cycleCamera` is set, then starts over.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace hw {

class CycleCamera : public engine::Component {
 public:
  static CycleCamera* instance() { return _instance.get(); }
  bool cycleCamera = false;
  float percent = 0;

  void UpdateMe();

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  static engine::Handle<CycleCamera> _instance;
};

}  // namespace hw
