/*
 * Copies live row and token templates into a card page and hands out the slots that the tokens go
 * into. A build first polls stillWaiting once a frame, then makeAltRow appends a row, openAltSlot
 * opens its slots one by one and makeTokenObject puts a token copy into each. `_altSlot_rows` is
 * the shared state: openAltSlot looks only at its last entry, so a row must be appended before its
 * slots are opened. Failures are logged and come back as null, which callers have to check.
 */
#include "game/screens/cards/CardTokenManager.h"

#include <algorithm>

#include "engine/content/object_tree.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerKnight.h"

namespace hw {

// Pairs the trees by child index. An image is changed only when neither side has a sprite name, so
// a sprite named in content is never overwritten; at differing child counts the surplus children
// are skipped.
void keepSpritesSetInCode(const engine::GameObject& original, engine::GameObject& copy) {
  const engine::ui::Image* from = original.getComponent<engine::ui::Image>();
  engine::ui::Image* to = copy.getComponent<engine::ui::Image>();
  if (from && to && from->spriteName().empty() && to->spriteName().empty()) to->setSprite(from->sprite());
  const int n = std::min(original.childCount(), copy.childCount());
  for (int i = 0; i < n; ++i) keepSpritesSetInCode(*original.child(i), *copy.child(i));
}

void relayoutRows(engine::GameObject* container) {
  if (engine::ui::RectTransform* rt = container ? container->getComponent<engine::ui::RectTransform>() : nullptr)
    engine::ui::markLayoutForRebuild(*rt);
}

// The order matters: `recordReady` is asked last, once the knight and the inventory are known to
// exist.
bool CardTokenManager::dataReady(bool (*recordReady)()) {
  if (!PlayerKnight::instance()) return false;
  if (!Inventory::getInventory_ofLocalPlayer()) return false;
  return recordReady();
}

bool CardTokenManager::stillWaiting(const char* page, bool (*recordReady)(), int& framesWaited) {
  if (dataReady(recordReady)) return false;
  // Testing for equality, not for at least 60, keeps the message to a single one per build: the
  // counter passes 60 once, and each build owns its counter.
  if (++framesWaited == 60)
    engine::log::info(std::string(page) + ": waiting for the knight, the inventory and the record before building");
  return true;
}

engine::GameObject* CardTokenManager::makeRow(engine::GameObject* parent) {
  engine::GameObject* tmpl = _rowTemplate.get();
  if (!tmpl || !parent) {
    engine::log::error(typeName() + ": no row template or no row container; no row is made");
    return nullptr;
  }
  engine::GameObject* row = _rowCopies.copy(world(), tmpl, parent);
  if (!row) return nullptr;
  keepSpritesSetInCode(*tmpl, *row);
  row->setActive(true);
  row->transform().setLocalScale({1, 1, 1});
  row->transform().setLocalPosition({0, 0, 0});
  relayoutRows(parent);
  return row;
}

engine::GameObject* CardTokenManager::makeTokenObject(AltCurrToken_Slot_UI& slot) {
  AltCurrToken_UI* tmpl = _tokenTemplate.get();
  if (!tmpl) {
    engine::log::error(typeName() + ": no token template; no token is made");
    return nullptr;
  }
  engine::GameObject* go = _tokenCopies.copy(world(), &tmpl->gameObject(), &slot.gameObject());
  if (!go) return nullptr;
  keepSpritesSetInCode(tmpl->gameObject(), *go);
  go->setActive(true);
  return go;
}

void CardTokenManager::clearAltRows(engine::ui::RectTransform* rowsParent) {
  if (!rowsParent) return;
  engine::GameObject& p = rowsParent->gameObject();
  // Runs from the last child to the first, so the indices still to come stay valid even if a
  // destroyed child leaves its parent at once.
  for (int i = p.childCount() - 1; i >= 0; --i) world().destroy(p.child(i));
}

void CardTokenManager::makeAltRow(engine::ui::RectTransform* rowsParent) {
  engine::GameObject* row = makeRow(rowsParent ? &rowsParent->gameObject() : nullptr);
  if (!row) return;
  _altSlot_rows.emplace_back(row->getComponent<engine::ui::RectTransform>());
}

void CardTokenManager::discardToken(engine::GameObject* go, const char* page, const char* tokenType) {
  engine::log::error(std::string(page) + ": the token template carries no " + tokenType);
  if (go) world().destroy(go);
}

// For the sixth card fillAltRows has k = 5: the row was appended at k = 4 and this opens its slot
// 5 % 4 = 1. Only slots that get a card are switched on here; the others keep the state they have
// in the template.
AltCurrToken_Slot_UI* CardTokenManager::openAltSlot(int i, const char* page) {
  if (_altSlot_rows.empty() || !_altSlot_rows.back()) return nullptr;
  engine::GameObject* child = _altSlot_rows.back()->gameObject().child(i);
  AltCurrToken_Slot_UI* slot = child ? child->getComponent<AltCurrToken_Slot_UI>() : nullptr;
  if (!slot) {
    engine::log::error(std::string(page) + ": the row template has fewer than four slots");
    return nullptr;
  }
  child->setActive(true);
  return slot;
}

void CardTokenManager::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_rowTemplate", _rowTemplate);
  engine::field(v, "_tokenTemplate", _tokenTemplate);
}

}  // namespace hw
