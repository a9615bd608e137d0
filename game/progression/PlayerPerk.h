// PlayerPerk: base of the perk components. A perk object is a scene object of its own, made for
// one character (its `_owner`) by createPerkGO and removed by destroyPerkGO; the class-wide table
// `owner_toPerk_GO_instance` lists each owner's live perk objects. A perk that is destroyed any
// other way (its scene unloads) leaves the table on its own. TestPerk0..2 are the perk classes
// that exist; they do nothing of their own.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"

namespace hw {

class Character;
using PerkClass = const engine::TypeInfo*;

class PlayerPerk : public engine::Component {
 public:
  using Base = engine::Component;

  /// Called once, right after the perk object was made and its owner set.
  virtual void OnAfterAwake() = 0;

  /// A new scene object "<class> perk, of <owner's in-game name>" carrying a perk of the class,
  /// listed for the owner. Null (logged) when the class is no perk class.
  static PlayerPerk* createPerkGO(PerkClass perkType, Character& perkOwner);
  /// Destroys the owner's first perk object of the class; an owner without one is left alone.
  static void destroyPerkGO(PerkClass perkType, Character& perkOwner);
  /// Whether the owner has a live perk object of the class.
  static bool isPerkEquipped(PerkClass perkType, const Character& perkOwner);
  /// The owner's live perk objects, oldest first.
  static std::vector<PlayerPerk*> perksOf(const Character& perkOwner);

  engine::Handle<Character> _owner;

 protected:
  void onDestroyed() override;

 private:
  static std::unordered_map<engine::Handle<Character>, std::vector<engine::Handle<PlayerPerk>>>&
  owner_toPerk_GO_instance();
};

class TestPerk0 : public PlayerPerk {
 public:
  using Base = PlayerPerk;
  void OnAfterAwake() override {}
};
class TestPerk1 : public PlayerPerk {
 public:
  using Base = PlayerPerk;
  void OnAfterAwake() override {}
};
class TestPerk2 : public PlayerPerk {
 public:
  using Base = PlayerPerk;
  void OnAfterAwake() override {}
};

}  // namespace hw
