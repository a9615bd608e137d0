// PlayerNetworkSession: the online service's session flag. It is set when the component claims the
// single instance and again by Authenticate; nothing else reads or writes it in this version.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace hw {

class PlayerNetworkSession : public engine::Component {
 public:
  static PlayerNetworkSession* instance() { return _instance.get(); }
  bool authentic_inProgress = false;
  void Authenticate() { authentic_inProgress = true; }

 protected:
  void onCreated() override;

 private:
  static inline engine::Handle<PlayerNetworkSession> _instance;
};

}  // namespace hw
