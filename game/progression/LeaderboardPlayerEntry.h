// LeaderboardPlayerEntry: one row of the leaderboard list. Shown with list index i, it asks the
// cache for rank i and fills its texts when the entry arrives (only while its rank text is still
// empty); hidden, it empties its texts and removes its picture. Texts from the service are shown
// as plain text.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/presentation/ui/CellView.h"
#include "game/progression/PlayerEntryDataCache.h"

namespace hw {

class LeaderboardPlayerEntry : public CellView {
 public:
  engine::Handle<engine::ui::Text> _nickname;
  engine::Handle<engine::ui::Text> _rank;
  engine::Handle<engine::ui::Text> _message;
  engine::Handle<engine::ui::Image> _image;

  void OnCellViewShow(int globalIndex) override;
  void OnCellViewHide(int globalIndex) override;
  void OnDataloaded(const playerEntryData& entry);
  void Clear();

  void describeFields(engine::FieldVisitor& v) override;
};

}  // namespace hw
