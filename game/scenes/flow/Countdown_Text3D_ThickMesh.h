// Countdown_Text3D_ThickMesh: remaining-time numbers standing in the scene, shown while the knight
// is inside the volume. Inside, it follows the run timer: the seconds left for the current pace
// ("1:06", "45") in the colour of that pace. A countdown first entered while a run is under way
// takes the colour of the current pace at once.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/trigger_listener.h"
#include "engine/ui/world_text.h"
#include "game/scenes/flow/SceneCompleted_Data.h"

namespace hw {

class Countdown_Text3D_ThickMesh : public engine::Component, public engine::physics::TriggerListener {
 public:
  static constexpr glm::vec4 kFastColor{1, 0.65f, 0, 1};
  static constexpr glm::vec4 kMediumColor{1, 0.27f, 0, 1};
  static constexpr glm::vec4 kSlowColor{0.65f, 0.65f, 0.65f, 1};

  /// The number standing in the scene.
  engine::Handle<engine::ui::WorldText> _text;

  /// The text for `seconds` left: minutes and two-digit seconds from one minute up, else seconds.
  static std::string formatRemaining(float seconds);
  static glm::vec4 colorOf(SceneCompleteSpeed pace);
  static glm::vec4 recentColor() { return recentColor_ST; }
  static void ResetClassWide_forTests() { recentColor_ST = glm::vec4(0); }

  bool isShown() const { return _shown; }
  const std::string& shownText() const { return _shownText; }
  glm::vec4 shownColor() const { return _color; }

  void OnRemainingTime(float seconds);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;
  void onTriggerEnter(engine::physics::Collider& other) override;
  void onTriggerExit(engine::physics::Collider& other) override;

 private:
  void OnFast() { setPace(kFastColor); }
  void OnMedium() { setPace(kMediumColor); }
  void OnSlow() { setPace(kSlowColor); }
  void setPace(glm::vec4 c);
  void setColor(glm::vec4 c);
  void setShown(bool on);
  void subscribe(bool on);

  static inline glm::vec4 recentColor_ST{0, 0, 0, 0};
  int32_t _remainingTime_sec = 90;
  int _playerLayer = -1;
  bool _shown = false;
  std::string _shownText;
  glm::vec4 _color{0};
};

}  // namespace hw
