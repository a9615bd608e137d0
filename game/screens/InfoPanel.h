// InfoPanel: the base of the information panels. Opening one closes every other panel that has
// had its first frame. The class-wide list holds checked handles: panels destroyed with an unloaded
// scene read as absent and are skipped.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace hw {

class InfoPanel : public engine::Component {
 public:
  bool isShowing() const { return _isOpen; }

  /// Opens this panel (activating its object) and closes every other listed panel.
  virtual void Open();
  virtual void Close();

  /// Every panel that has had its first frame (class-wide, never emptied while the game runs).
  static const std::vector<engine::Handle<InfoPanel>>& allPannels() { return _allPannels; }
  static void ResetForTests() { _allPannels.clear(); }

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;

  bool _isOpen = false;

 private:
  static std::vector<engine::Handle<InfoPanel>> _allPannels;
};

}  // namespace hw
