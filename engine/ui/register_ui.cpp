/*
 * Fills the type registry with the UI components and enums, pairing each C++ type with a text
 * name. One function does it all: core types first, then components with their base classes, then
 * enums with their named values.
 */
#include "engine/ui/register_ui.h"

#include "engine/core/register_types.h"
#include "engine/core/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/world_text.h"

namespace engine::ui {

// Component is the base named by many entries below but is not added here, so registerCoreTypes()
// comes first. Within the list a base stands before the types derived from it, as with Graphic
// before Image; keep that order when adding a type.
void registerUiTypes() {
  registerCoreTypes();
  auto& r = TypeRegistry::instance();
  const char* m = "Engine.UI";
  r.add<RectTransform, Component>("RectTransform", m);
  r.add<Canvas, Component>("Canvas", m);
  r.add<CanvasScaler, Component>("CanvasScaler", m);
  r.add<CanvasGroup, Component>("CanvasGroup", m);
  r.add<RectMask2D, Component>("RectMask2D", m);
  r.add<WorldText, Component>("WorldText", m);
  r.add<Graphic, Component>("Graphic", m);
  r.add<Image, Graphic>("Image", m);
  r.add<RawImage, Graphic>("RawImage", m);
  r.add<RaycastTarget, Graphic>("RaycastTarget", m);
  r.add<Text, Graphic>("Text", m);
  r.add<LayoutElement, Component>("LayoutElement", m);
  // This class and the next leave setLayoutHorizontal() and setLayoutVertical() pure virtual, so
  // neither can be instantiated. They are listed as the bases that the concrete groups name.
  // Interfaces such as LayoutController are not named as bases here.
  r.add<LayoutGroup, Component>("LayoutGroup", m);
  r.add<HorizontalOrVerticalLayoutGroup, LayoutGroup>("HorizontalOrVerticalLayoutGroup", m);
  r.add<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup>("HorizontalLayoutGroup", m);
  r.add<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup>("VerticalLayoutGroup", m);
  r.add<GridLayoutGroup, LayoutGroup>("GridLayoutGroup", m);
  r.add<ContentSizeFitter, Component>("ContentSizeFitter", m);
  r.add<AspectRatioFitter, Component>("AspectRatioFitter", m);
  r.add<Selectable, Component>("Selectable", m);
  r.add<Button, Selectable>("Button", m);
  r.add<Toggle, Selectable>("Toggle", m);
  r.add<ToggleGroup, Component>("ToggleGroup", m);
  r.add<Slider, Selectable>("Slider", m);
  r.add<ScrollRect, Component>("ScrollRect", m);
  r.add<UiSystem, Component>("UiSystem", m);

  // The numbers are literals, not taken from the enumerators, so a value added or renumbered in an
  // enum must be repeated here by hand.
  r.addEnum(typeid(RenderMode), "RenderMode", {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}});
  r.addEnum(typeid(ScaleMode), "ScaleMode", {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
  r.addEnum(typeid(Image::Type), "Image.Type", {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}});
  r.addEnum(typeid(Image::FillMethod), "Image.FillMethod",
            {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});
  // Values run row by row, three columns to a row: LowerCenter is row 2, column 1, so 2 * 3 + 1 =
  // 7.
  r.addEnum(typeid(TextAnchor), "TextAnchor",
            {{"UpperLeft", 0},
             {"UpperCenter", 1},
             {"UpperRight", 2},
             {"MiddleLeft", 3},
             {"MiddleCenter", 4},
             {"MiddleRight", 5},
             {"LowerLeft", 6},
             {"LowerCenter", 7},
             {"LowerRight", 8}});
  r.addEnum(typeid(HorizontalWrap), "HorizontalWrapMode", {{"Wrap", 0}, {"Overflow", 1}});
  r.addEnum(typeid(VerticalWrap), "VerticalWrapMode", {{"Truncate", 0}, {"Overflow", 1}});
  // Adding 1 selects the right side and adding 2 the lower one, so LowerRight is 3.
  r.addEnum(typeid(GridLayoutGroup::Corner), "GridLayoutGroup.Corner",
            {{"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3}});
  // The registered name ends in Axis while the C++ enum is StartAxis; the two are independent, and
  // renaming the enum leaves this text unchanged.
  r.addEnum(typeid(GridLayoutGroup::StartAxis), "GridLayoutGroup.Axis", {{"Horizontal", 0}, {"Vertical", 1}});
  r.addEnum(typeid(GridLayoutGroup::Constraint), "GridLayoutGroup.Constraint",
            {{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}});
  r.addEnum(typeid(ContentSizeFitter::FitMode), "ContentSizeFitter.FitMode",
            {{"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2}});
  r.addEnum(
      typeid(AspectRatioFitter::AspectMode), "AspectRatioFitter.AspectMode",
      {{"None", 0}, {"WidthControlsHeight", 1}, {"HeightControlsWidth", 2}, {"FitInParent", 3}, {"EnvelopeParent", 4}});
  r.addEnum(typeid(Slider::Direction), "Slider.Direction",
            {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
  r.addEnum(typeid(ScrollRect::MovementType), "ScrollRect.MovementType",
            {{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});
}

}  // namespace engine::ui
