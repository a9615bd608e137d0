// GameObject_Cache: a fixed-size pool of copies of one template. It hands out inactive copies
// and, when none is left, takes back the copy that has been out the longest, so a burst of
// short-lived effects never instantiates or destroys objects while the game runs.
#pragma once

#include <optional>
#include <vector>

#include "engine/content/object_tree.h"
#include "engine/core/fields.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

class GameObject_Cache : public Monobehoover {
 public:
  int32_t _goCacheSize = 40;
  engine::AssetRef<engine::content::Template> _prefab;

  /// An active copy: the most recently returned one, else the one handed out longest ago (taken
  /// back, with both hooks called). Null when the pool holds no copies at all.
  engine::GameObject* createFromCache();
  /// Deactivates the copy and makes it the next one handed out.
  void ReturnToCache(engine::GameObject* splatInstance);

  void describeFields(engine::FieldVisitor& v) override;

  size_t cachedCount() const { return _cached_gos.size(); }
  /// The copies handed out, most recent first.
  const std::vector<engine::Handle<engine::GameObject>>& activeCopies() const { return _active_gos; }

 protected:
  /// A copy still out is handed out again: reset it.
  virtual void onCreateFromCache(engine::GameObject* createdGO) = 0;
  /// A copy still out is handed out again: forget what still runs for it.
  virtual void OnActiveObj_ReUsed_Prematurely(engine::GameObject* reusedGO) = 0;
  /// Makes the copies; subclasses that extend it call this first.
  void Start_FirstUpdate() override;

 private:
  std::vector<engine::Handle<engine::GameObject>> _cached_gos;  // a stack: the back is the top
  std::vector<engine::Handle<engine::GameObject>> _active_gos;  // most recent first
};

}  // namespace hw
