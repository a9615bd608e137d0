// FPS_counter_UI_text: the frame-rate display that the settings screen shows and hides. While
// shown it averages 1 / unscaled frame time over one second of game time (chunks of 0.05 s), so
// it stands still while the game is paused. It writes into its UI text (`_text`, or else the
// text on its own object).
#pragma once

#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/averages/MovingAvg_acrossTime.h"

namespace hw {

class FPS_counter_UI_text : public Monobehoover {
 public:
  static FPS_counter_UI_text* instance() { return _instance.get(); }

  /// Registers the display update with Core's usual group and shows the object.
  void Show();
  /// Removes the display update (every registration of it) and hides the object.
  void Hide();

  /// Where the rate is shown ("59.50 fps").
  engine::Handle<engine::ui::Text> _text;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  void UpdateDisplay();

  static engine::Handle<FPS_counter_UI_text> _instance;
  std::optional<MovingAvg_acrossTime> _fps_avg;  ///< made with the scene, started at the first update
  bool _started = false;
};

}  // namespace hw
