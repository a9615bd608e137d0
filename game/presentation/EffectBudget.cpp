#include "game/presentation/EffectBudget.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace hw {

void EffectBudget::setCap(std::size_t cap) {
  if (cap == _ring.size()) return;
  // The held ones in their order from the front, as many as the new cap keeps (the newest).
  std::vector<engine::Handle<engine::GameObject>> ring(cap);
  const std::size_t keep = _count < cap ? _count : cap;
  for (std::size_t i = 0; i < keep; ++i) ring[i] = _ring[(_head + _count - keep + i) % _ring.size()];
  _ring.swap(ring);
  _head = 0;
  _count = keep;
}

void EffectBudget::pop() {
  _ring[_head] = {};
  _head = _head + 1 == _ring.size() ? 0 : _head + 1;
  --_count;
}

void EffectBudget::admit(engine::GameObject& fresh) {
  if (_ring.empty()) return;
  // Those that went on their own leave from the front.
  while (_count > 0 && !_ring[_head].get()) pop();
  if (_count == _ring.size()) {
    if (engine::GameObject* oldest = _ring[_head].get()) {
      oldest->world().destroy(oldest);
      ++_replaced;
    }
    pop();
  }
  std::size_t at = _head + _count;
  if (at >= _ring.size()) at -= _ring.size();
  _ring[at] = &fresh;
  ++_count;
}

std::size_t EffectBudget::alive() const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < _count; ++i)
    if (_ring[(_head + i) % _ring.size()].get()) ++n;
  return n;
}

}  // namespace hw
