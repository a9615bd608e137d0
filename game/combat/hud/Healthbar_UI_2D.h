// Healthbar_UI_2D: one character's health on a flat UI bar with three fillers: the health, the
// absorbed healing (shields that swallow healing, drawn leftwards over the end of the health) and
// the absorbed damage (shields that swallow damage, drawn rightwards into the empty part).
//
// Rules:
// - A filler is redrawn only while the stat block's display flag for it is raised; the bar lowers
//   the flag after drawing, so each character's values are drawn by one bar.
// - Bars draw only while the main four-page screen shows its gameplay page. A scene without the
//   main screen (test fields, samples) counts as showing gameplay.
// - W is the container's width. Health: the filler is stretched across the container and its
//   horizontal size offset is 1 - (1 - f) W (full: W + 1 wide, empty: 1 wide). Absorbed healing:
//   lower-left offset (-m, 0), m = min(a W, health width). Absorbed damage: upper-right offset
//   (m, 0), m = min(a W, W - health width). A filler 1 pixel wide or less is not drawn.
// - A maximum health of 0 or less counts as 0.001. A dying or gone character draws empty.
// - The bar keeps the character's shared combat data, so a character destroyed while bound still
//   has its flags read (and draws empty).
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace hw {

class Character;
struct CharacterCombatData;

class Healthbar_UI_2D : public engine::Component {
 public:
  engine::Handle<engine::ui::RectTransform> _healthContainer;
  engine::Handle<engine::ui::RectTransform> _health_filler;
  engine::Handle<engine::ui::RectTransform> _absorbedHealing_filler;
  engine::Handle<engine::ui::RectTransform> _absorbDamage_filler;

  Character* OWNER_char() const;
  void Assign_Character(Character* char_to_watch);
  /// Draws the raised fillers empty (maximum 100, pretending zero), then unbinds.
  void Forget_Character();

  void ShowHealth(float max_health, bool pretend_isZero);
  void ShowAbsorbHealing(float max_health, bool pretend_isZero);
  void ShowAbsorb_Damage(float max_health, bool pretend_isZero);
  /// The image is drawn only when the rectangle is wider than 1 pixel.
  static void Toggle_Img_if_Width_Tiny(engine::ui::RectTransform* rect, engine::ui::Image* image);

  /// The per-frame redraw (Core's usual group, also while paused).
  void OnUpdate();

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  static engine::Sequence enableImages_afterFourFrames(engine::Handle<Healthbar_UI_2D> self);
  float containerWidth() const;
  float healthFillerWidth() const;

  engine::Handle<engine::ui::Image> _health_filler_img;
  engine::Handle<engine::ui::Image> _absorbedHealing_filler_img;
  engine::Handle<engine::ui::Image> _absorbDamage_filler_img;
  engine::Handle<Character> _OWNER_char;
  std::shared_ptr<CharacterCombatData> _ownerData;
  bool _registered = false;
};

}  // namespace hw
