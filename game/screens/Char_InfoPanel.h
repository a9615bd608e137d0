// Char_InfoPanel: the monster information panel. Tapping a monster's nameplate opens it for that
// character: level and name, four stat lines (health, armour, speed, haste) and a small page
// scroller with one page per ability of the character; the page in view names its ability and
// shows its description with the parameter tags expanded for that character. Reached through
// CoreUI::monster_infoPanel (as I_MonsterInfoPanel).
//
// Stat lines (written once per filling, they do not follow later changes), with usable(s) the
// current raw value through the character's level curve:
//   health  usable and max usable, halves to even, "350 / 400"
//   armour  raw "0", " (", usable x 100 "0.0", "%)"          "30 (25.0%)"
//   speed   "x", usable "0.00"                               "x1.10"
//   haste   raw "0", " (x", usable "0.00", ")"               "12 (x1.05)"
//
// Refilling first takes the old pages out of the scroller's content and destroys them, so the
// content holds only the new pages in the same step.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/foundation/FunctionPointers.h"
#include "game/foundation/GameInterfaces.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/ui/PageScroller.h"
#include "game/screens/InfoPanel.h"

namespace hw {

class AbilityInfo;
class Character;

class Char_InfoPanel : public InfoPanel, public I_MonsterInfoPanel {
 public:
  struct PageScroller_PageData {
    const AbilityInfo* abilInfo = nullptr;
    engine::Handle<engine::GameObject> page_GO_instance;
  };

  engine::Handle<engine::ui::Text> _Character_lvlText, _Character_NameText;
  /// Shows the character's portrait beside its name [opt]; hidden for a character without one.
  engine::Handle<engine::ui::Image> _portrait_img;
  engine::Handle<engine::ui::Text> _abilityNameText, _abilityDescriptionText;
  engine::Handle<engine::ui::Text> _healthStatText, _armorStatText, _speedStatText, _hasteStatText;
  engine::Handle<PageScroller> _abils_page_scroller;
  /// A live page object copied for every ability; its first child shows the ability's thumbnail.
  engine::Handle<engine::GameObject> _abilityPage_template;
  engine::Handle<engine::ui::Button> _closeEntirePanel_Button;
  std::vector<engine::Handle<engine::ui::Button>> _colorMarkButtons;
  engine::Handle<AnimateEvenWhenPaused> _entirePanel_anim;
  engine::AssetRef<engine::animation::AnimationClip> _show_entirePanel_CLIP, _hide_entirePanel_CLIP;
  ZeroArgFunctionPointer _OnOpened;
  ZeroArgFunctionPointer _OnWillClose;

  // I_MonsterInfoPanel ----------------------------------------------------------------------------
  bool isShowing() const override { return InfoPanel::isShowing(); }
  void Open() override;
  void Close() override;
  virtual void GetAndDisplayInfo_forCharacter(Character& character) override;
  Character* currShown_Character() const override;

  const std::vector<PageScroller_PageData>& pages() const { return _abilType_toPageScroller_PageData; }

  /// The four stat lines of a character (see the block comment).
  struct StatLines {
    std::string health, armor, speed, haste;
  };
  static StatLines statLines_for(const Character& character);

  void colorButtonPressed(int i);
  void OnHaveNewPage_Abil(engine::ui::RectTransform* prevCurrPage, engine::ui::RectTransform* newCurrPage);

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void ShowData(const AbilityInfo& info);
  void OnCloseButton() { Close(); }
  void playClip(const engine::AssetRef<engine::animation::AnimationClip>& clip, bool deactivateWhenDone);

  std::vector<PageScroller_PageData> _abilType_toPageScroller_PageData;
  engine::Handle<Character> _character;
  bool _listeningToPages = false;
};

}  // namespace hw
