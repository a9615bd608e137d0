// CharacterSelectionMarker: the coloured ring on the ground under a character. It owns a private
// copy of the ring's material and moves the "_Color" property at a steady rate (colour units a
// second, the four channels as one vector, game time) toward a wanted colour; the monster brains
// set that colour from aggro. When a character other than the knight is announced dying, the ring
// drops to transparent black and is destroyed 0.2 s later (at once for an instant death).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/render/renderer.h"

namespace hw {

class Character;

class CharacterSelectionMarker : public engine::Component {
 public:
  engine::Handle<Character> _myCharacter;
  glm::vec4 _defaultColor{1, 1, 1, 1};
  float _wantedLerpSpeed = 3;

  glm::vec4 defaultColor() const { return _defaultColor; }
  glm::vec4 currColor() const { return _currColor; }
  glm::vec4 wantedColor() const { return _wantedColor; }
  bool willDestroySelf() const { return _willDestroySelf; }

  /// Ignored once the ring is on its way out.
  void FadeColorTo(glm::vec4 wantedColor, float wantedLerpSpeed);
  void Send_CurrColor_toShader();
  void OnSceneRestart();
  void onCharacter_willDie(Character* who, bool isWillDieInstantly);
  /// One colour step of `dt` seconds (Core's usual group calls it with the game frame time).
  void StepColor(float dt);

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void OnUpdate();
  /// Subscribes to the character's will-die announcement once the character is known.
  void trySubscribe();
  static engine::Sequence destroyAfter(engine::Handle<CharacterSelectionMarker> self, float delay);

  engine::Handle<engine::Renderer> _markerRenderer;
  glm::vec4 _currColor{1, 1, 1, 1};
  glm::vec4 _wantedColor{1, 1, 1, 1};
  bool _willDestroySelf = false;
  bool _subscribed = false;
};

}  // namespace hw
