#include "game/player/Offset_LeftActionButton_UI.h"

#include <glm/common.hpp>

#include "engine/core/fields.h"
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

void Offset_LeftActionButton_UI::Offset() {
  const float x = glm::mix(0.0f, kMaxInward, Settings::offsetLeft_abilButton_UI());
  for (engine::ui::RectTransform* rt : {footer.get(), header.get()}) {
    if (!rt) continue;
    rt->setAnchorMin({x, rt->anchorMin().y});
    rt->setOffsetMin({0, 0});
    rt->setOffsetMax({0, 0});
  }
  for (const auto& w : _update_if_OffsetChanged)
    if (UI_with_OptimizedUpdates* u = w.get()) u->ManuallyUpdate();
}

void Offset_LeftActionButton_UI::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "header", header);
  engine::field(v, "footer", footer);
  engine::field(v, "_update_if_OffsetChanged", _update_if_OffsetChanged);
}

}  // namespace hw
