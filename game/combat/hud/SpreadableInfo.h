// SpreadableInfo: one floating nameplate's placement state, kept with its nameplate object through
// the pool: the follow point, the natural screen point, the box the separation moves, the push of
// the current pass and the offset shown last frame. nameplate_spreading holds the separation
// passes and the smoothing that the manager runs over these boxes each frame.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace hw {

class CharacterNameplate;

struct SpreadableInfo {
  engine::Handle<engine::GameObject> _worldTransf_toFollow;
  glm::vec2 _naturalyWantedPos{0};
  engine::Handle<CharacterNameplate> _myNameplate;
  engine::ui::Rect _rect;
  glm::vec2 _accumOffset{0};
  glm::vec2 _prevFrameOffset{0};
  bool _isFixed = false;
  bool _use_in_Spreading = true;
};

/// The separation passes and the smoothing, on their own (the manager's frame uses them).
namespace nameplate_spreading {
/// The separation's grid has at most kMaxCells cells, and kMaxCellsAlong along an axis unless the
/// other axis needs fewer.
inline constexpr int32_t kMaxCellsAlong = 64;
inline constexpr int32_t kMaxCells = kMaxCellsAlong * kMaxCellsAlong;
/// min(11, ceil(1.7 n)); 0 for no boxes.
int passesFor(int count);
/// The overlap of two boxes along the axis that separates them cheaper (the other is 0); both 0
/// when they do not overlap (touching edges do not overlap).
void getOffset(const SpreadableInfo& s, const SpreadableInfo& o, float& w, float& h);
/// Collects the pushes between `list[i]` and every later box.
void ComputeOffset_atIter(std::span<SpreadableInfo* const> list, SpreadableInfo& s, int i);
/// The lists a separation works in, kept by its caller so a frame's separation makes none.
struct SpreadScratch {
  std::vector<engine::ui::Rect> rects;  // per box: its box while the passes move it
  std::vector<glm::vec2> pushes;        // per box: the push collected in the pass under way
  std::vector<uint8_t> fixed;           // per box: it stays where it is
  std::vector<uint32_t> cellStart;      // per grid cell (one more than cells): where its boxes begin
  std::vector<uint32_t> cellBoxes;      // box indices ordered by cell, by index within a cell
  std::vector<uint32_t> cellOf;         // per box: the grid cell of its bottom-left corner
  std::vector<uint32_t> earlier;        // the earlier boxes overlapping the box under way
  /// Room for a separation of up to `boxes` boxes, so that one reaching that many makes no list.
  void reserveFor(size_t boxes);
};
/// Runs the passes over the list (boxes move by their collected pushes after each pass). Each pass
/// gives what the pairwise walk gives (every box with each later box, in list order); it works on
/// copies of the boxes kept side by side and finds each box's overlapping neighbours through a
/// grid of cells as large as the largest box over the boxes' corners (at most kMaxCells cells, the
/// outermost ones taking whatever lies beyond). A box's push comes from its last later overlapping
/// box, or, without one, from its earlier overlapping ones, so a pass reads each box's cells down
/// to that last box rather than every pair: about n plus the boxes near each, not n x n, and not
/// the overlapping pairs of a pile. The passes stop early once one pushes nothing (every later
/// pass would push nothing either). A pass over boxes with a coordinate or a size that is not a
/// finite number of at least 0 takes the pairwise walk.
void spread(std::span<SpreadableInfo* const> list, SpreadScratch& scratch);
/// The same with lists of its own.
void spread(std::span<SpreadableInfo* const> list);
/// `previous` moved toward `target` by at most `linear_speed` x `dt`.
glm::vec2 LerpOffsets(glm::vec2 target, glm::vec2 previous, float linear_speed, float dt);
}  // namespace nameplate_spreading

}  // namespace hw
