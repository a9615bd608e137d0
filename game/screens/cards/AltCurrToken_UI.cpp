/*
 * Moves a token between slots and shakes it, both as frame-by-frame sequences hosted by Core and
 * timed by the unscaled clock. Init snaps a token into a slot, while MoveToSlot re-parents it and
 * lets it glide there. ShakeLaunch starts a shake, and ShakeEnd asks the running one to finish
 * through _stopShaking. A token keeps one handle for its glide and one for its shake: starting
 * another stops the old one, a sequence that ends clears its handle, and destruction stops both.
 */
#include "game/screens/cards/AltCurrToken_UI.h"

#include <algorithm>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/ui/GrayscaleUI_fader.h"

namespace hw {

// Sets only the slot's side of the link; Init and MoveToSlot write the token's _mySlot alongside
// it, so the two must be changed together.
void AltCurrToken_Slot_UI::AssignToken(AltCurrToken_UI* tok) { _token = engine::Handle<AltCurrToken_UI>(tok); }

void AltCurrToken_Slot_UI::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_isForEquipped", _isForEquipped);
  engine::field(v, "_slotIx", _slotIx);
  engine::field(v, "_token", _token);
}

void setGreyAtOnce(GrayscaleUI_fader* fader, float grey) {
  if (!fader) return;
  fader->_grayscale_atStart = grey;
  fader->FadeGrayScale(grey, 0);
}

engine::ui::RectTransform* AltCurrToken_UI::rect() {
  if (!_myRectTransf) _myRectTransf = engine::Handle<engine::ui::RectTransform>(gameObject().getComponent<engine::ui::RectTransform>());
  return _myRectTransf.get();
}

void AltCurrToken_UI::Init(AltCurrToken_Slot_UI* mySlot) {
  if (!mySlot) {
    engine::log::error("AltCurrToken_UI::Init: no slot given; the token stays where it is");
    return;
  }
  _mySlot = engine::Handle<AltCurrToken_Slot_UI>(mySlot);
  mySlot->AssignToken(this);
  gameObject().setParent(&mySlot->gameObject(), false);
  _myRectTransf = {};
  engine::ui::RectTransform* rt = rect();
  if (!rt) return;
  rt->setAnchors({0, 0}, {1, 1});
  rt->setOffsetMin({0, 0});
  rt->setOffsetMax({0, 0});
  transform().setLocalScale({1, 1, 1});
  transform().setLocalPosition({0, 0, 0});
}

void AltCurrToken_UI::stopOnCore(engine::SequenceHandle& h) {
  if (h) {
    if (Core* core = Core::instance()) core->stopSequence(h);
  }
  h = {};
}

void AltCurrToken_UI::MoveToSlot(AltCurrToken_Slot_UI* myNewSlot) {
  if (!myNewSlot) {
    engine::log::error("AltCurrToken_UI::MoveToSlot: no slot given; the token stays in its slot");
    return;
  }
  _mySlot = engine::Handle<AltCurrToken_Slot_UI>(myNewSlot);
  myNewSlot->AssignToken(this);
  // Unlike Init, this passes true to keep the token where it is on screen, which gives the glide
  // its starting point.
  gameObject().setParent(&myNewSlot->gameObject(), true);
  if (engine::ui::RectTransform* rt = rect()) rt->refreshTree();
  // An older glide would go on writing the same offsets and, at its end, would clear the handle of
  // the new one.
  stopOnCore(_lerpToParent_crtn);
  if (Core* core = Core::instance()) {
    engine::SequenceHandle h =
        core->startSequence(LerpToParent_crtn(engine::Handle<AltCurrToken_UI>(this), kGlideDuration));
    // A glide that already ended in its first step forgot itself; keep only a running one.
    if (core->world().sequences().running(h)) _lerpToParent_crtn = h;
  } else if (engine::ui::RectTransform* rt = rect()) {
    // No frame driver to host the glide: the token lands at once.
    rt->setAnchors({0, 0}, {1, 1});
    rt->setOffsetMin({0, 0});
    rt->setOffsetMax({0, 0});
  }
  OnMovingToSlot();
}

engine::Sequence AltCurrToken_UI::LerpToParent_crtn(engine::Handle<AltCurrToken_UI> self, float duration) {
  AltCurrToken_UI* t = self.get();
  if (!t) co_return;
  const double start = t->world().clock().unscaledTime;
  glm::vec2 fromMin{0}, fromMax{0};
  if (engine::ui::RectTransform* rt = t->rect()) {
    // Anchors spanning the parent: the offsets alone say where the token is against its slot.
    const glm::vec2 before = glm::vec2(rt->transform().position());
    // Changing the anchors can shift the rect, so x and y are put back before the offsets are read
    // as the distance still to cover.
    rt->setAnchors({0, 0}, {1, 1});
    rt->transform().setPosition({before.x, before.y, rt->transform().position().z});
    fromMin = rt->offsetMin();
    fromMax = rt->offsetMax();
  }
  for (;;) {
    t = self.get();
    if (!t) co_return;
    const float k = std::clamp(static_cast<float>((t->world().clock().unscaledTime - start) / duration), 0.0f, 1.0f);
    if (engine::ui::RectTransform* rt = t->rect()) {
      // Both offsets shrink in step to zero, where the token fills its slot. A fromMin of (100,
      // 40) is (50, 20) at half the duration and (0, 0) at its end.
      rt->setOffsetMin(fromMin * (1 - k));
      rt->setOffsetMax(fromMax * (1 - k));
    }
    if (k >= 1) break;
    co_await engine::NextFrame{};
  }
  if ((t = self.get())) t->_lerpToParent_crtn = {};
}

void AltCurrToken_UI::applyAngle(float deg) {
  _shakeAngle = deg;
  transform().setLocalRotation(glm::angleAxis(glm::radians(deg), glm::vec3(0, 0, 1)));
}

void AltCurrToken_UI::ShakeLaunch() {
  stopOnCore(_shake_crtn);
  _isShaking = true;
  _stopShaking = false;
  if (Core* core = Core::instance()) {
    engine::SequenceHandle h = core->startSequence(ShakeRotation_crtn(engine::Handle<AltCurrToken_UI>(this)));
    if (core->world().sequences().running(h)) _shake_crtn = h;
  }
}

void AltCurrToken_UI::ShakeEnd() {
  _isShaking = false;
  _stopShaking = true;
  // With no sequence to see the flag, the token is straightened here; otherwise the running shake
  // notices it at its next step and swings back itself.
  if (!_shake_crtn) {
    _stopShaking = false;
    applyAngle(0);
  }
}

engine::Sequence AltCurrToken_UI::ShakeRotation_crtn(engine::Handle<AltCurrToken_UI> self) {
  AltCurrToken_UI* t = self.get();
  if (!t) co_return;
  auto now = [&] { return self.get() ? self.get()->world().clock().unscaledTime : 0.0; };
  const double P = kShakePeriod;
  // N is the time of the next turn. The random shift lets tokens launched together turn at
  // different moments: with +0.1 the first turn is due 0.1 s after launch and the next one P
  // later.
  double N = now() + engine::Random::shared().range(-0.2f, 0.2f);
  float target = kShakeAngleDeg;
  t->applyAngle(0);
  float startAngle = 0, current = 0;
  double segStart = now();
  for (;;) {
    t = self.get();
    if (!t) co_return;
    if (t->_stopShaking) break;
    const double n = now();
    if (n >= N) {
      N += P;
      segStart = n;
      // A new swing starts from the full angle just aimed at, so late frames do not add up. From
      // +A to -A, k = 0.75 gives A - 2A * 0.75 = -A/2.
      startAngle = target;
      target = -target;
    }
    const float k = std::clamp(static_cast<float>((n - segStart) / P), 0.0f, 1.0f);
    current = startAngle + (target - startAngle) * k;
    t->applyAngle(current);
    co_await engine::NextFrame{};
  }
  // The return starts from the last angle applied, not from a turning point, so the token does not
  // jump; it takes one period.
  startAngle = current;
  segStart = now();
  for (;;) {
    t = self.get();
    if (!t) co_return;
    const float k = std::clamp(static_cast<float>((now() - segStart) / P), 0.0f, 1.0f);
    t->applyAngle(startAngle * (1 - k));
    if (k >= 1) break;
    co_await engine::NextFrame{};
  }
  if ((t = self.get())) {
    t->applyAngle(0);
    t->_shake_crtn = {};
    t->_stopShaking = false;
  }
}

void AltCurrToken_UI::onDestroyed() {
  stopOnCore(_lerpToParent_crtn);
  stopOnCore(_shake_crtn);
}

void AltCurrToken_UI::playClip(AnimateEvenWhenPaused* anim,
                               const engine::AssetRef<engine::animation::AnimationClip>& clip) {
  if (!anim || clip.empty()) return;
  // Completes a clip still running before the animator is given the next one.
  anim->ToLastFrame_thenComplete(false);
  anim->setClip(engine::animation::AnimationClips::load(clip.name));
  anim->Play({}, true);
}

void AltCurrToken_UI::bindHiddenButton(engine::ui::Button* b, engine::Delegate<void()> onClick) {
  if (!b) return;
  b->onClick.add(std::move(onClick));
  b->gameObject().setActive(false);
}

void AltCurrToken_UI::showButton(engine::ui::Button* b, bool show) {
  if (b) b->gameObject().setActive(show);
}

void AltCurrToken_UI::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_myRectTransf", _myRectTransf);
  engine::field(v, "_mySlot", _mySlot);
}

}  // namespace hw
