// ClipPlayer: plays named property clips on its object in game time (a paused game holds it), with
// cross-fades between them: the clip-based animation component of simple models and effect objects.
//
// - The clips it can play are authored in `clips`; a clip is named by its asset name. `clip` (one
//   of them, or another asset) is the default clip, played at creation when `playAutomatically`.
//   The clips are loaded at the first use; changing the lists after that has no effect.
// - Each clip has one playing state: a time (seconds of clip time, `speed` applied) and a weight.
//   play() starts a clip at full weight and stops the others; crossFade() raises a clip's weight to
//   1 over the fade time while every other playing clip falls to 0 (a clip already playing keeps
//   its time; one that was stopped starts from 0). A clip whose weight reaches 0 stops.
// - A looping clip wraps; a clip that plays once holds its last frame and stops playing there.
// - Every frame the playing clips are sampled and blended by weight onto the object and the
//   children its curves name. Clip events fire for the clip being played or faded in (not for
//   clips fading out), for every event time crossed during the frame.
// - Unknown names log once and change nothing.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/pose_binding.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object_memory_allocator.h"

namespace engine::animation {

class ClipPlayer final : public Component {
 public:
  std::vector<AssetRef<AnimationClip>> clips;
  AssetRef<AnimationClip> clip;
  bool playAutomatically = true;
  float speed = 1;

  void describeFields(FieldVisitor& v) override;

  /// Starts the named clip from its start at full weight and stops every other one. False when the
  /// name is unknown.
  bool play(std::string_view name);
  /// Fades the named clip in over `fadeLength` seconds (game time) and every other playing clip out.
  /// A fade length of 0 or less switches at once (as play, but a playing clip keeps its time).
  bool crossFade(std::string_view name, float fadeLength = 0.3f);
  /// Stops every clip (the object keeps the pose sampled last).
  void stop();
  bool isPlaying() const;
  bool isPlaying(std::string_view name) const;
  /// The clip being played or faded in; empty when none.
  std::string_view playingClipName() const;
  /// The weight of the named clip (0 when unknown or stopped).
  float weight(std::string_view name) const;
  /// The clip time of the named clip in seconds (0 when unknown or stopped).
  float time(std::string_view name) const;
  /// The named clip; null when it is not among `clips` (nor the default clip).
  const AnimationClip* find(std::string_view name);

  /// Advances by `dt` seconds of game time and applies the pose (the engine update calls it).
  void advance(float dt);

  /// The clips bound to this object (how often they were bound: tests and benchmarks).
  const PoseBinding& binding() const { return pose_; }

 protected:
  uint32_t engineCalls() const override { return kUpdateCall; }
  void onCreated() override;
  void onUpdate() override;

 private:
  struct State {
    AnimationClipPtr clip;
    int clipId = -1;  ///< its clip in pose_
    float time = 0;
    float weight = 0;
    float targetWeight = 0;
    float fadeRate = 0;  ///< weight per second toward the target
    bool playing = false;
    /// Stopped: time and weights back to 0 (the clip kept).
    void stop() {
      time = weight = targetWeight = fadeRate = 0;
      playing = false;
    }
  };
  int indexOf(std::string_view name);
  /// Loads the clips named by `clips` and `clip` once, at the first use (fields set by then).
  void collectStates();
  void fireEvents(State& s, float from, float to);
  void applyBlend();

  bool collected_ = false;
  ObjectMemoryList<State> states_;  // (in the object memory: an object made during play binds without the heap)
  PoseBinding pose_;                // the clips of states_, bound to this object
  mutable std::unordered_set<std::string> warned_;
};

}  // namespace engine::animation
