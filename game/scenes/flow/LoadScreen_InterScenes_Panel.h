// LoadScreen_InterScenes_Panel: the load screen a play scene carries (its LoadScreen_InterScenes).
// `Launch` (destination) fades the screen in over the departing scene with the destination's
// load-screen picture drifting slowly, raises `onBefore_loadNextScene`, starts the hints and hands
// the switch to the scene loader with this screen's root surviving it. The load bar follows the
// loader's progress; just before the destination activates the old Core and touch tracker are
// destroyed (the destination's own take over and read the records again); on the sixth frame after
// the destination is active the hints stop, the screen fades out and its root is destroyed. All
// waits are real time or frames, so it runs the same while the game is paused.
//
// The screen builds its body in code when created (load_screen_ui::build) and hides it until
// `Launch`. It has no camera of its own: the canvas draws over the screen.
// A `Launch` while a switch runs restarts this screen's sequence; the loader ignores the request.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/foundation/FunctionPointers.h"
#include "game/scenes/LoadScreen_InterScenes.h"

namespace hw {

class LoadScreenHints_Manager;
class Loadbar_SmoothStretching;

class LoadScreen_InterScenes_Panel : public LoadScreen_InterScenes {
 public:
  /// Real seconds of the screen's fade-in and fade-out.
  static constexpr float kFadeInSeconds = 0.5f;
  static constexpr float kFadeOutSeconds = 0.5f;
  /// The artwork drifts this many reference pixels sideways over this many real seconds.
  static constexpr float kArtScrollPixels = 80.0f;
  static constexpr float kArtScrollSeconds = 20.0f;
  /// Frames after the destination is active before the screen starts fading out.
  static constexpr int kFramesBeforeFadeOut = 6;

  engine::Handle<engine::ui::CanvasGroup> _panel_group;
  engine::Handle<engine::GameObject> _panel_canvas;
  engine::Handle<engine::ui::Image> _artwork;
  engine::Handle<LoadScreenHints_Manager> _hintsManager;
  engine::Handle<Loadbar_SmoothStretching> _loadBar;
  engine::Handle<engine::GameObject> _ourRootGO_toSurive;

  bool Launch(const std::string& destinationScene) override;

  void OnProgress_whileLoading(float progress01);
  void OnAllScenes_willActivate(const std::vector<engine::Scene*>& scenes);
  void OnAllScenesLoaded(const std::vector<engine::Scene*>& scenes);

  /// The screen shows (from `Launch` until its root is destroyed).
  bool isShowing() const { return _showing; }
  const std::string& destination() const { return _destination; }

 protected:
  void onCreated() override;

 private:
  engine::Sequence switchSequence(std::string destinationScene);
  engine::Sequence closingSequence();
  engine::Sequence fadePanel(float to, float seconds);
  engine::Sequence scrollArtwork();
  void setPanelAlpha(float a);

  FloatArgFunctionPointer _onProgress;
  std::string _destination;
  bool _showing = false;
};

}  // namespace hw
