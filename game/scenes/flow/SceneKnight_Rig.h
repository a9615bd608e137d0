// SceneKnight_Rig: what a play scene adds around its own objects when it begins: the knight (from
// its template, at the scene's start point, steered through the scene's gameplay camera), the camera
// following the knight at a fixed offset (plus the shake of the camera shaker, which the rig puts on
// a child of the camera when the scene has none and whose local place is the shake in the camera's
// own axes), and the scene HUD: the movement surface, the four action
// buttons, the warning line, the pace text, the completion text and the begin panel with its
// controls hint, and the death manager (handed to the knight) with the band it shows when the scene
// has no failure panel. The HUD is built in code; its texts are the flow components' editor data.
// The HUD lives on the gameplay page of the main four-page scroller the rig builds first
// (MainPages_Builder); the shop, crafting and abilities pages get their content from the page
// templates below, instantiated on their page once the knight and the HUD are built. While a page
// other than the gameplay page is current the nameplates and floating numbers are hidden.
#pragma once

#include <array>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/interface_handle.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "game/player/I_VillagerGroup.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace engine::content {
class Template;
}

namespace hw {

class PlayerCharacter;
class PlayerAbilActionButton;
class PauseGame_inspectMonsters;
class Game_PageScroller;

class SceneKnight_Rig : public engine::Component {
 public:

  engine::Handle<engine::GameObject> _startPoint;
  engine::Handle<engine::Camera> _camera;
  // Templates by asset reference, so a scene's load warms (and prepares to draw) what the rig
  // builds on the scene's first frame.
  engine::AssetRef<engine::content::Template> _knightTemplate{"Knight"};
  engine::AssetRef<engine::content::Template> _markerTemplate{"Destination Marker"};
  engine::AssetRef<engine::content::Template> _actionButtonsTemplate{"Action Buttons"};
  engine::AssetRef<engine::content::Template> _healthBarTemplate{"Knight Health Bar"};
  engine::AssetRef<engine::content::Template> _villagerHudTemplate{"Villager HUD"};
  engine::AssetRef<engine::content::Template> _nameplateTemplate{"Monster Nameplate"};
  engine::AssetRef<engine::content::Template> _infoPanelTemplate{"Monster Info Panel"};
  engine::AssetRef<engine::content::Template> _newsPanelTemplate{"News Panel"};
  engine::AssetRef<engine::content::Template> _settingsPanelTemplate{"Settings Panel"};
  /// The content of the main scroller's other pages (each instantiated stretched over its page).
  engine::AssetRef<engine::content::Template> _shopPageTemplate{"Shop Page"};
  engine::AssetRef<engine::content::Template> _craftingPageTemplate{"Crafting Page"};
  engine::AssetRef<engine::content::Template> _abilitiesPageTemplate{"Abilities Page"};
  /// The clip set of the page swipe sound.
  engine::AssetRef<RandomAudioScriptableObj> _swipePageSounds{"page_swipe_sounds"};
  /// The camera's place from the knight (world units), kept while the knight moves.
  glm::vec3 _cameraOffset{0, 13, -15};
  engine::InterfaceHandle<I_VillagerGroup> _villagerGroup;

  static SceneKnight_Rig* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }
  PlayerCharacter* knight() const;
  PlayerAbilActionButton* button(int i) const;
  /// The centre of action button i in screen pixels.
  glm::vec2 buttonCentre(int i) const;
  /// The pull-out pause tab on the HUD (none before the scene's first frame).
  PauseGame_inspectMonsters* pausePullout() const;
  /// The main four-page scroller (none before the scene's first frame).
  Game_PageScroller* mainPages() const;
  /// The tab's size and how far above the screen's middle its centre sits (pixels).
  static constexpr float kPauseTab = 56, kPauseTabRise = 60;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kLateUpdateCall; }
  void onCreated() override;
  void onDestroyed() override;
  void onStart() override;
  void onLateUpdate() override;

 private:
  void buildHud();
  /// The nameplates with their manager, the floating numbers, the monster information panel, the
  /// news panel and CoreUI holding them.
  void buildCombatHud();
  void buildPausePullout(engine::GameObject* canvasGo);
  void buildPageContents();
  /// Shows the nameplates' canvas only while the gameplay page is current.
  void OnPageChanged(engine::ui::RectTransform* prevPage, engine::ui::RectTransform* newPage);
  void OnPageReached(engine::ui::RectTransform* page);
  void showNameplates(bool show);
  static inline engine::Handle<SceneKnight_Rig> _instance;
  engine::Handle<engine::Component> _knight;
  engine::Handle<engine::Component> _shaker;  ///< the camera shaker this rig added (none when the scene had one)
  std::array<engine::Handle<engine::Component>, 4> _buttons;
  engine::Handle<engine::Component> _pause;  ///< the pull-out pause tab
  engine::Handle<engine::Component> _pages;  ///< the main four-page scroller
  engine::Handle<engine::GameObject> _platesCanvas;
};

}  // namespace hw
