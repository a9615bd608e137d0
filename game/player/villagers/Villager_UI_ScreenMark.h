// Villager_UI_ScreenMark: the HUD circle over the escorted villagers. Before the knight's camera
// renders, it is placed at the group's mean point raised by 1 m, projected to the camera's
// viewport, and scaled by the mark-size setting. It hides while the game is paused (the lock held
// by the frame driver), when the size setting is at its minimum 0.2, when no villager is
// registered, while any other owner (the tutorial) holds the lock, and when the mean point lies
// behind the camera. A finger that lands on it drives the villagers.
#pragma once

#include "engine/animation/animation_clip.h"
#include "engine/core/fields.h"
#include "engine/ui/events.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/PermissionsLock.h"
#include "game/foundation/touch/TouchInfo.h"

namespace engine::ui {
class RectTransform;
}

namespace hw {

class AnimateEvenWhenPaused;
class VillagerPlayer_MoveUIController;

class Villager_UI_ScreenMark : public Monobehoover, public engine::ui::PointerDownHandler {
 public:
  /// The smallest mark size of the settings slider: the mark is off.
  static constexpr float kMinSize = 0.2f;
  static Villager_UI_ScreenMark* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  PermissionsMultiLock keepHidden_lock;
  void Hide();
  void Show();
  bool isShown() const;
  void onPointerDown(engine::ui::PointerEventData& e) override;
  /// The placement (run before the knight's camera renders, at most once a frame).
  void MoveVillager_UI_Mark();

  void describeFields(engine::FieldVisitor& v) override;

  engine::Handle<VillagerPlayer_MoveUIController> _controller;
  engine::Handle<AnimateEvenWhenPaused> _anim;
  engine::AssetRef<engine::animation::AnimationClip> _touchDwn_CLIP, _touchUp_CLIP;
  engine::Handle<engine::GameObject> _disable_ifPaused;
  engine::Handle<engine::ui::RectTransform> _movable_transf;

 protected:
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  void OnCorePaused(bool isPaused);
  void OnPlayerCameraRender() { MoveVillager_UI_Mark(); }
  void playClip(const engine::AssetRef<engine::animation::AnimationClip>& clip);
  void OnTouchUp(const TouchInfoRef& touch);

  static inline engine::Handle<Villager_UI_ScreenMark> _instance;
  bool _isTheInstance = false;
  int64_t _placedFrame = -1;
};

}  // namespace hw
