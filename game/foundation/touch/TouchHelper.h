// TouchHelper: the game's single touch tracker. It keeps one TouchInfo per finger on the screen
// (and per mouse press on a desktop) and tells subscribers when touches begin and end.
//
// Rules:
// - It reads the platform at most once per frame (keyed on the world's frame counter), at the first
//   of: Core's usual group reaching Update_ifNeeded, or any of the three touch queries.
// - A refresh runs, in order: pending subscriptions are applied (additions before removals); ended
//   touches are told (each: every-up callbacks, then its own one-shot end callbacks), then the
//   last-up callbacks when the screen became free; new touches are told (each: every-down
//   callbacks, then the next-touch callbacks); then positions and travelled distances are updated.
// - Subscriptions only queue a request; it takes effect at the next refresh. The lists being told
//   never change during a refresh, so callbacks may subscribe and unsubscribe freely.
// - With no platform touch at all, mouse buttons 0, 1, 2 pressed this frame begin touches -1, -2,
//   -3 at the mouse position; such a touch ends at the next refresh.
// - One live tracker at a time (instance()); a second one destroys its own object when created.
//   The live one moves to the root and is kept across scene loads until the scene flow destroys it.
// - Main thread only, like everything in the game.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "game/foundation/SmallValues.h"
#include "game/foundation/touch/TouchInfo.h"

namespace hw {

class TouchHelper : public engine::Component {
 public:
  /// The live tracker, or null.
  static TouchHelper* instance() { return _instance.get(); }

  // Queries (the three touch queries refresh first when this frame has not been read yet) --------
  /// The most simultaneous touches since the screen was last free (no refresh).
  int32_t maxNumTouches_recentInteraction() const { return _maxNumTouches_recentInteraction; }
  /// The live touch with that id, or null.
  TouchInfoRef getCurrent_TouchInfo_forTouch(int32_t touchID);
  /// The first live touch (in the order they began) whose latest position is `position`
  /// (squared distance below 1e-10 pixels squared), or null.
  TouchInfoRef tryGetTouch_fromScreenCoord(glm::vec2 position);
  /// Every live touch at `position`, in the order they began.
  std::vector<TouchInfoRef> getAllTouches_fromScreenCoord(glm::vec2 position);

  // Subscriptions (queued; applied at the next refresh) -----------------------------------------
  void OnAnyTouchDown(const TouchInfoArg_FuncPtr& callback);
  void OnAnyTouchUp(const TouchInfoArg_FuncPtr& callback);
  /// Called with every touch that begins in the next refresh in which any begins, then dropped.
  void OnAnyTouchDown_ONCE(const TouchInfoArg_FuncPtr& callback);
  /// Called once when the touch with that id ends (also a later touch, if none has it now).
  void OnTouchUp_ONCE(const TouchInfoArg_FuncPtr& callback, int32_t whenThisTouchEnded);
  /// Called whenever the last live touch ends.
  void OnLastTouchUp(const TouchInfoArg_FuncPtr& callback);
  void rmv_OnAnyTouchDown(const TouchInfoArg_FuncPtr& callback);
  void rmv_OnAnyTouchUp(const TouchInfoArg_FuncPtr& callback);
  void rmv_onAnyTouchDownONCE(const TouchInfoArg_FuncPtr& callback);
  /// Note the order: the id first (OnTouchUp_ONCE takes the callback first).
  void rmv_OnTouchUp(int32_t touchId, const TouchInfoArg_FuncPtr& callback);
  void rmv_OnLastTouchUp(const TouchInfoArg_FuncPtr& callback);

  /// The refresh entry (registered with Core's usual group; also run by the queries).
  void Update_ifNeeded();

  /// What a refresh reads from the platform.
  struct PlatformTouches {
    std::vector<engine::Touch> touches;  ///< every touch reported this frame, whatever its phase
    std::array<bool, 3> mouseHeld{};     ///< buttons 0..2 held
    std::array<bool, 3> mouseDown{};     ///< buttons 0..2 went down this frame
    glm::vec2 mousePosition{0};
    float screenWidth = 1;  ///< pixels
    float dpi = 0;
    float unscaledTime = 0;
  };

 protected:
  void onCreated() override;
  void onDestroyed() override;
  /// Fills `out` with this frame's platform input (the world's Input, screen and clock). Test
  /// trackers replace it to play touch lists the engine's input cannot produce (an id ended and
  /// begun again within one frame).
  virtual void readPlatform(PlatformTouches& out);

 private:
  using CallbackList = std::vector<TouchInfoArg_FuncPtr>;
  using IdCallback = pair<int32_t, TouchInfoArg_FuncPtr>;

  void Rmv_and_Add_callbacks();
  void RefreshMostRecentTouches();
  void UpdateExistingTouches();
  bool isShouldDestroy_TouchInfo(const TouchInfo& touch) const;
  void grow_MaxNumRecentTouches_ifNeeded();
  void beginTouch(int32_t touchID, glm::vec2 pixelPos);
  const engine::Touch* platformTouch(int32_t fingerId) const;

  static engine::Handle<TouchHelper> _instance;

  std::vector<TouchInfoRef> _mostRecentTouchIDs;
  CallbackList _onAnyTouchDown, _onAnyTouchDown_toAdd, _onAnyTouchDown_toRmv;
  CallbackList _onAnyTouchUp, _onAnyTouchUp_toAdd, _onAnyTouchUp_toRmv;
  CallbackList _onAnyTouchDownONCE, _onAnyTouchDownONCE_toAdd, _onAnyTouchDownONCE_toRmv;
  CallbackList _onLastTouchUp, _onLastTouchUp_toAdd, _onLastTouchUp_toRmv;
  /// Per touch id, the combined one-shot end callback (members called in the order combined).
  /// Ids are unique in the list; an entry whose list is empty may be taken by another id, so a new
  /// finger id finds room made at creation instead of a new entry.
  struct OnceEntry {
    int32_t touchID = 0;
    CallbackList callbacks;
  };
  std::vector<OnceEntry> _touchID_to_onTouchEnd_ONCE;
  OnceEntry* onceEntryOf(int32_t touchID);
  std::vector<IdCallback> _touchID_to_OnTouchEnd_toAdd, _touchID_to_OnTouchEnd_toRmv;
  int32_t _maxNumTouches_recentInteraction = 0;
  /// Frame counter of the last refresh (-1: none yet). The frame counter, not the unscaled time,
  /// tells frames apart: two frames can share an unscaled time when the clock stands still.
  int64_t _lastUpdateFrame = -1;

  PlatformTouches _platform;                // this frame's reading, reused
  std::vector<TouchInfoRef> _endedScratch;  // reused by each refresh
  std::vector<TouchInfoRef> _spareTouches;  // ended touches nobody kept, reused by the next touches
  CallbackList _onceScratch;                // an ending touch's one-shot callbacks while they are told
  bool _isTheInstance = false;
};

}  // namespace hw
