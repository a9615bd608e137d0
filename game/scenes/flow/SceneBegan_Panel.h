// SceneBegan_Panel: the panel that opens a play scene: the scene's name and level, the equipped
// abilities' thumbnails appearing one by one, then, after a touch, the controls. A touch while the
// name still appears completes it at once; one while the tokens appear shows them all; a further
// touch closes the panel. Its waits run in real time. The scene's single instance, claimed on its
// first update.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/touch/TouchInfo.h"

namespace hw {

class SceneBegan_Panel : public Monobehoover {
 public:
  /// Real seconds the name takes to appear, and between two tokens.
  static constexpr float kNameSeconds = 1.0f;
  static constexpr float kTokenGap = 0.1f;
  /// Real seconds the controls hint stays up.
  static constexpr float kControlsSeconds = 6.0f;

  engine::Handle<engine::ui::Text> _sceneName_txt;
  engine::Handle<engine::ui::Text> _sceneLvl_txt;
  std::vector<engine::Handle<engine::ui::Image>> _currAbils_thumbnails;
  /// The panel's root (switched on while it shows) and the controls hint shown after it.
  engine::Handle<engine::GameObject> _panelRoot;
  engine::Handle<engine::GameObject> _controlsRoot;

  static SceneBegan_Panel* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  void ShowPanel(float delay);
  void Instant_HideAway();
  void ShowControls();

  bool isShowing() const { return _showing; }
  /// The panel waits for the touch that closes it.
  bool isWaitingToClose() const { return _waitingToClose; }
  int tokensShown() const { return _tokensShown; }
  bool controlsShown() const { return _controlsShown; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  engine::Sequence panel(float delay);
  engine::Sequence hideControlsLater();
  void OnTouched(const TouchInfoRef& touch);
  void subscribeTouch();
  void unsubscribeTouch();
  void fillThumbnails();
  void setShowing(bool on);

  static inline engine::Handle<SceneBegan_Panel> _instance;
  bool _claimed = false;
  bool _impatientTouch = false;
  bool _showing = false;
  bool _waitingToClose = false;
  bool _controlsShown = false;
  int _tokensShown = 0;
  // The row's slots as built (x of each thumbnail in order): the icons that show are laid out
  // centred on the row with the slots' spacing before the first one shows.
  engine::ObjectMemoryList<float> _slotX;  // (in the object memory: filled when the panel first shows)
};

}  // namespace hw
