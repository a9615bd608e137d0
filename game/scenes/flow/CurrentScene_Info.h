// CurrentScene_Info: each play scene's one component naming the scene in game ("Suspense Fields"):
// the name the loader loads it by and the key of every per-scene table. The first one claims the
// class-wide slot when created; a second destroys itself.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace hw {

class CurrentScene_Info : public engine::Component {
 public:
  std::string _thisSceneName;

  static CurrentScene_Info* instance() { return _instance.get(); }
  /// The current scene's name; "" when no scene names itself.
  static std::string thisSceneName() {
    CurrentScene_Info* info = instance();
    return info ? info->_thisSceneName : std::string();
  }
  static void ResetInstance_forTests() { _instance = {}; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  static inline engine::Handle<CurrentScene_Info> _instance;
};

}  // namespace hw
