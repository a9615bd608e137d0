// PerkCardToken_Manager: the perk card page: two equipped perk slots (either may be empty), each
// with a close button, and one token for every other perk in rows of four beneath them, grey while
// locked. The use button of an alternative token chooses it (every token shakes); a tap on an
// equipped slot or a token moves it there (the token there, if any, takes the chosen token's
// former slot). A close button sends its perk back to the first free alternative slot (a new row
// when none is free). Built once, when the page is created.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/controls.h"
#include "engine/ui/rect_transform.h"
#include "game/screens/cards/CardTokenManager.h"
#include "game/screens/cards/PerkCardToken_UI.h"

namespace hw {

class PerkCard_infoPanel;

class PerkCardToken_Manager : public CardTokenManager {
 public:
  static PerkCardToken_Manager* instance() { return _instance.get(); }

  TokenList<PerkCardToken_UI> _equippedTokens;
  TokenList<PerkCardToken_UI> _notEquippedTokens;
  std::vector<engine::Handle<AltCurrToken_Slot_UI>> _currTokens_Slots;
  std::vector<engine::Handle<engine::ui::Button>> _currTokSlot_closeButton;
  engine::Handle<engine::ui::RectTransform> _altTokens_SlotsRows_parent;
  engine::Handle<PerkCard_infoPanel> _perk_infoPanel;

  virtual void OnUseToken(PerkCardToken_UI* tokenToUse);
  void OnSlot_clicked(AltCurrToken_Slot_UI* destinSlot);
  void OnTokenClicked(PerkCardToken_UI* token);
  void OnCurToken_CloseButton(AltCurrToken_Slot_UI* equippedSlot);
  void disableAltRow_ifInactiveSlots(engine::GameObject* altRow);
  void EnsureToken_isVisuallyUnlocked(const std::string& inGameName);
  void Make_AltTokens_SlotRow();
  PerkCardToken_UI* Make_Token(const std::string& inGameName, AltCurrToken_Slot_UI* slot, bool isEquipped);

  PerkCardToken_UI* tokenOf(const std::string& inGameName) const;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  static engine::Sequence Show_CurrPerkTokens_crtn(engine::Handle<PerkCardToken_Manager> self);
  static engine::Sequence Show_AltPerkTokens_crtn(engine::Handle<PerkCardToken_Manager> self);
  void joinSide(PerkCardToken_UI* token, AltCurrToken_Slot_UI* slot);
  static engine::Handle<PerkCardToken_Manager> _instance;
};

}  // namespace hw
