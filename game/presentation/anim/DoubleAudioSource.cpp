/*
 * Plays a stream of clips by alternating two audio sources, ramping one up while the other ramps
 * down. Playback goes through Fade, which flips _isFirst, starts the clip on the other source and
 * runs one fadeSource sequence per source. The chain and repeat sequences call Fade, then wait for
 * the clip's length plus the delay before the next one. The handle fields record which sequences
 * are live; CrossFade, CrossFadeChain and the KeepPlaying calls run preamble first, so an earlier
 * chain, repetition or stop cannot cut into the new sound.
 */
#include "game/presentation/anim/DoubleAudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/presentation/anim/AudioMisc.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

using engine::audio::AudioSource;

namespace {
// NaN and both infinities become 0, so a bad volume turns into silence; std::clamp alone would let
// NaN through.
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float clipLength(const AudioClipPtr& c) { return c ? c->length() : 0.0f; }
}  // namespace

void DoubleAudioSource::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_source0", _source0);
  engine::field(v, "_source1", _source1);
  engine::field(v, "_prefferedMaxVolume", _prefferedMaxVolume);
}

void DoubleAudioSource::onCreated() { InitSources_ifNeeded(); }

void DoubleAudioSource::InitSources_ifNeeded() {
  // If either handle is empty, both are assigned again from the object's components in the order
  // found, and only the shortfall is added.
  if (_source0 && _source1) return;
  std::vector<AudioSource*> found = gameObject().getComponents<AudioSource>();
  if (found.size() >= 2) {
    _source0 = found[0];
    _source1 = found[1];
  } else if (found.size() == 1) {
    _source0 = found[0];
    _source1 = gameObject().addComponent<AudioSource>();
  } else {
    _source0 = gameObject().addComponent<AudioSource>();
    _source1 = gameObject().addComponent<AudioSource>();
  }
}

bool DoubleAudioSource::running(engine::SequenceHandle h) const {
  return h && const_cast<engine::World&>(world()).sequences().running(h);
}

// Empties the caller's handle as well as stopping the sequence, so a second end on the same field
// does nothing.
void DoubleAudioSource::end(engine::SequenceHandle& h) {
  if (h) stopSequence(h);
  h = {};
}

// A chain or repetition left alive would start its next clip over the new sound, and a fading stop
// would silence it when its wait ran out. Running fades are left alone here unless a stop is under
// way, because Fade replaces them itself.
void DoubleAudioSource::preamble() {
  end(_ChainSoundsRoutine);
  end(_keepPlayingSoundsRoutine);
  if (running(_stopRoutine)) Stop_Instantly();
}

void DoubleAudioSource::CrossFade(AudioClipPtr playMe, float maxVolume, float fadingTime, float delay_before_crossFade,
                                  PitchVariation pitch) {
  preamble();
  Fade(std::move(playMe), maxVolume, fadingTime, pitch, delay_before_crossFade);
}

void DoubleAudioSource::CrossFadeChain(std::vector<AudioClipPtr> playMeClips, float maxVolume, float fadingTime,
                                       std::vector<float> delays_beforeEachFade) {
  preamble();
  // The lists are moved into by-value parameters, so the sequence owns them across its waits and
  // the caller's copies may go away.
  _ChainSoundsRoutine = recorded(
      startSequence(FadeChain(std::move(playMeClips), maxVolume, fadingTime, std::move(delays_beforeEachFade))));
}

engine::SequenceHandle DoubleAudioSource::KeepPlayingSound(AudioClipPtr soundToPlay, float maxVolume,
                                                           float fadingTime_sec, float delays_beforeEachFade,
                                                           PitchVariation pitch) {
  preamble();
  _keepPlayingSoundsRoutine = recorded(
      startSequence(KeepPlaying(std::move(soundToPlay), maxVolume, fadingTime_sec, pitch, delays_beforeEachFade)));
  return _keepPlayingSoundsRoutine;
}

engine::SequenceHandle DoubleAudioSource::KeepPlayingRnd(RandomAudioScriptableObj* soundsToPlay, float maxVolume,
                                                         float fadingTime_sec, float delays_beforeEachFade,
                                                         PitchVariation pitch) {
  preamble();
  _keepPlayingSoundsRoutine = recorded(
      startSequence(KeepPlayingRnd_seq(soundsToPlay, maxVolume, fadingTime_sec, pitch, delays_beforeEachFade)));
  return _keepPlayingSoundsRoutine;
}

void DoubleAudioSource::Stop(float fadeOut_sec) {
  // A second Stop replaces the first, and its fade begins from whatever volume the sources have
  // reached by then.
  end(_stopRoutine);
  _stopRoutine = recorded(startSequence(StopAll_viaFade(fadeOut_sec)));
}

void DoubleAudioSource::Stop_Instantly() {
  for (AudioSource* s : {_source0.get(), _source1.get()})
    if (s) {
      s->setVolume(0);
      s->stop();
    }
  stopAllRoutines();
}

void DoubleAudioSource::stopAllRoutines() {
  end(_keepPlayingSoundsRoutine);
  end(_ChainSoundsRoutine);
  end(_stopRoutine);
  end(_firstSourceFadeRoutine);
  end(_zerothSourceFadeRoutine);
}

bool DoubleAudioSource::isPlaying() const {
  AudioSource* s0 = _source0.get();
  AudioSource* s1 = _source1.get();
  if (!s0 || !s1) return false;
  // A fade counts as playing even while it waits out its delay or after both clips have run out.
  return s0->isPlaying() || s1->isPlaying() || running(_zerothSourceFadeRoutine) || running(_firstSourceFadeRoutine);
}

void DoubleAudioSource::prefferedMaxVolume(float value) {
  _prefferedMaxVolume = clamp01(value);
  for (AudioSource* s : {_source0.get(), _source1.get()})
    if (s) s->setVolume(s->volume() * _prefferedMaxVolume);
}

engine::SequenceHandle DoubleAudioSource::startFade(int sourceIx, float startVolume, float endVolume, float duration,
                                                    float delay) {
  return recorded(startSequence(fadeSource(sourceIx, startVolume, endVolume, duration, delay)));
}

void DoubleAudioSource::Fade(AudioClipPtr playMe, float maxVolume, float fadingTime, PitchVariation pitch,
                             float delay_before_crossFade) {
  // _isFirst true means source 0 holds the current clip, so the new one goes to source 1. It
  // starts true, so the first clip plays on source 1, the second on source 0, and so on.
  const int inIx = _isFirst ? 1 : 0;
  AudioSource* in = (inIx == 1 ? _source1 : _source0).get();
  AudioSource* out = (inIx == 1 ? _source0 : _source1).get();
  _isFirst = !_isFirst;
  if (!in || !out) {
    engine::log::error("DoubleAudioSource on \"" + std::string(gameObject().name()) +
                       "\": an audio source is missing; nothing plays");
    return;
  }
  in->setClip(std::move(playMe));
  AudioMisc::setSourcesPitch_viaVariation(pitch, *in);
  in->play();
  // Must come before startFade reads in->volume(), so the ramp begins at 0 whatever level an
  // earlier clip left. The delay holds back only the two ramps: the clip itself is already
  // running, silently.
  in->setVolume(0);
  engine::SequenceHandle& inFade = inIx == 1 ? _firstSourceFadeRoutine : _zerothSourceFadeRoutine;
  engine::SequenceHandle& outFade = inIx == 1 ? _zerothSourceFadeRoutine : _firstSourceFadeRoutine;
  // The previous fade of this source has to end first, or two sequences would write its volume in
  // turn.
  end(inFade);
  inFade = startFade(inIx, in->volume(), clamp01(maxVolume), fadingTime, delay_before_crossFade);
  end(outFade);
  outFade = startFade(1 - inIx, out->volume(), 0, fadingTime, delay_before_crossFade);
}

engine::Sequence DoubleAudioSource::fadeSource(int sourceIx, float startVolume, float endVolume, float duration,
                                               float delay) {
  if (delay > 0) co_await engine::WaitSeconds{delay};
  // Read after the delay, so waiting time does not count toward the ramp.
  const double start = world().clock().time;
  for (;;) {
    // Looked up again on each pass, since the source may go away between frames.
    AudioSource* s = (sourceIx == 0 ? _source0 : _source1).get();
    if (!s) break;
    // Written as a negation so that a NaN duration also takes the instant path and never reaches
    // the division.
    if (!(duration > 0)) {
      s->setVolume(endVolume);
      break;
    }
    float t = std::clamp(float((world().clock().time - start) / duration), 0.0f, 1.0f);
    // Linear ramp: from 0 to 0.8 over 2 s, half a second in gives t = 0.25 and volume 0.2.
    s->setVolume(clamp01(startVolume * (1 - t) + endVolume * t));
    // At t = 1 the sum is exactly endVolume, which ends the loop; a fade whose start equals its
    // end finishes on the first pass.
    if (s->volume() == endVolume) break;
    co_await engine::NextFrame{};
  }
  (sourceIx == 0 ? _zerothSourceFadeRoutine : _firstSourceFadeRoutine) = {};
}

engine::Sequence DoubleAudioSource::FadeChain(std::vector<AudioClipPtr> clips, float maxVolume, float fadingTimes,
                                              std::vector<float> delays) {
  for (size_t i = 0; i < clips.size(); ++i) {
    float delay = i < delays.size() ? delays[i] : 0.0f;
    Fade(clips[i], maxVolume, fadingTimes, PitchVariation::dont_variate, delay);
    // With a delay of 0.5 and a 3 s clip the next Fade comes after 3.5 s, when this clip has
    // ended, counted from its start. A null clip has length 0, and a negative sum waits 0.
    co_await engine::WaitSeconds{std::max(0.0f, delay + clipLength(clips[i]))};
  }
  _ChainSoundsRoutine = {};
}

engine::Sequence DoubleAudioSource::KeepPlaying(AudioClipPtr soundToPlay, float maxVolume, float fadingTime_sec,
                                                PitchVariation pitch, float delay) {
  // Has no exit of its own: it runs until its handle is ended, by preamble or stopAllRoutines for
  // example.
  for (;;) {
    Fade(soundToPlay, maxVolume, fadingTime_sec, pitch, delay);
    co_await engine::WaitSeconds{std::max(0.0f, clipLength(soundToPlay) + delay)};
  }
}

engine::Sequence DoubleAudioSource::KeepPlayingRnd_seq(RandomAudioScriptableObj* soundsToPlay, float maxVolume,
                                                       float fadingTime_sec, PitchVariation pitch, float delay) {
  if (!soundsToPlay) co_return;
  // The raw pointer is used again after every wait, so the sound set must outlive this sequence.
  for (;;) {
    AudioClipPtr clip = soundsToPlay->GetRandomClip();
    Fade(clip, maxVolume, fadingTime_sec, pitch, delay);
    // Checked after Fade on purpose of order: a null draw still fades out the previous clip, then
    // ends the repetition.
    if (!clip) break;
    co_await engine::WaitSeconds{std::max(0.0f, clip->length() + delay)};
  }
  _keepPlayingSoundsRoutine = {};
}

engine::Sequence DoubleAudioSource::StopAll_viaFade(float fadeOut_sec) {
  // Ends the chain or repetition first, so no new clip can start during the fade-out.
  stopAllRoutines();
  if (fadeOut_sec > 0) {
    end(_zerothSourceFadeRoutine);
    end(_firstSourceFadeRoutine);
    AudioSource* s0 = _source0.get();
    AudioSource* s1 = _source1.get();
    _zerothSourceFadeRoutine = startFade(0, s0 ? s0->volume() : 0, 0, fadeOut_sec, 0);
    _firstSourceFadeRoutine = startFade(1, s1 ? s1->volume() : 0, 0, fadeOut_sec, 0);
    co_await engine::WaitSeconds{fadeOut_sec};
  }
  // Silences and halts both sources even if a ramp has not quite reached 0, and with a fade time
  // of 0 or less it is the whole stop.
  Stop_Instantly();
}

}  // namespace hw
