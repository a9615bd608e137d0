#include "game/player/Offset_RightActionButton_UI.h"

#include <glm/common.hpp>

#include "engine/core/fields.h"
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
  if (Extensions::TrySet_SingletonInstance(this, _instance)) Settings::reapply_RightActionButtonOffset = &reapplyLive;
}

void Offset_RightActionButton_UI::Start_FirstUpdate() {
  Monobehoover::Start_FirstUpdate();
  Offset();
}

void Offset_RightActionButton_UI::OnDestroy_callback() {
  if (_instance.get() == this && Settings::reapply_RightActionButtonOffset == &reapplyLive)
    Settings::reapply_RightActionButtonOffset = nullptr;
  Monobehoover::OnDestroy_callback();
}

void Offset_RightActionButton_UI::Offset() {
  const float x = glm::mix(0.0f, kMaxInward, Settings::offsetRight_abilButton_UI());
  for (engine::ui::RectTransform* rt : {footer.get(), header.get()}) {
    if (!rt) continue;
    rt->setAnchorMax({1 - x, rt->anchorMax().y});
    rt->setOffsetMin({0, 0});
    rt->setOffsetMax({0, 0});
  }
  for (const auto& w : _update_if_OffsetChanged)
    if (UI_with_OptimizedUpdates* u = w.get()) u->ManuallyUpdate();
}

void Offset_RightActionButton_UI::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "header", header);
  engine::field(v, "footer", footer);
  engine::field(v, "_update_if_OffsetChanged", _update_if_OffsetChanged);
}

}  // namespace hw
