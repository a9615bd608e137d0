// CardTokenManager: the base of the two card pages (abilities and perks): the row and token
// templates (live objects copied for each row and token), the chosen token waiting for its swap
// partner, the event raised after every completed swap or move, and the wobble of a set of tokens.
//
// Both pages build once the knight, its inventory and the page's record are there: each build
// waits frame by frame until they are (it never builds on missing data, and logs once while it
// waits for more than a second).
#pragma once

#include <string>
#include <vector>

#include "engine/content/build_plan.h"
#include "engine/core/delegate.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/foundation/Monobehoover.h"
#include "game/screens/cards/AltCurrToken_UI.h"

namespace hw {

/// A page's list of tokens: in the object memory, as the pages are built in code in a scene's
/// first frames.
template <class T>
using TokenList = engine::ObjectMemoryList<engine::Handle<T>>;

/// Adds `h` to `set` unless it is there; removes `h` from `set`.
template <class T>
void addToSet(TokenList<T>& set, T* t) {
  for (const auto& h : set)
    if (h.get() == t) return;
  set.emplace_back(t);
}
template <class T>
void removeFromSet(TokenList<T>& set, T* t) {
  std::erase_if(set, [t](const engine::Handle<T>& h) { return h.get() == t; });
}
template <class T>
bool inSet(const TokenList<T>& set, const T* t) {
  for (const auto& h : set)
    if (h.get() == t) return true;
  return false;
}

class CardTokenManager : public Monobehoover {
 public:
  /// One row of alternative slots: a live object whose children are four slots (copied per row).
  engine::Handle<engine::GameObject> _rowTemplate;
  /// The token copied for each card.
  engine::Handle<AltCurrToken_UI> _tokenTemplate;
  engine::Handle<AltCurrToken_UI> _wanted_use_token;
  /// Raised after every completed swap or move.
  engine::Multicast<void(AltCurrToken_UI*, AltCurrToken_UI*)> onTokenEquipped;
  /// The rows of alternative slots made so far, in order (four slots each).
  engine::ObjectMemoryList<engine::Handle<engine::ui::RectTransform>> _altSlot_rows;

  AltCurrToken_UI* wantedUseToken() const { return _wanted_use_token.get(); }
  /// True once both builds (the equipped tokens and the alternative rows) have run.
  bool built() const { return _equippedBuilt && _altBuilt; }

  /// Starts (isShake) or ends the wobble of every live token of the list.
  template <class T>
  static void ShakeTokens(const TokenList<T>& tokens, bool isShake) {
    for (const auto& h : tokens)
      if (T* t = h.get()) isShake ? t->ShakeLaunch() : t->ShakeEnd();
  }
  template <class T>
  static void ShakeTokens(const std::vector<T*>& tokens, bool isShake) {
    for (T* t : tokens)
      if (t) isShake ? t->ShakeLaunch() : t->ShakeEnd();
  }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  /// True when this page is the one instance (a second page stays idle).
  bool _isTheInstance = false;
  bool _equippedBuilt = false;
  bool _altBuilt = false;

  /// True once the knight, its inventory and (through `recordReady`) the page's record are there.
  static bool dataReady(bool (*recordReady)());
  /// One frame of a build's wait: true while the data is not ready (the build waits a frame and
  /// asks again); logs once when a build has waited a second.
  static bool stillWaiting(const char* page, bool (*recordReady)(), int& framesWaited);
  /// A copy of the row template inside `parent`, at scale 1 and position 0; null (logged) without
  /// a template or parent.
  engine::GameObject* makeRow(engine::GameObject* parent);
  /// A copy of the token template inside `slot`; null (logged) without a template.
  engine::GameObject* makeTokenObject(AltCurrToken_Slot_UI& slot);
  /// Destroys every row left beneath `rowsParent` by an earlier build. Null is ignored.
  void clearAltRows(engine::ui::RectTransform* rowsParent);
  /// Appends a copy of the row template beneath `rowsParent` to `_altSlot_rows` (nothing, logged,
  /// without a template or parent).
  void makeAltRow(engine::ui::RectTransform* rowsParent);
  /// A token of type T copied from the token template into `slot`; null without a slot, and null
  /// (logged, the copy destroyed) when the template carries no T.
  template <class T>
  T* makeCardToken(AltCurrToken_Slot_UI* slot, const char* page, const char* tokenType) {
    if (!slot) return nullptr;
    engine::GameObject* go = makeTokenObject(*slot);
    T* t = go ? go->getComponent<T>() : nullptr;
    if (!t) discardToken(go, page, tokenType);
    return t;
  }
  /// Puts one token per name into the alternative rows in order, four to a row (a new row beneath
  /// `rowsParent` every fourth), each made by `makeToken(name, slot)` and grey unless
  /// `isUnlocked(name)`; every token made joins `into`. Stops (logged) when a row or token cannot
  /// be made.
  template <class T, class MakeToken, class IsUnlocked>
  void fillAltRows(const char* page, const engine::ObjectMemoryList<const std::string*>& names,
                   engine::ui::RectTransform* rowsParent, MakeToken makeToken, IsUnlocked isUnlocked,
                   TokenList<T>& into) {
    for (size_t k = 0; k < names.size(); ++k) {
      if (k % 4 == 0) makeAltRow(rowsParent);
      AltCurrToken_Slot_UI* slot = openAltSlot(static_cast<int>(k % 4), page);
      if (!slot) return;
      T* t = makeToken(*names[k], slot);
      if (!t) return;
      setGreyAtOnce(t->_iconGrayscaleFader.get(), isUnlocked(*names[k]) ? 0.0f : 0.9f);
      addToSet(into, t);
    }
  }
  /// Room for `cards` cards: their tokens in `equipped` and `notEquipped`, the rows they fill and
  /// the names of the alternative ones, so the page's rebuilds take none.
  template <class T>
  void keepRoomForCards(size_t cards, TokenList<T>& equipped, TokenList<T>& notEquipped) {
    equipped.reserve(cards);
    notEquipped.reserve(cards);
    _altSlot_rows.reserve(cards / 4 + 1);
    _altNames.reserve(cards);
  }
  /// Cards the page keeps room for at the least (the catalogues hold a few dozen).
  static constexpr size_t kCardsRoom = 32;
  /// The names of the alternative cards being shown (pointing into the catalogue), kept.
  engine::ObjectMemoryList<const std::string*> _altNames;

 private:
  /// Logs that the token template carries no `tokenType` and destroys the copy `go` (if any).
  void discardToken(engine::GameObject* go, const char* page, const char* tokenType);
  /// Slot `i` of the last alternative row, switched on; null when there is no row, or (logged)
  /// when the row has no such slot.
  AltCurrToken_Slot_UI* openAltSlot(int i, const char* page);

  // The row and token templates are made in code and stay as they are: each is recorded once.
  engine::content::LiveCopies _rowCopies, _tokenCopies;
};

/// Gives every image of `copy` the sprite of the image at the same place in `original` (a copied
/// tree keeps sprites named in content, not those set in code). Both trees must have one shape.
void keepSpritesSetInCode(const engine::GameObject& original, engine::GameObject& copy);
/// Lays the rows of an alternative container out again after a row came, went on or went off.
void relayoutRows(engine::GameObject* container);

}  // namespace hw
