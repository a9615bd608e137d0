// AbilsAndPerks_Ribbon: the two buttons at the top of the abilities page that switch between the
// ability card page and the perk card page. A switch plays a hide clip on the current sub-page and
// a show clip on the next one side by side, in unscaled time (it works while paused); during each
// clip the layout widgets of the animated sub-page are refreshed every frame. A switch asked for
// while one runs first completes the running clips at once.
#pragma once

#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/ui/controls.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/PermissionsLock.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/ui/UI_with_OptimizedUpdates.h"

namespace hw {

class AbilsAndPerks_Ribbon : public Monobehoover {
 public:
  enum class CurrPage : int32_t { abils = 0, perks = 1 };

  static AbilsAndPerks_Ribbon* instance() { return _instance.get(); }

  engine::Handle<engine::ui::Button> _abilPage_button, _perkPage_button;
  engine::Handle<AnimateEvenWhenPaused> _pages_showerAnim, _pages_hiderAnim;
  engine::AssetRef<engine::animation::AnimationClip> _showAbilsPage_CLIP, _hideAbilsPage_CLIP, _showPerksPage_CLIP,
      _hidePerksPage_CLIP;
  engine::Handle<engine::GameObject> _abilsPage_go, _perksPage_go;
  std::vector<engine::Handle<UI_with_OptimizedUpdates>> _toUpdate_while_abilsAnim, _toUpdate_while_perksAnim;
  CurrPage _currPage = CurrPage::abils;
  /// While any owner holds it, switching is refused.
  PermissionsMultiLock isWorking_lock;

  void HideCurrPage_ShowNext(CurrPage next);
  CurrPage currPage() const { return _currPage; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  /// The clip and the two actions of one side of a switch (no clip for an unknown page, logged).
  struct ClipChoice {
    engine::animation::AnimationClipPtr clip;
    AnimateEvenWhenPaused::Callback beforePlay;
    AnimateEvenWhenPaused::Callback onComplete;
  };
  ClipChoice nextPage_toShowClip(CurrPage next);
  ClipChoice currPage_toHideClip(CurrPage curr);
  void playSide(AnimateEvenWhenPaused* anim, ClipChoice choice);
  std::vector<engine::Handle<UI_with_OptimizedUpdates>>* widgetsOf(CurrPage page);
  engine::GameObject* pageObject(CurrPage page);

  static engine::Handle<AbilsAndPerks_Ribbon> _instance;
  bool _isTheInstance = false;
};

}  // namespace hw
