/*
 * Drives one reusable plate for a character: level text, health bar, portrait, the icon and
 * progress of a charging ability, and a button that toggles the monster info panel. Associating a
 * character fills the plate and fades it in; OnReturn_toPool empties it for the next one. Changes
 * over time run as sequences hosted by Core, with one handle in _crtn per kind, so starting a
 * change stops the earlier one of its kind while other kinds run on. Each sequence holds the plate
 * by handle and looks it up again after every wait, since the plate may be gone by then.
 */
#include "game/combat/hud/CharacterNameplate.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/sprite_refs.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityInfo.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "game/combat/hud/Healthbar_UI_2D.h"
#include "game/foundation/Core.h"
#include "game/foundation/settings/Settings.h"
#include "game/presentation/ui/CoreUI.h"

namespace hw {

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// Falls back to a button found among the children when none is assigned, and keeps it in _button
// so canRespondToPress reaches the same one. The button stays off until canRespondToPress(true).
void CharacterNameplate::onCreated() {
  engine::ui::Button* b = _button.get();
  if (!b) b = gameObject().getComponentInChildren<engine::ui::Button>(true);
  if (b) {
    _button = engine::Handle<engine::ui::Button>(b);
    b->onClick.add(engine::Delegate<void()>(this, &CharacterNameplate::ThisSlot_buttonClicked));
    b->interactable = false;
  }
  if (engine::ui::Image* d = _beveledEye_decor.get()) d->gameObject().setActive(false);
  UpdateScale();
}

// The sequences belong to Core, not to this component, so they would go on being resumed after it
// is gone.
void CharacterNameplate::onDestroyed() { stopAll(); }

Character* CharacterNameplate::associated_char() const { return _associated_char.get(); }

// Swaps the running change of this kind for a new one. Without a Core the new sequence is dropped
// and the plate keeps its present look, so callers needing a certain end state set it directly.
void CharacterNameplate::restart(Kind kind, engine::Sequence sequence) {
  Core* host = Core::instance();
  if (!host) return;
  if (_crtn[kind]) host->stopSequence(_crtn[kind]);
  _crtn[kind] = {};
  _crtn[kind] = host->startSequence(std::move(sequence));
}

void CharacterNameplate::stopAll() {
  Core* host = Core::instance();
  for (engine::SequenceHandle& h : _crtn) {
    if (h && host) host->stopSequence(h);
    h = {};
  }
}

// Refuses (false) while the plate still holds a living character; a handle whose character is gone
// counts as free. A null character is accepted and leaves the level text empty and the portrait
// hidden.
bool CharacterNameplate::associateCharacter(Character* character) {
  if (_associated_char.get()) return false;
  _associated_char = engine::Handle<Character>(character);
  if (Healthbar_UI_2D* bar = _healthBar_script.get()) bar->Assign_Character(character);
  if (engine::ui::Text* t = _levelTagText.get()) t->setText(character ? std::to_string(character->Level_1based()) : "");
  showPortrait(character);
  fadeEntireSlot(1, 0.3f);
  // Hides whatever icon the plate showed before; emplaceAbilityCharge fades the group back in.
  if (engine::ui::CanvasGroup* g = _abilityIconGrp.get()) g->alpha = 0;
  return true;
}

void CharacterNameplate::emplaceAbilityCharge(const AbilityInfo* whatAbilityCharge,
                                              std::shared_ptr<engine::ui::Sprite> sprite) {
  _charging_abil_info = whatAbilityCharge;
  if (engine::ui::Image* icon = _ability_icon.get()) icon->setSprite(std::move(sprite));
  // Also replaces a fade-out still running from removeAbilityCharge. Its completion callback then
  // does not run, so it cannot clear the sprite just set.
  fade_icon(1, 0.2f);
}

void CharacterNameplate::emplaceAbilityCharge(const AbilityInfo& info,
                                              const engine::AssetRef<engine::ui::Sprite>& thumbnail) {
  // The catalogue row's own thumbnail comes loaded from the nameplates' manager.
  if (FloatingNameplates_Manager* plates = FloatingNameplates_Manager::instance(); plates && &thumbnail == &info.thumbnail)
    emplaceAbilityCharge(&info, plates->thumbnailOf(info));
  else
    emplaceAbilityCharge(&info, thumbnail.empty() ? nullptr : engine::ui::loadSprite(thumbnail.name));
}

// Only the entry now shown can be removed, so a late removal for an earlier ability leaves a newer
// charge alone. The entry is forgotten at once, while the sprite stays until the fade ends so that
// the icon does not vanish abruptly.
void CharacterNameplate::removeAbilityCharge(const AbilityInfo* abil_info) {
  if (!_charging_abil_info || abil_info != _charging_abil_info) return;
  _charging_abil_info = nullptr;
  fade_icon(0, 0.3f, Callback0(this, &CharacterNameplate::onRemoveAbilCharge_fadeCompleted));
  if (engine::ui::Image* p = _progress_icon.get()) p->fillAmount = 0;
}

void CharacterNameplate::onRemoveAbilCharge_fadeCompleted() {
  if (engine::ui::Image* icon = _ability_icon.get()) icon->setSprite(nullptr);
}

void CharacterNameplate::setAbilityProgress(float progress) {
  if (!_charging_abil_info) return;
  // Maps 0..1 onto a fill of 0.11..0.89, so 0.5 gives 0.5. The value is not clamped here; callers
  // keep it in range.
  if (engine::ui::Image* p = _progress_icon.get()) p->fillAmount = 0.11f + 0.78f * progress;
}

// Reads the image's fill rather than the progress passed in: after setAbilityProgress(0) during a
// charge it gives 0.11. It is 0 when nothing is charging.
float CharacterNameplate::getAbilityProgress() const {
  if (!_charging_abil_info) return 0;
  engine::ui::Image* p = _progress_icon.get();
  return p ? p->fillAmount : 0.0f;
}

// Converts 0..255 channels to 0..1. The given alpha is ignored; the image is always made opaque.
void CharacterNameplate::setProgressColor(glm::u8vec4 color) {
  if (engine::ui::Image* p = _progress_icon.get())
    p->color = engine::Color{color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1};
}

// Turns the button and the group's raycast blocking on or off together, so a plate that cannot be
// pressed does not catch the pointer either. The plate grows to 1.3 times its original height
// while it can be pressed.
void CharacterNameplate::canRespondToPress(bool isAllow) {
  _inspectable = isAllow;
  if (engine::ui::Button* b = _button.get()) b->interactable = isAllow;
  if (engine::ui::CanvasGroup* g = _fade_canvGrp.get()) g->blocksRaycasts = isAllow;
  if (isAllow) {
    scaleEntireSlot(1.3f, 0.2f);
    engine::ui::CanvasGroup* icons = _abilityIconGrp.get();
    // The eye decoration gives way to an ability icon that is more than half visible.
    if (!icons || icons->alpha <= 0.5f) fade_BeveledEye_Decoration(1, 0.4f);
  } else {
    scaleEntireSlot(1, 0.2f);
    fade_BeveledEye_Decoration(0, 0.15f);
  }
}

// Reads the settings at the moment of the call, so a later change of them shows only after another
// call.
void CharacterNameplate::UpdateScale() {
  if (engine::ui::RectTransform* r = _icon_sizeScalable.get())
    r->transform().setLocalScale(glm::vec3(Settings::abilIcons_size()));
  if (engine::ui::RectTransform* r = _nameplateScalable.get())
    r->transform().setLocalScale(glm::vec3(Settings::nameplates_size()));
}

void CharacterNameplate::showPortrait(const Character* character) {
  engine::ui::Image* img = _portrait_img.get();
  if (!img) return;
  const bool has = character && !character->portrait().empty();
  std::shared_ptr<engine::ui::Sprite> sprite;
  if (has) {
    // Each kind's portrait is made once; the character's reference keeps it (handed on by the
    // build plan that spawned it), so a spawn looks nothing up.
    sprite = character->portrait().get();
  }
  img->setSprite(has ? std::move(sprite) : nullptr);
  img->setEnabled(has);  // an image without a sprite would draw a flat square
}

// Brings the plate back to its empty state. The sequences stop first, so that none of them writes
// over the values set below.
void CharacterNameplate::OnReturn_toPool() {
  stopAll();
  // Must come before the entry is cleared, because setAbilityProgress does nothing without one.
  setAbilityProgress(0);
  _charging_abil_info = nullptr;
  _associated_char = {};
  showPortrait(nullptr);
  if (engine::ui::Image* d = _beveledEye_decor.get()) d->gameObject().setActive(false);
  // Comes after stopAll because it starts sequences of its own, which shrink the plate back to its
  // original height.
  canRespondToPress(false);
}

void CharacterNameplate::ThisSlot_buttonClicked() {
  Character* c = _associated_char.get();
  if (!c) return;
  CoreUI* ui = CoreUI::instance();
  I_MonsterInfoPanel* panel = ui ? ui->monster_infoPanel() : nullptr;
  if (!panel) return;
  // A second press for the same character closes the panel; a press on another character's plate
  // switches the panel to that one.
  if (panel->isShowing() && panel->currShown_Character() == c) {
    panel->Close();
    return;
  }
  panel->Open();
  panel->GetAndDisplayInfo_forCharacter(*c);
}

void CharacterNameplate::StopShowingInfoPanel() {
  CoreUI* ui = CoreUI::instance();
  if (I_MonsterInfoPanel* panel = ui ? ui->monster_infoPanel() : nullptr) panel->Close();
}

// Timed changes --------------------------------------------------------------------------------------

void CharacterNameplate::fadeEntireSlot(float destination_alpha, float duration) {
  if (duration <= 0) {
    if (engine::ui::CanvasGroup* g = _fade_canvGrp.get()) g->alpha = destination_alpha;
    // A fade still running would overwrite the alpha just set on its next step.
    if (Core* host = Core::instance(); host && _crtn[SlotFade]) host->stopSequence(_crtn[SlotFade]);
    _crtn[SlotFade] = {};
    return;
  }
  restart(SlotFade, fadeSlot_seq(engine::Handle<CharacterNameplate>(this), destination_alpha, duration));
}

engine::Sequence CharacterNameplate::fadeSlot_seq(engine::Handle<CharacterNameplate> self, float dest, float duration) {
  CharacterNameplate* n = self.get();
  engine::ui::CanvasGroup* g0 = n ? n->_fade_canvGrp.get() : nullptr;
  if (!g0) co_return;
  const double start = n->world().clock().time;
  // Starts from the present alpha, so a fade that interrupts another continues without a jump.
  // From 0 to 1 over 0.3 s, the alpha is 0.5 after 0.15 s.
  const float from = g0->alpha;
  for (;;) {
    n = self.get();
    engine::ui::CanvasGroup* g = n ? n->_fade_canvGrp.get() : nullptr;
    if (!g) co_return;
    const float t = clamp01(static_cast<float>((n->world().clock().time - start) / duration));
    g->alpha = from + (dest - from) * t;
    if (t >= 1) break;
    co_await engine::NextFrame{};
  }
  if (CharacterNameplate* done = self.get()) done->_crtn[SlotFade] = {};
}

// The callback runs after an instant change as well as after a timed one, but not when a later
// icon fade or stopAll cuts the fade short.
void CharacterNameplate::fade_icon(float destAlpha, float duration, Callback0 onCompleted) {
  if (duration <= 0) {
    if (Core* host = Core::instance(); host && _crtn[IconFade]) host->stopSequence(_crtn[IconFade]);
    _crtn[IconFade] = {};
    if (engine::ui::CanvasGroup* g = _abilityIconGrp.get()) g->alpha = destAlpha;
    if (onCompleted.callable()) onCompleted();
    return;
  }
  restart(IconFade, fadeIcon_seq(engine::Handle<CharacterNameplate>(this), destAlpha, duration, onCompleted));
}

engine::Sequence CharacterNameplate::fadeIcon_seq(engine::Handle<CharacterNameplate> self, float dest, float duration,
                                                  Callback0 onCompleted) {
  CharacterNameplate* n = self.get();
  engine::ui::CanvasGroup* g0 = n ? n->_abilityIconGrp.get() : nullptr;
  if (!g0) co_return;
  const double start = n->world().clock().time;
  const float from = g0->alpha;
  for (;;) {
    n = self.get();
    engine::ui::CanvasGroup* g = n ? n->_abilityIconGrp.get() : nullptr;
    // Leaves without the callback when the plate or its group is gone, so a callback bound to the
    // plate is not called on a destroyed one.
    if (!g) co_return;
    const float t = clamp01(static_cast<float>((n->world().clock().time - start) / duration));
    g->alpha = from + (dest - from) * t;
    if (t >= 1) break;
    co_await engine::NextFrame{};
  }
  // Cleared before the callback, so that a fade started from the callback keeps its own handle.
  if (CharacterNameplate* done = self.get()) done->_crtn[IconFade] = {};
  if (onCompleted.callable()) onCompleted();
}

void CharacterNameplate::scaleEntireSlot(float originalHeight_factor, float duration) {
  restart(SlotScale, scaleSlot_seq(engine::Handle<CharacterNameplate>(this), originalHeight_factor, duration));
}

engine::Sequence CharacterNameplate::scaleSlot_seq(engine::Handle<CharacterNameplate> self, float factor,
                                                   float duration) {
  CharacterNameplate* n = self.get();
  engine::ui::RectTransform* r0 = n ? n->_transf.get() : nullptr;
  if (!r0) co_return;
  // Scaling and the decoration fade are timed by realtimeSinceStartup, while the slot and icon
  // fades use the clock's time.
  const double start = n->world().clock().realtimeSinceStartup;
  const glm::vec2 size0 = r0->rect().size();
  const int fromH = static_cast<int>(size0.y);
  // The target comes from the original height, not the present one, so repeated calls do not add
  // up: with an original height of 40, a factor of 1.3 always gives 52.
  const int toH = static_cast<int>(std::lround(factor * static_cast<float>(n->myOriginalHeight)));
  // Width follows height by the proportions at the start: 120 x 40 has an aspect of 3, so a height
  // of 52 gives a width of 156. A height of 0 falls back to a square.
  const float aspect = size0.y > 0 ? size0.x / size0.y : 1.0f;
  for (;;) {
    n = self.get();
    engine::ui::RectTransform* r = n ? n->_transf.get() : nullptr;
    if (!r) co_return;
    const float t =
        duration > 0 ? clamp01(static_cast<float>((n->world().clock().realtimeSinceStartup - start) / duration)) : 1.0f;
    // Heights in between are cut to whole units (40 to 52 at t = 0.3 gives 43); at t = 1 the
    // result is exactly toH.
    const int h = static_cast<int>(static_cast<float>(fromH) + static_cast<float>(toH - fromH) * t);
    r->setSizeWithCurrentAnchors(engine::ui::Axis2::Horizontal, aspect * static_cast<float>(h));
    r->setSizeWithCurrentAnchors(engine::ui::Axis2::Vertical, static_cast<float>(h));
    if (t >= 1) break;
    co_await engine::NextFrame{};
  }
  if (CharacterNameplate* done = self.get()) done->_crtn[SlotScale] = {};
}

void CharacterNameplate::fade_BeveledEye_Decoration(float destAlpha, float duration) {
  restart(DecorFade, fadeDecor_seq(engine::Handle<CharacterNameplate>(this), destAlpha, duration));
}

engine::Sequence CharacterNameplate::fadeDecor_seq(engine::Handle<CharacterNameplate> self, float dest,
                                                   float duration) {
  CharacterNameplate* n = self.get();
  engine::ui::Image* d0 = n ? n->_beveledEye_decor.get() : nullptr;
  if (!d0) co_return;
  // The object is inactive while hidden, so it must be switched on before a fade-in can be seen.
  if (dest > 0) d0->gameObject().setActive(true);
  const double start = n->world().clock().realtimeSinceStartup;
  const float from = d0->color.a;
  for (;;) {
    n = self.get();
    engine::ui::Image* d = n ? n->_beveledEye_decor.get() : nullptr;
    if (!d) co_return;
    // A duration of 0 or less skips the division and reaches the end value in the first step.
    const float t =
        duration > 0 ? clamp01(static_cast<float>((n->world().clock().realtimeSinceStartup - start) / duration)) : 1.0f;
    d->color.a = from + (dest - from) * t;
    if (t >= 1) break;
    co_await engine::NextFrame{};
  }
  if (CharacterNameplate* done = self.get()) {
    done->_crtn[DecorFade] = {};
    // Only a fade to exactly 0 switches the object off again, once the last step is done.
    if (dest == 0)
      if (engine::ui::Image* d = done->_beveledEye_decor.get()) d->gameObject().setActive(false);
  }
}

// Covers the assigned widgets and the original height. The running state (associated character,
// charging entry, sequence handles) is not described.
void CharacterNameplate::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_transf", _transf);
  engine::field(v, "_fade_canvGrp", _fade_canvGrp);
  engine::field(v, "_abilityIconGrp", _abilityIconGrp);
  engine::field(v, "_button", _button);
  engine::field(v, "_beveledEye_decor", _beveledEye_decor);
  engine::field(v, "_ability_icon", _ability_icon);
  engine::field(v, "_portrait_img", _portrait_img);
  engine::field(v, "_progress_icon", _progress_icon);
  engine::field(v, "_healthBar_script", _healthBar_script);
  engine::field(v, "_levelTagText", _levelTagText);
  engine::field(v, "_icon_sizeScalable", _icon_sizeScalable);
  engine::field(v, "_nameplateScalable", _nameplateScalable);
  engine::field(v, "myOriginalHeight", myOriginalHeight);
}

}  // namespace hw
