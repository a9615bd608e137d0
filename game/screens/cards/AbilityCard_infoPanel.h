// AbilityCard_infoPanel: the ability card window over the ability card page. It shows the
// ability's name ("Not discovered" while locked), its description with the parameter tags
// expanded for the owner, gist, cooldown, interrupt and range lines, the crafting recipe of its
// token as coloured gems with quantities, and one row per upgrade stage (five rows; a row beyond
// the ability's stages is off). Fades run on the window in unscaled time (it works while paused);
// any page change of the main scroller and its close button hide it.
//
// Abil_UpgradeData_Displayer: one upgrade row. Each frame while enabled it shows the state kept
// from its last fill (bought stage, tokens owned, unlocked, the scene's difficulty): a bought stage
// at full strength unless the scene's difficulty is below the row's index; the next stage with its
// card count (owned "/" needed, unlocked abilities only) and its upgrade button once enough tokens
// are owned. The fill reads the records; it runs when the row is shown and after any row bought a
// stage, so the frame step itself looks nothing up.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/delegate.h"
#include "engine/core/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/foundation/FastFunc.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/ui/CopyLayoutElem_dimensions.h"
#include "game/presentation/ui/GrayscaleUI_fader.h"
#include "game/progression/PlayerAbilUpgrades.h"

namespace hw {

class AbilityInfo;
class Character;

class Abil_UpgradeData_Displayer : public engine::Component {
 public:
  static constexpr float kDimmed = 0.33f;

  engine::Handle<engine::ui::Text> _sceneLvl_headerTxt, _numCards_txt, _description_txt;
  engine::Handle<engine::ui::CanvasGroup> _fadeGrp;
  engine::Handle<engine::ui::Button> _upgradeButton;
  engine::Handle<engine::audio::AudioSource> _audioSrc;
  engine::AssetRef<engine::audio::AudioClip> _abilUpgradedSound;
  int32_t _thisUpgrade_ix = -1;
  const AbilityInfo* _abilInfo_cached = nullptr;
  PlayerAbilUpgrades::Stage _upgradeData_cached;
  engine::Handle<Character> _owner_cached;

  /// Raised after any row bought a stage.
  static engine::Multicast<void()>& onSome_Displayer_upgraded();

  /// Shows the row for its stage of the ability, or switches it off when the ability has no such stage.
  void ShowUpgrade_orHide(const AbilityInfo* abilInfo, Character* owner);
  /// Writes the description and card count and takes the records' state for the frame step.
  void fill_info();
  void OnUpdate();
  void ShowUpgradeButton_orHide();
  void OnUpgradeButton_Pressed();

  /// What the last fill read (tests).
  int32_t maxBoughtIx() const { return _maxBought; }
  int32_t tokensOwned() const { return _owned; }
  int32_t tokensNeeded() const;
  bool buttonShown() const;
  bool cardCountShown() const;
  int32_t purchaseSounds() const { return _sounds; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  Callback0 updateDelegate() { return Callback0(this, &Abil_UpgradeData_Displayer::OnUpdate); }
  Callback0 fillDelegate() { return Callback0(this, &Abil_UpgradeData_Displayer::fill_info); }
  void setHeader(int kind, int32_t level);
  bool _filled = false;
  bool _registered = false;
  bool _buttonConnected = false;
  int32_t _maxBought = -1;
  int32_t _owned = 0;
  bool _unlocked = false;
  int32_t _sceneDifficulty = -1;
  int _headerKind = -1;
  int32_t _headerLevel = -1;
  int32_t _sounds = 0;
};

class AbilityCard_infoPanel : public Monobehoover {
 public:
  static constexpr float kFade = 0.15f;
  static constexpr int kRows = 5;

  engine::Handle<engine::ui::CanvasGroup> _fadeGroup;
  engine::Handle<engine::ui::Text> _name_txt, _description_txt, _gist_text, _cooldown_txt, _interrupt_txt, _range_txt;
  engine::Handle<CopyLayoutElem_dimensions> _description_cpyLayoutDims;
  engine::Handle<engine::ui::Image> _imageThumbnail;
  engine::Handle<GrayscaleUI_fader> _iconGrayscaleFader;
  engine::Handle<engine::ui::Button> _closeWindow_button;
  engine::Handle<Abil_UpgradeData_Displayer> _upgradePanel_etalon;
  /// (in the object memory: the window is built in code at the page's first update)
  engine::ObjectMemoryList<engine::Handle<Abil_UpgradeData_Displayer>> _upgradePanels;
  std::vector<engine::Handle<engine::ui::Image>> _recipieColorGems_image;
  std::vector<engine::Handle<engine::ui::Text>> _recipieNumColors_text;

  const AbilityInfo* ability_info() const { return _ability_info; }
  bool isShowing() const { return _isShowing; }
  float alpha() const;

  void DisplayInfo(const AbilityInfo* myAbilInfo, Character* abilityOwner, float fadeDuration);
  void Show(float fadeDuration);
  void Hide(float fadeDuration);

  /// The text lines of an entry, as the window writes them.
  static std::string gistName(int32_t gist);
  static std::string cooldownLine(float cooldown);
  static std::string interruptLine(float interruptPenalty);
  static std::string rangeLine(float minRange, float maxRange);

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  static engine::Sequence fade(engine::Handle<AbilityCard_infoPanel> self, float target, float duration);
  static engine::Sequence layout(engine::Handle<AbilityCard_infoPanel> self);
  void onPageChanged(engine::ui::RectTransform* prev, engine::ui::RectTransform* next);
  void fillRecipe();
  const AbilityInfo* _ability_info = nullptr;
  bool _isShowing = false;
  engine::SequenceHandle _fadeCrtn;
  engine::Handle<engine::Component> _scrollerSubscribed;
};

}  // namespace hw
