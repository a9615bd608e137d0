// AbilitiesPage_Builder: makes the content of the abilities page in code (the page is the fourth
// page of the play scene's main scroller): the ribbon with its two buttons, the ability card page
// (eight equipped slots in a fixed row, the alternative rows beneath), the perk card page (two
// equipped slots with close buttons and touch areas, the alternative rows), the token and row
// templates, and the two card windows. Laid out for a 1280 x 720 reference page.
//
// The component `AbilitiesPage_Builder` sits on the root of the template "Abilities Page", which the
// play scene's rig instantiates on the abilities page: in its first update it builds the content
// once under its own object. `build` makes the same content under any rectangle (tests). The
// pages themselves wait for the knight, the inventory and the records before they make tokens.
#pragma once

#include <vector>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/Monobehoover.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace hw {

class AbilCardToken_Manager;
class AltCurrToken_Slot_UI;
class AbilityCard_infoPanel;
class AbilsAndPerks_Ribbon;
class PerkCardToken_Manager;
class PerkCard_infoPanel;

struct AbilitiesPageParts {
  engine::GameObject* root = nullptr;
  AbilCardToken_Manager* abilPage = nullptr;
  PerkCardToken_Manager* perkPage = nullptr;
  AbilsAndPerks_Ribbon* ribbon = nullptr;
  AbilityCard_infoPanel* abilWindow = nullptr;
  PerkCard_infoPanel* perkWindow = nullptr;
};

class AbilitiesPage_Builder : public Monobehoover {
 public:
  /// Room for the lists the content's components keep of what the build makes (the recipe's
  /// gems and counts, the perk page's equipped slots and close buttons), made ahead of the build.
  struct ListRoom {
    std::vector<engine::Handle<engine::ui::Image>> recipeGems;
    std::vector<engine::Handle<engine::ui::Text>> recipeCounts;
    std::vector<engine::Handle<AltCurrToken_Slot_UI>> perkSlots;
    std::vector<engine::Handle<engine::ui::Button>> perkCloseButtons;
    /// Room for as many as one build makes.
    void make();
  };

  /// Builds the page content under `page` (a UI rectangle's object). Never null members on success.
  /// With `room`, the components' lists take its storage (it is left empty).
  static AbilitiesPageParts build(engine::World& w, engine::GameObject* page, ListRoom* room = nullptr);

  bool built() const { return _built; }

 protected:
  /// Makes the lists' room with the scene: the build comes in the first update.
  void Awake_callback() override;
  void Start_FirstUpdate() override;

 private:
  bool _built = false;
  ListRoom _room;
};

}  // namespace hw
