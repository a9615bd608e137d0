/*
 * Remembers at the start whether the canvas group and each extra sprite are visible, then fades
 * them between alpha 0 and 1 on request. Toggle flips the group and the sprites together, while
 * the return methods go back to the remembered states. The sprite list and its two state lists are
 * matched by index.
 */
#include "game/presentation/ui/CanvasGroupAlphaToggler.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace hw {

void CanvasGroupAlphaToggler::onStart() {
  _canv_grp = engine::Handle<engine::ui::CanvasGroup>(gameObject().getComponent<engine::ui::CanvasGroup>());
  // Only on or off is remembered: a group that starts at alpha 0.3 counts as on and returns to 1,
  // not 0.3.
  if (engine::ui::CanvasGroup* g = _canv_grp.get()) _isOn = _initialState = g->alpha > 0;
  _initialStates_Sprites.clear();
  _isOn_extraSprites.clear();
  for (auto& h : _extraSpriteRenderersToFade) {
    engine::SpriteRenderer* s = h.get();
    bool on = s && s->color.a > 0;
    // An empty slot still gets an entry, false, which keeps the indexes aligned.
    _initialStates_Sprites.push_back(on);
    _isOn_extraSprites.push_back(on);
  }
}

void CanvasGroupAlphaToggler::fadeGroup(float to) {
  engine::ui::CanvasGroup* g = _canv_grp.get();
  if (!g) return;
  auto& tw = engine::tween::TweenRunner::ensure(world());
  // Completing the earlier fade first keeps two tweens from writing the same alpha.
  tw.completeAll(g);
  tw.toFloat(
      g, [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, to, _fadeSpeed);
}

void CanvasGroupAlphaToggler::fadeSprite(engine::SpriteRenderer* s, float to) {
  engine::tween::TweenRunner::ensure(world()).toFloat(
      s, [s] { return s->color.a; }, [s](float a) { s->color.a = a; }, to, _fadeSpeed);
}

void CanvasGroupAlphaToggler::Toggle() {
  FadeExtraSprites();
  fadeGroup(_isOn ? 0.0f : 1.0f);
  // The state flips when the fade begins, so a second call during the fade turns it back.
  _isOn = !_isOn;
}

void CanvasGroupAlphaToggler::FadeExtraSprites() {
  // The state lists are filled at the start, so sprites appended to the list later are left out.
  for (size_t i = 0; i < _extraSpriteRenderersToFade.size() && i < _isOn_extraSprites.size(); ++i) {
    engine::SpriteRenderer* s = _extraSpriteRenderersToFade[i].get();
    if (!s) continue;
    engine::tween::TweenRunner::ensure(world()).completeAll(s);
    fadeSprite(s, _isOn_extraSprites[i] ? 0.0f : 1.0f);
    _isOn_extraSprites[i] = !_isOn_extraSprites[i];
  }
}

void CanvasGroupAlphaToggler::Return_toInitialState() {
  ReturnExtraSprites_toInitialStates();
  fadeGroup(_initialState ? 1.0f : 0.0f);
  _isOn = _initialState;
}

void CanvasGroupAlphaToggler::ReturnExtraSprites_toInitialStates() {
  for (size_t i = 0; i < _extraSpriteRenderersToFade.size() && i < _initialStates_Sprites.size(); ++i) {
    engine::SpriteRenderer* s = _extraSpriteRenderersToFade[i].get();
    if (!s) continue;
    fadeSprite(s, _initialStates_Sprites[i] ? 1.0f : 0.0f);
    _isOn_extraSprites[i] = _initialStates_Sprites[i];
  }
}

void CanvasGroupAlphaToggler::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_fadeSpeed", _fadeSpeed);
  engine::field(v, "_extraSpriteRenderersToFade", _extraSpriteRenderersToFade);
}

}  // namespace hw
