/*
 * Places a round mark over the villagers and turns a press on it into villager movement. The
 * player camera's render callback drives the placement, which either hides the mark or shows it at
 * the projected group position. Pausing takes keepHidden_lock, and Show does nothing while that
 * lock is held, so placement cannot bring the mark back during a pause. A press goes to the move
 * controller and plays one clip; the release of the same pointer plays another.
 */
#include "game/player/villagers/Villager_UI_ScreenMark.h"

#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/settings/Settings.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/VillagerPlayer_MoveUIController.h"
#include "game/player/villagers/DefZone.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"

namespace hw {

namespace {
/// The mark's side: 0.4 of an inch (the rendering has no resolution scale of its own: factor 1).
constexpr float kInchesAcross = 0.4f;
}  // namespace

void Villager_UI_ScreenMark::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_controller", _controller);
  engine::field(v, "_anim", _anim);
  engine::field(v, "_touchDwn_CLIP", _touchDwn_CLIP);
  engine::field(v, "_touchUp_CLIP", _touchUp_CLIP);
  engine::field(v, "_disable_ifPaused", _disable_ifPaused);
  engine::field(v, "_movable_transf", _movable_transf);
}

void Villager_UI_ScreenMark::Start_FirstUpdate() {
  // A duplicate stops here without registering callbacks, and _isTheInstance stays false so that
  // its destruction skips the unregistering too.
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _isTheInstance = true;
  keepHidden_lock.reserve(4);  // a pause (the end panels) locks it in play: room made here
  Core::register_OnPaused(engine::Delegate<void(bool)>(this, &Villager_UI_ScreenMark::OnCorePaused));
  Core::register_OnPlayerCameraRender(Callback0(this, &Villager_UI_ScreenMark::OnPlayerCameraRender));
  if (engine::ui::RectTransform* r = _movable_transf.get()) {
    r->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    r->setPivot({0.5f, 0.5f});
    // Dots per inch times inches gives the side: at 160 dpi it is 64, at 320 dpi 128.
    const float side = world().input().dpi * kInchesAcross;
    r->setSizeDelta({side, side});
  }
}

void Villager_UI_ScreenMark::OnDestroy_callback() {
  if (!_isTheInstance) return;
  Core::unregister_OnPaused(engine::Delegate<void(bool)>(this, &Villager_UI_ScreenMark::OnCorePaused));
  Core::unregister_OnBeforeCameraRender(Callback0(this, &Villager_UI_ScreenMark::OnPlayerCameraRender));
  _isTheInstance = false;
}

void Villager_UI_ScreenMark::Hide() {
  if (engine::GameObject* g = _disable_ifPaused.get()) g->setActive(false);
}

void Villager_UI_ScreenMark::Show() {
  // The lock only blocks showing. It does not hide a mark that is already active, so whoever takes
  // it must also call Hide, as OnCorePaused does.
  if (keepHidden_lock.isLocked()) return;
  if (engine::GameObject* g = _disable_ifPaused.get()) g->setActive(true);
}

bool Villager_UI_ScreenMark::isShown() const {
  const engine::GameObject* g = _disable_ifPaused.get();
  return g && g->activeSelf();
}

void Villager_UI_ScreenMark::MoveVillager_UI_Mark() {
  // Without a Core the index is -1, which turns the once-a-frame check off and places the mark on
  // each call.
  const int64_t frame = Core::instance() ? Core::instance()->frameIx() : -1;
  if (frame >= 0 && frame == _placedFrame) return;
  // Stored before the early exits, so a placement that ends in hiding also counts for this frame.
  _placedFrame = frame;
  const float s = Settings::villager_UImakerSize();
  DefZone* group = DefZone::instance();
  if (!group || group->numRegisteredVillagers() == 0 || s == kMinSize) {
    Hide();
    return;
  }
  PlayerCharacter* knight = PlayerCharacter::instance();
  engine::Camera* cam = knight ? knight->playerCamera() : nullptr;
  if (!cam) {
    Hide();
    return;
  }
  const glm::vec3 vp = cam->worldToViewportPoint(group->getVillagers_AveragePos() + glm::vec3(0, 1, 0));
  // The negated test also catches a NaN depth, which a plain "z <= 0" would let through.
  if (!(vp.z > 0) || !std::isfinite(vp.x) || !std::isfinite(vp.y)) {
    Hide();  // behind the camera: the projection would mirror it onto the screen
    return;
  }
  Show();
  if (engine::ui::RectTransform* r = _movable_transf.get()) {
    // Equal anchors pin the mark to one point of its parent and leave its size to the size delta
    // set at start. A viewport point of (0.25, 0.5) puts it a quarter of the way across and
    // halfway up.
    r->setAnchors({vp.x, vp.y}, {vp.x, vp.y});
    r->setPivot({0.5f, 0.5f});
    r->transform().setLocalScale({s, s, s});
  }
}

void Villager_UI_ScreenMark::OnCorePaused(bool isPaused) {
  Core* core = Core::instance();
  if (isPaused) {
    keepHidden_lock.Lock(core);
    Hide();
    return;
  }
  // The lock must be released before Show, which would otherwise return at once. If another owner
  // still holds it, the mark stays hidden.
  keepHidden_lock.quit_the_lock(core);
  if (Settings::villager_UImakerSize() != kMinSize) Show();
}

void Villager_UI_ScreenMark::playClip(const engine::AssetRef<engine::animation::AnimationClip>& clip) {
  AnimateEvenWhenPaused* anim = _anim.get();
  if (!anim) return;
  // Called before the new clip is set, so it applies to the previous one.
  anim->ToLastFrame_thenComplete(false);
  anim->setClip(clip.empty() ? nullptr : engine::animation::AnimationClips::load(clip.name));
  anim->Play({}, true);
}

void Villager_UI_ScreenMark::onPointerDown(engine::ui::PointerEventData& e) {
  // An assigned controller wins over the shared instance.
  if (VillagerPlayer_MoveUIController* c = _controller ? _controller.get() : VillagerPlayer_MoveUIController::instance())
    c->enforce_MoveVillager(e);
  playClip(_touchDwn_CLIP);
  // Bound to this pointer's id, so another finger lifting does not play the release clip.
  if (TouchHelper* th = TouchHelper::instance())
    th->OnTouchUp_ONCE(TouchInfoArg_FuncPtr(this, &Villager_UI_ScreenMark::OnTouchUp), e.pointerId);
}

void Villager_UI_ScreenMark::OnTouchUp(const TouchInfoRef&) { playClip(_touchUp_CLIP); }

}  // namespace hw
