/*
 * Fills one list row from data delivered by callback: showing the row hands the cache a delegate
 * to OnDataloaded, and hiding it clears the widgets. Each widget handle is checked before use, so
 * a row may lack some of them.
 */
#include "game/progression/LeaderboardPlayerEntry.h"

#include "engine/core/fields.h"
#include "engine/core/log.h"

namespace hw {

void LeaderboardPlayerEntry::describeFields(engine::FieldVisitor& v) {
  CellView::describeFields(v);
  engine::field(v, "_nickname", _nickname);
  engine::field(v, "_rank", _rank);
  engine::field(v, "_message", _message);
  engine::field(v, "_image", _image);
}

void LeaderboardPlayerEntry::OnCellViewShow(int globalIndex) {
  PlayerEntryDataCache* cache = PlayerEntryDataCache::instance();
  if (!cache) {
    engine::log::error("LeaderboardPlayerEntry: no leaderboard cache in the scene; the row stays empty");
    return;
  }
  cache->getDataAtIndex(globalIndex, PlayerEntryLoadedDelegate(this, &LeaderboardPlayerEntry::OnDataloaded));
}

void LeaderboardPlayerEntry::OnCellViewHide(int globalIndex) {
  (void)globalIndex;
  Clear();
}

void LeaderboardPlayerEntry::Clear() {
  if (auto* t = _nickname.get()) t->setText("");
  if (auto* t = _rank.get()) t->setText("");
  if (auto* t = _message.get()) t->setText("");
  if (auto* i = _image.get()) i->setSprite(nullptr);
}

void LeaderboardPlayerEntry::OnDataloaded(const playerEntryData& entry) {
  engine::ui::Text* rank = _rank.get();
  // The rank text doubles as the "already filled" mark, so a second delivery is ignored until
  // Clear empties it. Without a rank widget, each delivery is written.
  if (rank && !rank->text().empty()) return;
  if (auto* t = _nickname.get()) t->setText(entry.nickname);
  if (rank) rank->setText(std::to_string(entry.rank));
  if (auto* t = _message.get()) t->setText(entry.message);
}

}  // namespace hw
