// CallbacksGrp: an ordered group of no-argument callbacks with deferred additions and immediate
// removals. Additions wait in `toAdd` until `rmvAndInsert_ifNeeded` (the late phase); a removal
// is marked in `toRmv` and skipped from that moment, including the rest of a running pass.
// The active array never changes during a pass, so callbacks may register and remove freely.
#pragma once

#include <cstdint>
#include <vector>

#include "game/foundation/FastFunc.h"

namespace hw {

class CallbacksGrp {
 public:
  explicit CallbacksGrp(int32_t minCapacity);

  /// Requests an addition (held twice when requested twice).
  void PutFunc_forAdd(const Callback0& func);
  /// Requests a removal: every copy, held or pending, stops running now.
  void PutFunc_forRemoval(const Callback0& func);
  /// One pass over the active entries in order.
  void InvokeGroup();
  /// Applies pending removals, then pending additions, and adjusts the recorded capacity.
  void rmvAndInsert_ifNeeded();

  int32_t count() const { return _grpLen; }
  int32_t pendingAdditions() const { return _toAddLen; }
  int32_t capacity() const { return _grpCapacity; }
  int32_t minimumCapacity() const { return _minimumCapacity; }
  /// The active entry at `index` (0 .. count()-1), for inspection.
  const FastFunc& entry(int32_t index) const { return grp[static_cast<size_t>(index)]; }

 private:
  void rmv();
  void add(bool isRealloc);
  /// True when a removal of `f` was requested since the latest late phase.
  bool isRemoved(const FastFunc& f) const;
  /// Records a removal request (once per distinct callback).
  void noteRemoval(FastFunc f);
  void clearRemovals();
  void growRemovalIndex();

  /// Moves active entry `from` to `to` (both arrays).
  void moveEntry(size_t from, size_t to);
  /// Empties active entry `at` (both arrays).
  void clearEntry(size_t at);
  /// Both arrays rebuilt with room for `size` entries, the active ones kept.
  void resizeActive(size_t size);

  // The active entries, and beside them, at the same index, what a pass reads of each: the call
  // parts are packed (two to a cache line), so a pass over many entries reads half a line for
  // each instead of the whole entry; the entries themselves are read only to test removals or to
  // call a member function named at run time.
  std::vector<FastFunc> grp;
  std::vector<Callback0::CallPart> _calls;
  int32_t _grpLen = 0;
  int32_t _grpCapacity = 0;
  std::vector<FastFunc> toAdd;
  int32_t _toAddLen = 0;
  int32_t _toAddCapacity = 0;
  // Removals requested since the latest late phase: the distinct callbacks in request order, and
  // an open-addressing index over them (linear probing, at most half full). A slot counts as
  // taken only when it carries the current generation, so clearing is moving the generation on.
  // Both keep their storage: removals during play allocate nothing once the largest burst was seen.
  struct RemovalSlot {
    uint32_t generation = 0;
    int32_t entry = 0;
  };
  std::vector<FastFunc> toRmv;
  std::vector<RemovalSlot> _rmvIndex;
  uint32_t _rmvGeneration = 1;
  int32_t _minimumCapacity = 0;
  float capacityGrowthFactor = 1.2f;
};

}  // namespace hw
