// PauseGame_inspectMonsters: the gameplay page's pull-out pause button. Pulled fully out it pauses
// the game and shows, for a moment, the hint that pages can now be swiped; touching the pulled-out
// button again resumes and slides it back. When anything else resumes the game the button
// collapses within a frame. The tutorial can lock the button and the hint.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/text.h"
#include "game/foundation/PermissionsLock.h"
#include "game/presentation/ui/PulloutPanel.h"

namespace hw {

class PauseGame_inspectMonsters : public PulloutPanel {
 public:
  engine::Handle<engine::audio::AudioSource> _audioSource;
  engine::audio::AudioClipPtr _pausedSound, _unpausedSound;
  engine::Handle<engine::ui::Text> _swipe_hint_txt;
  PermissionsLock _allowToggle_lock;
  PermissionsMultiLock _allowShowSwipeHintText_lock;

  void PauseManual(bool isPause);
  void Show_SwipeTextHint();
  void Hide_SwipeTextHint();
  bool isExpanded() const { return _expanded; }
  /// The hint's opacity now.
  float hintOpacity() const;

  void onPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp_viaTouchHelper(const TouchInfoRef& touch) override;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void WhileDragging(float dragout_pcnt01) override;
  void onDestroyed() override;

 private:
  void UpdateByCore_whilePaused();
  /// The monster nameplates (through CoreUI) answer presses or stop answering them.
  void setNameplatesPressable(bool pressable);
  void play(const engine::audio::AudioClipPtr& clip);
  void stopHint();
  engine::Sequence showHint();
  engine::Sequence fade(float to, float seconds);

  bool _expanded = false;
  bool _registered = false;
  engine::SequenceHandle _showSwipeTextHint_crtn, _fade_swipeTextHint_crtn;
};

}  // namespace hw
