/*
 * Builds the tree by recursion through the constructor: a node filters the candidates by its cube,
 * and Split passes what it kept to eight new children, which filter it again. The limits that
 * count are the root's, which nodes reach through rootNode().
 */
#include "game/foundation/geometry/ContentOctree.h"

#include <algorithm>

namespace hw {

ContentOctree::ContentOctree(ContentOctree* root, ContentOctree* parent, glm::vec3 center, float halfDimention,
                             iVector2 maxDepthMaxContents_ifIsRoot, const Items* attemptToStore) {
  _maxDepth = -1;
  _maxContents = -1;
  if (root) {
    _root = root;
    _parent = parent;
    _myDepth = parent ? parent->_myDepth + 1 : 0;
  } else {
    _root = this;
    _parent = nullptr;
    _maxDepth = static_cast<float>(maxDepthMaxContents_ifIsRoot.int_a);
    _maxContents = static_cast<float>(maxDepthMaxContents_ifIsRoot.int_b);
    _myDepth = 0;
  }
  _halfDimention = halfDimention;
  _center = center;
  // Has to come last, because a split started here reads the links, depth, centre and size set
  // above.
  AttemptToStoreContent(attemptToStore);
}

const ContentOctree& ContentOctree::rootNode() const {
  const ContentOctree* n = this;
  while (n->_root && n->_root != n) n = n->_root;
  return *n;
}

void ContentOctree::AttemptToStoreContent(const Items* toStore) {
  if (!toStore) return;
  for (const auto& item : *toStore) {
    if (item && item->isContained_in_AACube(_center, _halfDimention)) {
      if (!_storedContent) _storedContent.emplace();
      _storedContent->push_back(item);
    }
  }
  const float count = _storedContent ? static_cast<float>(_storedContent->size()) : 0.0f;
  const ContentOctree& R = rootNode();
  const float depthLimit = std::min(R._maxDepth, static_cast<float>(kMaxSupportedDepth));
  // Both tests are strict: with a content limit of 4 the fifth item causes a split, while a node
  // already at the depth limit keeps everything.
  if (R._maxContents < count && depthLimit > static_cast<float>(_myDepth)) Split();
}

void ContentOctree::Split() {
  const float q = _halfDimention * 0.5f;
  _children = std::make_unique<std::array<std::unique_ptr<ContentOctree>, 8>>();
  // Points into _storedContent, so the reset below must wait until all eight children are built.
  const Items* candidates = _storedContent ? &*_storedContent : nullptr;
  for (int i = 0; i < 8; ++i) {
    // Index bits 0, 1 and 2 choose the side on x, z and y; child 5 sits at +x, -z, +y.
    const float sx = (i & 1) ? 1.0f : -1.0f;
    const float sz = (i & 2) ? 1.0f : -1.0f;
    const float sy = (i & 4) ? 1.0f : -1.0f;
    (*_children)[i] = std::make_unique<ContentOctree>(_root, this, _center + glm::vec3(sx * q, sy * q, sz * q), q,
                                                      iVector2(-1, -1), candidates);
  }
  _storedContent.reset();
}

}  // namespace hw
