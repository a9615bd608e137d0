/*
 * Polls a text on each step, compares it with the last copy it kept, and punches the scale when
 * they differ. The old and new strings are parsed as whole numbers to pick between the positive
 * and negative sets of punch settings. UI text and scene text take separate branches in the
 * polling but meet in the same punch routine.
 */
#include "game/presentation/ui/PunchScale_theChangedText.h"

#include <charconv>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "game/foundation/Core.h"

namespace hw {

namespace {
// Accepts a string only if all of it is a number that fits in 32 bits: "12" and "+12" pass, while
// "", "12 coins" and "3000000000" fail. The plus sign is skipped by hand because from_chars does
// not accept one.
bool parseInt32(std::string_view s, int32_t& out) {
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = b + s.size();
  if (*b == '+') ++b;
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}
}  // namespace

// Keeps the text present at start as the baseline, so that only later changes cause a punch.
void PunchScale_theChangedText::onStart() {
  _textGUI = engine::Handle<engine::ui::Text>(gameObject().getComponent<engine::ui::Text>());
  if (engine::ui::Text* t = _textGUI.get()) {
    _old_text = t->text();
  } else {
    // No UI text: a text standing in the scene is watched instead.
    _text3D = engine::Handle<engine::ui::WorldText>(gameObject().getComponent<engine::ui::WorldText>());
    if (engine::ui::WorldText* t3 = _text3D.get()) _old_text = t3->text();
  }
  CoreStepComponent::onStart();
}

// UI text takes precedence, and with neither kind of text the step does nothing. The stored copy
// is replaced only after the punch call, which still needs the old value to find the direction.
void PunchScale_theChangedText::UpdateMe() {
  engine::ui::Text* t = _textGUI.get();
  if (!t) {
    engine::ui::WorldText* t3 = _text3D.get();
    if (!t3 || t3->text() == _old_text) return;
    punchTransform(&t3->transform(), _old_text, t3->text());
    _old_text = t3->text();
    return;
  }
  if (t->text() == _old_text) return;
  PunchScale(t->gameObject().getComponent<engine::ui::RectTransform>(), _old_text, t->text());
  _old_text = t->text();
}

// "10" to "7" gives -3 and counts as a decrease. "5" to "05" gives 0 and counts as an increase, as
// does any pair where one side fails to parse.
bool PunchScale_theChangedText::isIncrease(std::string_view oldText, std::string_view newText) {
  int32_t o = 0, n = 0;
  if (!parseInt32(oldText, o) || !parseInt32(newText, n)) return true;
  // Widened to 64 bits because the difference of two 32-bit values can overflow, as with
  // 2147483647 minus -1.
  return static_cast<int64_t>(n) - static_cast<int64_t>(o) >= 0;
}

void PunchScale_theChangedText::PunchScale(engine::ui::RectTransform* rectangle, std::string_view oldText,
                                           std::string_view newText) {
  if (!rectangle) return;
  punchTransform(&rectangle->transform(), oldText, newText);
}

void PunchScale_theChangedText::punchTransform(engine::Transform* tr, std::string_view oldText,
                                               std::string_view newText) {
  bool inc = isIncrease(oldText, newText);
  auto& tweens = engine::tween::TweenRunner::ensure(world());
  engine::GameObject* target = &tr->gameObject();
  // Finishes tweens already on the object before the new punch reads its starting scale. Otherwise
  // quick text changes would start from a half-punched scale and the object could drift away from
  // its normal size.
  tweens.completeAll(target);
  tweens.punch(
      target, [tr] { return tr->localScale(); }, [tr](glm::vec3 v) { tr->setLocalScale(v); },
      glm::vec3(1) * (inc ? _positive_punchStr : _negative_punchStr),
      inc ? _positive_punchDuration : _negative_punchDuration, inc ? _positive_punchVibratto : _negative_punchVibratto,
      inc ? _positive_punchElasticity : _negative_punchElasticity);
}

void PunchScale_theChangedText::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_positive_punchDuration", _positive_punchDuration);
  engine::field(v, "_positive_punchStr", _positive_punchStr);
  engine::field(v, "_positive_punchVibratto", _positive_punchVibratto);
  engine::field(v, "_positive_punchElasticity", _positive_punchElasticity);
  engine::field(v, "_negative_punchDuration", _negative_punchDuration);
  engine::field(v, "_negative_punchStr", _negative_punchStr);
  engine::field(v, "_negative_punchVibratto", _negative_punchVibratto);
  engine::field(v, "_negative_punchElasticity", _negative_punchElasticity);
  engine::field(v, "_textGUI", _textGUI);
  engine::field(v, "_text3D", _text3D);
}

}  // namespace hw
