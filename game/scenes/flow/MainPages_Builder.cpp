/*
 * Builds the sliding main screen as one object tree: a root canvas, an inactive viewport, a
 * content rectangle in it and four pages side by side in the content. The order of `kPages` must
 * match `PageIndex`, because one index picks a page's look, its anchors and its slot among the
 * scroller's pages. The scroller's fields are filled before the viewport is activated, and only
 * then does `build` check which scroller became the instance.
 */
#include "game/scenes/flow/MainPages_Builder.h"

#include <array>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/scenes/flow/UiBuild.h"

namespace hw::main_pages {

namespace {

using engine::Color;
using engine::GameObject;
using engine::ui::RectTransform;

struct PageLook {
  const char* name;
  Color backdrop;  ///< alpha 0: no backdrop (the field shows)
};

// Dark, slightly different tints, so a player can tell the pages apart while they slide.
constexpr std::array<PageLook, kPageCount> kPages = {{
    {"Shop Page", Color(0.10f, 0.08f, 0.06f, 1)},
    {"Crafting Page", Color(0.07f, 0.08f, 0.10f, 1)},
    {"Gameplay Page", Color(0, 0, 0, 0)},
    {"Abilities Page", Color(0.06f, 0.09f, 0.08f, 1)},
}};

}  // namespace

Game_PageScroller* build(engine::World& w, std::string_view swipeSounds) {
  engine::ui::UiSystem& ui = engine::ui::UiSystem::ensure(w);
  GameObject* canvasGo = w.createObject("Main Pages");
  canvasGo->addComponent<RectTransform>()->setSizeDelta(
      {static_cast<float>(w.screenWidth), static_cast<float>(w.screenHeight)});
  canvasGo->addComponent<engine::ui::Canvas>()->sortingOrder = kSortingOrder;
  ui.refreshCanvases();

  // The viewport is built inactive: the scroller's creation step reads its fields.
  RectTransform* viewport = ui_build::stretch(w, "Page Viewport", canvasGo, false);
  RectTransform* content = ui_build::stretch(w, "Page Content", &viewport->gameObject());
  std::array<RectTransform*, kPageCount> pages{};
  for (int i = 0; i < kPageCount; ++i) {
    const PageLook& look = kPages[static_cast<size_t>(i)];
    auto* page = w.createObject(look.name, &content->gameObject())->addComponent<RectTransform>();
    const float f = static_cast<float>(i);
    // Anchors are fractions of the content, so page i starts i content widths to the right: the
    // gameplay page (2) spans 2 to 3, which is 3840 to 5760 on a content 1920 wide. The zero
    // offsets below make each page exactly as large as the content.
    page->setAnchors({f, 0}, {f + 1, 1});
    page->setOffsetMin({0, 0});
    page->setOffsetMax({0, 0});
    if (look.backdrop.a > 0)
      ui_build::image(ui_build::stretch(w, "Backdrop", &page->gameObject())->gameObject(), look.backdrop, true);
    pages[static_cast<size_t>(i)] = page;
  }

  GameObject& vgo = viewport->gameObject();
  auto* source = vgo.addComponent<engine::audio::AudioSource>();
  auto* scroller = vgo.addComponent<Game_PageScroller>();
  scroller->_orientation = PageScrollerOrientation::Horizontal;
  scroller->_contentObject = content;
  scroller->_lerpDuration = kGlideSeconds;
  scroller->_shopPage = pages[kShop];
  scroller->_craftingPage = pages[kCrafting];
  scroller->_mainGameplayPage = pages[kGameplay];
  scroller->_abilitiesPage = pages[kAbilities];
  scroller->_defaultPage = pages[kGameplay];
  scroller->_swipePage_sound.name = swipeSounds;
  scroller->_audioSrc = source;
  vgo.setActive(true);
  // This check has to follow the activation, when the scroller's creation step runs. Another
  // instance here means the place was already taken, so the caller gets null.
  if (Game_PageScroller::instance() != scroller) return nullptr;
  // On the gameplay page from the first drawn frame (the scroller's own start waits a frame).
  scroller->UpdateInEditorSceneView();
  return scroller;
}

}  // namespace hw::main_pages
