/*
 * Switches between two sub-pages by running two animators side by side, one showing the next page
 * and one hiding the current one. Two builders describe a side as a ClipChoice: a clip, an action
 * run just before it plays and one for its completion, which playSide hands to the animator. The
 * show side activates its page before the clip, and the hide side deactivates its page after it.
 * The first update shows the abilities page and connects the buttons, whose presses lead to
 * HideCurrPage_ShowNext.
 */
#include "game/screens/cards/AbilsAndPerks_Ribbon.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/foundation/Extensions.h"

namespace hw {

engine::Handle<AbilsAndPerks_Ribbon> AbilsAndPerks_Ribbon::_instance;

namespace {
engine::animation::AnimationClipPtr clipOf(const engine::AssetRef<engine::animation::AnimationClip>& ref) {
  return ref.empty() ? nullptr : engine::animation::AnimationClips::load(ref.name);
}
}  // namespace

void AbilsAndPerks_Ribbon::Awake_callback() {
  _isTheInstance = Extensions::TrySet_SingletonInstance(this, _instance);
}

// Whatever is not abils counts as perks here and in pageObject, so both rely on the clip builders
// having turned away unknown values first.
std::vector<engine::Handle<UI_with_OptimizedUpdates>>* AbilsAndPerks_Ribbon::widgetsOf(CurrPage page) {
  return page == CurrPage::abils ? &_toUpdate_while_abilsAnim : &_toUpdate_while_perksAnim;
}

engine::GameObject* AbilsAndPerks_Ribbon::pageObject(CurrPage page) {
  return page == CurrPage::abils ? _abilsPage_go.get() : _perksPage_go.get();
}

AbilsAndPerks_Ribbon::ClipChoice AbilsAndPerks_Ribbon::nextPage_toShowClip(CurrPage next) {
  if (next != CurrPage::abils && next != CurrPage::perks) {
    engine::log::error("_unknown CurrPage state " + std::to_string(static_cast<int32_t>(next)) +
                       " in AbilsAndPers_Ribbon::nextPage_toShowClip()");
    return {};
  }
  // The callbacks are kept and run later, so they hold a handle and look the ribbon up again on
  // each call; once the ribbon is destroyed they do nothing.
  engine::Handle<AbilsAndPerks_Ribbon> self(this);
  ClipChoice c;
  c.clip = clipOf(next == CurrPage::abils ? _showAbilsPage_CLIP : _showPerksPage_CLIP);
  c.beforePlay = [self, next] {
    AbilsAndPerks_Ribbon* r = self.get();
    if (!r) return;
    if (AnimateEvenWhenPaused* a = r->_pages_showerAnim.get())
      a->onEveryFrame_animPlay = [self, next] {
        if (AbilsAndPerks_Ribbon* rr = self.get())
          for (const auto& h : *rr->widgetsOf(next))
            if (UI_with_OptimizedUpdates* w = h.get()) w->ManuallyUpdate();
      };
    if (engine::GameObject* go = r->pageObject(next)) go->setActive(true);
  };
  c.onComplete = [self] {
    if (AbilsAndPerks_Ribbon* r = self.get())
      if (AnimateEvenWhenPaused* a = r->_pages_showerAnim.get()) a->onEveryFrame_animPlay = {};
  };
  return c;
}

AbilsAndPerks_Ribbon::ClipChoice AbilsAndPerks_Ribbon::currPage_toHideClip(CurrPage curr) {
  if (curr != CurrPage::abils && curr != CurrPage::perks) {
    engine::log::error("unknown CurrPage state " + std::to_string(static_cast<int32_t>(curr)) +
                       " in AbilsAndPers_Ribbon::currPage_toHideClip()");
    return {};
  }
  engine::Handle<AbilsAndPerks_Ribbon> self(this);
  ClipChoice c;
  c.clip = clipOf(curr == CurrPage::abils ? _hideAbilsPage_CLIP : _hidePerksPage_CLIP);
  c.beforePlay = [self, curr] {
    AbilsAndPerks_Ribbon* r = self.get();
    if (!r) return;
    if (AnimateEvenWhenPaused* a = r->_pages_hiderAnim.get())
      a->onEveryFrame_animPlay = [self, curr] {
        if (AbilsAndPerks_Ribbon* rr = self.get())
          for (const auto& h : *rr->widgetsOf(curr))
            if (UI_with_OptimizedUpdates* w = h.get()) w->ManuallyUpdate();
      };
  };
  // The page stays active until the hide clip has completed, so it can be seen while it is
  // animated out.
  c.onComplete = [self, curr] {
    AbilsAndPerks_Ribbon* r = self.get();
    if (!r) return;
    if (engine::GameObject* go = r->pageObject(curr)) go->setActive(false);
    if (AnimateEvenWhenPaused* a = r->_pages_hiderAnim.get()) a->onEveryFrame_animPlay = {};
  };
  return c;
}

// A missing animator or clip skips the whole side, beforePlay included, so the page's active state
// stays as it was. The empty choice for an unknown page ends here too.
void AbilsAndPerks_Ribbon::playSide(AnimateEvenWhenPaused* anim, ClipChoice choice) {
  if (!anim || !choice.clip) return;
  anim->setClip(choice.clip);
  if (choice.beforePlay) choice.beforePlay();
  anim->Play(std::move(choice.onComplete), true);
}

void AbilsAndPerks_Ribbon::Start_FirstUpdate() {
  if (!_isTheInstance) return;
  if (AnimateEvenWhenPaused* a = _pages_showerAnim.get()) a->ToLastFrame_thenComplete(false);
  if (AnimateEvenWhenPaused* a = _pages_hiderAnim.get()) a->ToLastFrame_thenComplete(false);
  // Only the show side runs, as no page has been left yet.
  playSide(_pages_showerAnim.get(), nextPage_toShowClip(CurrPage::abils));
  if (engine::ui::Button* b = _abilPage_button.get())
    b->onClick.add(engine::Delegate<void()>::lambda(this, [this] { HideCurrPage_ShowNext(CurrPage::abils); }));
  if (engine::ui::Button* b = _perkPage_button.get())
    b->onClick.add(engine::Delegate<void()>::lambda(this, [this] { HideCurrPage_ShowNext(CurrPage::perks); }));
}

void AbilsAndPerks_Ribbon::HideCurrPage_ShowNext(CurrPage next) {
  if (next == _currPage || isWorking_lock.isLocked()) return;
  // Both animators must finish before new callbacks are set. Take a press on abils while abils is
  // still being hidden: the pending hide completion deactivates that page, and only then does the
  // show side activate it again. In the reverse order the page would end up inactive.
  if (AnimateEvenWhenPaused* a = _pages_showerAnim.get()) a->ToLastFrame_thenComplete(false);
  if (AnimateEvenWhenPaused* a = _pages_hiderAnim.get()) a->ToLastFrame_thenComplete(false);
  playSide(_pages_showerAnim.get(), nextPage_toShowClip(next));
  playSide(_pages_hiderAnim.get(), currPage_toHideClip(_currPage));
  // Changed at once, not when the clips end, so a second press during the switch is compared with
  // the page being shown. The hide side above still needs the old value.
  _currPage = next;
}

void AbilsAndPerks_Ribbon::OnDestroy_callback() {
  if (AnimateEvenWhenPaused* a = _pages_showerAnim.get()) a->onEveryFrame_animPlay = {};
  if (AnimateEvenWhenPaused* a = _pages_hiderAnim.get()) a->onEveryFrame_animPlay = {};
  if (_isTheInstance && _instance.get() == this) _instance = {};
}

void AbilsAndPerks_Ribbon::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_abilPage_button", _abilPage_button);
  engine::field(v, "_perkPage_button", _perkPage_button);
  engine::field(v, "_pages_showerAnim", _pages_showerAnim);
  engine::field(v, "_pages_hiderAnim", _pages_hiderAnim);
  engine::field(v, "_showAbilsPage_CLIP", _showAbilsPage_CLIP);
  engine::field(v, "_hideAbilsPage_CLIP", _hideAbilsPage_CLIP);
  engine::field(v, "_showPerksPage_CLIP", _showPerksPage_CLIP);
  engine::field(v, "_hidePerksPage_CLIP", _hidePerksPage_CLIP);
  engine::field(v, "_abilsPage_go", _abilsPage_go);
  engine::field(v, "_perksPage_go", _perksPage_go);
}

}  // namespace hw
