#include "game/screens/cards/CardTokenManager.h"

#include "engine/content/object_tree.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerKnight.h"

namespace hw {

bool CardTokenManager::dataReady(bool (*recordReady)()) {
  if (!PlayerKnight::instance()) return false;
  if (!Inventory::getInventory_ofLocalPlayer()) return false;
  return recordReady();
}

bool CardTokenManager::stillWaiting(const char* page, bool (*recordReady)(), int& framesWaited) {
  if (dataReady(recordReady)) return false;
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
  engine::GameObject* row = engine::content::instantiateCopy(world(), tmpl, parent);
  if (!row) return nullptr;
  row->setActive(true);
  row->transform().setLocalScale({1, 1, 1});
  row->transform().setLocalPosition({0, 0, 0});
  return row;
}

engine::GameObject* CardTokenManager::makeTokenObject(AltCurrToken_Slot_UI& slot) {
  AltCurrToken_UI* tmpl = _tokenTemplate.get();
  if (!tmpl) {
    engine::log::error(typeName() + ": no token template; no token is made");
    return nullptr;
  }
  engine::GameObject* go = engine::content::instantiateCopy(world(), &tmpl->gameObject(), &slot.gameObject());
  if (go) go->setActive(true);
  return go;
}

void CardTokenManager::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_rowTemplate", _rowTemplate);
  engine::field(v, "_tokenTemplate", _tokenTemplate);
}

}  // namespace hw
