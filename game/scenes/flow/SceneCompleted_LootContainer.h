// SceneCompleted_LootContainer: one chest of the win panel. It holds one random draw of gems for
// the completed run (its rewards, one entry per token in the order drawn), can be peeked into once
// (the peephole then shows the colour of its strongest gem group), glows while it is the chosen
// one, and on confirmation puts its gems into the local player's craft items.
//
// Rules:
// - Peek colour: the group sums are compared in the order Yellow, Red, Purple, Green, Black,
//   White; the largest wins, an equal sum keeps the earlier group (all 0: Yellow). A gem of no
//   known group adds nothing ("some unknown group!").
// - The rewards are applied once per draw: a second ApplyRewards_toLocalPlayer before new rewards
//   are assigned adds nothing (logged). The craft items are handed to the save writer at once, so
//   a quit during the reward show keeps them.
// - The glow fades in unscaled time; a new fade starts from the alpha the last one reached.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/FunctionPointers.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/ui/RevertTransform.h"
#include "game/scenes/flow/ClassicScene_Rewards.h"
#include "game/scenes/flow/EndPanel_clips.h"

namespace hw {

class SceneCompleted_LootContainer : public engine::Component {
 public:
  static constexpr float kGlowInSeconds = 0.2f, kGlowOutSeconds = 0.3f;

  engine::Handle<engine::ui::RectTransform> _rectTransf;
  engine::Handle<engine::ui::CanvasGroup> _LootContainer_grp, _peephole_grp;
  engine::Handle<engine::ui::Image> _selectionGlow;
  engine::Handle<engine::ui::Button> _selectingButonRegion;
  engine::Handle<AnimateEvenWhenPaused> _LootContainer_animComponent, _LootSections_animComponent,
      _Peephole_animComponent;
  end_panels::ClipPtr _show_LootContainer_CLIP, _hide_LootContainer_CLIP, _rewardsRecoil_LootContainer_CLIP,
      _moveLootContainerToLeft_CLIP, _show_Peephole_CLIP, _hide_Peephole_CLIP;
  engine::Handle<engine::ui::Image> _peepholeContent_img;
  std::vector<engine::Handle<RevertTransform>> _revertTransforms;
  OneArgFunctionPointer _wasClicked;

  engine::ui::RectTransform* rectTransf() const { return _rectTransf.get(); }
  bool isPeeked() const { return _isPeeked; }
  bool isShown() const { return _shown; }
  bool rewardsApplied() const { return _applied; }

  /// The creation step, for a container whose references were set after it was made (a
  /// container built in code): hides, records and listens to its click region.
  void HideDuringAwake();
  void gotClicked();
  void AssignRewards(LootCounts rewards);
  LootCounts itemsForReward_copy() const { return _itemsForReward; }
  void ShowContainer();
  void HideContainer();
  void Hightlight_asSelected(bool isSelected);
  void Peek_whatsInside();
  void hide_peephole();
  void Move_to_leftSide();
  void playRecoil_GivingRewards();
  void ApplyRewards_toLocalPlayer();
  void Revert_toOriginalState();

  /// The group (1..6) a peek shows for these rewards.
  static int32_t strongestGroup(const LootCounts& rewards);
  float glowAlpha() const;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  engine::Sequence SelectionGlow(float target, float duration);
  void setRegion(bool on);
  bool _isPeeked = false;
  bool _shown = false;
  bool _applied = false;
  bool _listening = false;
  LootCounts _itemsForReward;
  engine::SequenceHandle _selection_crtn;
};

}  // namespace hw
