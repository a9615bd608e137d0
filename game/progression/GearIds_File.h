// The worn-gear file "pcgrh.dat": a dictionary from CharacterBodypart to a 32-bit unsigned loot
// storage id (0: nothing worn), in the standard dictionary form. Its holder comes with the gear.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "game/combat/CharacterBodypart.h"
#include "game/progression/KeyedEntries.h"

namespace engine::serialization {
class ObjectReader;
}

namespace hw {

using GearIds = std::vector<std::pair<CharacterBodypart, uint32_t>>;  // in insertion order

namespace GearIds_File {

/// Every body part with 0, in enumeration order.
GearIds freshIds();
/// Makes `ids` the fresh map in place (in the storage it has).
void fillFreshIds(GearIds& ids);
/// Adds the id worn on a body part; false (nothing changed) when the part has one already.
inline bool addId(GearIds& ids, CharacterBodypart bp, uint32_t id) { return addEntry(ids, bp, id); }
/// Sets the id worn on a body part, adding the part when it has none.
inline void setId(GearIds& ids, CharacterBodypart bp, uint32_t id) { setEntry(ids, bp, id); }
GearIds Deserialize(engine::serialization::ObjectReader& r);
std::vector<uint8_t> Serialize(const GearIds& ids);

}  // namespace GearIds_File
}  // namespace hw
