// CraftingPage_UI: the crafting page on the screen, the content of the main scroller's crafting page
// (the "Crafting Page" template holds it). It draws and drives the page's rules (CraftingTable_UI,
// CraftTable_TokenCombiner, CraftButton), which it makes once the knight and the player's records
// are there: the rows of two token slots on the left, the table area with its tip line, the craft
// button under it with the saved gold above, the results display and the info section on the right,
// the missing-reagents window, and a layer over everything for highlighted, loose, dragged and made
// tokens.
//
// Fingers: a press on a token follows that finger; lifted without a drag it is a tap (select, then
// cycle the amount); moved by more than the UI's drag threshold while the token is highlighted it
// takes the selection out, and the token hangs under the finger until it lifts over a token of the
// same item (a stack), an empty slot, the rows' panel (a new first or last row), the table, or
// nowhere (the token is brought onto the table at the nearest of the lost-token points). Presses
// with more than two fingers down are ignored, and the page passes every drag on to the scroller,
// so two fingers still turn the pages. Animations run on unscaled time: the page works paused.
//
// Views of tokens are named by the rules' token ids and hold checked handles of their objects. The
// frame step allocates nothing unless a token, a row or a panel row appears.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/touch/TouchInfo.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"
#include "game/screens/crafting/CraftButton.h"
#include "game/screens/crafting/CraftingTable_UI.h"

namespace engine::content {
class Template;
}

namespace hw {

class CraftingPage_UI : public Monobehoover, public engine::ui::PointerDownHandler {
 public:
  // Editor data ------------------------------------------------------------------------------------
  engine::AssetRef<engine::content::Template> _tokenTemplate{"Craft Loot Token"};
  engine::AssetRef<RandomAudioScriptableObj> _incrementCount_usualSound{"craft_step_sounds"};
  engine::AssetRef<RandomAudioScriptableObj> _consumeTokens_rndSound{"craft_consume_sounds"};
  engine::AssetRef<RandomAudioScriptableObj> _produceTokens_rndSound{"craft_produce_sounds"};
  engine::AssetRef<engine::audio::AudioClip> _missingShowSound{"ui_toggle_on"};
  engine::AssetRef<engine::audio::AudioClip> _missingHideSound{"ui_toggle_off"};

  static constexpr float kSlot = 96, kGap = 12;
  static constexpr float kPanelMargin = 24, kPanelTop = 96;
  static constexpr float kPullSeconds = 0.3f, kLostLerpSeconds = 0.1f;
  static constexpr float kFadePerSecond = 9, kTipFade = 0.2f, kTipAlpha = 0.51f;
  static constexpr float kInfoFadeOut = 0.06f, kInfoFadeIn = 0.09f, kEntryScale = 1.2f, kEntryScaleSeconds = 0.15f;
  static constexpr float kDpiFallback = 96;

  static CraftingPage_UI* instance() { return _instance.get(); }

  /// Built: the rules exist and the page's objects are made.
  bool built() const { return _table != nullptr; }
  CraftingTable_UI* craftTable() const { return _table.get(); }
  CraftTable_TokenCombiner* combiner() const { return _combiner.get(); }
  CraftButton& craftButton() { return _button; }
  const std::string& craftButtonLabel() const { return _button.label(); }

  // Where things are, in screen pixels (for scripted fingers and tests) ---------------------------
  /// The centre of the token's object (false when the token has no object).
  bool tokenCentre(TokenId id, glm::vec2& out) const;
  /// The token in the slot of row `row`, column `col` (kNoToken for none).
  TokenId slotToken(int row, int col) const { return _table ? _table->slotToken({row, col}) : kNoToken; }
  /// The first token lying in a slot that holds item `item`, or kNoToken.
  TokenId slottedTokenOf(uint32_t item) const;
  glm::vec2 tableCentre() const;
  glm::vec2 craftButtonCentre() const;
  bool isInsideTable(glm::vec2 screen) const;
  /// The text objects a player reads.
  std::string tipTextShown() const;
  float tipAlpha() const;
  std::string goldTextShown() const;
  /// The results display: whether the preview shows a result (faded in), and its quantity text.
  bool resultShown() const;
  std::string resultQuantityText() const;
  /// The result entry's centre and scale (1.2 while highlighted), and what the info section shows.
  glm::vec2 resultEntryCentre() const;
  float resultEntryScale() const;
  std::string infoNameShown() const;
  /// The quantity line, "" while it is hidden (an item, not a result, is shown).
  std::string infoQuantityShown() const;
  bool missingWindowShown() const;
  /// How far the rows are scrolled up (pixels; 0 shows the first row at the top).
  float rowsScroll() const { return _scrollOffset; }
  int missingWindowRows() const { return static_cast<int>(_missingRows.size()); }

  // Input (the UI's events and the craft button's component) ------------------------------------------
  void onPointerDown(engine::ui::PointerEventData& e) override;
  void OnTouchUp_ofPress(const TouchInfoRef& touch);
  void OnTouchUp_ofResultPress(const TouchInfoRef& touch);
  void onButtonDown();
  void onButtonUp();
  void onButtonExit();

  /// The scene restarted in place: the button reads "Craft" again and the craft event loses its subscribers.
  void OnSceneRestart();

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void Update_callback() override;
  void OnDestroy_callback() override;

 private:
  struct TokenView {
    TokenId id = kNoToken;
    engine::Handle<engine::GameObject> go;
    engine::Handle<engine::ui::RectTransform> rt;
    engine::Handle<engine::ui::Text> qty, sel;
    engine::Handle<engine::ui::Image> thumb, frame;
    glm::vec2 pos{0};      ///< in the layer's pixels, while not in a slot
    glm::vec2 lerpFrom{0}, lerpTo{0};
    float lerpStart = -1;  ///< a lost token's glide to its point, or a pull into the combiner
    bool pulling = false;
    float pullDelay = 0;
    int32_t shownQty = -1, shownDrag = -1;
    bool shownHighlighted = false;
  };
  struct RowView {
    engine::Handle<engine::GameObject> go;
    engine::Handle<engine::ui::RectTransform> slots[2];
  };
  struct Press {
    TokenId token = kNoToken;
    int32_t touch = kNoTouch;
    glm::vec2 start{0};
    TokenId dragged = kNoToken;
  };

  bool readyToBuild() const;
  /// The table dropped the tokens of a replaced record (the tutorial's swaps): every token object,
  /// the press, the results, the info section, the show and the button's state go with them.
  void onRecordReplaced();
  /// The rules exist and follow the live record; false without them.
  bool live();
  void build();
  void buildLayout();
  void buildMissingWindow(engine::GameObject* root);
  float now() const;
  engine::GameObject* root() { return &gameObject(); }
  /// The screen position of the layer's lower-left corner (the page slides with the scroller).
  glm::vec2 layerOrigin() const;
  engine::ui::Rect screenRect(const engine::Handle<engine::ui::RectTransform>& rt) const;

  TokenView* viewOf(TokenId id);
  const TokenView* viewOf(TokenId id) const;
  TokenView& makeView(TokenId id, glm::vec2 layerPos);
  void destroyView(size_t ix);
  void syncRows();
  void syncViews();
  void placeView(TokenView& v, const CraftLootToken& t, float t_now);
  void ensureViewsOf(TokenId id);
  DropTarget dropTargetAt(glm::vec2 screen, TokenId dragged) const;
  void afterDrop(TokenId id, glm::vec2 screen, const DropTarget& target);
  void startCraftOrRepeat();
  void recordTablePositions();

  void updateResults(float t_now);
  void updateInfo(float t_now);
  void updateTip(float t_now);
  void updateGold();
  void updateButton();
  void updateMissingWindow();
  void showMissing(const ReagentMap& missing);
  void hideMissing();
  void checkRecordChangedElsewhere();
  void playRandom(const engine::AssetRef<RandomAudioScriptableObj>& set);
  void playItemSound(uint32_t item, bool pick);

  static inline engine::Handle<CraftingPage_UI> _instance;
  bool _claimed = false;

  std::unique_ptr<CraftingTable_UI> _table;
  std::unique_ptr<CraftTable_TokenCombiner> _combiner;
  CraftButton _button;
  bool _buttonPressedVisual = false;

  engine::ObjectMemoryList<TokenView> _views;  // (in the object memory: the page is built in code)
  std::vector<RowView> _rowViews;
  Press _press;
  // The rows' scrolling by a finger that pressed the panel (or a token that is not highlighted).
  int32_t _scrollTouch = kNoTouch;
  float _scrollStartY = 0, _scrollStartOffset = 0, _scrollOffset = 0;
  void updateScroll();
  // (in the object memory, as the page is built in code)
  engine::ObjectMemoryList<Crafting::CraftTokenAmount> _lastTable;  // the table's tokens at the last results check
  engine::ObjectMemoryList<Crafting::CraftTokenAmount> _tableNow;
  engine::ObjectMemoryList<glm::vec2> _lostPoints;  // layer pixels
  engine::ObjectMemoryList<glm::vec2> _madeTokenPoints{3, glm::vec2(0)};
  bool _layoutBuilt = false;
  TokenId _madeToken = kNoToken;
  bool _showWasRunning = false;
  bool _produceSoundPlayed = false;

  // The page's objects.
  engine::Handle<engine::ui::RectTransform> _rowsPanel, _rowsContainer, _tableArea, _layer, _buttonHolder;
  engine::Handle<engine::ui::Text> _buttonLabel, _goldText, _tipText;
  engine::Handle<engine::ui::RectTransform> _resultEntry;
  engine::Handle<engine::ui::CanvasGroup> _resultGroup, _infoGroup;
  engine::Handle<engine::ui::Image> _resultThumb;
  engine::Handle<engine::ui::Text> _resultQty, _infoName, _infoDescription, _infoQuantity;
  engine::Handle<engine::ui::RectTransform> _missingWindow, _missingRowsParent;
  std::vector<engine::Handle<engine::GameObject>> _missingRows;
  engine::Handle<engine::audio::AudioSource> _audio;
  glm::vec2 _buttonRest{0};

  // The results display.
  std::map<Crafting::LootItemGroup, int32_t> _recentReagents;
  const Crafting::CraftCombin* _combin = nullptr;
  float _resultTarget = 0;
  bool _resultFadeInAfterOut = false;
  bool _entryHighlighted = false;
  float _entryScaleFrom = 1, _entryScaleTo = 1, _entryScaleStart = -1;
  int32_t _resultPress = kNoTouch;
  std::optional<Crafting::CRSLT> _entryResult;

  // The info section: what it shows and its fade.
  enum class InfoPhase { Hidden, FadingOut, FadingIn, Shown };
  InfoPhase _infoPhase = InfoPhase::Hidden;
  uint32_t _infoItem = 0;
  std::optional<Crafting::CRSLT> _infoResult;
  TokenId _infoToken = kNoToken;
  float _infoPhaseStart = 0, _infoAlphaFrom = 0;

  // The tip line's fade.
  float _tipFrom = 0, _tipTo = 0, _tipStart = -1;
  bool _tipWanted = true;

  int32_t _goldShown = -1;
  std::string _labelShown;
};

/// The craft button's pointer events, handed to the page.
class CraftButton_UI : public engine::Component,
                       public engine::ui::PointerDownHandler,
                       public engine::ui::PointerUpHandler,
                       public engine::ui::PointerExitHandler {
 public:
  engine::Handle<CraftingPage_UI> _page;
  void onPointerDown(engine::ui::PointerEventData& e) override;
  void onPointerUp(engine::ui::PointerEventData& e) override;
  void onPointerExit(engine::ui::PointerEventData& e) override;
};

/// Registers the crafting page's component types with their editor fields.
void registerCraftPageTypes();

}  // namespace hw
