// FloatingNameplates_Manager: the scene's single keeper of the floating monster nameplates. It
// pools the nameplate objects (80 made when it becomes the instance, 20 more whenever the pool runs
// out), binds one to a character on request, and every frame (Core's usual group, also while
// paused) places each bound nameplate at the screen point of its character's nameplate transform:
// nameplates outside the player camera's view cone (cosine below 0.7) are hidden, the boxes of
// those in view whose natural place lies on the screen (or within a box's size of its edges) are
// pushed apart by min(11, ceil(1.7 n)) separation passes, and the shown offset from the natural
// point changes by at most 200 pixels per real second. A box in view but off the screen stays at
// its natural place: nobody sees it, and a crowd in the cone beyond the screen's edges would
// otherwise cost most of the separation. A nameplate nobody can see is not moved at all (its
// smoothing still advances): a hidden one is placed in the frame it shows again, and one far off
// the screen (kFarOffScreenBoxes) stays where it stands until its place comes nearer, so the
// crowd beyond the edges writes no rectangles and wakes no UI hit walk.
//
// Rules:
// - `_area` is a UI rectangle in screen pixels with its origin at the bottom-left corner (an
//   overlay canvas without scaling); nameplates are anchored at its (0, 0).
// - A frame without a player camera places nothing.
// - Entries keep their box and smoothing state in the pool and when handed out again.
// - The bound list is walked in binding order; nothing depends on it beyond the order of the
//   spread list. Per frame nothing is allocated once the lists have reached their size.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/combat/hud/SpreadableInfo.h"
#include "game/foundation/GameInterfaces.h"

namespace hw {

class AbilityInfo;

class Character;
class CharacterNameplate;

class FloatingNameplates_Manager : public engine::Component, public I_FloatingNameplates {
 public:
  static constexpr int kStartingPool = 80;
  static constexpr int kPoolGrowth = 20;
  /// A nameplate in view whose box lies off the screen by more than this many times its size
  /// (times the larger of the nameplate and icon size settings, when above 1) is not moved while
  /// it stays there: nothing it draws reaches the screen.
  static constexpr float kFarOffScreenBoxes = 3;

  static FloatingNameplates_Manager* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  /// A live nameplate object (inactive, carrying a CharacterNameplate) copied for every pool entry.
  engine::Handle<engine::GameObject> _monsterNameplatePrefab;
  engine::Handle<engine::ui::RectTransform> _area;
  float _iconSize_screenHeightPcnt = 0.07f;

  // I_FloatingNameplates -------------------------------------------------------------------------
  CharacterNameplate* CreateNameplate_forChar(Character& character) override;
  void Remove_Char_and_Nameplate(Character& character) override;

  void toggleSpreading(Character& whoseNameplate, bool use_in_Spreading);
  void nameplates_canRespondToPress(bool isAllowInspection) override;
  void Nameplates_updateScale();
  void Add_Nameplates_to_Pool(int num);

  /// The frame's placement (registered with Core's usual group).
  void Spread_Nameplates();

  /// The thumbnail of a catalogue row for the charge slots: every row of the catalogue in use is
  /// loaded when the manager is created, so a charge in play loads nothing; a row of another
  /// catalogue is loaded at its first ask. Null for a row without a thumbnail.
  std::shared_ptr<engine::ui::Sprite> thumbnailOf(const AbilityInfo& info);

  int poolCount() const { return static_cast<int>(_nameplates_pool.size()); }
  int boundCount() const { return static_cast<int>(_char_toSpreadInfo.size()); }
  /// The entry bound to the character, or null.
  SpreadableInfo* entryOf(const Character& character);

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  struct Bound {
    engine::Handle<Character> character;
    SpreadableInfo* info;
    bool placedFar = false;  // its nameplate stands far off the screen (see kFarOffScreenBoxes)
  };
  SpreadableInfo* make_Nameplate_GO();
  /// Brings the objects the frame's placement reads of each bound nameplate toward the caches.
  void warmBoundObjects();

  static engine::Handle<FloatingNameplates_Manager> _instance;
  std::unordered_map<const AbilityInfo*, std::shared_ptr<engine::ui::Sprite>> _thumbnails;
  bool _isInstance = false;
  std::deque<SpreadableInfo> _entries;  // every entry ever made (stable addresses)
  std::vector<SpreadableInfo*> _nameplates_pool;
  std::vector<Bound> _char_toSpreadInfo;
  std::vector<SpreadableInfo*> _spreadList;  // kept between frames
  std::vector<glm::vec3> _spreadFollowAt;     // the follow points of _spreadList's entries this frame
  nameplate_spreading::SpreadScratch _spreadScratch;  // kept between frames
  // The warm-up's list, one per bound nameplate: what it found of it (empty between warm-ups; its
  // room is kept).
  struct Warm {
    const engine::GameObject* follow;
    const CharacterNameplate* plate;
    const engine::ui::RectTransform* rect;
  };
  std::vector<Warm> _warm;
};

}  // namespace hw
