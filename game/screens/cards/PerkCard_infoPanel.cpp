/*
 * Fills and fades one window that is reused for whichever perk is chosen. DisplayInfo opens the
 * window if it is closed and writes the perk into its widgets; Show and Hide set _isShowing at
 * once and leave the alpha to a fade sequence. _isShowing is therefore the wanted state, and the
 * object can still be active and partly visible while it is false. The sequences hold a handle and
 * look the panel up again after a wait, because it may have been destroyed between frames.
 */
#include "game/screens/cards/PerkCard_infoPanel.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerPerksManager.h"
#include "game/screens/cards/AbilCardToken_UI.h"

namespace hw {

namespace {
using PageDelegate = engine::Delegate<void(engine::ui::RectTransform*, engine::ui::RectTransform*)>;
}

float PerkCard_infoPanel::alpha() const {
  const engine::ui::CanvasGroup* g = _fadeGroup.get();
  return g ? g->alpha : 1.0f;
}

void PerkCard_infoPanel::Start_FirstUpdate() {
  if (Game_PageScroller* s = Game_PageScroller::instance()) {
    PageDelegate d(this, &PerkCard_infoPanel::onPageChanged);
    // Removing an equal delegate before adding it keeps one subscription, so a page change does
    // not call Hide twice.
    s->_onNew_currPageAccquired.remove(d);
    s->_onNew_currPageAccquired.add(d);
    _scrollerSubscribed = engine::Handle<engine::Component>(s);
  }
  if (engine::ui::Button* b = _closeWindow_button.get())
    b->onClick.add(engine::Delegate<void()>::lambda(this, [this] { Hide(kFade); }));
  gameObject().setActive(true);
  if (!gameObject().activeInHierarchy()) {
    // Its page is off: there is no layout to wait for, the window just starts hidden.
    if (engine::ui::CanvasGroup* g = _fadeGroup.get()) g->alpha = 0;
    if (!_isShowing) gameObject().setActive(false);
    return;
  }
  startSequence(layout(engine::Handle<PerkCard_infoPanel>(this)));
}

// Keeps the window active but transparent for six frames so that its layout can settle, then
// switches it off unless Show was called in the meantime.
engine::Sequence PerkCard_infoPanel::layout(engine::Handle<PerkCard_infoPanel> self) {
  if (PerkCard_infoPanel* p = self.get())
    if (engine::ui::CanvasGroup* g = p->_fadeGroup.get()) g->alpha = 0;
  co_await engine::WaitFrames{6};
  if (PerkCard_infoPanel* p = self.get())
    if (!p->_isShowing) p->gameObject().setActive(false);
}

void PerkCard_infoPanel::OnDestroy_callback() {
  if (auto* s = static_cast<Game_PageScroller*>(_scrollerSubscribed.get()))
    s->_onNew_currPageAccquired.remove(PageDelegate(this, &PerkCard_infoPanel::onPageChanged));
}

void PerkCard_infoPanel::onPageChanged(engine::ui::RectTransform*, engine::ui::RectTransform*) { Hide(kFade); }

// A null perk leaves the window as it was. The perk is looked up by its in-game name, and without
// a local inventory it counts as locked.
void PerkCard_infoPanel::DisplayInfo(const PlayerPerk_Info* info, Character* /*perkOwner*/, float fadeDuration) {
  if (!info) {
    engine::log::error("Perk card window: no perk to show");
    return;
  }
  if (!_isShowing) Show(fadeDuration);
  _perk_info = info;
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  const bool isUnlocked = inv && inv->_playerPerks_info().isUnlocked(info->inGameName);
  setGreyAtOnce(_iconGrayscaleFader.get(), isUnlocked ? 0.0f : 0.9f);
  if (engine::ui::Text* t = _name_txt.get()) t->setText(isUnlocked ? info->inGameName : "Not discovered");
  if (engine::ui::Text* t = _description_txt.get()) t->setText(info->description);
  showCardFace(_imageThumbnail.get(), info->thumbnail);
}

void PerkCard_infoPanel::Show(float fadeDuration) {
  _isShowing = true;
  gameObject().setActive(true);
  stopSequence(_fadeCrtn);
  _fadeCrtn = startSequence(fade(engine::Handle<PerkCard_infoPanel>(this), 1, fadeDuration));
}

void PerkCard_infoPanel::Hide(float fadeDuration) {
  if (!_isShowing) return;
  _isShowing = false;
  // The running fade is stopped first; otherwise two sequences would write the same alpha.
  stopSequence(_fadeCrtn);
  _fadeCrtn = {};
  if (!gameObject().activeInHierarchy()) {
    if (engine::ui::CanvasGroup* g = _fadeGroup.get()) g->alpha = 0;
    gameObject().setActive(false);
    return;
  }
  _fadeCrtn = startSequence(fade(engine::Handle<PerkCard_infoPanel>(this), 0, fadeDuration));
}

engine::Sequence PerkCard_infoPanel::fade(engine::Handle<PerkCard_infoPanel> self, float target, float duration) {
  PerkCard_infoPanel* p = self.get();
  if (!p) co_return;
  const float from = p->alpha();
  const double start = p->world().clock().unscaledTime;
  for (;;) {
    p = self.get();
    if (!p) co_return;
    const float k = duration > 0 ? std::clamp(static_cast<float>((p->world().clock().unscaledTime - start) / duration), 0.0f, 1.0f) : 1.0f;
    if (engine::ui::CanvasGroup* g = p->_fadeGroup.get()) g->alpha = from + (target - from) * k;
    if (k >= 1) break;
    co_await engine::NextFrame{};
  }
  p->_fadeCrtn = {};
  // Switched off only after the last alpha is written, and not after a fade in.
  if (target <= 0) p->gameObject().setActive(false);
}

void PerkCard_infoPanel::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_fadeGroup", _fadeGroup);
  engine::field(v, "_name_txt", _name_txt);
  engine::field(v, "_description_txt", _description_txt);
  engine::field(v, "_imageThumbnail", _imageThumbnail);
  engine::field(v, "_iconGrayscaleFader", _iconGrayscaleFader);
  engine::field(v, "_closeWindow_button", _closeWindow_button);
}

}  // namespace hw
