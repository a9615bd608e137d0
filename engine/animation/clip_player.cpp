/*
 * Plays property clips on a game object by keeping a time and a weight for each clip and writing
 * their blend to the object. The state list is built once, on the first call that needs it. play()
 * and crossFade() only set times, weights, targets and fade rates; advance() then moves every
 * playing state each frame, fires the events passed, and hands the weighted samples to the pose
 * binding. Stopping a clip that has run out comes after the blend, so its last frame still reaches
 * the object.
 */
#include "engine/animation/clip_player.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation_events.h"
#include "engine/animation/clip_refs.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine::animation {

void ClipPlayer::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "clips", clips);
  field(v, "clip", clip);
  field(v, "playAutomatically", playAutomatically);
  field(v, "speed", speed);
}

// States whose clip failed to load are never added, so the other methods use s.clip without a null
// check. Ids are taken from pose_ after it is cleared, and applyBlend() passes them back to it.
void ClipPlayer::collectStates() {
  if (collected_) return;
  collected_ = true;
  // One state per distinct clip name: the listed clips, then the default clip when it is not listed.
  // (Names are compared with the ones listed before: no list of them is made.)
  auto listedBefore = [this](size_t end, std::string_view name) {
    for (size_t i = 0; i < end; ++i)
      if (!clips[i].empty() && clips[i].name == name) return true;
    return false;
  };
  states_.clear();
  states_.reserve(clips.size() + 1);
  // The clips come from the references (what a build plan resolved at the load, without a look-up).
  auto addState = [this](const AssetRef<AnimationClip>& ref) {
    State s;
    s.clip = ref.get();  // logged once by the loader when missing
    if (s.clip) states_.push_back(std::move(s));
  };
  for (size_t i = 0; i < clips.size(); ++i)
    if (!clips[i].empty() && !listedBefore(i, clips[i].name)) addState(clips[i]);
  if (!clip.empty() && !listedBefore(clips.size(), clip.name)) addState(clip);
  pose_.clear();
  for (State& s : states_) s.clipId = pose_.addClip(s.clip);
}

void ClipPlayer::onCreated() {
  if (playAutomatically && !clip.empty()) play(clip.name);
}

// play() and crossFade() look names up here, so a miss is logged; find() returns null silently.
int ClipPlayer::indexOf(std::string_view name) {
  collectStates();
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].clip->name == name) return int(i);
  if (warned_.insert(std::string(name)).second)
    log::error("ClipPlayer on \"" + std::string(gameObject().name()) + "\": no clip named \"" + std::string(name) +
               "\"");
  return -1;
}

const AnimationClip* ClipPlayer::find(std::string_view name) {
  collectStates();
  for (const State& s : states_)
    if (s.clip->name == name) return s.clip.get();
  return nullptr;
}

bool ClipPlayer::play(std::string_view name) {
  const int ix = indexOf(name);
  if (ix < 0) return false;
  for (size_t i = 0; i < states_.size(); ++i) {
    State& s = states_[i];
    if (int(i) == ix) {
      s.time = 0;
      s.weight = s.targetWeight = 1;
      s.fadeRate = 0;
      s.playing = true;
      // Starting at -1 instead of 0 lets events at time 0 fire, since the range leaves out its
      // lower end.
      fireEvents(s, -1, 0);
    } else {
      s.stop();
    }
  }
  applyBlend();
  return true;
}

bool ClipPlayer::crossFade(std::string_view name, float fadeLength) {
  const int ix = indexOf(name);
  if (ix < 0) return false;
  // Written as a negation so that a NaN length also switches at once and never reaches the
  // division.
  const bool instant = !(fadeLength > 0);
  for (size_t i = 0; i < states_.size(); ++i) {
    State& s = states_[i];
    if (int(i) == ix) {
      // A clip already playing keeps its time and weight, even halfway through fading out, and its
      // start events do not fire again.
      if (!s.playing) {
        s.time = 0;
        s.weight = 0;
        s.playing = true;
        fireEvents(s, -1, 0);
      }
      s.targetWeight = 1;
      if (instant) s.weight = 1;
      // The rate covers a full 0 to 1 change: a fade of 0.5 s gives 2 per second, so a clip
      // already at weight 0.5 arrives after 0.25 s.
      s.fadeRate = instant ? 0 : 1 / fadeLength;
    } else if (s.playing) {
      s.targetWeight = 0;
      if (instant)
        s.stop();
      else
        s.fadeRate = 1 / fadeLength;
    }
  }
  if (instant) applyBlend();
  return true;
}

void ClipPlayer::stop() {
  collectStates();
  for (State& s : states_) s.stop();
}

// The const queries do not build the state list; before the first use they see no states and
// report nothing playing.
bool ClipPlayer::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const State& s) { return s.playing; });
}

bool ClipPlayer::isPlaying(std::string_view name) const {
  for (const State& s : states_)
    if (s.clip->name == name) return s.playing;
  return false;
}

std::string_view ClipPlayer::playingClipName() const {
  for (const State& s : states_)
    if (s.playing && s.targetWeight > 0) return s.clip->name;
  return {};
}

float ClipPlayer::weight(std::string_view name) const {
  for (const State& s : states_)
    if (s.clip->name == name) return s.playing ? s.weight : 0;
  return 0;
}

float ClipPlayer::time(std::string_view name) const {
  for (const State& s : states_)
    if (s.clip->name == name) return s.playing ? s.time : 0;
  return 0;
}

void ClipPlayer::fireEvents(State& s, float from, float to) {
  // Events in (from, to]; `from` below 0 includes the events at time 0.
  if (s.targetWeight <= 0 && from >= 0) return;
  // The early break relies on the clip's events being in ascending time order.
  for (const ClipEvent& e : s.clip->events) {
    if (e.time > to) break;
    if (e.time > from || (from < 0 && e.time <= 0)) sendAnimationEvent(gameObject(), e.function, e.argument);
  }
}

void ClipPlayer::onUpdate() { advance(static_cast<float>(world().clock().deltaTime)); }

void ClipPlayer::advance(float dt) {
  collectStates();
  // A negative or NaN step counts as 0, so the pose is still applied but time stands still.
  if (!(dt >= 0)) dt = 0;
  bool any = false;
  for (State& s : states_) {
    if (!s.playing) continue;
    // Weight toward its target.
    if (s.weight < s.targetWeight)
      s.weight = std::min(s.targetWeight, s.weight + s.fadeRate * dt);
    else if (s.weight > s.targetWeight)
      s.weight = std::max(s.targetWeight, s.weight - s.fadeRate * dt);
    if (s.targetWeight <= 0 && s.weight <= 0) {
      s.stop();
      continue;
    }
    any = true;
    const float len = s.clip->length;
    const float from = s.time;
    float to = from + dt * speed;
    if (s.clip->wrapMode == WrapMode::Loop && len > 0) {
      // With length 2, time 1.8 and a step of 0.5, events in (1.8, 2] fire, time wraps to 0.3,
      // then events from 0 through 0.3 fire.
      if (to >= len) {
        fireEvents(s, from, len);
        to = std::fmod(to, len);
        fireEvents(s, -1, to);
      } else {
        fireEvents(s, from, to);
      }
      s.time = to;
    } else {
      // Looping clips of zero length also come here, which keeps fmod from dividing by 0. Once
      // time is held at the end the range is empty, so the last events do not repeat.
      to = std::min(to, len);
      fireEvents(s, from, to);
      s.time = to;
    }
  }
  if (any) applyBlend();
  // A clip that plays once stops after its last frame was applied.
  for (State& s : states_)
    if (s.playing && s.clip->wrapMode == WrapMode::Once && s.time >= s.clip->length && s.targetWeight > 0 &&
        s.weight >= s.targetWeight)
      s.playing = false;
}

void ClipPlayer::applyBlend() {
  // Weighted mean per curve over the playing clips; a value only some clips have is theirs alone.
  pose_.bindTo(gameObject());
  pose_.beginPose();
  for (const State& s : states_)
    if (s.playing && s.weight > 0) pose_.accumulateClip(s.clipId, s.time, s.weight);
  pose_.apply(true);
}

}  // namespace engine::animation
