/*
 * Drives one load screen from its fade-in to the end of its root object. Launch starts
 * switchSequence, which covers the old scene and hands the switch to the loader; the loader then
 * calls back with progress, before activation and after it, and the last callback starts
 * closingSequence. Fades and the artwork drift run as separate sequences beside these two. The
 * screen must outlive the scene it started in, so its own object is passed to the loader as the
 * root to keep.
 */
#include "game/scenes/flow/LoadScreen_InterScenes_Panel.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/scenes/flow/LoadScene_del_Objects.h"
#include "game/scenes/flow/LoadScreenHints_Manager.h"
#include "game/scenes/flow/LoadScreen_Ui.h"
#include "game/scenes/flow/Loadbar_SmoothStretching.h"
#include "game/scenes/flow/SceneLoading_Resources.h"

namespace hw {

void LoadScreen_InterScenes_Panel::onCreated() {
  LoadScreen_InterScenes::onCreated();
  // The body comes back as raw pointers; they are turned into handles here, so later frames can
  // find out that a part is gone.
  load_screen_ui::Body body = load_screen_ui::build(gameObject());
  _panel_canvas = engine::Handle<engine::GameObject>(body.canvas);
  _panel_group = engine::Handle<engine::ui::CanvasGroup>(body.group);
  _artwork = engine::Handle<engine::ui::Image>(body.artwork);
  _hintsManager = engine::Handle<LoadScreenHints_Manager>(body.hints);
  _loadBar = engine::Handle<Loadbar_SmoothStretching>(body.bar);
  _ourRootGO_toSurive = engine::Handle<engine::GameObject>(&gameObject());
  // The loader receives the address of _onProgress, so the listener is added once here and serves
  // each launch.
  _onProgress.add(engine::Delegate<void(float)>(this, &LoadScreen_InterScenes_Panel::OnProgress_whileLoading));
  setPanelAlpha(0);
  body.canvas->setActive(false);
}

void LoadScreen_InterScenes_Panel::setPanelAlpha(float a) {
  if (engine::ui::CanvasGroup* g = _panel_group.get()) g->alpha = std::clamp(a, 0.0f, 1.0f);
}

bool LoadScreen_InterScenes_Panel::Launch(const std::string& destinationScene) {
  if (engine::GameObject* canvas = _panel_canvas.get()) canvas->setActive(true);
  // Ends the fades, drift and switch steps of an earlier launch, which would otherwise work on the
  // same panel.
  stopAllSequences();
  _destination = destinationScene;
  _showing = true;
  startSequence(switchSequence(destinationScene));
  // True means that the sequence has started. Whether the loader accepts the scene is known only
  // some frames later, inside switchSequence.
  return true;
}

engine::Sequence LoadScreen_InterScenes_Panel::fadePanel(float to, float seconds) {
  // Fading from the current opacity lets a fade-out begin wherever the fade-in stands. The
  // division below needs seconds above zero.
  const float from = _panel_group.get() ? _panel_group->alpha : 0.0f;
  const double start = world().clock().realtimeSinceStartup;
  while (true) {
    const float k = static_cast<float>((world().clock().realtimeSinceStartup - start) / seconds);
    if (k >= 1.0f) break;
    setPanelAlpha(from + (to - from) * k);
    co_await engine::NextFrame{};
  }
  setPanelAlpha(to);
}

engine::Sequence LoadScreen_InterScenes_Panel::scrollArtwork() {
  engine::ui::Image* art = _artwork.get();
  auto* rt = art ? art->gameObject().getComponent<engine::ui::RectTransform>() : nullptr;
  if (!rt) co_return;
  // A little wider than the screen, so the drift never shows an edge.
  rt->setOffsetMin({-kArtScrollPixels, 0});
  rt->setOffsetMax({kArtScrollPixels, 0});
  const double start = world().clock().realtimeSinceStartup;
  while (true) {
    // The position runs from 80 * 0.5 = 40 to 80 * (0.5 - 1) = -40 pixels. The picture reaches 80
    // pixels past each side, so at least 40 remain. The cap at 1 makes the last step land exactly
    // on the end.
    const float k = std::min(1.0f, static_cast<float>((world().clock().realtimeSinceStartup - start) / kArtScrollSeconds));
    // Looked up again each frame, since the image may disappear between two frames.
    if (engine::ui::RectTransform* r = _artwork.get() ? _artwork->gameObject().getComponent<engine::ui::RectTransform>()
                                                      : nullptr)
      r->setAnchoredPosition({kArtScrollPixels * (0.5f - k), 0});
    if (k >= 1.0f) break;
    co_await engine::NextFrame{};
  }
}

// The name is taken by value because the coroutine still needs it after Launch has returned.
engine::Sequence LoadScreen_InterScenes_Panel::switchSequence(std::string destinationScene) {
  // 1. Page swiping stops; the destination's picture; the hint hidden; the fade-in.
  Game_PageScroller::STATIC_isLoading_dontScroll = true;
  if (engine::ui::Image* art = _artwork.get()) {
    SceneLoading::SceneLoading_Resources* pictures = SceneLoading::SceneLoading_Resources::instance();
    art->setSprite(pictures ? pictures->get_loadscreenSprite(destinationScene) : nullptr);
    if (!art->sprite()) art->color = engine::Color(0.18f, 0.2f, 0.24f, 1);  // no picture: a plain backdrop
  }
  startSequence(scrollArtwork());
  if (LoadScreenHints_Manager* hints = _hintsManager.get()) hints->Hide_instantly();
  // fadePanel reads its starting opacity from the group, so the zero must be set first.
  setPanelAlpha(0);
  startSequence(fadePanel(1, kFadeInSeconds));
  // Waits 0.375 of the 0.5 seconds, so the next steps begin while the fade is still finishing.
  co_await engine::WaitRealtimeSeconds{0.75f * kFadeInSeconds};

  // 2. and 3. The records get ready; two frames.
  tell_beforeLoadNextScene();
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};

  // 4. The hints and the switch. (The player camera carries no audio listener, depth switch or
  // lens flare in this engine, so there is nothing to strip from it.)
  if (LoadScreenHints_Manager* hints = _hintsManager.get()) hints->Begin_ShowingHints(false);
  LoadScene_del_Objects* loader = LoadScene_del_Objects::instance();
  if (!loader) {
    engine::log::error("LoadScreen_InterScenes: there is no scene loader; \"" + destinationScene + "\" is not loaded");
    co_return;
  }
  // A false result can mean that the loader was busy or that it refused the request; this value
  // tells the two apart. When it was busy, the screen stays up, as the running switch still has to
  // finish.
  const bool wasLoading = loader->isLoading();
  // The old scene is unloaded inside this call, and the loader keeps the root before that. The
  // callbacks hold handles instead of this, so they do nothing if the screen is gone by then.
  const bool started = loader->loadAdditive_then_del_objects(
      {destinationScene}, _ourRootGO_toSurive.get(), &_onProgress,
      [h = engine::Handle<LoadScreen_InterScenes_Panel>(this)](const std::vector<engine::Scene*>& s) {
        if (LoadScreen_InterScenes_Panel* self = h.get()) self->OnAllScenes_willActivate(s);
      },
      [h = engine::Handle<LoadScreen_InterScenes_Panel>(this)](const std::vector<engine::Scene*>& s) {
        if (LoadScreen_InterScenes_Panel* self = h.get()) self->OnAllScenesLoaded(s);
      });
  if (!started && !wasLoading) {
    // Refused (logged by the loader): the player stays in this scene, so the screen goes again.
    if (LoadScreenHints_Manager* hints = _hintsManager.get()) hints->Stop_ShowingHints();
    // The fade runs beside this sequence, so the wait of equal length is what delays hiding the
    // canvas. The root is not destroyed here, and the screen can be launched again.
    startSequence(fadePanel(0, kFadeOutSeconds));
    co_await engine::WaitRealtimeSeconds{kFadeOutSeconds};
    if (engine::GameObject* canvas = _panel_canvas.get()) canvas->setActive(false);
    Game_PageScroller::STATIC_isLoading_dontScroll = false;
    _showing = false;
  }
}

void LoadScreen_InterScenes_Panel::OnProgress_whileLoading(float progress01) {
  // The value is passed on unclamped: for one scene it starts near 0.556 and can end near 1.056.
  if (Loadbar_SmoothStretching* bar = _loadBar.get()) bar->Lerp(progress01);
}

void LoadScreen_InterScenes_Panel::OnAllScenes_willActivate(const std::vector<engine::Scene*>&) {
  // The loader makes this call one frame before it lets the first destination activate.
  LoadScene_del_Objects::DestroyOldCore_andTouchHelper(world());
}

void LoadScreen_InterScenes_Panel::OnAllScenesLoaded(const std::vector<engine::Scene*>&) {
  startSequence(closingSequence());
}

engine::Sequence LoadScreen_InterScenes_Panel::closingSequence() {
  co_await engine::NextFrame{};
  // The wait above is frame one and this loop adds five, which makes kFramesBeforeFadeOut = 6.
  for (int frame = 1; frame < kFramesBeforeFadeOut; ++frame) co_await engine::NextFrame{};
  if (LoadScreenHints_Manager* hints = _hintsManager.get()) hints->Stop_ShowingHints();
  startSequence(fadePanel(0, kFadeOutSeconds));
  co_await engine::WaitRealtimeSeconds{kFadeOutSeconds};
  Game_PageScroller::STATIC_isLoading_dontScroll = false;
  _showing = false;
  // This comes last because the root carries this component, and its sequences with it.
  if (engine::GameObject* root = _ourRootGO_toSurive.get()) world().destroy(root);
}

}  // namespace hw
