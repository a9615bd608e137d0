/*
 * Shows pooled texts that rise from a world point. Init_Pool builds the copies and Init parks each
 * one hidden; GetFloatingTxt_fromPool then lends them out in turn, and Launch restarts the one it
 * is called on. A launch runs two sequences side by side: RiseUp moves an invisible world pivot
 * and projects it to the screen, while fadeIn_fadeOut drives the alpha and finally deactivates the
 * object. The queue is static, so a destroyed text has to take its own handle out of it.
 */
#include "game/presentation/ui/FloatingText.h"

#include <algorithm>

#include "engine/content/build_plan.h"
#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/foundation/GameInterfaces.h"
#include "game/presentation/ui/CoreUI.h"

namespace hw {

engine::Handle<engine::GameObject> FloatingText::_floatingTextPrefab;
// Ordered by last use: the head has waited longest and is the next to be lent out.
std::deque<engine::Handle<FloatingText>> FloatingText::_floatingNumbers;

void FloatingText::ClearPool_forTests() {
  _floatingNumbers.clear();
  _floatingTextPrefab = {};
}

void FloatingText::Init_Pool(engine::GameObject* tmpl, engine::ui::RectTransform* area) {
  _floatingTextPrefab = engine::Handle<engine::GameObject>(tmpl);
  // Emptied before the template is checked, so a null or dead template leaves an empty pool and
  // GetFloatingTxt_fromPool returns null.
  _floatingNumbers.clear();
  if (!tmpl) return;
  if (!tmpl->alive()) return;
  // One recording of the template for the whole pool (each copy is made from the same tree).
  const auto plan = engine::content::BuildPlan::record(*tmpl, tmpl->activeSelf(), {});
  engine::content::BuildOptions copy;
  copy.parent = area ? &area->gameObject() : nullptr;
  copy.overridePose = true;
  copy.position = tmpl->transform().position();
  copy.rotation = tmpl->transform().rotation();
  for (int i = 0; i < kPoolSize; ++i) {
    engine::GameObject* go = plan->build(tmpl->world(), copy);
    if (!go) continue;
    go->setActive(true);  // created (its Awake runs); Init hides it again
    FloatingText* ft = go->getComponent<FloatingText>();
    // A copy without a FloatingText is left out of the queue, so the pool can hold fewer than
    // kPoolSize texts.
    if (!ft) continue;
    ft->Init(area);
    _floatingNumbers.emplace_back(ft);
  }
  // Runs on Core rather than on a pooled text, whose own sequences are stopped by every
  // HideAway_instant. Without a Core the texts keep the font size of the template.
  if (Core* core = Core::instance()) core->startSequence(setFontSizes_afterTwoFrames());
}

engine::Sequence FloatingText::setFontSizes_afterTwoFrames() {
  co_await engine::WaitFrames{2};
  CoreUI* ui = CoreUI::instance();
  if (!ui) co_return;
  float ref = ui->horizFontSizeReference();
  // The size is a share of the reference, cut to a whole number: a reference of 30 and a share of
  // 0.75 give 22.5, stored as 22.
  for (auto& h : _floatingNumbers)
    if (FloatingText* ft = h.get())
      if (engine::ui::Text* t = ft->_text.get()) t->fontSize = static_cast<int>(ref * ft->_pcnt_ofReferenceFont);
}

FloatingText* FloatingText::GetFloatingTxt_fromPool() {
  while (!_floatingNumbers.empty()) {
    // A copy, not a reference: the rotation below puts another handle at the front, and the return
    // still needs this one. From A, B, C the call returns A and leaves B, C, A.
    engine::Handle<FloatingText> h = _floatingNumbers.front();
    if (!h.get()) {  // destroyed with its scene: dropped from the pool
      _floatingNumbers.pop_front();
      continue;
    }
    // The head to the tail, in place: a pop and a push would walk the queue on into new blocks
    // (an allocation every few numbers shown).
    std::rotate(_floatingNumbers.begin(), _floatingNumbers.begin() + 1, _floatingNumbers.end());
    return h.get();
  }
  return nullptr;
}

void FloatingText::Init(engine::ui::RectTransform* area) {
  gameObject().setParent(area ? &area->gameObject() : nullptr, false);
  transform().setLocalPosition({-9999, -9999, 0});
  transform().setLocalScale({1, 1, 1});
  transform().setLocalRotation({1, 0, 0, 0});
  // The lookups here and below fill only handles that are still empty, so references set on the
  // template are kept.
  if (!_text) _text = engine::Handle<engine::ui::Text>(gameObject().getComponentInChildren<engine::ui::Text>(true));
  if (!_textRectTransf)
    if (engine::ui::Text* t = _text.get())
      _textRectTransf =
          engine::Handle<engine::ui::RectTransform>(t->gameObject().getComponent<engine::ui::RectTransform>());
  // Anchoring to a single corner makes the anchored position an offset from it, which RiseUp needs
  // because it writes screen coordinates straight into that position.
  if (engine::ui::RectTransform* rt = _textRectTransf.get()) rt->setAnchors({0, 0}, {0, 0});
  if (!_anim) _anim = engine::Handle<AnimateEvenWhenPaused>(gameObject().getComponent<AnimateEvenWhenPaused>());
  // The pivot is an object of its own in the world, apart from the overlay area, so it can hold a
  // world position. It is made once and moved by each launch.
  _pivot_go = engine::Handle<engine::GameObject>(world().createObject("number pivot"));
  Core::register_OnSceneRestart(Callback0(this, &FloatingText::onCurrSceneRestarted));
  HideAway_instant();
}

void FloatingText::OnDestroy_callback() {
  // Leave the pool: its handles must not outlive the texts (or their world).
  std::erase_if(_floatingNumbers, [this](const engine::Handle<FloatingText>& h) { return h.id() == id() || !h.get(); });
  Core::unregister_OnSceneRestart(Callback0(this, &FloatingText::onCurrSceneRestarted));
}

void FloatingText::HideAway_instant() {
  stopAllSequences();
  // A stopped sequence never reaches its last lines, where it would clear its own handle, so the
  // handles are cleared here.
  _fadeInFadeOut_crtn = _riseUp_crtn = _scale_crtn = {};
  setTextAlpha(0);
  gameObject().setActive(false);
}

void FloatingText::setTextAlpha(float val) {
  if (engine::ui::Text* t = _text.get()) t->color.a = std::clamp(val, 0.0f, 1.0f);
}

float FloatingText::textAlpha() const {
  engine::ui::Text* t = _text.get();
  return t ? t->color.a : 0;
}

engine::Camera* FloatingText::playerCamera() const {
  if (engine::Camera* knightCam = LocalPlayer_Access::camera()) return knightCam;
  // No knight (samples and tests): the world's main camera.
  for (engine::Camera* c : world().findAll<engine::Camera>())
    if (c->gameObject().tag == "MainCamera" && c->isActiveAndEnabled()) return c;
  return nullptr;
}

void FloatingText::Launch(glm::vec3 startLocation, AnimationType /*howToAnimate*/) {
  if (engine::GameObject* p = _pivot_go.get()) p->transform().setPosition(startLocation);
  // Ends whatever is left of an earlier launch, since a text may be taken over while it still
  // shows. It also deactivates the object, so the activation below must come after it.
  HideAway_instant();
  AnimateEvenWhenPaused* anim = _anim.get();
  if (anim) anim->ToLastFrame_thenComplete(false);
  gameObject().setActive(true);
  // Loaded once per text and then kept; with no clip named, the text rises and fades without the
  // pop-in.
  if (!popInClip_ && !_popIn_thenDownscale_CLIP.empty())
    popInClip_ = engine::animation::AnimationClips::load(_popIn_thenDownscale_CLIP.name);
  if (anim && popInClip_) {
    anim->setClip(popInClip_);
    anim->Play(nullptr, true);
  }
  if (_riseUp_crtn) stopSequence(_riseUp_crtn);
  _riseUp_crtn = startSequence(RiseUp(engine::Handle<FloatingText>(this), 2.6f));
  if (_fadeInFadeOut_crtn) stopSequence(_fadeInFadeOut_crtn);
  // The three phases add up to 0.3 + 2.0 + 0.3 = 2.6 s, the length of the rise above.
  _fadeInFadeOut_crtn = startSequence(fadeIn_fadeOut(engine::Handle<FloatingText>(this), 0.3f, 2.0f, 0.3f));
}

engine::Sequence FloatingText::RiseUp(engine::Handle<FloatingText> self, float duration) {
  FloatingText* f = self.get();
  if (!f) co_return;
  double start = f->world().clock().time;
  // Chosen once per launch. If this camera goes away, the pivot keeps rising but the text is no
  // longer moved.
  engine::Handle<engine::Camera> cam(f->playerCamera());
  for (;;) {
    engine::GameObject* pivot = f->_pivot_go.get();
    if (pivot) {
      // The step scales with the frame time, so height does not depend on frame rate: speed 1
      // gives about 2.6 world units over the whole rise.
      pivot->transform().setPosition(pivot->transform().position() +
                                     glm::vec3(0, 1, 0) * f->world().clock().deltaTime * f->_risingSpeed_world);
      if (engine::Camera* c = cam.get())
        if (engine::ui::RectTransform* rt = f->_textRectTransf.get()) {
          // Projected anew every frame, so the text stays on its world point when the camera
          // moves. The depth is dropped.
          glm::vec3 s = c->worldToScreenPoint(pivot->transform().position());
          rt->setAnchoredPosition3D({s.x, s.y, 0});
        }
    }
    if (f->world().clock().time - start > duration) break;
    co_await engine::NextFrame{};
    // The text may be destroyed during the wait, so the pointer is taken from the handle again
    // before it is used.
    if (!(f = self.get())) co_return;
  }
  f->_riseUp_crtn = {};
}

engine::Sequence FloatingText::fadeIn_fadeOut(engine::Handle<FloatingText> self, float fadeIn, float show,
                                              float fadeOut) {
  FloatingText* f = self.get();
  if (!f) co_return;
  // Captures f by reference, so it follows the pointer that is renewed after each wait.
  auto now = [&] { return f->world().clock().time; };
  f->setTextAlpha(0);
  double t = now();
  while (now() < t + fadeIn) {
    // Adds the frame's share of the fade: with 0.1 s frames and a 0.3 s fade, the alpha goes 0.33,
    // 0.67, 1. A zero length would add the full 1 and avoid the division.
    f->setTextAlpha(f->textAlpha() + (fadeIn > 0 ? f->world().clock().deltaTime / fadeIn : 1));
    co_await engine::NextFrame{};
    if (!(f = self.get())) co_return;
  }
  // Frame steps seldom add up to exactly 1, so the hold starts from a set value.
  f->setTextAlpha(1);
  t = now();
  while (now() < t + show) {
    co_await engine::NextFrame{};
    if (!(f = self.get())) co_return;
  }
  t = now();
  f->setTextAlpha(1);
  while (now() < t + fadeOut) {
    f->setTextAlpha(f->textAlpha() - (fadeOut > 0 ? f->world().clock().deltaTime / fadeOut : 1));
    co_await engine::NextFrame{};
    if (!(f = self.get())) co_return;
  }
  f->setTextAlpha(0);
  f->_fadeInFadeOut_crtn = {};
  // Comes last, once the handle is cleared, and returns the text to the hidden state Init left it
  // in; its place in the queue does not change.
  f->gameObject().setActive(false);
}

void FloatingText::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_risingSpeed_world", _risingSpeed_world);
  engine::field(v, "_text", _text);
  engine::field(v, "_textRectTransf", _textRectTransf);
  engine::field(v, "_anim", _anim);
  engine::field(v, "_pcnt_ofReferenceFont", _pcnt_ofReferenceFont);
  engine::field(v, "_popIn_thenDownscale_CLIP", _popIn_thenDownscale_CLIP);
  // Reading fields may change the clip's name, so the loaded clip is dropped and the next launch
  // loads it afresh.
  if (v.isReading()) popInClip_.reset();
}

}  // namespace hw
