// Extensions: static helpers shared by the whole game: the singleton guard, the pointer-event
// relay, random picks and shuffles of lists, sine easing, map and vector routines.
#pragma once

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"

namespace engine::ui {
class RectTransform;
}

namespace hw {

/// An axis-aligned box by centre and half-extents.
struct Bounds {
  glm::vec3 center{0};
  glm::vec3 extents{0};
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  glm::vec3 size() const { return extents * 2.0f; }
};

class Extensions {
 public:
  // Singleton guard ------------------------------------------------------------------------
  /// Claims the class-wide slot for the newly created `c`. When the slot holds another live
  /// object, `c` (the component, not its object) is destroyed and the result is false.
  template <class T>
  static bool TrySet_SingletonInstance(T* c, engine::Handle<T>& instance_VERIFY_IS_STATIC) {
    T* holder = instance_VERIFY_IS_STATIC.get();
    if (holder && holder != c) {
      c->world().destroy(c);
      return false;
    }
    instance_VERIFY_IS_STATIC = engine::Handle<T>(c);
    return true;
  }

  // Pointer-event relay --------------------------------------------------------------------
  /// Calls `action` with the first component on `go_withComponents` of the run-time class of
  /// `invokeOnSuchComponents` (or a registered class derived from it); nothing when there is none.
  template <class Handler, class Self>
  static void Invoke_eventOnComponents(engine::GameObject* go_withComponents, const Self* invokeOnSuchComponents,
                                       const std::function<void(Handler*)>& action) {
    if (!go_withComponents || !invokeOnSuchComponents) return;
    for (engine::Component* c : go_withComponents->components()) {
      auto* h = dynamic_cast<Self*>(c);
      if (h && c->alive() && isSameOrDerivedRuntimeClass(*c, *invokeOnSuchComponents)) {
        action(static_cast<Handler*>(h));
        return;
      }
    }
  }
  /// True when `candidate`'s run-time class is `model`'s, or registered as derived from it.
  static bool isSameOrDerivedRuntimeClass(const engine::Component& candidate, const engine::Component& model);
  /// Relays an event to the same kind of handler on the listed objects, or else on every ancestor
  /// from the parent up to the root. The behaviour's own object is never included.
  template <class Handler, class Self>
  static void TellEvent_toSame_uiParent(
      const Self* thisBehavior, const std::function<void(Handler*)>& action,
      const std::vector<engine::Handle<engine::GameObject>>* _searchOnlyTheseParents = nullptr) {
    if (_searchOnlyTheseParents && !_searchOnlyTheseParents->empty()) {
      for (auto& h : *_searchOnlyTheseParents) Invoke_eventOnComponents<Handler>(h.get(), thisBehavior, action);
      return;
    }
    for (engine::GameObject* p = thisBehavior->gameObject().parent(); p; p = p->parent())
      Invoke_eventOnComponents<Handler>(p, thisBehavior, action);
  }

  // Lists and maps (the shared uniform generator) ------------------------------------------
  /// Element at an index drawn from 0 to length - 1; none for an empty array.
  template <class T>
  static std::optional<T> RandomElement(const std::vector<T>& objs) {
    if (objs.empty()) return std::nullopt;
    return objs[static_cast<size_t>(engine::Random::shared().range(0, static_cast<int>(objs.size())))];
  }
  /// Element at an index drawn from 0 to count - 2 (the last one only when it is the only one).
  template <class T>
  static std::optional<T> Random(const std::vector<T>& list) {
    if (list.empty()) return std::nullopt;
    return list[static_cast<size_t>(drawIndex(list.size()))];
  }
  /// Draws like Random, removes the element and returns it.
  template <class T>
  static std::optional<T> PopRandom(std::vector<T>& list) {
    if (list.empty()) return std::nullopt;
    size_t i = static_cast<size_t>(drawIndex(list.size()));
    T v = std::move(list[i]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    return v;
  }
  /// In place: for n from count down to 2, swap the elements at k (0..n-1) and n - 1.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    for (size_t n = list.size(); n > 1; --n) {
      size_t k = static_cast<size_t>(engine::Random::shared().range(0, static_cast<int>(n)));
      std::swap(list[k], list[n - 1]);
    }
  }
  /// A new list of copies of the elements, in order.
  template <class T>
  static std::vector<T> Clone(const std::vector<T>& listToClone) {
    return listToClone;
  }
  template <class K, class Map>
  static void InsertNew_or_MathAdd(Map& dic, const K& key, float valTo_mathematicallyAdd) {
    auto it = dic.find(key);
    if (it != dic.end()) {
      it->second += valTo_mathematicallyAdd;
    } else {
      dic.emplace(key, valTo_mathematicallyAdd);
    }
  }

  // Easing -----------------------------------------------------------------------------------
  /// Sine ease toward `targetPos`; `currentLerpTime` is clamped to 0..duration, the factor is taken
  /// from it, then the frame time (scaled or unscaled) is added to it.
  template <class V>
  static V Sinerp(const V& currentPos, const V& targetPos, float& currentLerpTime, float lerpDuration,
                  bool useScaledTime, const engine::Clock& clock) {
    currentLerpTime = std::clamp(currentLerpTime, 0.0f, lerpDuration);
    float a = lerpDuration > 0 ? std::sin((currentLerpTime / lerpDuration) * 3.14159265f * 0.5f) : 1.0f;
    currentLerpTime += useScaledTime ? clock.deltaTime : clock.unscaledDeltaTime;
    return currentPos * (1 - a) + targetPos * a;
  }

  // Text and vectors -------------------------------------------------------------------------
  static int CountLines(const std::string& text);
  template <class V>
  static bool veryClose(const V& a, const V& b, float precision) {
    V d = a - b;
    for (int i = 0; i < V::length(); ++i)
      if (std::abs(d[i]) > precision) return false;
    return true;
  }
  static glm::vec2 Signs(glm::vec2 v) { return {v.x >= 0 ? 1.0f : -1.0f, v.y >= 0 ? 1.0f : -1.0f}; }
  static glm::vec2 MultiplyBy(glm::vec2 v, glm::vec2 byThis) { return v * byThis; }
  static glm::vec2 DivideBy(glm::vec2 v, glm::vec2 byThis) { return v / byThis; }
  static float difference(glm::vec2 v) { return v.y - v.x; }
  static float X_plus_Y(glm::vec2 v) { return v.x + v.y; }
  static float componentsAvg(glm::vec2 v) { return (v.x + v.y) * 0.5f; }
  static float componentsAvg(glm::vec3 v) { return (v.x + v.y + v.z) * 0.33333f; }
  static glm::vec3 randomTube_vec3(float minDistFromCenter_01, float maxDistFromCenter_01, float units_belowEquator,
                                   float units_aboveEquator);
  static int isAnother_onRight(glm::vec3 fwd, glm::vec3 targetDir, glm::vec3 up);
  static glm::vec3 RotateAroundPivot(glm::vec3 Point, glm::vec3 Pivot, glm::quat Angle) {
    return Angle * (Point - Pivot) + Pivot;
  }
  static glm::vec3 RotateAroundPivot(glm::vec3 Point, glm::vec3 Pivot, glm::vec3 Euler);

  // Transforms -------------------------------------------------------------------------------
  static void RotateAroundPivot(engine::Transform& Me, glm::vec3 Pivot, glm::quat Angle);
  static void RotateAroundPivot(engine::Transform& Me, glm::vec3 Pivot, glm::vec3 Euler);
  static void SetGlobalScale(engine::Transform& transf, glm::vec3 globalScale);
  static void LookAtBackwards(engine::Transform& transf, glm::vec3 targetPos);
  static Bounds TransformBounds(const engine::Transform& _transform, const Bounds& _localBounds);

  // UI rectangles ----------------------------------------------------------------------------
  /// Gives `rt` the world position, local scale, width and height (kept relative to its anchors)
  /// and finally the pivot of `other`.
  static void MatchOther(engine::ui::RectTransform& rt, const engine::ui::RectTransform& other);
  /// The screen point of `worldPos` (overlay convention, no camera) in the local frame of
  /// `targTransform`; (0, 0) when the conversion fails.
  static glm::vec2 RespecifyUIPos_relRectTransform(glm::vec3 worldPos, const engine::ui::RectTransform& targTransform);

 private:
  static int drawIndex(size_t count) {
    // 0 to count - 2; a single element is drawn as index 0.
    return engine::Random::shared().range(0, std::max(1, static_cast<int>(count) - 1));
  }
};

}  // namespace hw
