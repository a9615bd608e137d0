// UI sound players: UI_audio_player (abstract) plays a clip through its DoubleAudioSource unless
// a listed player is still sounding; UI_audio_Button sounds on a release inside it;
// UI_audio_Toggle sounds whenever the watched toggle changes state.
//
// The players are pointer enter / exit / down / up handlers of the engine UI, so the UiSystem
// delivers a finger's events to them like to any other control: they take presses on their
// object (a player sits on the object of the button or toggle it voices). Each engine event
// goes to the player's operation of the same name (OnPointerEnter ... OnPointerUp).
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/data_asset.h"
#include "engine/core/fields.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "game/foundation/FastFunc.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/anim/DoubleAudioSource.h"

namespace hw {

class RandomAudioScriptableObj;

class UI_audio_player : public Monobehoover,
                        public engine::ui::PointerEnterHandler,
                        public engine::ui::PointerExitHandler,
                        public engine::ui::PointerDownHandler,
                        public engine::ui::PointerUpHandler {
 public:
  bool isPlaying() const;
  void crossFadeIntoSound(engine::audio::AudioClipPtr toPlay);

  virtual void OnPointerEnter() { _isPointerInside = true; }
  virtual void OnPointerExit() { _isPointerInside = false; }
  virtual void OnPointerDown() = 0;
  virtual void OnPointerUp() = 0;

  // Engine UI events.
  void onPointerEnter(engine::ui::PointerEventData&) final { OnPointerEnter(); }
  void onPointerExit(engine::ui::PointerEventData&) final { OnPointerExit(); }
  void onPointerDown(engine::ui::PointerEventData&) final { OnPointerDown(); }
  void onPointerUp(engine::ui::PointerEventData&) final { OnPointerUp(); }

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
  /// The toggle it watches; when none is set, the toggle on its own object (taken before the
  /// first frame). Without a toggle it stays silent.
  engine::Handle<engine::ui::Toggle> _lookAtThisToggle;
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
