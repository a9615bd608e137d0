/*
 * Turns held fingers into repeated destinations. A press stores its pointer id in one of two role
 * slots, and from then on every update reads that finger's latest pixel from the touch helper,
 * projects it onto the ground and hands the point to the knight's locomotion or to the villager
 * group. The slots are the only link between presses and sends: a slot set to NO_TOUCH stops its
 * sends, and touch ends, vanished touches and restarts all work by writing that value. Each role
 * keeps its own lock and its own time of last send, so one never delays the other.
 */
#include "game/player/VillagerPlayer_MoveUIController.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/animation/clip_refs.h"
#include "engine/content/data_assets.h"
#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/physics/physics_world.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/FastFunc.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/player/NavDestionation_Marker.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/PlayerKnightLocomotion.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

engine::Handle<VillagerPlayer_MoveUIController> VillagerPlayer_MoveUIController::_instance;

namespace {
// Highlights are created once and kept, so they wait here until the first send moves them under a
// finger.
constexpr glm::vec3 kOutOfSight{99999, 99999, 99999};
}

void VillagerPlayer_MoveUIController::Awake_callback() {
  // The result is remembered because presses, updates and the unregistering in OnDestroy_callback
  // must all do nothing for an object that lost the claim.
  _isTheInstance = Extensions::TrySet_SingletonInstance(this, _instance);
  if (!_isTheInstance) return;
  Core::register_OnSceneRestart(Callback0(this, &VillagerPlayer_MoveUIController::OnSceneRestart));
  _playerNavPoint_instance = makeHighlight(_playerNavPoint_prefab);
  _villagerNavPoint_instance = makeHighlight(_villagerNavPoint_prefab);
  NavDestionation_Marker::reserveClassWide();
  // The markers' templates and the highlight's clip are found here, as the scene loads, not at the
  // first touch.
  (void)markerTemplate(true);
  (void)markerTemplate(false);
  if (!_showClip && !_navPoint_show_CLIP.empty()) _showClip = _navPoint_show_CLIP.get();
}

// Gives an empty handle when the prefab is unset, cannot be resolved or cannot be instantiated.
// placeMarker tests the handle, so a missing highlight costs only the effect and not the send.
engine::Handle<AnimateEvenWhenPaused> VillagerPlayer_MoveUIController::makeHighlight(
    const engine::AssetRef<engine::content::Template>& prefab) {
  if (prefab.empty()) return {};
  const engine::content::Template* t = prefab.get();
  if (!t) return {};
  engine::GameObject* go = t->instantiate(world(), kOutOfSight, glm::quat(1, 0, 0, 0));
  if (!go) return {};
  return engine::Handle<AnimateEvenWhenPaused>(go->getComponent<AnimateEvenWhenPaused>());
}

void VillagerPlayer_MoveUIController::OnDestroy_callback() {
  // Only the claimed instance registered in Awake_callback, so only it unregisters, with the same
  // object and method pair.
  if (_isTheInstance)
    Core::unregister_OnSceneRestart(Callback0(this, &VillagerPlayer_MoveUIController::OnSceneRestart));
  Monobehoover::OnDestroy_callback();
}

// Fingers still down after a restart hold no role until they are pressed again. The locks and the
// times of the last sends are left as they are.
void VillagerPlayer_MoveUIController::OnSceneRestart() {
  _playerTouchId = NO_TOUCH;
  _villagersTouchId = NO_TOUCH;
}

// Roles ---------------------------------------------------------------------------------------------

void VillagerPlayer_MoveUIController::onPointerDown(engine::ui::PointerEventData& e) {
  if (!_isTheInstance) return;
  // Registered before a role is chosen, so a finger that gets none is registered too. That does no
  // harm, since onTouchUp_ONCE compares ids and ignores a touch holding neither role.
  if (TouchHelper* th = TouchHelper::instance())
    th->OnTouchUp_ONCE(TouchInfoArg_FuncPtr(this, &VillagerPlayer_MoveUIController::onTouchUp_ONCE), e.pointerId);
  const bool playerFree = _playerTouchId == NO_TOUCH;
  const bool villagersFree = _villagersTouchId == NO_TOUCH;
  // What lies under the finger matters only while both roles are free. For example, finger 0 on
  // bare ground takes the knight, finger 1 then takes the villagers wherever it lands, and finger
  // 2 gets nothing. The second finger's role is taken without a sound.
  if (playerFree && villagersFree) {
    if (isVillagerHit(e.position)) {
      _villagersTouchId = e.pointerId;
      playRoleSound(_touchedMoveVillagers);
    } else {
      _playerTouchId = e.pointerId;
      playRoleSound(_touchedMovePlayer);
    }
  } else if (villagersFree) {
    _villagersTouchId = e.pointerId;
  } else if (playerFree) {
    _playerTouchId = e.pointerId;
  }
}

// False without a knight, a camera or physics, which makes the press a knight press.
bool VillagerPlayer_MoveUIController::isVillagerHit(glm::vec2 screenPos) const {
  PlayerCharacter* knight = PlayerCharacter::instance();
  engine::Camera* cam = knight ? knight->playerCamera() : nullptr;
  auto* physics = world().service<engine::physics::PhysicsWorld>();
  if (!cam || !physics) return false;
  const engine::Ray ray = cam->screenPointToRay(screenPos);
  const uint32_t mask = QuickLayerMask::get().villager;
  auto ownedByAVillager = [](const engine::physics::RaycastHit& hit) {
    engine::GameObject* go = hit.object();
    // The search goes up through the parents, so a collider on a child object of a villager still
    // counts.
    Character* c = go ? go->getComponentInParent<Character>() : nullptr;
    return c && dynamic_cast<I_VillagerCharacter*>(c);
  };
  // Walked nearest first; any hit owned by a villager decides. The hits go into room on the stack
  // (a press allocates nothing); a ray through more colliders than that takes the whole list.
  std::array<engine::physics::RaycastHit, 16> room;
  const int found = physics->raycastAll(ray.origin, ray.direction, 100.0f, std::span(room), mask);
  // The count may exceed the room: 16 hits are all in the array, while 17 mean some were left out
  // and the ray is cast again into a vector. Testing only the first 16 could miss a villager.
  if (found <= static_cast<int>(room.size()))
    return std::any_of(room.begin(), room.begin() + found, ownedByAVillager);
  const std::vector<engine::physics::RaycastHit> all = physics->raycastAll(ray.origin, ray.direction, 100.0f, mask);
  return std::any_of(all.begin(), all.end(), ownedByAVillager);
}

void VillagerPlayer_MoveUIController::playRoleSound(const engine::AssetRef<RandomAudioScriptableObj>& set) {
  engine::audio::AudioSource* src = _audioSrc.get();
  if (!src) return;
  src->setVolume(0.5f);
  RandomAudioScriptableObj* clips =
      set.empty() ? nullptr : engine::DataAssets::resolveAs<RandomAudioScriptableObj>(set);
  // With no set the source keeps the clip it already has, and that one is played.
  if (clips) src->setClip(clips->GetRandomClip());
  src->play();
}

void VillagerPlayer_MoveUIController::enforce_MoveVillager(const engine::ui::PointerEventData& e) {
  // Overwriting the id is enough to push out an earlier finger: its next send is never made, and
  // when it lifts, its id no longer matches the slot, so it cannot free the role from the new
  // finger.
  _villagersTouchId = e.pointerId;
  // The end of this touch frees the role even while the villager sends are skipped (and the
  // gone-touch check of the send never runs).
  if (TouchHelper* th = TouchHelper::instance())
    th->OnTouchUp_ONCE(TouchInfoArg_FuncPtr(this, &VillagerPlayer_MoveUIController::onTouchUp_ONCE), e.pointerId);
  playRoleSound(_touchedMoveVillagers);
}

// Relies on pointer ids and touch ids being the same numbers, since the slots are filled from the
// one and compared with the other.
void VillagerPlayer_MoveUIController::onTouchUp_ONCE(const TouchInfoRef& ti) {
  if (!ti) return;
  if (ti->touchID == _playerTouchId)
    _playerTouchId = NO_TOUCH;
  else if (ti->touchID == _villagersTouchId)
    _villagersTouchId = NO_TOUCH;
}

// Sends ---------------------------------------------------------------------------------------------

void VillagerPlayer_MoveUIController::Update_callback() {
  // Both calls run every frame and do their own spacing, so most frames end early inside them.
  if (_isTheInstance) {
    tryMoveVillagers(false);
    tryMovePlayer(false);
  }
  Monobehoover::Update_callback();
}

// `bypassTimeGap` skips only the spacing test. The role, the lock and the group are still
// required, and the send still restarts the spacing.
void VillagerPlayer_MoveUIController::tryMoveVillagers(bool bypassTimeGap) {
  if (_villagersTouchId == NO_TOUCH || _moveVillagers_byTouch_lock.isLocked()) return;
  I_VillagerGroup* group = _villagerGroup ? _villagerGroup.get() : VillagerGroup_Access::sceneGroup();
  // Leaves before the time is stamped, as the lock test does, so once villagers register again the
  // first send need not wait out a new gap.
  if (!group || group->numRegisteredVillagers() == 0) return;
  const double now = world().clock().time;
  // At 60 frames a second seven frames are about 0.117 s, still under 0.12, so the send goes out
  // on the eighth, after about 0.133 s. The starting time of -9999 lets the first send through at
  // once.
  if (!bypassTimeGap && now - _moveVil_mostRecentTime < _vil_makeMove_timeSpacing) return;
  _moveVil_mostRecentTime = now;
  TouchHelper* th = TouchHelper::instance();
  TouchInfoRef touch = th ? th->getCurrent_TouchInfo_forTouch(_villagersTouchId) : nullptr;
  // A missing touch helper counts as a finished touch too. This catches a finger whose end was
  // never reported through onTouchUp_ONCE, which would otherwise hold the role for good.
  if (!touch) {
    _villagersTouchId = NO_TOUCH;
    return;
  }
  glm::vec3 destination(0.0f);
  if (!ProjPos_andClamp_toRoad(touch->mostRecent_pixelPos, destination)) return;
  group->SetDestinations_forVillagers(destination);
  placeMarker(false, destination);
}

void VillagerPlayer_MoveUIController::tryMovePlayer(bool bypassTimeGap) {
  if (_playerTouchId == NO_TOUCH || _movePlayer_byTouch_lock.isLocked()) return;
  PlayerCharacter* knight = PlayerCharacter::instance();
  // The role is kept while the knight is missing or dying, so a finger still down resumes sending
  // if that state passes.
  if (!knight || knight->is_will_die()) return;
  const double now = world().clock().time;
  if (!bypassTimeGap && now - _movePlr_mostRecentTime < _plr_makeMove_timeSpacing) return;
  // Stamped before the touch and the projection are checked, so a finger over empty space costs
  // one ray per gap rather than one per frame.
  _movePlr_mostRecentTime = now;
  TouchHelper* th = TouchHelper::instance();
  TouchInfoRef touch = th ? th->getCurrent_TouchInfo_forTouch(_playerTouchId) : nullptr;
  if (!touch) {
    _playerTouchId = NO_TOUCH;
    return;
  }
  glm::vec3 destination(0.0f);
  if (!ProjPos_andClamp_toRoad(touch->mostRecent_pixelPos, destination)) return;
  if (PlayerKnightLocomotion* loco = knight->playerLocomotion()) loco->SetNavDestin_viaTouch(destination);
  placeMarker(true, destination);
}

// A true result means the ray hit something, not that a walkable node was found: without a
// navigation system, or with no node near enough, the raw hit point is returned. Callers must not
// use the vector on false.
bool VillagerPlayer_MoveUIController::ProjPos_andClamp_toRoad(glm::vec2 screenPos, glm::vec3& worldDestination) {
  worldDestination = glm::vec3(0.0f);
  PlayerCharacter* knight = PlayerCharacter::instance();
  engine::Camera* cam = knight ? knight->playerCamera() : nullptr;
  auto* physics = world().service<engine::physics::PhysicsWorld>();
  if (!cam || !physics) return false;
  // Pixels become a 0 to 1 share of the screen, so x = 480 on a screen 1920 wide gives 0.25.
  const glm::vec2 viewport(screenPos.x / static_cast<float>(world().screenWidth),
                           screenPos.y / static_cast<float>(world().screenHeight));
  const engine::Ray ray = cam->viewportPointToRay(viewport);
  const QuickLayerMask& masks = QuickLayerMask::get();
  // Both layers go into one cast, so the nearer of terrain and navigation collider supplies the
  // point.
  auto hit = physics->raycast(ray, 50.0f, masks.terrain | masks.navMeshColliders);
  if (!hit) return false;
  worldDestination = hit->point;
  if (auto* nav = world().service<engine::navigation::NavSystem>()) {
    // The knight's own nearest node is passed as a starting hint for the search; without a
    // locomotion it stays default. The 2 is a bit mask selecting tag 1 (1 << 1).
    engine::navigation::NavNode hint;
    if (PlayerKnightLocomotion* loco = knight->playerLocomotion()) hint = loco->_nearest_pathfindNode;
    const engine::navigation::NearestPoint np = nav->nearest(hit->point, engine::navigation::kAnyGraph, 2, hint);
    if (np.found()) worldDestination = np.point;
  }
  return true;
}

const engine::content::Template* VillagerPlayer_MoveUIController::markerTemplate(bool isForPlayer) {
  const auto& prefab = isForPlayer ? _playerMarker_prefab : _villagersMarker_prefab;
  // A reference to the member pointer, so the assignment below fills the cache for that side. A
  // lookup that gave null is not remembered and is tried again on the next call.
  const engine::content::Template*& cached = isForPlayer ? _playerMarker_template : _villagersMarker_template;
  // Looked up by name once per kind (sends come every 0.1 s while a finger is held).
  if (!cached && !prefab.empty()) cached = prefab.get();
  return cached;
}

// The marker and the highlight are independent: either may be missing and the other still appears.
// Returns null when there is no marker template, even if the highlight played.
NavDestionation_Marker* VillagerPlayer_MoveUIController::placeMarker(bool isForPlayer, glm::vec3 p) {
  PlayerCharacter* knight = PlayerCharacter::instance();
  engine::Camera* cam = knight ? knight->playerCamera() : nullptr;
  glm::vec3 d(0.0f);
  if (cam) {
    const glm::vec3 toCam = cam->gameObject().transform().position() - p;
    const float len = glm::length(toCam);
    // Guards the division when the camera sits on the point. Then, or with no camera, `d` stays
    // zero and the marker is only raised.
    if (len > 1e-5f) d = toCam / len;
  }
  NavDestionation_Marker* marker = nullptr;
  // The marker is lifted 0.1 and pulled 0.2 toward the camera, so it is not buried in the ground
  // it marks. With `p` at the origin and the camera at (0, 3, 4), `d` is (0, 0.6, 0.8) and the
  // marker lands at (0, 0.22, 0.16).
  if (const engine::content::Template* t = markerTemplate(isForPlayer))
    marker = NavDestionation_Marker::Place(world(), *t, p + glm::vec3(0, 0.1f, 0) + 0.2f * d);
  if (AnimateEvenWhenPaused* hl = (isForPlayer ? _playerNavPoint_instance : _villagerNavPoint_instance).get()) {
    hl->gameObject().transform().setPosition(p);
    // One highlight per side is reused, and a send may arrive while it is still playing, so the
    // old play is finished before the clip is set and started again.
    hl->ToLastFrame_thenComplete(false);
    // Covers a clip that could not be resolved in Awake_callback; once found, it serves both
    // sides.
    if (!_showClip && !_navPoint_show_CLIP.empty()) _showClip = _navPoint_show_CLIP.get();
    hl->setClip(_showClip);
    hl->Play(nullptr, true);
  }
  return marker;
}

// Covers the editor data alone. Touch ids, locks, send times and cached templates are runtime
// state and are left out.
void VillagerPlayer_MoveUIController::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_playerMarker_prefab", _playerMarker_prefab);
  engine::field(v, "_villagersMarker_prefab", _villagersMarker_prefab);
  engine::field(v, "_playerNavPoint_prefab", _playerNavPoint_prefab);
  engine::field(v, "_villagerNavPoint_prefab", _villagerNavPoint_prefab);
  engine::field(v, "_navPoint_show_CLIP", _navPoint_show_CLIP);
  engine::field(v, "_audioSrc", _audioSrc);
  engine::field(v, "_touchedMoveVillagers", _touchedMoveVillagers);
  engine::field(v, "_touchedMovePlayer", _touchedMovePlayer);
  engine::field(v, "_villagerGroup", _villagerGroup);
  engine::field(v, "_plr_makeMove_timeSpacing", _plr_makeMove_timeSpacing);
  engine::field(v, "_vil_makeMove_timeSpacing", _vil_makeMove_timeSpacing);
}

}  // namespace hw
