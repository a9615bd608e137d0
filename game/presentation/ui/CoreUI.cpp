/*
 * Puts short texts and icon effects on the overlay and keeps the one slot through which other code
 * reaches them. Awake_callback claims the slot, and only the object that won it fills
 * FloatingText's class-wide pool in Start_FirstUpdate. The number methods build a string and a
 * colour and hand them to launch, which borrows a pooled text. The icon effects are tweens on
 * unscaled time.
 */
#include "game/presentation/ui/CoreUI.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "game/foundation/Extensions.h"

namespace hw {

engine::Handle<CoreUI> CoreUI::_instance;

void CoreUI::Awake_callback() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _isInstance = true;
  _doubleAudioSource = engine::Handle<DoubleAudioSource>(gameObject().getComponent<DoubleAudioSource>());
}

void CoreUI::Start_FirstUpdate() {
  // The pool is shared by the whole class and Init_Pool empties it first, so a second CoreUI must
  // not get past this check.
  if (!_isInstance) return;
  FloatingText::Init_Pool(_floatingNumberPrefab.get(), _floatingNumberArea.get());
}

void CoreUI::OnDestroy_callback() {
  // The id check keeps a slot that was reset or has since passed to another CoreUI from being
  // cleared here.
  if (_isInstance && _instance.id() == id()) _instance = {};
}

float CoreUI::horizFontSizeReference() const {
  engine::ui::Text* t = _horizFontSizeReference.get();
  return t ? static_cast<float>(t->fontSize) : 0.0f;
}

float CoreUI::vertFontSizeReference() const {
  engine::ui::Text* t = _vertFontSizeReference.get();
  return t ? static_cast<float>(t->fontSize) : 0.0f;
}

void CoreUI::launch(const std::string& text, engine::Color color, glm::vec3 at, FloatingText::AnimationType how) {
  FloatingText* ft = FloatingText::GetFloatingTxt_fromPool();
  if (!ft) return;
  if (engine::ui::Text* t = ft->_text.get()) {
    t->setText(text);
    // Only red, green and blue last: Launch sets the alpha to 0 and its fade drives it from there.
    t->color = color;
  }
  ft->Launch(at, how);
}

void CoreUI::riseFloatingNumber(int32_t abs_value, glm::vec3 at, bool isDamage, FloatingText::AnimationType how) {
  if (abs_value == 0) return;
  engine::Color c = isDamage ? engine::Color{250 / 255.0f, 150 / 255.0f, 0, 1} : engine::Color{30 / 255.0f, 1, 0, 1};
  launch(std::to_string(abs_value), c, at, how);
}

void CoreUI::rise_numEnemies_floatingText(int32_t numEnemies, glm::vec3 at, FloatingText::AnimationType how) {
  launch(std::to_string(numEnemies) + " Foes", engine::Color{1, 1, 1, 1}, at, how);
}

void CoreUI::IconShrink(engine::Transform* iconTransf) {
  if (!iconTransf) return;
  // The tween outlives this call, so its callbacks hold handles and resolve them each time; the
  // icon or this CoreUI may be gone before the 0.1 s are over.
  engine::Handle<engine::GameObject> icon(&iconTransf->gameObject());
  engine::Handle<CoreUI> self(this);
  engine::tween::TweenRunner::ensure(world())
      .to<glm::vec3>(
          icon.get(), [icon] { return icon ? icon->transform().localScale() : glm::vec3(0); },
          [icon](glm::vec3 s) {
            if (engine::GameObject* g = icon.get()) g->transform().setLocalScale(s);
          },
          glm::vec3(0), 0.1f)
      .setUnscaled(true)
      .onComplete([self, icon] {
        // Both must still exist: the icon to be destroyed, and CoreUI because IconFinalizeDelete
        // reaches the world through it.
        CoreUI* ui = self.get();
        if (engine::GameObject* g = icon.get(); ui && g) ui->IconFinalizeDelete(&g->transform());
      });
}

void CoreUI::IconFinalizeDelete(engine::Transform* iconTransf) {
  if (iconTransf) world().destroy(&iconTransf->gameObject());
}

void CoreUI::IconShakeScale(engine::ui::RectTransform* icon) {
  if (!icon) return;
  engine::Transform* t = &icon->transform();
  engine::tween::TweenRunner::ensure(world())
      .shake(
          &icon->gameObject(), [t] { return t->localScale(); }, [t](glm::vec3 s) { t->setLocalScale(s); },
          glm::vec3(0.9f, 0.9f, 0), 0.3f, 8, 45, true)
      .setUnscaled(true);
}

void CoreUI::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_horizFontSizeReference", _horizFontSizeReference);
  engine::field(v, "_vertFontSizeReference", _vertFontSizeReference);
  engine::field(v, "_cameraOverlayUI", _cameraOverlayUI);
  engine::field(v, "_floatingNameplates", _floatingNameplates);
  engine::field(v, "_floatingNumberPrefab", _floatingNumberPrefab);
  engine::field(v, "_floatingNumberArea", _floatingNumberArea);
  engine::field(v, "_monster_infoPanel", _monster_infoPanel);
}

}  // namespace hw
