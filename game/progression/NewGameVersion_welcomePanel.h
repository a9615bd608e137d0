// NewGameVersion_welcomePanel: the panel that shows once per player what is new in this version,
// at the beginning of a scene. Its preference "NewGameVersion_welcomePanel" holds the edition the
// player was offered ("2" for this version). New players (the tutorial never completed) are only
// recorded and never see it; a player who completed the tutorial and was offered an older edition
// sees it once. The panel plays its show clip in paused time; the confirm button snaps the show
// clip to its end, plays the hide clip and hides the panel when that has played.
// The scene-begin manager calls OnSceneBegan; the begin panel reads _initComplete.
#pragma once

#include "engine/animation/animation_clip.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"

namespace hw {

class NewGameVersion_welcomePanel : public Monobehoover {
 public:
  using Base = Monobehoover;
  static constexpr const char* kPanelPref = "NewGameVersion_welcomePanel";
  static constexpr const char* kPanelEdition = "2";

  /// The single panel; null before one claimed the slot on its first frame.
  static NewGameVersion_welcomePanel* instance() { return _instance.get(); }

  /// The decision taken when a scene begins: stores the current edition and answers whether the
  /// panel is to be shown now (never before the tutorial was completed once; once per edition).
  /// False, logged, without a preference store.
  static bool takeNewsOffer_atSceneBegin();

  /// Marks the start-up done and shows the panel when the decision above says so.
  void OnSceneBegan();
  /// The confirm button's handler: snaps the show clip to its end, plays the hide clip, hides the panel.
  void OnConfirmButton_Press();

  bool _initComplete = false;

  // Editor data: the animated panel (its object is what shows and hides), its two clips, the button.
  engine::Handle<AnimateEvenWhenPaused> _panelAnim;
  engine::AssetRef<engine::animation::AnimationClip> _showPanel_clip;
  engine::AssetRef<engine::animation::AnimationClip> _hidePanel_clip;
  engine::Handle<engine::ui::Button> _confirmButton;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;

 private:
  static inline engine::Handle<NewGameVersion_welcomePanel> _instance;
};

}  // namespace hw
