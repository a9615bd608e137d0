#include "game/foundation/CallbacksGrp.h"

#include <algorithm>
#include <cmath>

namespace hw {
namespace {

int32_t grown(float factor, int32_t n) { return static_cast<int32_t>(std::ceil(factor * static_cast<float>(n))); }

}  // namespace

CallbacksGrp::CallbacksGrp(int32_t minCapacity)
    : grp(static_cast<size_t>(std::max(minCapacity, 1))),
      _calls(grp.size()),
      _grpCapacity(minCapacity),
      toAdd(static_cast<size_t>(std::max(minCapacity, 1))),
      _toAddCapacity(minCapacity),
      _minimumCapacity(minCapacity) {
  toRmv.reserve(64);
  _rmvIndex.resize(128);
}

bool CallbacksGrp::isRemoved(const FastFunc& f) const {
  const size_t mask = _rmvIndex.size() - 1;
  for (size_t i = static_cast<uint32_t>(f._hashCode) & mask;; i = (i + 1) & mask) {
    const RemovalSlot& slot = _rmvIndex[i];
    if (slot.generation != _rmvGeneration) return false;
    if (toRmv[static_cast<size_t>(slot.entry)] == f) return true;
  }
}

void CallbacksGrp::noteRemoval(FastFunc f) {
  if (isRemoved(f)) return;
  if ((toRmv.size() + 1) * 2 > _rmvIndex.size()) growRemovalIndex();
  const size_t mask = _rmvIndex.size() - 1;
  size_t i = static_cast<uint32_t>(f._hashCode) & mask;
  while (_rmvIndex[i].generation == _rmvGeneration) i = (i + 1) & mask;
  _rmvIndex[i] = RemovalSlot{_rmvGeneration, static_cast<int32_t>(toRmv.size())};
  toRmv.push_back(std::move(f));
}

void CallbacksGrp::growRemovalIndex() {
  // Twice the slots, every recorded removal placed again (the only allocation of a removal).
  std::vector<RemovalSlot> bigger(_rmvIndex.size() * 2);
  const size_t mask = bigger.size() - 1;
  for (size_t e = 0; e < toRmv.size(); ++e) {
    size_t i = static_cast<uint32_t>(toRmv[e]._hashCode) & mask;
    while (bigger[i].generation == _rmvGeneration) i = (i + 1) & mask;
    bigger[i] = RemovalSlot{_rmvGeneration, static_cast<int32_t>(e)};
  }
  _rmvIndex.swap(bigger);
}

void CallbacksGrp::clearRemovals() {
  toRmv.clear();
  if (++_rmvGeneration == 0) {  // wrapped: no slot may look taken
    for (RemovalSlot& slot : _rmvIndex) slot = RemovalSlot{};
    _rmvGeneration = 1;
  }
}

void CallbacksGrp::PutFunc_forAdd(const Callback0& func) {
  if (_toAddLen >= _toAddCapacity || static_cast<size_t>(_toAddLen) >= toAdd.size()) {
    _toAddCapacity = std::max(grown(capacityGrowthFactor, _toAddLen + 1), _toAddLen + 1);
    std::vector<FastFunc> bigger(static_cast<size_t>(_toAddCapacity));
    std::move(toAdd.begin(), toAdd.begin() + _toAddLen, bigger.begin());
    toAdd.swap(bigger);
  }
  toAdd[static_cast<size_t>(_toAddLen++)] = FastFunc(func);
}

void CallbacksGrp::PutFunc_forRemoval(const Callback0& func) {
  FastFunc f(func);
  // Withdraw every pending copy; an addition requested after this removal is kept.
  int32_t w = 0;
  for (int32_t r = 0; r < _toAddLen; ++r) {
    if (toAdd[static_cast<size_t>(r)] == f) continue;
    if (w != r) toAdd[static_cast<size_t>(w)] = std::move(toAdd[static_cast<size_t>(r)]);
    ++w;
  }
  for (int32_t i = w; i < _toAddLen; ++i) toAdd[static_cast<size_t>(i)] = FastFunc();
  _toAddLen = w;
  noteRemoval(std::move(f));
}

void CallbacksGrp::InvokeGroup() {
  const int32_t n = _grpLen;
  const FastFunc* entries = grp.data();
  const Callback0::CallPart* calls = _calls.data();
  // The callees lie anywhere in memory and a large group's pass outgrows the caches: the first two
  // lines of the one a few entries ahead (its class's and base classes' fields, which the call's
  // first steps read) start loading while this one runs. A prefetch only: nothing read depends on it.
  constexpr int32_t kAhead = 4;
  for (int32_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      if (const char* ahead = static_cast<const char*>(calls[i + kAhead].callee)) {  // none for a free function
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 64);
      }
    }
    // A removal requested earlier, also by an earlier callback of this pass, is honoured at once.
    if (!toRmv.empty() && isRemoved(entries[i])) continue;
    const Callback0::CallPart& call = calls[i];
    if (call.callable()) call.invokeUnchecked(entries[i]._func);
  }
}

void CallbacksGrp::moveEntry(size_t from, size_t to) {
  grp[to] = std::move(grp[from]);
  _calls[to] = _calls[from];
}

void CallbacksGrp::clearEntry(size_t at) {
  grp[at] = FastFunc();
  _calls[at] = Callback0::CallPart{};
}

void CallbacksGrp::resizeActive(size_t size) {
  std::vector<FastFunc> entries(size);
  std::move(grp.begin(), grp.begin() + _grpLen, entries.begin());
  grp.swap(entries);
  std::vector<Callback0::CallPart> calls(size);
  std::copy(_calls.begin(), _calls.begin() + _grpLen, calls.begin());
  _calls.swap(calls);
}

void CallbacksGrp::rmv() {
  int32_t w = 0;
  for (int32_t r = 0; r < _grpLen; ++r) {
    if (isRemoved(grp[static_cast<size_t>(r)])) continue;
    if (w != r) moveEntry(static_cast<size_t>(r), static_cast<size_t>(w));
    ++w;
  }
  for (int32_t i = w; i < _grpLen; ++i) clearEntry(static_cast<size_t>(i));
  _grpLen = w;
  clearRemovals();
  // Rebuild the storage at the recorded capacity when it was lowered earlier.
  if (static_cast<size_t>(_grpCapacity) < grp.size() && _grpCapacity >= _grpLen)
    resizeActive(static_cast<size_t>(std::max(_grpCapacity, 1)));
}

void CallbacksGrp::add(bool isRealloc) {
  const int32_t needed = _grpLen + _toAddLen;
  if (isRealloc || static_cast<size_t>(needed) > grp.size())
    resizeActive(static_cast<size_t>(std::max(_grpCapacity, needed)));
  for (int32_t i = 0; i < _toAddLen; ++i) {
    const size_t at = static_cast<size_t>(_grpLen + i);
    grp[at] = std::move(toAdd[static_cast<size_t>(i)]);
    _calls[at] = grp[at]._func.callPart();
    toAdd[static_cast<size_t>(i)] = FastFunc();
  }
  _grpLen = needed;
  _toAddLen = 0;
}

void CallbacksGrp::rmvAndInsert_ifNeeded() {
  if (toRmv.empty() && _toAddLen == 0) return;
  if (!toRmv.empty()) rmv();
  const int32_t needed = _grpLen + _toAddLen;
  bool realloc = false;
  if (needed > _grpCapacity) {
    _grpCapacity = std::max(_minimumCapacity, grown(capacityGrowthFactor, needed));
    realloc = true;
  } else if (needed < _grpCapacity / 2) {
    _grpCapacity = std::max(_minimumCapacity, grown(capacityGrowthFactor, needed));
  }
  if (_toAddLen > 0 || realloc) add(realloc);
}

}  // namespace hw
