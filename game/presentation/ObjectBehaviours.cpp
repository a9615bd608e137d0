/*
 * Behaviours for scene objects: movement along curves, timed activation and removal, material
 * changes, a wandering walker and debug drawings. Object_CurveMover holds the timing for
 * Object_Rotate and Object_Translate, which supply only what is read and written and which axes
 * take part. Delays and the walk run as sequences, which suspend at co_await and continue on later
 * frames. The gizmo classes only read their object's state and hand lines or shapes to the
 * DebugDraw they are given.
 */
#include "game/presentation/ObjectBehaviours.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "game/foundation/CoreStepComponent.h"

namespace hw {

// Curve movers ----------------------------------------------------------------------------------

void Object_CurveMover::describeShared(engine::FieldVisitor& v) {
  // The derived movers call this from their own describeFields and then add their three axis
  // flags.
  Component::describeFields(v);
  engine::field(v, "_loop", _loop);
  engine::field(v, "_duration", _duration);
  engine::field(v, "_delay", _delay);
  engine::field(v, "_multiplier", _multiplier);
  engine::field(v, "_curveX", _curveX);
  engine::field(v, "_curveY", _curveY);
  engine::field(v, "_curveZ", _curveZ);
}

// The delay is a negative start in units of the duration: a delay of 1 with a duration of 4 starts
// at -0.25.
void Object_CurveMover::onEnable() { _time = _duration != 0 ? -_delay / _duration : 0; }

void Object_CurveMover::onStart() {
  // The curves give offsets from this value, so it has to be read before step writes anything.
  base() = read();
  CoreStepComponent::onStart();
}

void Object_CurveMover::step() {
  if (!enabled() || _duration == 0) return;  // a finished pass waits to be enabled again
  _time += world().clock().deltaTime / _duration;
  if (_time < 0) return;
  if (_time > 1) {
    _time = 0;
    // The pose reached becomes the new base, so a loop carries on from where the last pass ended:
    // a curve rising from 0 to 1 with a multiplier of 2 moves the object about 2 further each
    // pass. A single pass leaves its last pose in place.
    base() = read();
    if (!_loop) {
      setEnabled(false);
      return;
    }
  }
  const engine::Curve* curves[3] = {&_curveX, &_curveY, &_curveZ};
  glm::vec3 offset(0);
  // An axis that is switched off keeps an offset of 0, and since write sets all three, it is held
  // at its base value.
  for (int a = 0; a < 3; ++a)
    if (axisOn(a)) offset[a] = curves[a]->evaluate(_time) * _multiplier;
  write(base() + offset);
}

void Object_Rotate::describeFields(engine::FieldVisitor& v) {
  describeShared(v);
  engine::field(v, "_rotateX", _rotateX);
  engine::field(v, "_rotateY", _rotateY);
  engine::field(v, "_rotateZ", _rotateZ);
}
glm::vec3 Object_Rotate::read() const { return transform().localEulerAngles(); }
void Object_Rotate::write(glm::vec3 v) { transform().setLocalEulerAngles(v); }

void Object_Translate::describeFields(engine::FieldVisitor& v) {
  describeShared(v);
  engine::field(v, "_translateX", _translateX);
  engine::field(v, "_translateY", _translateY);
  engine::field(v, "_translateZ", _translateZ);
}
glm::vec3 Object_Translate::read() const { return transform().localPosition(); }
void Object_Translate::write(glm::vec3 v) { transform().setLocalPosition(v); }

// Timed activation and removal ------------------------------------------------------------------

void Object_ActivateDeactivate::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_delay", _delay);
  engine::field(v, "_activate", _activate);
  engine::field(v, "_deactivate", _deactivate);
}

void Object_ActivateDeactivate::onStart() {
  _gameObject = &gameObject();
  startSequence(run());
}

engine::Sequence Object_ActivateDeactivate::run() {
  if (_delay > 0) co_await engine::WaitSeconds{_delay};
  // Equal flags, both set or both clear, mean there is nothing to do; past this point _activate
  // alone tells the direction.
  if (_activate == _deactivate) co_return;
  const bool active = _activate;
  // The whole subtree first: deactivating this object ends this sequence after its step.
  std::vector<engine::Handle<engine::GameObject>> order;
  if (engine::GameObject* root = _gameObject.get()) {
    order.emplace_back(root);
    // The list grows while it is walked, which gathers parents before their children at any depth.
    // An index is used because adding to the vector can move its storage and would invalidate
    // iterators.
    for (size_t i = 0; i < order.size(); ++i)
      if (engine::GameObject* g = order[i].get())
        for (engine::GameObject* c : g->children()) order.emplace_back(c);
  }
  for (auto& h : order)
    if (engine::GameObject* g = h.get()) g->setActive(active);
}

void Object_Destroy::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_delay", _delay);
}

void Object_Destroy::onStart() {
  _gameObject = &gameObject();
  world().destroy(&gameObject(), _delay);
}

void SelfDestruct::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "selfdestruct_in", selfdestruct_in);
}

void SelfDestruct::onStart() {
  // Here 0 means the object is kept, whereas Object_Destroy passes its delay on whatever its
  // value.
  if (selfdestruct_in != 0) world().destroy(&gameObject(), selfdestruct_in);
}

void DisableMeshAtRuntime::onStart() {
  // Only the renderer is switched off; the object itself stays active.
  if (auto* r = gameObject().getComponent<engine::Renderer>()) r->setEnabled(false);
}

// Materials -------------------------------------------------------------------------------------

void DetachMaterial_into_Scene::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "r", r);
  engine::field(v, "_detachSharedMat_onStart", _detachSharedMat_onStart);
}

void DetachMaterial_into_Scene::onCreated() {
  engine::Renderer* renderer = r.get();
  if (!renderer) {
    engine::log::warning("DetachMaterial_into_Scene on " + gameObject().name() + ": no renderer set; nothing detached");
    return;
  }
  if (_detachSharedMat_onStart && renderer->sharedMaterial())
    renderer->setSharedMaterial(renderer->sharedMaterial()->clone());
}

void PDT_ScrollingUVs::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "uvAnimationRate", uvAnimationRate);
  engine::field(v, "textureName", textureName);
}

void PDT_ScrollingUVs::onLateUpdate() {
  // The offset advances even while the renderer is disabled, so the texture reappears where it
  // would have been. It is written to the shared material, so other renderers using that material
  // scroll along.
  uvOffset += uvAnimationRate * world().clock().deltaTime;
  auto* renderer = gameObject().getComponent<engine::Renderer>();
  if (renderer && renderer->enabled() && renderer->sharedMaterial())
    renderer->sharedMaterial()->setTextureOffset(textureName, uvOffset);
}

// AlienMove -------------------------------------------------------------------------------------

void AlienMove::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "m_TopLeftBound", m_TopLeftBound);
  engine::field(v, "m_BottomRightBound", m_BottomRightBound);
  engine::field(v, "m_MinMoveTime", m_MinMoveTime);
  engine::field(v, "m_MaxMoveTime", m_MaxMoveTime);
  engine::field(v, "m_MinWaitTime", m_MinWaitTime);
  engine::field(v, "m_MaxWaitTime", m_MaxWaitTime);
  engine::field(v, "m_Animator", m_Animator);
}

void AlienMove::setWalking(bool walking) {
  walking_ = walking;
  // Looked up only when no animator was set; if none is found the object still moves, just without
  // the walking flag.
  if (!m_Animator) m_Animator = gameObject().getComponent<engine::animation::Animator>();
  if (engine::animation::Animator* a = m_Animator.get()) a->setBool("IsWalking", walking);
}

void AlienMove::onStart() {
  m_Position = transform().position();
  startSequence(wander());
}

// Loops without end: picks a point within the bounds, faces it, walks there and waits.
engine::Sequence AlienMove::wander() {
  engine::Random& rng = engine::Random::shared();
  for (;;) {
    glm::vec3 target;
    for (int a = 0; a < 3; ++a) {
      // The bounds are sorted on each axis, so the two corners may be given in either order.
      float lo = std::min(m_TopLeftBound[a], m_BottomRightBound[a]), hi = std::max(m_TopLeftBound[a], m_BottomRightBound[a]);
      target[a] = rng.range(lo, hi);
    }
    // A negative x scale mirrors the object to face left. The comparison is with the previous
    // target, since m_Position is set to the new one just below.
    transform().setLocalScale(target.x >= m_Position.x ? glm::vec3(1, 1, 1) : glm::vec3(-1, 1, 1));
    m_Position = target;
    const float moveTime = rng.range(m_MinMoveTime, m_MaxMoveTime);
    const float waitTime = rng.range(m_MinWaitTime, m_MaxWaitTime);
    co_await GoToPosition(target, moveTime);
    if (waitTime > 0) co_await engine::WaitSeconds{waitTime};
    else co_await engine::NextFrame{};
  }
}

// Blends from the present position to the target by the fraction of time elapsed: 0.5 seconds into
// a 2 second move is a quarter of the way. The start is read from the transform, so a move begins
// where the object really stands. A move time of 0 skips the loop and leaves the position as it
// is.
engine::Sequence AlienMove::GoToPosition(glm::vec3 target, float moveTime) {
  setWalking(true);
  const glm::vec3 start = transform().position();
  float elapsed = 0;
  while (moveTime > 0 && elapsed < moveTime) {
    transform().setPosition(glm::mix(start, target, elapsed / moveTime));
    elapsed += world().clock().deltaTime;
    co_await engine::NextFrame{};
  }
  setWalking(false);
}

// Editor markers --------------------------------------------------------------------------------

void BoxGizmoDraw::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_showGizmo", _showGizmo);
  engine::field(v, "_col", _col);
}
void Draw_spotLightGizmo_inEditor::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_light", _light);
  engine::field(v, "_gizmoTranspar", _gizmoTranspar);
  engine::field(v, "_globalTranspar", _globalTranspar);
}
void InEditorSphereGizmo::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_size", _size);
  engine::field(v, "color", color);
}
void AreaLightRectVisualizer::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_tint_all_lightRects", _tint_all_lightRects);
  engine::field(v, "_prevTint", _prevTint);
}

// Gizmos as debug lines ---------------------------------------------------------------------------

void BoxGizmoDraw::OnDrawDebugGizmos(engine::DebugDraw& draw) const {
  if (!_showGizmo || !isActiveAndEnabled()) return;
  const engine::Transform& t = transform();
  // Half the world scale gives the half extents of a unit cube: a scale of (2, 4, 6) gives (1, 2,
  // 3).
  draw.wireBox(t.position(), t.lossyScale() * 0.5f, t.rotation(), _col);
}

void SphereGizmoDraw::OnDrawDebugGizmos(engine::DebugDraw& draw) const {
  if (!_showGizmo || !isActiveAndEnabled()) return;
  // Mirrored objects have negative scales, so absolute values are compared; (-3, 1, 2) gives a
  // radius of 3.
  const glm::vec3 s = glm::abs(transform().lossyScale());
  draw.wireSphere(transform().position(), std::max({s.x, s.y, s.z}), _col);
}

void Draw_spotLightGizmo_inEditor::OnDrawDebugGizmos(engine::DebugDraw& draw) const {
  if (!isActiveAndEnabled()) return;
  // A light that was set takes precedence over the one on this object.
  const engine::Light* light = _light ? _light.get() : gameObject().getComponent<engine::Light>();
  if (!light) return;
  const float range = light->range;
  // The cone's radius at full range comes from half the spot angle, converted to radians: 90
  // degrees and a range of 10 give a radius of 10.
  const float w = range * std::tan(light->spotAngle * 0.017453292f * 0.5f);
  const engine::Transform& t = transform();
  glm::vec4 color = light->color;
  // The product of the two settings replaces the light colour's own alpha; 0.5 and 0.5 give 0.25.
  color.a = _gizmoTranspar * _globalTranspar;
  const glm::vec3 apex = t.position();
  const glm::vec3 fwd = t.transformDirection({0, 0, 1}), right = t.transformDirection({1, 0, 0}),
                  up = t.transformDirection({0, 1, 0});
  constexpr int kSides = 16;
  glm::vec3 prev{0};
  // The last index is included so that the final segment returns to the first rim point and closes
  // the circle.
  for (int i = 0; i <= kSides; ++i) {
    const float a = static_cast<float>(i) / kSides * 6.2831853f;
    const glm::vec3 rim = apex + fwd * range + (right * std::cos(a) + up * std::sin(a)) * w;
    if (i > 0) draw.line(prev, rim, color);
    // Draws four edges from the apex, at indices 0, 4, 8 and 12; 16 is left out because it falls
    // on the same point as 0.
    if (i % 4 == 0 && i < kSides) draw.line(apex, rim, color);
    prev = rim;
  }
}

}  // namespace hw
