/*
 * Applies the right column's stored setting through moveColumn, and lends the settings store a
 * function pointer for repeating that. The pointer leads to whichever instance is current, or does
 * nothing when there is none.
 */
#include "game/player/Offset_RightActionButton_UI.h"

#include "game/foundation/Extensions.h"
#include "game/foundation/settings/Settings.h"

namespace hw {

engine::Handle<Offset_RightActionButton_UI> Offset_RightActionButton_UI::_instance;

namespace {
// The settings store calls this when it sets the right column's default at start.
void reapplyLive() {
  if (Offset_RightActionButton_UI* o = Offset_RightActionButton_UI::instance()) o->Offset();
}
}  // namespace

void Offset_RightActionButton_UI::Awake_callback() {
  // Only an instance that wins the singleton claim installs the hook.
  if (Extensions::TrySet_SingletonInstance(this, _instance)) Settings::reapply_RightActionButtonOffset = &reapplyLive;
}

void Offset_RightActionButton_UI::Start_FirstUpdate() {
  Monobehoover::Start_FirstUpdate();
  Offset();
}

void Offset_RightActionButton_UI::OnDestroy_callback() {
  // The hook is withdrawn only if it is still this one and no live instance remains to serve it.
  if (Settings::reapply_RightActionButtonOffset == &reapplyLive && !instance())
    Settings::reapply_RightActionButtonOffset = nullptr;
  Monobehoover::OnDestroy_callback();
}

void Offset_RightActionButton_UI::Offset() { moveColumn(Settings::offsetRight_abilButton_UI(), false); }

}  // namespace hw
