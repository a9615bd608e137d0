/*
 * Looks up the text on its own object once at creation, then on each OnUpdate call scales the
 * reference's current size into it.
 */
#include "game/presentation/ui/FontSizeViaNeighborFontSize.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"

namespace hw {

void FontSizeViaNeighborFontSize::onCreated() {
  _ownText = engine::Handle<engine::ui::Text>(gameObject().getComponent<engine::ui::Text>());
  UI_with_OptimizedUpdates::onCreated();
}

void FontSizeViaNeighborFontSize::OnUpdate() {
  engine::ui::Text* ref = _referenceText.get();
  engine::ui::Text* own = _ownText.get();
  if (!ref || !own) return;
  // The cast drops the fraction: a reference size of 25 with a share of 0.5 gives 12.5, stored as
  // 12.
  own->fontSize = static_cast<int>(ref->fontSize * _percentage_of_referenced_txt);
}

void FontSizeViaNeighborFontSize::describeFields(engine::FieldVisitor& v) {
  UI_with_OptimizedUpdates::describeFields(v);
  engine::field(v, "_referenceText", _referenceText);
  engine::field(v, "_percentage_of_referenced_txt", _percentage_of_referenced_txt);
}

}  // namespace hw
