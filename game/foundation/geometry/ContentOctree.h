// ContentOctree: a cubic octree that spreads items among its nodes by asking each item whether it
// lies inside a node's axis-aligned cube. A node keeps the items inside its cube; holding more
// than the tree's content limit while shallower than its depth limit, it splits into eight
// half-size children that take the items over (depth first, child 0 first, during construction).
//
// Rules: items are shared with the caller (the tree keeps them alive); an item several children
// contain is kept by each. Children are owned by their parent; `root` and `parent` links are
// internal to the tree, which is neither copied nor moved. Depths beyond kMaxSupportedDepth are
// treated as that limit, so an item that every cube contains cannot recurse without end.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "game/foundation/SmallValues.h"

namespace hw {

class OctreeContent {
 public:
  virtual ~OctreeContent() = default;
  /// Whether the item lies inside the cube; the item decides how it treats the boundary.
  virtual bool isContained_in_AACube(glm::vec3 axisAlignedCubeCenter, float cubeHalfDimensions) const = 0;
};

class ContentOctree {
 public:
  using Items = std::vector<std::shared_ptr<OctreeContent>>;
  static constexpr int kMaxSupportedDepth = 64;

  /// `root` null makes a new tree with limits (int_a depth, int_b content); for a child the
  /// limits are ignored. `attemptToStore` (may be null) lists the candidate items.
  ContentOctree(ContentOctree* root, ContentOctree* parent, glm::vec3 center, float halfDimention,
                iVector2 maxDepthMaxContents_ifIsRoot, const Items* attemptToStore);
  ContentOctree(const ContentOctree&) = delete;
  ContentOctree& operator=(const ContentOctree&) = delete;

  /// Appends each candidate inside this node's cube (nothing for null), then splits when over the limits.
  void AttemptToStoreContent(const Items* toStore);
  void Split();

  float maxDepth() const { return rootNode()._maxDepth; }
  float maxContents() const { return rootNode()._maxContents; }
  /// Null while a leaf; else the eight children.
  const std::array<std::unique_ptr<ContentOctree>, 8>* children() const { return _children.get(); }
  int myDepth() const { return _myDepth; }
  bool isLeaf() const { return !_children; }
  glm::vec3 center() const { return _center; }
  float halfDimention() const { return _halfDimention; }
  ContentOctree* parent() const { return _parent; }
  /// The items kept here; none before the first item and after a split.
  const std::optional<Items>& storedContent() const { return _storedContent; }

 private:
  const ContentOctree& rootNode() const;

  ContentOctree* _root = nullptr;
  float _maxDepth = -1;
  float _maxContents = -1;
  ContentOctree* _parent = nullptr;
  std::unique_ptr<std::array<std::unique_ptr<ContentOctree>, 8>> _children;
  glm::vec3 _center{0};
  float _halfDimention = 0;
  int _myDepth = 0;
  std::optional<Items> _storedContent;
};

}  // namespace hw
