/*
 * Drives a clip by hand. Play rewinds the playhead and stores a completion callback; each Core
 * update then samples the pose, fires the events reached and advances the playhead. Once the
 * playhead has reached the clip's length, the next update samples the exact end, stops or loops,
 * and runs the callback. Events must be in time order, because a single index walks through them.
 */
#include "game/presentation/anim/AnimateEvenWhenPaused.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

void AnimateEvenWhenPaused::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_playOnAwake_ifNotNull", _playOnAwake_ifNotNull);
  engine::field(v, "_playbackSpeed", _playbackSpeed);
}

// Registering and unregistering both build their delegate here, so Core gets the same object and
// method each time.
Callback0 AnimateEvenWhenPaused::updateDelegate() { return Callback0::bound<&AnimateEvenWhenPaused::OnUpdate>(this); }

void AnimateEvenWhenPaused::onCreated() {
  Core::registerForUpdate(updateDelegate());
  if (_playAutomatically()) {
    setClip(engine::animation::AnimationClips::load(_playOnAwake_ifNotNull.name));
    Play(nullptr, false);
    // The first update after an automatic start is skipped, so the first sample comes one update
    // later.
    _skipNextUpdate = true;
  }
}

void AnimateEvenWhenPaused::onDestroyed() { Core::unregisterForUpdate(updateDelegate()); }

void AnimateEvenWhenPaused::Play(Callback invokeOnce_whenAnimComplete, bool forceToFirstFrame) {
  // The new callback replaces the old one even when there is no clip, and the old one is dropped
  // without being run.
  _on_animComplete = std::move(invokeOnce_whenAnimComplete);
  if (!_clip) return;
  if (forceToFirstFrame) SetToFirstFrame();
  _animationTime = 0;
  _nextEvent_ix = 0;
  _isAnimating = true;
  // Cleared here, so a request to leave the loop must come after Play.
  _exitLooping_whenComplete = false;
}

void AnimateEvenWhenPaused::prepareClip(const engine::animation::AnimationClipPtr& c) {
  if (!c) return;
  _pose.addClip(c);
  _pose.bindTo(gameObject());
}

void AnimateEvenWhenPaused::sample() {
  // Bound once per clip and hierarchy: the frame writes bound targets, with no path search.
  const int id = _pose.addClip(_clip);
  _pose.bindTo(gameObject());
  _pose.beginPose();
  _pose.setClip(id, std::min(_animationTime, _clip->length));
  _pose.apply(false);
}

void AnimateEvenWhenPaused::SetToFirstFrame() {
  if (!_clip) return;
  _nextEvent_ix = 0;
  _animationTime = 0;
  _exitLooping_whenComplete = false;
  sample();
  SampleEvents_ifNeeded();
}

void AnimateEvenWhenPaused::ToLastFrame_thenComplete(bool force_even_ifNot_playingClip) {
  if (!_clip) return;
  if (!_isAnimating && !force_even_ifNot_playingClip) return;
  _animationTime = _clip->length;
  sample();
  // With the playhead at the end, the events not yet fired up to that time run now, before
  // completion is reported.
  SampleEvents_ifNeeded();
  _isAnimating = false;
  _exitLooping_whenComplete = false;
  // Moved out and cleared before the call, so a handler that calls Play can store a new callback
  // without losing it.
  Callback done = std::move(_on_animComplete);
  _on_animComplete = nullptr;
  if (done) done();
}

// Drops the callback without running it. The clip stays set and the pose stays as last sampled.
void AnimateEvenWhenPaused::Abandon_Silent() {
  _on_animComplete = nullptr;
  _animationTime = 0;
  _isAnimating = false;
  _exitLooping_whenComplete = false;
  _nextEvent_ix = 0;
}

void AnimateEvenWhenPaused::SampleEvents_ifNeeded() {
  const auto& events = _clip->events;
  while (_nextEvent_ix >= 0 && size_t(_nextEvent_ix) < events.size() &&
         events[size_t(_nextEvent_ix)].time <= _animationTime) {
    std::string fn = events[size_t(_nextEvent_ix)].function;
    // The index moves on before the event is sent, so a handler that restarts play keeps its reset
    // to 0.
    ++_nextEvent_ix;
    engine::animation::sendAnimationEvent(gameObject(), fn, {});
    // A handler may destroy this object or clear the clip, so both are checked before the next
    // event.
    if (!alive() || !_clip) return;
  }
}

void AnimateEvenWhenPaused::OnUpdate() {
  // Most players wait idle most of the time: that frame step is a few tests, kept apart from the
  // playing step so that it costs no more than them.
  if (!_skipNextUpdate && (!_clip || !_isAnimating) && !_on_noAnimPlaying) return;
  step();
}

void AnimateEvenWhenPaused::step() {
  if (_skipNextUpdate) {
    _skipNextUpdate = false;
    return;
  }
  if (!_clip || !_isAnimating) {
    // Runs on every idle update, not once when play ends.
    if (_on_noAnimPlaying) _on_noAnimPlaying();
    return;
  }
  // With length 1 and steps of 0.4, updates sample 0, 0.4 and 0.8; the playhead is then 1.2, so
  // the next update takes the end branch and samples exactly 1.
  if (_animationTime < _clip->length) {
    sample();
    SampleEvents_ifNeeded();
    _animationTime += world().clock().unscaledDeltaTime * _playbackSpeed;
    if (onEveryFrame_animPlay) onEveryFrame_animPlay();
    return;
  }
  engine::animation::AnimationClipPtr keep = _clip;  // a handler may swap the clip
  _animationTime = keep->length;
  sample();
  SampleEvents_ifNeeded();
  bool stopped = keep->wrapMode != engine::animation::WrapMode::Loop || _exitLooping_whenComplete;
  // The playing state is settled before the completion callback, so a Play made inside it is not
  // undone here.
  if (stopped) {
    _isAnimating = false;
    _exitLooping_whenComplete = false;
  } else {
    _animationTime = 0;
  }
  if (_on_animComplete) {
    // On a looping clip this runs after the first pass only, unless the callback is stored again.
    Callback done = std::move(_on_animComplete);
    _on_animComplete = nullptr;
    done();
  }
  if (stopped) return;
  if (onEveryFrame_animPlay) onEveryFrame_animPlay();
}

}  // namespace hw
