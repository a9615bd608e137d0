// UI sound players: UI_audio_player (abstract) plays a clip through its DoubleAudioSource unless
// a listed player is still sounding; UI_audio_Button sounds on a release inside it;
// UI_audio_Toggle sounds whenever the watched toggle changes state.
//
// The UI toggle is reached through UI_ToggleState, which the UI toggle component implements.
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/data_asset.h"
#include "engine/core/fields.h"
#include "game/foundation/FastFunc.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/anim/DoubleAudioSource.h"

namespace hw {

class RandomAudioScriptableObj;

/// What UI_audio_Toggle reads of a UI toggle.
class UI_ToggleState {
 public:
  virtual ~UI_ToggleState() = default;
  virtual bool isOn() const = 0;
};

class UI_audio_player : public Monobehoover {
 public:
  bool isPlaying() const;
  void crossFadeIntoSound(engine::audio::AudioClipPtr toPlay);

  virtual void OnPointerEnter() { _isPointerInside = true; }
  virtual void OnPointerExit() { _isPointerInside = false; }
  virtual void OnPointerDown() = 0;
  virtual void OnPointerUp() = 0;

  void describeFields(engine::FieldVisitor& v) override;

  std::vector<engine::Handle<UI_audio_player>> _dontPlay_ifTheyArePlaying;
  engine::Handle<DoubleAudioSource> _audioSource;
  bool _isPointerInside = false;
};

class UI_audio_Button : public UI_audio_player {
 public:
  void OnPointerDown() override {}
  void OnPointerUp() override;
  void describeFields(engine::FieldVisitor& v) override;

  engine::AssetRef<engine::DataAsset> _rndToPlayWhenPressedName;
  RandomAudioScriptableObj* _rndToPlayWhenPressed = nullptr;

 protected:
  void Awake_callback() override;
};

class UI_audio_Toggle : public UI_audio_player {
 public:
  void OnPointerDown() override {}
  void OnPointerUp() override {}
  void describeFields(engine::FieldVisitor& v) override;

  engine::AssetRef<engine::DataAsset> _toPlaySwitchingOnName;
  engine::AssetRef<engine::DataAsset> _toPlaySwitchingOffName;
  RandomAudioScriptableObj* _toPlaySwitchingOn = nullptr;
  RandomAudioScriptableObj* _toPlaySwitchingOff = nullptr;
  engine::Handle<engine::Component> _lookAtThisToggle;
  bool _isOn = false;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  void UpdateMe();
  bool toggleState() const;
  bool _registered = false;
};

}  // namespace hw
