/*
 * Each frame, turns the bound character's current health and absorbs into filler widths, but only
 * for the parts whose display flags are raised in the combat data shared with the character.
 * OnUpdate checks the flags, the character and the shown page, then hands one maximum to the three
 * Show methods, which each size a filler, switch its image and lower their own flag.
 * Assign_Character must have supplied the data first, since without it every Show method returns
 * at once.
 */
#include "game/combat/hud/Healthbar_UI_2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "game/combat/Character.h"
#include "game/foundation/CoreStepComponent.h"
#include "game/presentation/ui/Game_PageScroller.h"

namespace hw {

namespace {

// A missing rectangle or image gives null, which Toggle_Img_if_Width_Tiny and the delayed enabling
// both skip.
engine::ui::Image* imageOf(const engine::Handle<engine::ui::RectTransform>& rt) {
  engine::ui::RectTransform* r = rt.get();
  return r ? r->gameObject().getComponent<engine::ui::Image>() : nullptr;
}

bool gameplayPageShown() {
  Game_PageScroller* scroller = Game_PageScroller::instance();
  if (!scroller) return true;  // no main screen in this scene: the field itself is what is shown
  // The null test matters: with no current page and no gameplay page, two nulls would compare
  // equal and count as shown.
  return scroller->currPage() != nullptr && scroller->currPage() == scroller->mainGameplayPage();
}

}  // namespace

// The filler handles must be set by now, because their images are looked up only here.
void Healthbar_UI_2D::onCreated() {
  _health_filler_img = engine::Handle<engine::ui::Image>(imageOf(_health_filler));
  _absorbedHealing_filler_img = engine::Handle<engine::ui::Image>(imageOf(_absorbedHealing_filler));
  _absorbDamage_filler_img = engine::Handle<engine::ui::Image>(imageOf(_absorbDamage_filler));
  startSequence(enableImages_afterFourFrames(engine::Handle<Healthbar_UI_2D>(this)));
  registerCoreStep<Healthbar_UI_2D>(this, &Healthbar_UI_2D::OnUpdate);
  _registered = true;
}

void Healthbar_UI_2D::onDestroyed() {
  if (_registered) unregisterCoreStep<Healthbar_UI_2D>(this, &Healthbar_UI_2D::OnUpdate);
  _registered = false;
}

// Static and given a handle because the bar can be destroyed during the wait; the handle is
// resolved only afterwards, and each image is checked by itself.
engine::Sequence Healthbar_UI_2D::enableImages_afterFourFrames(engine::Handle<Healthbar_UI_2D> self) {
  for (int i = 0; i < 4; ++i) co_await engine::EndOfFrame{};
  if (Healthbar_UI_2D* bar = self.get()) {
    for (auto* h : {&bar->_health_filler_img, &bar->_absorbedHealing_filler_img, &bar->_absorbDamage_filler_img})
      if (engine::ui::Image* img = h->get()) img->setEnabled(true);
  }
}

Character* Healthbar_UI_2D::OWNER_char() const { return _OWNER_char.get(); }

// Null unbinds both the handle and the data. Nothing is drawn here: the next OnUpdate draws
// whatever flags are raised.
void Healthbar_UI_2D::Assign_Character(Character* char_to_watch) {
  _OWNER_char = engine::Handle<Character>(char_to_watch);
  _ownerData = char_to_watch ? char_to_watch->combat_data() : nullptr;
}

// Drawing comes before unbinding because the Show methods need _ownerData. The 100 has no effect,
// as pretending zero keeps each fraction at 0.
void Healthbar_UI_2D::Forget_Character() {
  ShowHealth(100, true);
  ShowAbsorbHealing(100, true);
  ShowAbsorb_Damage(100, true);
  _OWNER_char = {};
  _ownerData.reset();
}

void Healthbar_UI_2D::OnUpdate() {
  // Most frames nothing changed: the three parts below each show only what their flag marks.
  if (!_ownerData || !(_ownerData->_character_stats._health_UIupdate ||
                       _ownerData->_character_stats._healingAbsorb_UIupdate ||
                       _ownerData->_character_stats._dmgAbsorb_UIupdate))
    return;
  Character* c = _OWNER_char.get();
  if (!c || !c->character_stats().isInitialized()) return;
  // Returning here leaves the flags raised, so changes made while another page is shown are drawn
  // once the gameplay page is back.
  if (!gameplayPageShown()) return;
  const float m = c->character_stats().maxStat_toUsableValue(StatName::health);
  // Health goes first: both absorb parts read the health filler's width to limit their own.
  ShowHealth(m, false);
  ShowAbsorbHealing(m, false);
  ShowAbsorb_Damage(m, false);
}

float Healthbar_UI_2D::containerWidth() const {
  engine::ui::RectTransform* c = _healthContainer.get();
  return c ? c->rect().width : 0.0f;
}

float Healthbar_UI_2D::healthFillerWidth() const {
  engine::ui::RectTransform* h = _health_filler.get();
  return h ? h->rect().width : 0.0f;
}

void Healthbar_UI_2D::Toggle_Img_if_Width_Tiny(engine::ui::RectTransform* rect, engine::ui::Image* image) {
  if (!rect || !image) return;
  image->setEnabled(rect->rect().width > 1.0f);
}

void Healthbar_UI_2D::ShowHealth(float max_health, bool pretend_isZero) {
  if (!_ownerData || !_ownerData->_character_stats._health_UIupdate) return;
  Character* c = _OWNER_char.get();
  float f = 0;
  if (!pretend_isZero && c && !c->is_will_die())
    f = std::clamp(c->character_stats().currStat_toUsableValue(StatName::health) / std::max(max_health, 0.001f), 0.0f,
                   1.0f);
  if (engine::ui::RectTransform* filler = _health_filler.get()) {
    const float w = containerWidth();
    // With W = 200 and 30 of 120 health, f = 0.25 and the offset is 1 - 150 = -149, leaving a
    // filler 51 wide.
    filler->setSizeDelta({1.0f - (1.0f - f) * w, filler->sizeDelta().y});
    Toggle_Img_if_Width_Tiny(filler, _health_filler_img.get());
  }
  // Lowered even when the filler is missing, so OnUpdate does not come back for it every frame.
  _ownerData->_character_stats._health_UIupdate = false;
}

void Healthbar_UI_2D::ShowAbsorbHealing(float max_health, bool pretend_isZero) {
  if (!_ownerData || !_ownerData->_character_stats._healingAbsorb_UIupdate) return;
  Character* c = _OWNER_char.get();
  float a = 0;
  if (!pretend_isZero && c && !c->is_will_die()) {
    const CharacterStats& s = c->character_stats();
    // The sign is dropped so that m below cannot turn negative through the absorb amount.
    const float raw = std::fabs(s.get_statAbsorb_forDisplay_in_UI(StatName::health, true, false));
    a = s.stat_toUsableValue(StatName::health, raw) / std::max(max_health, 0.001f);
  }
  if (engine::ui::RectTransform* filler = _absorbedHealing_filler.get()) {
    // With W = 200, a = 0.3 and health 51 wide, 60 is cut to 51, so the filler never reaches past
    // the start of the health.
    const float m = std::min(a * containerWidth(), healthFillerWidth());
    filler->setOffsetMin({-m, 0});
    Toggle_Img_if_Width_Tiny(filler, _absorbedHealing_filler_img.get());
  }
  _ownerData->_character_stats._healingAbsorb_UIupdate = false;
}

void Healthbar_UI_2D::ShowAbsorb_Damage(float max_health, bool pretend_isZero) {
  if (!_ownerData || !_ownerData->_character_stats._dmgAbsorb_UIupdate) return;
  Character* c = _OWNER_char.get();
  float a = 0;
  if (!pretend_isZero && c && !c->is_will_die()) {
    const CharacterStats& s = c->character_stats();
    const float raw = s.get_statAbsorb_forDisplay_in_UI(StatName::health, false, true);
    a = s.stat_toUsableValue(StatName::health, raw) / std::max(max_health, 0.001f);
  }
  if (engine::ui::RectTransform* filler = _absorbDamage_filler.get()) {
    const float w = containerWidth();
    // With W = 200 and health 51 wide, 149 is free: a = 0.3 gives 60, a = 1 gives 149. At full
    // health the filler is W + 1 wide, so m is -1.
    const float m = std::min(a * w, w - healthFillerWidth());
    filler->setOffsetMax({m, 0});
    Toggle_Img_if_Width_Tiny(filler, _absorbDamage_filler_img.get());
  }
  _ownerData->_character_stats._dmgAbsorb_UIupdate = false;
}

// The image handles are left out because onCreated derives them from these rectangles.
void Healthbar_UI_2D::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_healthContainer", _healthContainer);
  engine::field(v, "_health_filler", _health_filler);
  engine::field(v, "_absorbedHealing_filler", _absorbedHealing_filler);
  engine::field(v, "_absorbDamage_filler", _absorbDamage_filler);
}

}  // namespace hw
