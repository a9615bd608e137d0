/*
 * Holds the two abilities of a button and draws their icons, cooldown shades and channel fill.
 * Init_SetOwnAbils supplies the abilities, and _isShowingFront decides which of them the cooldown
 * queries read. Cooldown times are not stored here: they are read from the player's ability brain
 * at each call. Shades and fills are written to the front and back images alike, so a flip needs
 * no copying between them.
 */
#include "game/player/AbilActionButton.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/ui/sprite_refs.h"
#include "game/player/PlayerAbilActionButton_Manager.h"
#include "game/player/PlayerAbilBrain.h"
#include "game/player/PlayerCharacter.h"

namespace hw {

namespace {

/// The icon of the side's ability; a side without an ability (or an ability without an icon)
/// draws nothing rather than a blank square.
void showIcon(engine::ui::Image* img, const AbilityInfo* info) {
  if (!img) return;
  const bool has = info && !info->thumbnail.empty();
  img->setSprite(has ? info->thumbnail.get() : nullptr);  // kept in the catalogue's reference
  img->setEnabled(has);
}

void radialShade(engine::ui::Image* img, float amount) {
  if (!img) return;
  img->type = engine::ui::Image::Type::Filled;
  img->fillMethod = engine::ui::Image::FillMethod::Radial360;
  img->fillClockwise = false;
  img->fillAmount = amount;
}

void verticalFill(engine::ui::Image* img, float amount) {
  if (!img) return;
  img->type = engine::ui::Image::Type::Filled;
  img->fillMethod = engine::ui::Image::FillMethod::Vertical;
  img->fillOrigin = 0;
  img->fillAmount = amount;
}

}  // namespace

void AbilActionButton::Awake_callback() {
  // The derived class's hook runs before the icons are cleared and before the brain is cached.
  // Inside it playerBrain() depends on the manager, and icons it shows are switched off again just
  // below.
  OnAwake();
  // Until the manager tells the button its abilities, its faces show no icon (an image without
  // a picture would draw a plain square).
  showIcon(_abil_thumbnail_front.get(), nullptr);
  showIcon(_abil_thumbnail_back.get(), nullptr);
  // Its class is asked once here, not on every read of the brain.
  if (PlayerCharacter* knight = PlayerCharacter::instance())
    _playerBrain = dynamic_cast<PlayerAbilBrain*>(knight->playerAbilBrain());
}

// The brain cached in Awake_callback wins. The manager is asked when there was no knight then,
// when the knight's brain was of another class, or when the cached one is gone. The result can
// still be null.
PlayerAbilBrain* AbilActionButton::playerBrain() const {
  if (PlayerAbilBrain* b = _playerBrain.get()) return b;
  PlayerAbilActionButton_Manager* m = _BM.get();
  return m ? m->player_abilBrain() : nullptr;
}

void AbilActionButton::Init_SetOwnAbils(const AbilityInfo* frontAbil, const AbilityInfo* backAbil) {
  _frontAbil = frontAbil;
  _backAbil = backAbil;
  showIcon(_abil_thumbnail_front.get(), frontAbil);
  showIcon(_abil_thumbnail_back.get(), backAbil);
}

// Only the channel fill is reset here. The cooldown shades keep the amount of the side just left
// until drawCooldown runs for the new one.
void AbilActionButton::Flip_to_otherSide() {
  _isShowingFront = !_isShowingFront;
  resetChanneledProgress();
}

void AbilActionButton::ResetTo_freshFront() {
  _isShowingFront = true;
  resetChanneledProgress();
  radialShade(_abil_Cooldown_img_front.get(), 0);
  radialShade(_abil_Cooldown_img_back.get(), 0);
}

float AbilActionButton::ownCooldown() const { return ownCooldown(playerBrain()); }

// A side without an ability, or a button without a brain, counts as having no cooldown (0), so
// isOnCooldown answers false for it.
float AbilActionButton::ownCooldown(PlayerAbilBrain* brain) const {
  const AbilityInfo* info = currentAbilityInfo();
  return info && brain ? brain->abilCooldowns().getAbilCooldown(*info) : 0.0f;
}

bool AbilActionButton::isOnCooldown() const { return ownCooldown() > 0; }

void AbilActionButton::tryFinish_cooldownProgress(float globalRemain) {
  if (ownCooldown() < globalRemain) return;
  radialShade(_abil_Cooldown_img_front.get(), 0);
  radialShade(_abil_Cooldown_img_back.get(), 0);
}

void AbilActionButton::drawCooldown() {
  PlayerAbilBrain* brain = playerBrain();
  const AbilityInfo* info = currentAbilityInfo();
  if (!brain) return;
  const float own = ownCooldown(brain);
  const float g = brain->abilCooldowns().globalCooldown();
  const float gd = brain->abilCooldowns().globalCooldownPcnt01();
  engine::ui::Image* back = _abil_Cooldown_img_back.get();
  // With nothing running, drawing stops only once the back shade is empty. The frame in which a
  // cooldown ends therefore still gets through and writes 0 to both shades. Testing the back one
  // is enough here because both receive the same amount.
  if (own <= 0 && g <= 0 && (!back || back->fillAmount <= 0)) return;
  float progress = 0;
  // The longer remaining time sets the shade, and a tie goes to the ability's own. With 3 s left
  // of a 10 s cooldown and 1 s global, progress is 1 - 0.3 = 0.7 and the shade covers 0.3. An
  // ability whose cooldown is 0 gives progress 1, hence no shade.
  if (g > own)
    progress = gd;
  else
    progress = 1 - std::clamp(info && info->cooldown > 0 ? own / info->cooldown : 0.0f, 0.0f, 1.0f);
  const float amount = 1 - std::clamp(progress, 0.0f, 1.0f);
  radialShade(_abil_Cooldown_img_front.get(), amount);
  radialShade(back, amount);
}

// At p = 0.25 three quarters of each icon remain, and p = 0 restores the whole icon, which is how
// the reset works. The value is not clamped here.
void AbilActionButton::updateChanneledProgress(float p) {
  verticalFill(_abil_thumbnail_front.get(), 1 - p);
  verticalFill(_abil_thumbnail_back.get(), 1 - p);
}

void AbilActionButton::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_BM", _BM);
  engine::field(v, "_abil_thumbnail_front", _abil_thumbnail_front);
  engine::field(v, "_abil_thumbnail_back", _abil_thumbnail_back);
  engine::field(v, "_abil_Cooldown_img_front", _abil_Cooldown_img_front);
  engine::field(v, "_abil_Cooldown_img_back", _abil_Cooldown_img_back);
}

}  // namespace hw
