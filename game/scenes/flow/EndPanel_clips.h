// Small helpers the end-of-scene panels share for their clips: a clip is played on a paused-time
// animator (AnimateEvenWhenPaused), and a panel whose animator or clip is missing goes on as if the
// clip had played at once (its length counts as 0), so a panel built without its clips still runs
// its whole chain.
#pragma once

#include <utility>

#include "engine/animation/animation_clip.h"
#include "engine/ui/canvas.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"

namespace hw::end_panels {

using ClipPtr = engine::animation::AnimationClipPtr;

/// The clip's length in seconds; 0 without a clip.
inline float clipLength(const ClipPtr& clip) { return clip ? clip->length : 0.0f; }

/// Gives `anim` the clip and plays it from its first frame; `done` runs when it completes (at once
/// without an animator or a clip).
inline void playClip(AnimateEvenWhenPaused* anim, const ClipPtr& clip, AnimateEvenWhenPaused::Callback done = nullptr,
                     float speed = 1.0f) {
  if (!anim || !clip) {
    if (done) done();
    return;
  }
  anim->setClip(clip);
  anim->setPlaybackSpeed(speed);
  anim->Play(std::move(done), true);
}

/// Puts the clip at its first frame on `anim` (nothing without either).
inline void clipToFirstFrame(AnimateEvenWhenPaused* anim, const ClipPtr& clip) {
  if (!anim || !clip) return;
  anim->setClip(clip);
  anim->SetToFirstFrame();
}

/// Jumps the animator's current clip to its last frame, completing it even when it is not playing.
inline void jumpToEnd(AnimateEvenWhenPaused* anim) {
  if (anim) anim->ToLastFrame_thenComplete(true);
}

inline void setAlpha(engine::ui::CanvasGroup* group, float alpha) {
  if (group) group->alpha = alpha;
}

}  // namespace hw::end_panels
