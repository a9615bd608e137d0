/*
 * Drives the local player's inventory from a scene component: creation registers two callbacks
 * with Core and then initialises the inventory, and destruction unregisters both.
 */
#include "game/progression/PlayerInventory_InitAndUpdate.h"

#include "engine/core/log.h"
#include "game/foundation/Core.h"
#include "game/progression/Inventory.h"

namespace hw {

void PlayerInventory_InitAndUpdate::onCreated() {
  // The inventory is looked up on every call, so a frame without one does nothing.
  _update = Callback0::lambda(this, [] {
    if (Inventory* inv = Inventory::getInventory_ofLocalPlayer()) inv->UpdateMe();
  });
  _lateUpdate = Callback0::lambda(this, [] {
    if (Inventory* inv = Inventory::getInventory_ofLocalPlayer()) inv->LateUpdateMe();
  });
  Core::registerForUpdate(_update);
  Core::register_forLateUpdate(_lateUpdate);
  if (Inventory* inv = Inventory::getInventory_ofLocalPlayer())
    inv->InitMe_duringInventoryAwake();
  else
    engine::log::error("PlayerInventory_InitAndUpdate: no inventory; the player's records are not loaded");
}

void PlayerInventory_InitAndUpdate::onDestroyed() {
  // The callbacks are kept as members so that the registered ones can be handed back here.
  Core::unregisterForUpdate(_update);
  Core::unregister_LateUpdate(_lateUpdate);
}

}  // namespace hw
