/*
 * Keeps a ring's current colour chasing a wanted one and sends it to the material whenever it
 * changes. FadeColorTo only sets the target; OnUpdate, run by Core, does the moving through
 * StepColor. The character's death announcement ends this: _willDestroySelf then blocks new
 * targets and subscriptions while a sequence waits to destroy the object. The Core registrations
 * from onCreated and any live subscription are undone in onDestroyed.
 */
#include "game/combat/hud/CharacterSelectionMarker.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/foundation/Core.h"

namespace hw {

void CharacterSelectionMarker::onCreated() {
  if (auto* r = gameObject().getComponent<engine::Renderer>()) {
    _markerRenderer = engine::Handle<engine::Renderer>(r);
    if (std::shared_ptr<engine::Material> shared = r->sharedMaterial()) {
      // The ring's own copy: colour changes touch this ring only. (Its name is built in the copy's
      // own text, in the object memory: a ring comes with every monster spawned.)
      if (engine::Material* copy = r->material()) {
        copy->name = shared->name;
        copy->name += " (tmp copy)";
      }
    }
  }
  _currColor = _wantedColor = _defaultColor;
  Send_CurrColor_toShader();
  trySubscribe();
  Core::registerForUpdate(Callback0(this, &CharacterSelectionMarker::OnUpdate));
  Core::register_OnSceneRestart(Callback0(this, &CharacterSelectionMarker::OnSceneRestart));
}

// Safe to call every frame: it does nothing once subscribed, and while the character is still
// unknown it leaves _subscribed false so that OnUpdate tries again.
void CharacterSelectionMarker::trySubscribe() {
  if (_subscribed || _willDestroySelf) return;
  if (Character* c = _myCharacter.get()) {
    c->subscribe_onIsWillDie(
        Character::WillDieCallback::DelegateType(this, &CharacterSelectionMarker::onCharacter_willDie));
    _subscribed = true;
  }
}

void CharacterSelectionMarker::onDestroyed() {
  Core::unregisterForUpdate(Callback0(this, &CharacterSelectionMarker::OnUpdate));
  Core::unregister_OnSceneRestart(Callback0(this, &CharacterSelectionMarker::OnSceneRestart));
  // The handle is empty if the character went first, and then there is nothing to unsubscribe
  // from.
  if (Character* c = _myCharacter.get(); c && _subscribed)
    c->unsubscribe_onIsWillDie(
        Character::WillDieCallback::DelegateType(this, &CharacterSelectionMarker::onCharacter_willDie));
}

void CharacterSelectionMarker::FadeColorTo(glm::vec4 wantedColor, float wantedLerpSpeed) {
  if (_willDestroySelf) return;
  _wantedColor = wantedColor;
  _wantedLerpSpeed = wantedLerpSpeed;
}

void CharacterSelectionMarker::Send_CurrColor_toShader() {
  engine::Renderer* r = _markerRenderer.get();
  if (!r) return;
  if (engine::Material* m = r->material()) m->setColor(engine::properties::Color, _currColor);
}

// Setting both colours to the default makes the ring jump there, since StepColor has no distance
// left to cover.
void CharacterSelectionMarker::OnSceneRestart() {
  _currColor = _wantedColor = _defaultColor;
  Send_CurrColor_toShader();
}

void CharacterSelectionMarker::OnUpdate() {
  // A ring built from a template is told its character after it was created: it subscribes on its
  // first frame then.
  if (!_subscribed) trySubscribe();
  StepColor(static_cast<float>(world().clock().deltaTime));
}

void CharacterSelectionMarker::StepColor(float dt) {
  // Equal colours must leave here: the direction below would be a zero vector, which cannot be
  // normalized.
  if (_currColor == _wantedColor) return;
  const glm::vec4 towards = _wantedColor - _currColor;
  glm::vec4 next = _currColor + glm::normalize(towards) * dt * _wantedLerpSpeed;
  // A negative dot product means the step passed the target, so it lands exactly on it. With one
  // channel going from 0.9 to 1 at speed 3 and dt 0.1, next is 1.2, and -0.1 * 0.2 is negative, so
  // next becomes 1.
  if (glm::dot(_currColor - _wantedColor, next - _wantedColor) < 0) next = _wantedColor;
  _currColor = next;
  Send_CurrColor_toShader();
}

void CharacterSelectionMarker::onCharacter_willDie(Character* /*who*/, bool isWillDieInstantly) {
  Character* mine = _myCharacter.get();
  if (mine && mine->combatant_kind() == CombatantKind::Player) return;  // the knight's ring stays
  // Must be set before the updates go on: _subscribed is cleared below, and without this flag the
  // next OnUpdate would subscribe to the dying character again.
  _willDestroySelf = true;
  if (mine && _subscribed)
    mine->unsubscribe_onIsWillDie(
        Character::WillDieCallback::DelegateType(this, &CharacterSelectionMarker::onCharacter_willDie));
  _subscribed = false;
  _currColor = glm::vec4(0);
  _wantedLerpSpeed = 3;
  Send_CurrColor_toShader();
  startSequence(destroyAfter(engine::Handle<CharacterSelectionMarker>(this), isWillDieInstantly ? 0.0f : 0.2f));
}

// Static and given a handle, so that resuming after the wait touches no member of a ring that has
// been destroyed meanwhile.
engine::Sequence CharacterSelectionMarker::destroyAfter(engine::Handle<CharacterSelectionMarker> self, float delay) {
  if (delay > 0) co_await engine::WaitSeconds{delay};
  if (CharacterSelectionMarker* m = self.get()) m->world().destroy(&m->gameObject());
}

void CharacterSelectionMarker::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_myCharacter", _myCharacter);
  engine::field(v, "_defaultColor", _defaultColor);
  engine::field(v, "_wantedLerpSpeed", _wantedLerpSpeed);
}

}  // namespace hw
