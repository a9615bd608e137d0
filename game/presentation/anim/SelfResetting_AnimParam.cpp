/*
 * Each Toggle call turns its values into floats and goes through pulse, which writes the switch
 * value at once and starts a sequence that writes the reset value a frame later. The pulser and
 * its sequence share one Pending record, holding the parameter's name, its id and the running
 * sequence's handle.
 */
#include "game/presentation/anim/SelfResetting_AnimParam.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

SelfResetting_AnimParam::SelfResetting_AnimParam(engine::animation::ParamKey param, engine::animation::Animator* anim)
    : _anim(anim),
      _myCrtn(std::allocate_shared<Pending>(engine::ObjectMemoryAllocator<Pending>{},
                                            Pending{engine::ObjectMemoryString(param.name()), param.hash(), {}, {}})) {}

// The pending pulse keeps running: it completes after its owner has gone.
SelfResetting_AnimParam::~SelfResetting_AnimParam() = default;

bool SelfResetting_AnimParam::pending() const {
  Core* core = Core::instance();
  return core && _myCrtn->crtn && core->world().sequences().running(_myCrtn->crtn);
}

// Undoes the float packing of the Toggle calls: ints are cast back, and a nonzero value means
// true.
void SelfResetting_AnimParam::write(engine::animation::Animator& a, Pending& param, Kind kind, float v) {
  if (kind == Kind::Float)
    param.id.setFloat(a, param.key(), v);
  else if (kind == Kind::Int)
    param.id.setInteger(a, param.key(), int(v));
  else
    param.id.setBool(a, param.key(), v != 0);
}

engine::Sequence SelfResetting_AnimParam::pulseSeq(engine::Handle<engine::animation::Animator> anim, Kind kind,
                                                   float resetTo, std::shared_ptr<Pending> slot) {
  co_await engine::NextFrame{};
  // The animator may have been destroyed during the wait, so the handle is looked up again.
  if (engine::animation::Animator* a = anim.get()) write(*a, *slot, kind, resetTo);
  // Marks the pulse as finished, so pending() turns false and the next pulse has nothing to stop.
  slot->crtn = {};
}

void SelfResetting_AnimParam::pulse(Kind kind, float switchTo, float resetTo) {
  Core* core = Core::instance();
  // The old sequence must stop before the new write, or its reset would cut the new pulse short:
  // ToggleInt(2, 0) then ToggleInt(5, 0) in one frame gives 2, 5, then a single reset to 0.
  if (core && _myCrtn->crtn) core->stopSequence(_myCrtn->crtn);
  _myCrtn->crtn = {};
  engine::animation::Animator* a = _anim.get();
  if (!a) return;
  const std::string_view name = _myCrtn->paramName;
  write(*a, *_myCrtn, kind, switchTo);
  if (!core) {
    engine::log::warning("SelfResetting_AnimParam \"" + std::string(name) +
                         "\": no frame driver; the parameter is not reset");
    return;
  }
  // Passing the shared pointer keeps the record alive for the sequence after the pulser is gone.
  _myCrtn->crtn = core->startSequence(pulseSeq(_anim, kind, resetTo, _myCrtn));
}

void SelfResetting_AnimParam::ToggleFloat(float switchTo, float resetTo_whenDone) {
  pulse(Kind::Float, switchTo, resetTo_whenDone);
}
void SelfResetting_AnimParam::ToggleInt(int switchTo, int resetTo_whenDone) {
  pulse(Kind::Int, float(switchTo), float(resetTo_whenDone));
}
void SelfResetting_AnimParam::ToggleBool(bool switchTo, bool resetTo_whenDone) {
  pulse(Kind::Bool, switchTo ? 1.0f : 0.0f, resetTo_whenDone ? 1.0f : 0.0f);
}

}  // namespace hw
