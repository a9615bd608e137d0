#include "game/scenes/flow/GameplayWarningsText.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "game/foundation/Extensions.h"

namespace hw {

namespace {
constexpr size_t kLineRoom = 128;  // the longest warning line is about 60 characters
}  // namespace

void GameplayWarningsText::Awake_callback() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  stopSequence(_showHideTxt_crtn);
  setVisible(false);
  _shown.reserve(kLineRoom);  // a line shown in play is copied into this room
}

void GameplayWarningsText::OnDestroy_callback() {
  if (_instance.get() == this) _instance = {};
}

void GameplayWarningsText::setVisible(bool on) {
  _showing = on;
  if (engine::ui::Text* t = _text.get()) t->color.a = on ? 1.0f : 0.0f;
}

void GameplayWarningsText::ShowHide_2sec_text(std::string_view txt) {
  stopSequence(_showHideTxt_crtn);  // a showing line vanishes at once
  setVisible(false);
  // The line is kept here (its room reused from line to line); the sequence only waits and hides.
  _shown.assign(txt);
  ++_shownCount;
  if (engine::ui::Text* t = _text.get()) t->setText(_shown);
  setVisible(true);
  _showHideTxt_crtn = startSequence(hideAfterAWhile());
}

engine::Sequence GameplayWarningsText::hideAfterAWhile() {
  co_await engine::WaitRealtimeSeconds{kShowHideSeconds};
  setVisible(false);
  _showHideTxt_crtn = {};
}

void GameplayWarningsText::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_text", _text);
}

}  // namespace hw
