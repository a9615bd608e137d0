// The next-scene cards both end-of-scene panels finish with. `NextScene_3_Cards_Dealer` deals three
// cards (one per scene of the list it is given, in order), flips them face up one after another,
// waits for a tap, puts the other two away, moves the chosen one to the centre and raises
// `_on_SceneCard_clicked` with its scene. `NextScene_Card` is one card: the scene's name, its
// difficulty (shown from 1, in the difficulty's colour) and its card picture.
//
// Rules:
// - The taps are read only once all three flips have been started; when several cards were tapped
//   by then, the earliest in display order wins. A new deal starts with fresh flags.
// - A card's button takes taps only while the card waits for a choice.
// - A list of fewer than three names deals the names it has (logged); a name that is not a scene
//   of the content is left out by the panels before they deal (see dealableScenes).
// Waits are in real time; the clips play on paused-time animators (a missing clip counts as 0 s).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/core/small_function.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/foundation/FunctionPointers.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/ui/RevertTransform.h"
#include "game/scenes/flow/EndPanel_clips.h"

namespace hw {

class NextScene_Card : public engine::Component {
 public:
  engine::Handle<RevertTransform> _revertTransf_B;
  engine::Handle<AnimateEvenWhenPaused> _anim;
  end_panels::ClipPtr _flipCard_CLIP, _cardClicked_CLIP, _card_hideAsNotSelected_CLIP;
  engine::Handle<engine::ui::Text> _cardName_text;
  engine::Handle<engine::ui::Text> _cardDifficulty_text;
  engine::Handle<engine::ui::Image> _img;
  engine::Handle<engine::ui::Button> _cardButton;

  const std::string& _scene_inGameName() const { return _sceneName; }
  /// Name, difficulty in its colour and the card picture of the scene.
  void Init(const std::string& scene_inGameName);
  /// Enables the button (a tap calls `onCardClicked`) and plays the flip.
  void Anim_flipCard(engine::SmallFunction<void()> onCardClicked);
  void OnCardClicked();
  void Hide_as_nonSelected();
  /// Disables the button and records the inner layout.
  void recordAndHide();
  void revert();
  bool waitsForTap() const { return _listening; }
  /// Stops taking taps.
  void disableButton();

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onDestroyed() override;

 private:
  engine::SmallFunction<void()> _onCardClicked;
  std::string _sceneName;
  bool _listening = false;
};

struct CardClicked_info {
  std::string _sceneName;
  end_panels::ClipPtr _clipToPlay;
};

class NextScene_3_Cards_Dealer : public engine::Component {
 public:
  /// Real seconds between two flips.
  static constexpr float kFlipGap = 0.1f;

  StringArgFunctionPointer _on_SceneCard_clicked;
  engine::Handle<AnimateEvenWhenPaused> _sceneCardsHolder_anim;
  end_panels::ClipPtr _dealSceneCards_CLIP;
  std::array<engine::Handle<NextScene_Card>, 3> _sceneCards;
  std::array<engine::Handle<RevertTransform>, 3> _sceneCard_revertTransf_A;
  std::array<end_panels::ClipPtr, 3> _sceneCard_toCenter_CLIP;
  std::array<engine::Handle<engine::ui::CanvasGroup>, 3> _sceneCard_canvGrp;
  end_panels::ClipPtr _flipSelectedCard_frontToBack_CLIP;
  end_panels::ClipPtr _1st_sceneCard_fallDown_CLIP;

  void RecordTransforms_and_HideElements();
  void dealSceneCards_promptToSelect(const std::vector<std::string>& sceneNames);
  void RevertDealer_toOriginalState();

  /// The scenes of `names` that the content has, in order; the others are logged and left out.
  static std::vector<std::string> dealableScenes(const std::vector<std::string>& names);
  /// The same into `into` (its storage reused: a panel shown in play allocates nothing for it). A
  /// scene found in the content once is not looked for on the disk again.
  static void dealableScenes(const std::vector<std::string>& names, std::vector<std::string>& into);
  /// Looks for every play scene ahead (a scene load's warm-up), so the panels' first deal reads
  /// no folder.
  static void findScenesAhead();

  /// The deal waits for a tap on one of its cards.
  bool waitsForChoice() const { return _waitingForChoice; }
  NextScene_Card* card(int i) const { return i >= 0 && i < 3 ? _sceneCards[static_cast<size_t>(i)].get() : nullptr; }
  /// The scene of the last choice (empty before one).
  const std::string& chosenScene() const { return _chosen; }

  void describeFields(engine::FieldVisitor& v) override;

 private:
  engine::Sequence Chain_crtn(std::vector<std::string> names);
  engine::Sequence anims_onSelectedCard(CardClicked_info info);
  std::array<bool, 3> _clicked{};
  bool _waitingForChoice = false;
  std::string _chosen;
  engine::SequenceHandle _deal;
};

}  // namespace hw
