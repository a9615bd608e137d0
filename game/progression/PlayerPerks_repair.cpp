// The perks record's repair after loading, against the perk catalogue.
#include "engine/core/log.h"
#include "game/progression/PlayerPerksManager.h"
#include "game/progression/PlayerPerks_Savable.h"

namespace hw {

// Without a catalogue instance no name is valid, and the repair would then drop every unlocked
// perk, so the catalogue must exist before a record is loaded.
bool PlayerPerks_Savable::isValid_forPlayer(const std::optional<std::string>& perk_inGameName) {
  if (!perk_inGameName || perk_inGameName->empty()) return false;
  const PlayerPerksManager* catalogue = PlayerPerksManager::instance();
  return catalogue && catalogue->getPerkType_fromInGameName(*perk_inGameName) != nullptr;
}

void PlayerPerks_Savable::OnAfterLoadFromDisk(bool& shouldResave) {
  const std::size_t before = _unlockedPerk_inGameNames.size();
  std::erase_if(_unlockedPerk_inGameNames, [](const std::string& name) {
    if (isValid_forPlayer(name)) return false;
    engine::log::warning("PlayerPerks_Savable: the unlocked perk \"" + name + "\" is unknown; dropped");
    return true;
  });
  if (_unlockedPerk_inGameNames.size() != before) shouldResave = true;

  // Runs before the slot check, so cut slots are not looked up: three slots lose the third, while
  // an empty list gains two absent ones.
  if (_equipped.size() != kSlots) {
    engine::log::warning("PlayerPerks_Savable: " + std::to_string(_equipped.size()) + " equipped slots, kept to " +
                         std::to_string(kSlots));
    _equipped.resize(kSlots);
    shouldResave = true;
  }
  // An absent or "" slot simply holds no perk; it is left as it is and does not cause a resave.
  for (auto& slot : _equipped)
    if (slot && !slot->empty() && !isValid_forPlayer(slot)) {
      engine::log::warning("PlayerPerks_Savable: the equipped perk \"" + *slot + "\" is unknown; slot emptied");
      slot = std::string();
      shouldResave = true;
    }
}

}  // namespace hw
