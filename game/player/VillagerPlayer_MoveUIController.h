// VillagerPlayer_MoveUIController: the full-screen, invisible surface behind the gameplay HUD that
// turns up to two fingers on open ground into destinations. Each finger takes one of two roles:
// the villagers' finger (it landed on a villager while both roles were free, or pressed the
// villager mark) or the knight's finger. While a role is held, the point under its finger is
// projected onto walkable ground and sent again every 0.1 s (knight) or 0.12 s (villagers) of game
// time, each send leaving a destination marker and replaying a highlight there.
//
// Rules:
// - One live controller (instance()), claimed when created; a second destroys itself.
// - A role is freed when its touch ends, when a send finds its touch gone (a send suspended by the
//   role's lock does not ask), or by a scene restart.
// - Sends are suspended while the role's lock is held by any owner, for the villagers while the
//   group has no registered villager, for the knight while the knight is announced as dying.
// - A send whose projection fails sends nothing but still restarts the spacing.
// - The villager group is the scene's (DefZone, through VillagerGroup_Access); a group set in
//   `_villagerGroup` takes its place.
// - Markers are pooled (NavDestionation_Marker::Place): a held finger makes no new objects once
//   the pool is warm.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/animation/animation_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/content/object_tree.h"
#include "engine/core/interface_handle.h"
#include "engine/core/object.h"
#include "engine/ui/events.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/PermissionsLock.h"
#include "game/foundation/touch/TouchInfo.h"
#include "game/player/I_VillagerGroup.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

class NavDestionation_Marker;

class VillagerPlayer_MoveUIController : public Monobehoover, public engine::ui::PointerDownHandler {
 public:
  static constexpr int32_t NO_TOUCH = -9999;
  static VillagerPlayer_MoveUIController* instance() { return _instance.get(); }

  // Editor data ------------------------------------------------------------------------------------
  engine::AssetRef<engine::content::Template> _playerMarker_prefab, _villagersMarker_prefab;
  engine::AssetRef<engine::content::Template> _playerNavPoint_prefab, _villagerNavPoint_prefab;
  engine::AssetRef<engine::animation::AnimationClip> _navPoint_show_CLIP;
  engine::Handle<engine::audio::AudioSource> _audioSrc;
  engine::AssetRef<RandomAudioScriptableObj> _touchedMoveVillagers, _touchedMovePlayer;
  engine::InterfaceHandle<I_VillagerGroup> _villagerGroup;
  float _plr_makeMove_timeSpacing = 0.1f;
  float _vil_makeMove_timeSpacing = 0.12f;

  // Locks (while held by any owner, that role's sends are suspended) -------------------------------
  PermissionsMultiLock& movePlayer_byTouch_lock() { return _movePlayer_byTouch_lock; }
  PermissionsMultiLock& moveVillagers_byTouch_lock() { return _moveVillagers_byTouch_lock; }
  void set_movePlayer_byTouch_lock(PermissionsMultiLock lock) { _movePlayer_byTouch_lock = std::move(lock); }
  void set_moveVillagers_byTouch_lock(PermissionsMultiLock lock) { _moveVillagers_byTouch_lock = std::move(lock); }

  int32_t playerTouchId() const { return _playerTouchId; }
  int32_t villagersTouchId() const { return _villagersTouchId; }

  /// The role choice for a pointer that went down on the surface.
  void onPointerDown(engine::ui::PointerEventData& e) override;
  /// The pointer takes the villager role at once, whoever held it (the villager mark's press).
  void enforce_MoveVillager(const engine::ui::PointerEventData& e);
  /// Frees the role the ended touch holds (the knight's first).
  void onTouchUp_ONCE(const TouchInfoRef& ti);
  void tryMoveVillagers(bool bypassTimeGap);
  void tryMovePlayer(bool bypassTimeGap);
  /// The pixel position projected through the knight's camera onto terrain or navigation colliders
  /// within 50 m, then onto the nearest walkable node (tag 1). False (zero vector) without a hit.
  bool ProjPos_andClamp_toRoad(glm::vec2 screenPos, glm::vec3& worldDestination);
  /// Places a marker for the knight or the villagers at `p` and replays that side's highlight.
  NavDestionation_Marker* placeMarker(bool isForPlayer, glm::vec3 p);
  void OnSceneRestart();

  AnimateEvenWhenPaused* playerNavPoint_instance() const { return _playerNavPoint_instance.get(); }
  AnimateEvenWhenPaused* villagerNavPoint_instance() const { return _villagerNavPoint_instance.get(); }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Update_callback() override;
  void OnDestroy_callback() override;

 private:
  bool isVillagerHit(glm::vec2 screenPos) const;
  void playRoleSound(const engine::AssetRef<RandomAudioScriptableObj>& set);
  const engine::content::Template* markerTemplate(bool isForPlayer);
  engine::Handle<AnimateEvenWhenPaused> makeHighlight(const engine::AssetRef<engine::content::Template>& prefab);

  static engine::Handle<VillagerPlayer_MoveUIController> _instance;

  int32_t _playerTouchId = NO_TOUCH;
  int32_t _villagersTouchId = NO_TOUCH;
  double _movePlr_mostRecentTime = -9999;
  double _moveVil_mostRecentTime = -9999;
  engine::Handle<AnimateEvenWhenPaused> _playerNavPoint_instance, _villagerNavPoint_instance;
  engine::animation::AnimationClipPtr _showClip;
  const engine::content::Template* _playerMarker_template = nullptr;
  const engine::content::Template* _villagersMarker_template = nullptr;
  PermissionsMultiLock _movePlayer_byTouch_lock, _moveVillagers_byTouch_lock;
  bool _isTheInstance = false;
};

}  // namespace hw
