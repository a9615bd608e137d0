// Dissolver: dissolves a set of renderers in or out by driving the shader float "_DissolveAmount"
// of their materials from 0 (fully shown) to 1 (fully dissolved) or back over a duration of game
// time. When created it gives every listed renderer private copies of its materials, so a
// dissolve (or anything else writing them, like a hit's rim blink) changes no other object using
// the same materials; the copies go with the component. Renderers built after it (its children)
// resolve their materials later: those are copied at its start (its first frame), or at a fade
// that comes first.
// A show or hide replaces a running one and starts its own progress from 0.
// The materials are written in order and a step stops at the first material without the
// property (later ones keep their value and the callback is not told in that step): every
// dissolvable material of the content has it.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/object_memory_allocator.h"
#include "engine/core/sequence.h"
#include "engine/render/renderer.h"
#include "game/combat/CombatInterfaces.h"
#include "game/foundation/FunctionPointers.h"

namespace hw {

class Dissolver : public engine::Component {
 public:
  static constexpr const char* kDissolveAmount = "_DissolveAmount";
  static constexpr const char* kCopyName = "Dissolve Mat copy, cleaned-up by Dissolver, when Dissolver is destroyed";

  /// Activates the object and dissolves in (1 -> 0) over `duration` seconds of game time.
  void Show(float duration);
  /// Dissolves out (0 -> 1); deactivates the object at the end when asked. Does not activate it.
  void Hide(float duration, bool disableGO_onComplete);
  /// Gives every listed renderer new copies of its materials.
  void ReCopy_Materials_inRenderers();
  /// Whether the material is one of the copies this Dissolver made (private to its renderers).
  bool isCopy(const engine::Material* m) const;

  float cachedDissolvedAmount() const { return _cachedDissolvedAmount; }
  bool isShowFading() const { return _isShowFading; }
  bool isHideFading() const { return _isHideFading; }
  void set_isShowFading(bool v) { _isShowFading = v; }
  void set_isHideFading(bool v) { _isHideFading = v; }
  /// The character on this object or a parent, taken when created; null outside a character.
  I_CombatCharacter* owner_character() const;

  FloatArgFunctionPointer _On_while_Showing;
  FloatArgFunctionPointer _On_while_Hiding;
  std::vector<engine::Handle<engine::Renderer>> _renderers_withDissolve;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onCreated() override;
  void onStart() override;
  void onDestroyed() override;

 private:
  void ensureCopies();
  /// Gives the renderer's slot (when it holds a material) a new copy of it.
  void copySlot(engine::Renderer& r, size_t slot);
  engine::Sequence dissolve_toggle(bool isShow, float duration, bool disableGO_onComplete);
  void dissolveMats(std::span<const std::shared_ptr<engine::Material>> mats, bool isShow, float progress01,
                    const FloatArgFunctionPointer& callback);

  /// This object's private copies (the shared materials are never changed); the list lives in the
  /// object memory, as the copies do: a dissolving character is made at each spawn.
  engine::ObjectMemoryList<std::shared_ptr<engine::Material>> _materialCopies;
  engine::Handle<engine::Component> _owner_character;
  engine::SequenceHandle _fade_crtn;
  bool _isHideFading = false;
  bool _isShowFading = false;
  float _cachedDissolvedAmount = 0.0f;
};

}  // namespace hw
