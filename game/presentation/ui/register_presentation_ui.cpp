/*
 * Tells the type registry about the game's UI components and enums. A component goes in with its
 * C++ type, the type it extends and a text name; an enum goes in with a table of value names and
 * numbers. One function does this as a straight run of calls, so the order of its lines is the
 * order of registration. The foundation and engine UI types go first, and a base from this folder
 * stands above the types that name it.
 */
#include "game/presentation/ui/register_presentation_ui.h"

#include "engine/core/type_registry.h"
#include "engine/ui/register_ui.h"
#include "game/foundation/register_foundation.h"
#include "game/presentation/ui/Animatable_ScrollRectDriver.h"
#include "game/presentation/ui/AspectMorpher.h"
#include "game/presentation/ui/CanvasGroupAlphaToggler.h"
#include "game/presentation/ui/CopyLayoutElem_dimensions.h"
#include "game/presentation/ui/CoreUI.h"
#include "game/presentation/ui/FlippingCard_FrontBackSwapper.h"
#include "game/presentation/ui/FloatingText.h"
#include "game/presentation/ui/FontSizeViaNeighborFontSize.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/presentation/ui/GrayscaleUI_fader.h"
#include "game/presentation/ui/SpriteScalerRelativeToAnchors.h"
#include "game/presentation/ui/gui3DaspectMorpher.h"
#include "game/presentation/ui/GridAutoStretcher.h"
#include "game/presentation/ui/GridLayoutGroupContentResizer.h"
#include "game/presentation/ui/HueShift.h"
#include "game/presentation/ui/IndentFromParentSides_Fitter.h"
#include "game/presentation/ui/KeepLayoutElem_PcntOther.h"
#include "game/presentation/ui/LayoutElem_AspectRatioFitter.h"
#include "game/presentation/ui/LayoutElementRatioKeeper.h"
#include "game/presentation/ui/ListView.h"
#include "game/presentation/ui/NumChars_toShiftPivot.h"
#include "game/presentation/ui/OffScreenUI_Cull.h"
#include "game/presentation/ui/Offset_UIAnchor_forWideScreens.h"
#include "game/presentation/ui/OptimizedAspectRatioFitter.h"
#include "game/presentation/ui/PageScroller.h"
#include "game/presentation/ui/ParamsSetter_ResponseUI.h"
#include "game/presentation/ui/PreviewImageScaler.h"
#include "game/presentation/ui/PulloutPanel.h"
#include "game/presentation/ui/PulsateUI.h"
#include "game/presentation/ui/PunchScale_theChangedText.h"
#include "game/presentation/ui/RectSizeMatcher.h"
#include "game/presentation/ui/ResponsiveUI.h"
#include "game/presentation/ui/RevertTransform.h"
#include "game/presentation/ui/ScrollRectAutoScroller.h"
#include "game/presentation/ui/SetWorldScale.h"
#include "game/presentation/ui/SpriteShatter.h"
#include "game/presentation/ui/SquezableImage.h"
#include "game/presentation/ui/TimeCore.h"
#include "game/presentation/ui/UIElementSpinToggle.h"
#include "game/presentation/ui/UI_AnimatedPlacement_inParent.h"
#include "game/presentation/ui/UI_MatchScreen_dimension.h"
#include "game/presentation/ui/UI_eventSurviveForParent.h"
#include "game/presentation/ui/Z_offsetter_rel_screenSize.h"

namespace hw {

void registerPresentationUiTypes() {
  // FloatingText and CoreUI below name Monobehoover as their base, and several types name engine
  // UI classes. None of those bases is added in this function, so they have to be registered by
  // the time these two calls are done.
  registerFoundationTypes();  // the bases first
  engine::ui::registerUiTypes();
  // Held by reference, so the additions go into the shared registry and outlast this function.
  auto& r = engine::TypeRegistry::instance();
  // Only the component base is named. The pointer handler interfaces are not passed to the
  // registry; the forwarding walk finds them with dynamic_cast instead.
  r.add<UI_eventSurviveForParent, engine::Component>("UI_eventSurviveForParent");
  r.add<Clickaway_panel_OnPtrDown, engine::Component>("Clickaway_panel_OnPtrDown");
  r.add<Clickaway_panel_OnPtrUp, engine::Component>("Clickaway_panel_OnPtrUp");
  r.add<RemoteUIButton, engine::Component>("RemoteUIButton");
  // The base named here is the engine's scroll view, not plain Component, matching the C++ parent.
  r.add<ScrollRectEx, engine::ui::ScrollRect>("ScrollRectEx");
  r.add<NonDrawingGraphic, engine::ui::Graphic>("NonDrawingGraphic");
  r.add<PageScroller, engine::Component>("PageScroller");
  // Has to stay below PageScroller, which it names as its base.
  r.add<Game_PageScroller, PageScroller>("Game_PageScroller");
  // Tweens and faders
  r.add<PulsateUI, engine::Component>("PulsateUI");
  r.add<PunchScale_theChangedText, engine::Component>("PunchScale_theChangedText");
  r.add<CanvasGroupAlphaToggler, engine::Component>("CanvasGroupAlphaToggler");
  r.add<GrayscaleUI_fader, engine::Component>("GrayscaleUI_fader");
  // Its blend factor comes from TransformsLocalPosAspectMorpher, but through a static call and not
  // by inheritance, so it may stand above that type.
  r.add<gui3DaspectMorpher, engine::Component>("gui3DaspectMorpher");
  r.add<SpriteScalerRelativeToAnchors, engine::Component>("SpriteScalerRelativeToAnchors");
  r.add<RevertTransform, engine::Component>("RevertTransform");
  r.add<FlippingCard_FrontBackSwapper, engine::Component>("FlippingCard_FrontBackSwapper");
  r.add<HueShift, engine::Component>("HueShift");
  r.add<SpriteShatter, engine::Component>("SpriteShatter");
  // Frame-budgeted layout fitters
  r.add<UI_with_OptimizedUpdates, engine::Component>("UI_with_OptimizedUpdates");
  // UI_with_OptimizedUpdates has a pure virtual OnUpdate and cannot be created itself; it is added
  // just above to serve as the base of these fitters. A new budgeted fitter names it here as well,
  // below that line.
  r.add<OptimizedAspectRatioFitter, UI_with_OptimizedUpdates>("OptimizedAspectRatioFitter");
  r.add<LayoutElem_AspectRatioFitter, UI_with_OptimizedUpdates>("LayoutElem_AspectRatioFitter");
  // The exception in this group: it is registered straight under Component.
  r.add<LayoutElementRatioKeeper, engine::Component>("LayoutElementRatioKeeper");
  r.add<KeepLayoutElem_PcntOther, UI_with_OptimizedUpdates>("KeepLayoutElem_PcntOther");
  r.add<CopyLayoutElem_dimensions, UI_with_OptimizedUpdates>("CopyLayoutElem_dimensions");
  r.add<IndentFromParentSides_Fitter, UI_with_OptimizedUpdates>("IndentFromParentSides_Fitter");
  // The name of a nested enum is written with a dot between class and enum, where C++ has two
  // colons. The numbers are typed by hand, so reordering the enumerators means changing this table
  // in the same edit, or a name would stand for another value.
  r.addEnum(typeid(LayoutElem_AspectRatioFitter::Fitting), "LayoutElem_AspectRatioFitter.Fitting",
            {{"none", 0}, {"widthControlsHeight", 1}, {"heightControlsWidth", 2}});
  // The value names are plain text, separate from the enumerators, so renaming one in C++ leaves
  // the text here as it was.
  r.addEnum(typeid(OffsetValueStrategy), "OffsetValueStrategy",
            {{"value_as_pxl", 0}, {"value_as_pcnt_ofOtherDimention", 1}, {"value_as_pcnt_ofOwnDimention", 2}});
  // Scroll and screen-visibility helpers
  r.add<UI_OffscreenDetector, engine::Component>("UI_OffscreenDetector");
  // This type and the next one both extend UI_OffscreenDetector, which therefore comes before
  // them.
  r.add<OffScreenUI_Cull, UI_OffscreenDetector>("OffScreenUI_Cull");
  r.add<ScrollRectAutoScroller, UI_OffscreenDetector>("ScrollRectAutoScroller");
  r.add<Animatable_ScrollRectDriver, engine::Component>("Animatable_ScrollRectDriver");
  r.add<UIElementSpinToggle, engine::Component>("UIElementSpinToggle");
  r.addEnum(typeid(Axis), "Axis", {{"x", 0}, {"y", 1}, {"z", 2}});
  // Pull-out panels
  r.add<PulloutPanel, engine::Component>("PulloutPanel");
  // Extends PulloutPanel, so the two lines cannot trade places.
  r.add<PulloutPanel_withHalt_andAction, PulloutPanel>("PulloutPanel_withHalt_andAction");
  // Recycling list view
  r.add<CellView, engine::Component>("CellView");
  r.add<ListView, engine::Component>("ListView");
  // Floating text, the UI access point and the clock
  r.add<FloatingText, Monobehoover>("FloatingText");
  // Like FloatingText above it, this goes under Monobehoover, while TimeCore below goes under
  // Component.
  r.add<CoreUI, Monobehoover>("CoreUI");
  r.add<TimeCore, engine::Component>("TimeCore");
  r.addEnum(typeid(FloatingText::AnimationType), "FloatingText.AnimationType",
            {{"None", 0}, {"PopIn_then_downscale", 1}});
  // Aspect morphers and responsive UI
  r.add<AspectMorpher, engine::ui::LayoutElement>("AspectMorpher");
  // The chain here has three levels: the engine's LayoutElement, then AspectMorpher, then this
  // type. Each link is named by its direct parent only.
  r.add<AnimatedAspectMorpher, AspectMorpher>("AnimatedAspectMorpher");
  r.add<RectSizeMatcher, engine::Component>("RectSizeMatcher");
  r.add<TransformsLocalPosAspectMorpher, engine::Component>("TransformsLocalPosAspectMorpher");
  r.add<gui3Dscale, engine::Component>("gui3Dscale");
  r.add<ResponsiveUI, engine::Component>("ResponsiveUI");
  r.add<ObjToggler_ResponsiveUI, engine::Component>("ObjToggler_ResponsiveUI");
  r.add<ParamsSetter_ResponseUI, engine::Component>("ParamsSetter_ResponseUI");
  // Image, sprite and placement fitters
  r.add<SquezableImage, engine::ui::Image>("SquezableImage");
  r.add<PreviewImageScaler, engine::Component>("PreviewImageScaler");
  // A budgeted type outside the fitter group above; it relies on UI_with_OptimizedUpdates having
  // been added there.
  r.add<SetWorldScale, UI_with_OptimizedUpdates>("SetWorldScale");
  // Its C++ parent is CoreStepComponent, but the registry is given Component, the same class its
  // describeFields hands on to.
  r.add<Z_offsetter_rel_screenSize, engine::Component>("Z_offsetter_rel_screenSize");
  r.add<UI_MatchScreen_dimension, engine::Component>("UI_MatchScreen_dimension");
  r.add<UI_AnimatedPlacement_inParent, engine::Component>("UI_AnimatedPlacement_inParent");
  r.add<GridAutoStretcher, engine::Component>("GridAutoStretcher");
  // Extends the engine's grid layout, so it depends on the engine UI types registered at the top.
  r.add<GridLayoutGroupContentResizer, engine::ui::GridLayoutGroup>("GridLayoutGroupContentResizer");
  r.add<NumChars_toShiftPivot, engine::Component>("NumChars_toShiftPivot");
  // Also budgeted, so the group of fitters has to stay above this one if the blocks are ever
  // moved.
  r.add<FontSizeViaNeighborFontSize, UI_with_OptimizedUpdates>("FontSizeViaNeighborFontSize");
  r.add<Offset_UIAnchor_forWideScreens, engine::Component>("Offset_UIAnchor_forWideScreens");
  r.add<Disable_UI_Mask2D_if_Editing, engine::Component>("Disable_UI_Mask2D_if_Editing");
  // Four sides numbered from 0 to 3; a side added to the enum needs its own pair here to have a
  // name in the registry.
  r.addEnum(typeid(ImageSquishSide), "ImageSquishSide",
            {{"squish_top", 0}, {"squish_bot", 1}, {"squish_left", 2}, {"squish_right", 3}});
  r.addEnum(typeid(GridLayoutGroupContentResizer::Orientation), "GridLayoutGroupContentResizer.Orientation",
            {{"WidthControllsHeight", 0}, {"HeightControllsWidth", 1}});
  r.addEnum(typeid(PageScrollerOrientation), "PageScrollerOrientation", {{"Horizontal", 0}, {"Vertical", 1}});
}

}  // namespace hw
