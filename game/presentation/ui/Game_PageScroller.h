// Game_PageScroller: the main four-page screen (shop, crafting, gameplay, abilities). Paging by
// hand takes two fingers and works only while the game is paused, no forced glide runs, the lock
// is free and no scene is loading. The touch subscriptions are made two frames after creation and
// withdrawn when the scroller is destroyed. The knight's gameplay camera (LocalPlayer_Access)
// renders only while the gameplay page shows or a two-finger swipe slides the pages; every page
// change plays a clip of the swipe sound set.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/camera.h"
#include "engine/core/fields.h"
#include "game/foundation/FunctionPointers.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"
#include "game/presentation/ui/PageScroller.h"

namespace hw {

class Game_PageScroller : public PageScroller {
 public:
  static Game_PageScroller* instance() { return _instance.get(); }

  engine::Handle<RectT> _shopPage, _craftingPage, _mainGameplayPage, _abilitiesPage;
  int32_t _needed_NumTouches = 2;
  int32_t _curr_numTouches = 0;
  /// Set while a scene load screen is loading; forbids scrolling.
  static bool STATIC_isLoading_dontScroll;

  /// The clips of the swipe sound and the source that plays it (one clip per page change).
  engine::AssetRef<RandomAudioScriptableObj> _swipePage_sound;
  engine::Handle<engine::audio::AudioSource> _audioSrc;

  RectT* shopPage() const { return _shopPage.get(); }
  RectT* craftingPage() const { return _craftingPage.get(); }
  RectT* mainGameplayPage() const { return _mainGameplayPage.get(); }
  RectT* abilitiesPage() const { return _abilitiesPage.get(); }

  bool isAllowed_toDrag() const;
  void OnTouchDwn_AnywhereOnScreen(const TouchInfoRef& touch);
  void OnTouchUp_AnywhereOnScreen(const TouchInfoRef& touch);
  void OnNew_currPageAccquired(RectT* prevPage, RectT* newPage);
  void On_pageReached(RectT* page);

  void onPointerDown(engine::ui::PointerEventData& e) override;
  void onDrag(engine::ui::PointerEventData& e) override;
  void OnTouchHelper_TouchEnded_Somewhere(const TouchInfoRef& touch) override;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void CreationStep() override;
  void OnDestroy_callback() override;

 private:
  static engine::Sequence subscribeLater(engine::Handle<Game_PageScroller> self);
  static engine::Handle<Game_PageScroller> _instance;
  bool _subscribed = false;
  bool _duplicate = false;
};

}  // namespace hw
