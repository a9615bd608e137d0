// AbilCardToken_Manager: the ability card page. One token per equipped ability in a fixed row of
// eight (slot i is index i of the abilities record's equipped list: button k shows 2k in front and
// 2k + 1 behind), and one token for every other player ability in rows of four beneath it, grey
// while locked. A swap is two steps: the use button of a token (the chosen one) sets the others
// shaking; a tap on an unlocked token swaps the two; a token landing in the equipped row is
// equipped at that slot's index.
//
// After a swap the action buttons are told which ability was actually unequipped (none when both
// tokens stay on their side) and which was equipped, then `onTokenEquipped` is raised with
// (clicked, chosen). The record is told first, at each move into an equipped slot.
// An equipped name the catalogue lacks (or an empty slot) leaves its slot without a token.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "game/screens/cards/AbilCardToken_UI.h"
#include "game/screens/cards/CardTokenManager.h"

namespace hw {

class AbilityInfo;
class AbilityCard_infoPanel;

class AbilCardToken_Manager : public CardTokenManager {
 public:
  static AbilCardToken_Manager* instance() { return _instance.get(); }

  TokenList<AbilCardToken_UI> _equippedTokens;
  TokenList<AbilCardToken_UI> _notEquippedTokens;
  engine::Handle<engine::ui::RectTransform> _currAbils_Slots_parent;
  engine::Handle<engine::ui::RectTransform> _altAbils_SlotsRows_parent;
  engine::Handle<AbilityCard_infoPanel> _abil_infoPanel;

  /// Who hears a swap in place of the action buttons (tests); empty: the scene's action buttons.
  std::function<void(const AbilityInfo* unequipped, const AbilityInfo* equipped)> _tellActionButtons;

  /// Destroys every token and starts both builds again (`built()` is false until both have run).
  void ReInit();
  virtual void OnUseToken(AbilCardToken_UI* tokenToUse);
  void OnTokenClicked(AbilCardToken_UI* clickedToken);
  void EnsureToken_isVisuallyUnlocked(const std::string& inGameName);
  void Make_AltTokens_SlotRow();
  AbilCardToken_UI* Make_Token(const std::string& inGameName, AltCurrToken_Slot_UI* slot, bool isEquipped);

  /// The token of that ability, or null.
  AbilCardToken_UI* tokenOf(const std::string& inGameName) const;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  static engine::Sequence Show_CurrAbilTokens_crtn(engine::Handle<AbilCardToken_Manager> self);
  static engine::Sequence Show_AltAbilTokens_crtn(engine::Handle<AbilCardToken_Manager> self);
  void bookkeepMove(AbilCardToken_UI* token, AltCurrToken_Slot_UI* slot);
  void destroyTokens();
  static engine::Handle<AbilCardToken_Manager> _instance;
};

}  // namespace hw
