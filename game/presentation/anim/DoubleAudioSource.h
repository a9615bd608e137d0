// DoubleAudioSource: one stream of sounds through two audio sources on its own object; each new
// clip starts on the idle source while the other fades out. Chains, endless repetitions (of one
// clip or of draws from a RandomAudioScriptableObj) and a fading stop run as sequences on this
// component, in game time. maxVolume is clamped to 0..1 and a fade of 0 s or less is instant, so
// every fade ends.
#pragma once

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/sequence.h"
#include "game/presentation/anim/PitchVariation.h"

namespace hw {

class RandomAudioScriptableObj;
using AudioClipPtr = engine::audio::AudioClipPtr;

class DoubleAudioSource : public engine::Component {
 public:
  void CrossFade(AudioClipPtr playMe, float maxVolume, float fadingTime, float delay_before_crossFade,
                 PitchVariation pitch);
  /// `delays_beforeEachFade` may be empty (no delays); a missing entry counts as 0.
  void CrossFadeChain(std::vector<AudioClipPtr> playMeClips, float maxVolume, float fadingTime,
                      std::vector<float> delays_beforeEachFade);
  engine::SequenceHandle KeepPlayingSound(AudioClipPtr soundToPlay, float maxVolume, float fadingTime_sec,
                                          float delays_beforeEachFade, PitchVariation pitch);
  engine::SequenceHandle KeepPlayingRnd(RandomAudioScriptableObj* soundsToPlay, float maxVolume, float fadingTime_sec,
                                        float delays_beforeEachFade, PitchVariation pitch);
  void Stop(float fadeOut_sec);
  void Stop_Instantly();
  void stopAllRoutines();
  bool isPlaying() const;
  void prefferedMaxVolume(float value);
  void Fade(AudioClipPtr playMe, float maxVolume, float fadingTime, PitchVariation pitch, float delay_before_crossFade);

  engine::audio::AudioSource* source0() const { return _source0.get(); }
  engine::audio::AudioSource* source1() const { return _source1.get(); }
  bool isFirst() const { return _isFirst; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;

 private:
  void InitSources_ifNeeded();
  void preamble();
  bool running(engine::SequenceHandle h) const;
  engine::SequenceHandle recorded(engine::SequenceHandle h) const { return running(h) ? h : engine::SequenceHandle{}; }
  void end(engine::SequenceHandle& h);
  engine::SequenceHandle startFade(int sourceIx, float startVolume, float endVolume, float duration, float delay);

  engine::Sequence fadeSource(int sourceIx, float startVolume, float endVolume, float duration, float delay);
  engine::Sequence FadeChain(std::vector<AudioClipPtr> clips, float maxVolume, float fadingTimes,
                             std::vector<float> delays);
  engine::Sequence KeepPlaying(AudioClipPtr soundToPlay, float maxVolume, float fadingTime_sec, PitchVariation pitch,
                               float delay);
  engine::Sequence KeepPlayingRnd_seq(RandomAudioScriptableObj* soundsToPlay, float maxVolume, float fadingTime_sec,
                                      PitchVariation pitch, float delay);
  engine::Sequence StopAll_viaFade(float fadeOut_sec);

  engine::Handle<engine::audio::AudioSource> _source0;
  engine::Handle<engine::audio::AudioSource> _source1;
  float _prefferedMaxVolume = 1;
  bool _isFirst = true;
  engine::SequenceHandle _zerothSourceFadeRoutine;
  engine::SequenceHandle _firstSourceFadeRoutine;
  engine::SequenceHandle _ChainSoundsRoutine;
  engine::SequenceHandle _keepPlayingSoundsRoutine;
  engine::SequenceHandle _stopRoutine;
};

}  // namespace hw
