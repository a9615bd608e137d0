#include "game/screens/InfoPanel.h"

#include "engine/core/game_object.h"

namespace hw {

std::vector<engine::Handle<InfoPanel>> InfoPanel::_allPannels;

void InfoPanel::onStart() { _allPannels.emplace_back(this); }

void InfoPanel::Open() {
  _isOpen = true;
  gameObject().setActive(true);
  // A copy: a panel closed here may add or drop panels while it closes.
  const std::vector<engine::Handle<InfoPanel>> panels = _allPannels;
  for (const engine::Handle<InfoPanel>& h : panels) {
    InfoPanel* p = h.get();
    if (p && p != this) p->Close();
  }
}

void InfoPanel::Close() { _isOpen = false; }

}  // namespace hw
