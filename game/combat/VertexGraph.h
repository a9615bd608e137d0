// VertexGraph: a piecewise-linear value graph. Points (x, y) are kept in ascending x; reading
// interpolates linearly between the two points around x and holds the end values outside them.
// The character stat curves are made of such graphs. Graphs are authored content and are not
// recomputed while the game runs; the editing operations keep the order for the loaders and tools.
//
// Belongs with the foundation geometry kit (game/foundation/geometry); it lives here until it is
// moved there.
#pragma once

#include <cstddef>
#include <vector>

#include <glm/vec2.hpp>

namespace hw {

class VertexGraph {
 public:
  /// Orders points by x only; y is ignored.
  struct Coords_x_Comparer {
    /// 1 when a.x > b.x, -1 when a.x < b.x, else 0.
    int Compare(const glm::vec2& a, const glm::vec2& b) const { return a.x > b.x ? 1 : (a.x < b.x ? -1 : 0); }
  };

  VertexGraph() = default;
  VertexGraph(const VertexGraph&) = default;
  VertexGraph(VertexGraph&&) = default;
  /// An assigned graph counts as edited (its revision moves past both).
  VertexGraph& operator=(const VertexGraph& other);
  VertexGraph& operator=(VertexGraph&& other) noexcept;

  /// Changes whenever the points of this graph change (editing or assignment), so a reader may
  /// keep a value it read for as long as the revision stays the same.
  unsigned revision() const { return _revision; }

  /// The points in ascending x.
  const std::vector<glm::vec2>& coords() const { return _coords; }
  size_t count() const { return _coords.size(); }
  bool empty() const { return _coords.empty(); }

  /// The interpolated value at x; 0 for an empty graph; the end values outside the points.
  float getValueFor(float x) const;
  /// The two points around x (both the same point at and beyond the ends). Precondition: not empty.
  void GetTwoCoords_nearestTo_x(float x, glm::vec2& prev, glm::vec2& next) const;
  /// Point ix; (0, 0) when ix < 0; past the end: the last point when `forceIx_belowCount` and the
  /// graph is not empty, else (0, 0).
  glm::vec2 get_Nth_entry(int ix, bool forceIx_belowCount) const;

  // Editing (authoring tools and loaders) ------------------------------------------------------
  /// Clamps every point's x to [min_x, max_x].
  void Clamp_x_Args(float min_x, float max_x);
  /// Clamps every point's y to [minGraphValue, maxGraphValue].
  void ClampValues(float minGraphValue, float maxGraphValue);
  /// Inserts keeping the order; a point of equal x goes before the existing ones.
  void Insert(glm::vec2 coordinate);
  /// Removes the point nearest in x (halfway between two: the lower-x one). Empty: nothing.
  void RemoveClosest_toX(float x_coord);
  /// Replaces point ix by `coordVal`, re-inserted in order; nothing when ix is out of range.
  void UpdateCoord_onIndex(glm::vec2 coordVal, int ix);

 private:
  struct SearchResult {
    bool found;
    size_t index;  ///< the point found, or the insertion point (first point with a larger x)
  };
  SearchResult search(float x) const;
  static float fraction(float x, const glm::vec2& prev, const glm::vec2& next);

  std::vector<glm::vec2> _coords;
  Coords_x_Comparer _coords_x_comparer;
  unsigned _revision = 0;
};

}  // namespace hw
