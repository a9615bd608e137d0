#include "game/presentation/ui/register_presentation_ui.h"

#include "engine/core/type_registry.h"
#include "engine/ui/register_ui.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/presentation/ui/PageScroller.h"
#include "game/presentation/ui/UI_eventSurviveForParent.h"

namespace hw {

void registerPresentationUiTypes() {
  engine::ui::registerUiTypes();
  auto& r = engine::TypeRegistry::instance();
  r.add<UI_eventSurviveForParent, engine::Component>("UI_eventSurviveForParent");
  r.add<Clickaway_panel_OnPtrDown, engine::Component>("Clickaway_panel_OnPtrDown");
  r.add<Clickaway_panel_OnPtrUp, engine::Component>("Clickaway_panel_OnPtrUp");
  r.add<RemoteUIButton, engine::Component>("RemoteUIButton");
  r.add<ScrollRectEx, engine::ui::ScrollRect>("ScrollRectEx");
  r.add<NonDrawingGraphic, engine::ui::Graphic>("NonDrawingGraphic");
  r.add<PageScroller, engine::Component>("PageScroller");
  r.add<Game_PageScroller, PageScroller>("Game_PageScroller");
  r.addEnum(typeid(PageScrollerOrientation), "PageScrollerOrientation", {{"Horizontal", 0}, {"Vertical", 1}});
}

}  // namespace hw
