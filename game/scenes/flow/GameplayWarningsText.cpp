#include "game/scenes/flow/GameplayWarningsText.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "game/foundation/Extensions.h"

namespace hw {

void GameplayWarningsText::Awake_callback() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  stopSequence(_showHideTxt_crtn);
  setVisible(false);
}

void GameplayWarningsText::OnDestroy_callback() {
  if (_instance.get() == this) _instance = {};
}

void GameplayWarningsText::setVisible(bool on) {
  _showing = on;
  if (engine::ui::Text* t = _text.get()) t->color.a = on ? 1.0f : 0.0f;
}

void GameplayWarningsText::ShowHide_2sec_text(const std::string& txt) {
  stopSequence(_showHideTxt_crtn);  // a showing line vanishes at once
  setVisible(false);
  _showHideTxt_crtn = startSequence(showHide(txt));
}

engine::Sequence GameplayWarningsText::showHide(std::string txt) {
  _shown = txt;
  ++_shownCount;
  if (engine::ui::Text* t = _text.get()) t->setText(txt);
  setVisible(true);
  co_await engine::WaitRealtimeSeconds{kShowHideSeconds};
  setVisible(false);
  _showHideTxt_crtn = {};
}

void GameplayWarningsText::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_text", _text);
}

}  // namespace hw
