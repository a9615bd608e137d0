// CellView: base of one row of a ListView. The list tells each cell which global row index it
// shows now and which one it stopped showing; it knows nothing of the data.
#pragma once

#include "engine/core/component.h"

namespace hw {

class CellView : public engine::Component {
 public:
  virtual void OnCellViewShow(int globalIndex) = 0;
  virtual void OnCellViewHide(int globalIndex) = 0;
  /// Hide, then show, with the same index.
  virtual void Refresh(int global_ix) {
    OnCellViewHide(global_ix);
    OnCellViewShow(global_ix);
  }
};

}  // namespace hw
