/*
 * Applies the left column's stored setting through moveColumn, once at the first update and again
 * on each call of Offset(). The setting is read anew every time, so callers must store a new value
 * first.
 */
#include "game/player/Offset_LeftActionButton_UI.h"

#include "game/foundation/Extensions.h"
#include "game/foundation/settings/Settings.h"

namespace hw {

engine::Handle<Offset_LeftActionButton_UI> Offset_LeftActionButton_UI::_instance;

void Offset_LeftActionButton_UI::Awake_callback() { Extensions::TrySet_SingletonInstance(this, _instance); }

void Offset_LeftActionButton_UI::Start_FirstUpdate() {
  Monobehoover::Start_FirstUpdate();
  Offset();
}

void Offset_LeftActionButton_UI::OnDestroy_callback() { Monobehoover::OnDestroy_callback(); }

void Offset_LeftActionButton_UI::Offset() { moveColumn(Settings::offsetLeft_abilButton_UI(), true); }

}  // namespace hw
