// Ours: a project helper, not one of the game's given classes.
// Small interfaces through which the lower game layers (foundation, presentation) reach classes
// that a higher layer defines: the character, its ability brain, the monsters' nameplates manager
// and the monster information panel. The higher layer's class implements the interface; the lower
// layer keeps an engine::InterfaceHandle to it (engine/core/interface_handle.h), found once.
//
// Rules:
// - Each interface is implemented by a component; reach it through an InterfaceHandle, never keep
//   the interface pointer itself across frames.
// - Arguments that are higher-layer classes are only declared here; callers are in that layer.
// - Pointers returned are for the running call only.
#pragma once

namespace engine {
class Camera;
}

namespace hw {

class Character;
class CharacterNameplate;

/// The character whose object an animation plays on (implemented by `Character`). The animation
/// behaviours read its transform, which is the implementing component's.
class I_AnimatedCharacter {
 public:
  virtual ~I_AnimatedCharacter() = default;
};

/// The two animation hooks of a character's ability brain (implemented by `AbilityBrain`): the
/// ability sub-state machine of the character's animator was entered or left. The argument is the
/// sub-state machine's path identity.
class I_AbilityAnimationHooks {
 public:
  virtual ~I_AbilityAnimationHooks() = default;
  virtual void OnAbilAnim_SM_enter(int stateMachine_hash) = 0;
  virtual void OnAbilAnim_SM_exit(int stateMachine_hash) = 0;
};

/// The scene's keeper of the floating monster nameplates (implemented by
/// `FloatingNameplates_Manager`), reached through `CoreUI::floatingNameplates`.
class I_FloatingNameplates {
 public:
  virtual ~I_FloatingNameplates() = default;
  /// None when the character already has a nameplate; otherwise one from the pool, bound to it.
  virtual CharacterNameplate* CreateNameplate_forChar(Character& character) = 0;
  /// Hides and resets the character's nameplate and returns it to the pool, if it has one.
  virtual void Remove_Char_and_Nameplate(Character& character) = 0;
  /// Whether the nameplates answer presses (the pause to inspect monsters turns it on).
  virtual void nameplates_canRespondToPress(bool isAllowInspection) = 0;
};

/// The monster information panel of the scene (implemented by `Char_InfoPanel`), reached through
/// `CoreUI::monster_infoPanel`.
class I_MonsterInfoPanel {
 public:
  virtual ~I_MonsterInfoPanel() = default;
  /// True while the panel is open.
  virtual bool isShowing() const = 0;
  virtual void Open() = 0;
  /// Nothing when the panel is not open.
  virtual void Close() = 0;
  /// Clears and refills the panel for the character and remembers it.
  virtual void GetAndDisplayInfo_forCharacter(Character& character) = 0;
  /// The character shown last (kept after closing); null when none or when it is gone.
  virtual Character* currShown_Character() const = 0;
};

/// The local knight's gameplay camera, as the lower layers need it (the main page scroller, the
/// floating texts). The player subsystem installs the reader when it registers its types; the
/// reader answers null while there is no knight or it has no camera.
struct LocalPlayer_Access {
  static inline engine::Camera* (*playerCamera)() = nullptr;
  /// The knight's camera, or null (also before the reader is installed).
  static engine::Camera* camera() { return playerCamera ? playerCamera() : nullptr; }
};

}  // namespace hw
