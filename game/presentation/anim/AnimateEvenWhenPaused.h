// AnimateEvenWhenPaused: plays one property clip on its own object by sampling it every frame in
// unscaled time, so panels and HUD pieces animate while the game is paused. Fires the clip's
// events by operation name (without argument), runs a completion callback once per Play, and
// offers per-frame callbacks. Its frame step runs in Core's usual group. The clips it plays are bound
// to their targets once (engine PoseBinding), so a playing clip allocates nothing per frame.
#pragma once

#include "engine/animation/animation_clip.h"
#include "engine/animation/pose_binding.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/small_function.h"
#include "game/foundation/FastFunc.h"

namespace hw {

class AnimateEvenWhenPaused : public engine::Component {
 public:
  using Callback = engine::SmallFunction<void()>;

  engine::animation::AnimationClipPtr clip() const { return _clip; }
  void setClip(engine::animation::AnimationClipPtr c) { _clip = std::move(c); }
  /// Binds a clip this player may be given later to its targets now, so that its first play
  /// registers and binds nothing (which allocates the clip's channel and target lists). The pose
  /// is not touched. Null is ignored.
  void prepareClip(const engine::animation::AnimationClipPtr& c);
  /// The clips bound here so far.
  const engine::animation::PoseBinding& binding() const { return _pose; }

  void Play(Callback invokeOnce_whenAnimComplete, bool forceToFirstFrame);
  void SetToFirstFrame();
  void ToLastFrame_thenComplete(bool force_even_ifNot_playingClip);
  void Abandon_Silent();
  void ExitLooping_whenComplete() { _exitLooping_whenComplete = true; }
  void setPlaybackSpeed(float speedMultiplier) { _playbackSpeed = speedMultiplier; }
  bool isPlaying() const { return _isAnimating; }
  bool _playAutomatically() const { return !_playOnAwake_ifNotNull.empty(); }

  Callback _on_noAnimPlaying;
  Callback onEveryFrame_animPlay;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void OnUpdate();
  [[gnu::noinline]] void step();
  void SampleEvents_ifNeeded();
  void sample();
  Callback0 updateDelegate();

  engine::AssetRef<engine::animation::AnimationClip> _playOnAwake_ifNotNull;
  float _animationTime = 0;
  bool _isAnimating = false;
  bool _exitLooping_whenComplete = false;
  bool _skipNextUpdate = false;
  int _nextEvent_ix = 0;
  Callback _on_animComplete;
  engine::animation::AnimationClipPtr _clip;
  engine::animation::PoseBinding _pose;  ///< every clip played here, bound to this object
  float _playbackSpeed = 1;
};

}  // namespace hw
