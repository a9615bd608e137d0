// CoreUI: the single access point to the shared pieces of a scene's heads-up display: the
// overlay UI camera, the monsters' floating nameplates, the monster information panel, the two
// reference texts whose font sizes scale other texts, and the pool of floating numbers.
// The nameplates manager and the information panel belong to higher layers; CoreUI holds them
// through the interfaces those classes implement (game/foundation/GameInterfaces.h).
#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/camera.h"
#include "engine/core/interface_handle.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/foundation/GameInterfaces.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/anim/DoubleAudioSource.h"
#include "game/presentation/ui/FloatingText.h"

namespace hw {

class CoreUI : public Monobehoover {
 public:
  static CoreUI* instance() { return _instance.get(); }
  /// Forgets the instance (tests that make several worlds in one process).
  static void ResetInstance_forTests() { _instance = {}; }

  engine::Handle<engine::ui::Text> _horizFontSizeReference;
  engine::Handle<engine::ui::Text> _vertFontSizeReference;
  engine::Handle<engine::Camera> _cameraOverlayUI;
  /// The monsters' FloatingNameplates_Manager.
  engine::InterfaceHandle<I_FloatingNameplates> _floatingNameplates;
  engine::Handle<engine::GameObject> _floatingNumberPrefab;
  engine::Handle<engine::ui::RectTransform> _floatingNumberArea;
  engine::Handle<DoubleAudioSource> _doubleAudioSource;
  /// The monster information panel, a Char_InfoPanel.
  engine::InterfaceHandle<I_MonsterInfoPanel> _monster_infoPanel;

  float horizFontSizeReference() const;
  float vertFontSizeReference() const;
  engine::Camera* cameraOverlay() const { return _cameraOverlayUI.get(); }
  I_FloatingNameplates* floatingNameplates() const { return _floatingNameplates.get(); }
  I_MonsterInfoPanel* monster_infoPanel() const { return _monster_infoPanel.get(); }

  /// Nothing for 0; else the number in orange (damage) or green (healing) rises from the point.
  void riseFloatingNumber(int32_t abs_value, glm::vec3 launch_from_coord, bool isDamage,
                          FloatingText::AnimationType howToAnimate);
  /// The number, then " Foes", in white.
  void rise_numEnemies_floatingText(int32_t numEnemies, glm::vec3 launch_from_coord,
                                    FloatingText::AnimationType howToAnimate);
  /// Scales the icon to zero in 0.1 s of unscaled time, then destroys it.
  void IconShrink(engine::Transform* iconTransf);
  void IconFinalizeDelete(engine::Transform* iconTransf);
  /// A 0.3 s scale shake (strength (0.9, 0.9, 0), 8 vibrations, randomness 45, fading), unscaled.
  void IconShakeScale(engine::ui::RectTransform* iconRectTransf);

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  void launch(const std::string& text, engine::Color color, glm::vec3 at, FloatingText::AnimationType how);
  static engine::Handle<CoreUI> _instance;
  bool _isInstance = false;
};

}  // namespace hw
