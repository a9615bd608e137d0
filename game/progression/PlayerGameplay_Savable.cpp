/*
 * Converts the saved gold to and from a serialized object graph whose root is one object with a
 * single 32-bit field, the class and field names matching on both sides.
 */
#include "game/progression/PlayerGameplay_Savable.h"

#include "engine/serialization/object_reader.h"
#include "engine/serialization/object_writer.h"
#include "game/progression/SavedRecordFormat.h"

namespace hw {

namespace es = engine::serialization;

PlayerGameplay_Savable PlayerGameplay_Savable::Deserialize(es::ObjectReader& r) {
  PlayerGameplay_Savable s;
  es::ClassRef c = r.asClass(r.root(), "PlayerGameplay_Savable");
  s._gold = r.int32(r.member(c, "_gold"));
  return s;
}

std::vector<uint8_t> PlayerGameplay_Savable::Serialize() const {
  // Static because the writer is handed its address; the values passed to w.object follow this
  // field order.
  static const es::ClassType kType{"PlayerGameplay_Savable",
                                   std::string(kGameModule_libraryName),
                                   {{"_gold", es::TypeRef::primitive(es::PrimitiveType::Int32)}}};
  es::ObjectWriter w;
  uint32_t type = w.type(&kType);
  return w.finish(w.object(type, {es::WValue::int32(_gold)}));
}

}  // namespace hw
