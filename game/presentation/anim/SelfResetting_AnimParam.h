// SelfResetting_AnimParam: pulses one animator parameter for a single frame. The pulse runs as a
// sequence on the frame driver's object, so it completes even when its owner goes away; a pulse
// whose animator is destroyed skips its reset. A new pulse ends a pending one (no reset then).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/animation/animator.h"
#include "engine/animation/param_key.h"
#include "engine/core/object.h"
#include "engine/core/object_memory_allocator.h"
#include "engine/core/sequence.h"
#include "game/presentation/anim/AnimParamId.h"

namespace hw {

class SelfResetting_AnimParam {
 public:
  SelfResetting_AnimParam(engine::animation::ParamKey param, engine::animation::Animator* anim);
  /// A name known only when the program runs (hashed here, once per pulser).
  SelfResetting_AnimParam(std::string_view paramName, engine::animation::Animator* anim)
      : SelfResetting_AnimParam(engine::animation::ParamKey::of(paramName), anim) {}
  // Characters make theirs at every spawn: the pulser, its name and its pending record come from
  // the object memory.
  static void* operator new(std::size_t size) { return engine::Object::operator new(size); }
  static void operator delete(void* block, std::size_t size) noexcept { engine::Object::operator delete(block, size); }
  ~SelfResetting_AnimParam();
  SelfResetting_AnimParam(const SelfResetting_AnimParam&) = delete;
  SelfResetting_AnimParam& operator=(const SelfResetting_AnimParam&) = delete;

  void ToggleFloat(float switchTo, float resetTo_whenDone);
  void ToggleInt(int switchTo, int resetTo_whenDone);
  void ToggleBool(bool switchTo, bool resetTo_whenDone);

  bool pending() const;

 private:
  enum class Kind { Float, Int, Bool };
  void pulse(Kind kind, float switchTo, float resetTo);
  // What a pending pulse needs after its owner went: the parameter's name and hash, its kept id
  // and the pulse's handle (made with the owner and shared with its pulses, so a pulse copies no
  // name).
  struct Pending {
    engine::ObjectMemoryString paramName;
    uint64_t paramHash = 0;
    engine::SequenceHandle crtn;
    AnimParamId id;
    engine::animation::ParamKey key() const { return {paramHash, paramName}; }
  };
  static void write(engine::animation::Animator& a, Pending& param, Kind kind, float v);
  static engine::Sequence pulseSeq(engine::Handle<engine::animation::Animator> anim, Kind kind, float resetTo,
                                   std::shared_ptr<Pending> slot);

  engine::Handle<engine::animation::Animator> _anim;
  std::shared_ptr<Pending> _myCrtn;
};

}  // namespace hw
