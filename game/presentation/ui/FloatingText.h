// FloatingText: a short-lived text that pops in at a world point, rises from it for 2.6 s of
// game time while glued to that point on the screen overlay, fades in, holds and fades out.
// A class-wide pool of 30 texts is reused in turn (the 31st launch takes over the oldest).
// The rise projects through the knight's gameplay camera (LocalPlayer_Access); without a knight,
// through the world's main camera (the object tagged "MainCamera").
#pragma once

#include <deque>
#include <string>

#include "engine/animation/animation_clip.h"
#include "engine/core/camera.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"

namespace hw {

class FloatingText : public Monobehoover {
 public:
  enum class AnimationType { None = 0, PopIn_then_downscale = 1 };
  static constexpr int kPoolSize = 30;

  engine::Handle<engine::GameObject> _pivot_go;
  float _risingSpeed_world = 1;
  engine::Handle<engine::ui::Text> _text;
  engine::Handle<engine::ui::RectTransform> _textRectTransf;
  engine::Handle<AnimateEvenWhenPaused> _anim;
  float _pcnt_ofReferenceFont = 1;
  /// The pop-in clip, by name under the animation clips (loaded on the first launch).
  engine::AssetRef<engine::animation::AnimationClip> _popIn_thenDownscale_CLIP;
  engine::SequenceHandle _fadeInFadeOut_crtn, _riseUp_crtn, _scale_crtn;

  // The pool (class-wide) -----------------------------------------------------------------------
  /// Makes 30 copies of `floatingTextTemplate` (an object with a FloatingText) under the area.
  static void Init_Pool(engine::GameObject* floatingTextTemplate, engine::ui::RectTransform* floatingTexts_area);
  /// The text at the head of the queue, moved to its tail; null when the pool is empty.
  static FloatingText* GetFloatingTxt_fromPool();
  static const std::deque<engine::Handle<FloatingText>>& pool() { return _floatingNumbers; }
  static void ClearPool_forTests();

  void Init(engine::ui::RectTransform* floatingTexts_area);
  void Launch(glm::vec3 startLocation, AnimationType howToAnimate);
  void HideAway_instant();
  /// Alpha becomes clamp01(val); red, green and blue stay.
  void setTextAlpha(float val);
  float textAlpha() const;
  void onCurrSceneRestarted() { HideAway_instant(); }
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void OnDestroy_callback() override;

 private:
  engine::animation::AnimationClipPtr popInClip_;  // _popIn_thenDownscale_CLIP, loaded
  static engine::Sequence RiseUp(engine::Handle<FloatingText> self, float duration);
  static engine::Sequence fadeIn_fadeOut(engine::Handle<FloatingText> self, float fadeIn, float show, float fadeOut);
  static engine::Sequence setFontSizes_afterTwoFrames();
  engine::Camera* playerCamera() const;

  static engine::Handle<engine::GameObject> _floatingTextPrefab;
  static std::deque<engine::Handle<FloatingText>> _floatingNumbers;
};

}  // namespace hw
