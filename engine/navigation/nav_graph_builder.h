// NavGraphBuilder: a scene's declaration of its navigation graph. Authored on one object of a
// content scene with the build settings and the layers whose colliders generate the graph; the
// graph is built from the scene's colliders and tag volumes (NavTagVolume) in the late phase of
// the frame the builder was created in (after every object of a loading scene exists), and
// rebuilt on request. Its graph is removed when the builder is destroyed (its scene unloads), so the
// next scene's graph takes the slot. Needs the World's NavSystem; without one it logs and does
// nothing.
//
// The two optional path-check points name where a walker must be able to go in this scene; the
// content check computes a path between them for every scene that declares a graph.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/navigation/nav_graph.h"
#include "engine/navigation/nav_types.h"

namespace engine::navigation {

class NavGraphBuilder final : public Component {
 public:
  std::string graphName = "navmesh";
  /// Layer names; empty uses the default generating layers. An unknown name is logged and skipped.
  std::vector<std::string> layers;
  NavBuildSettings settings;
  Handle<GameObject> pathCheckStart;
  Handle<GameObject> pathCheckEnd;
  int32_t pathCheckTagMask = kAnyTag;

  /// Builds (or rebuilds, in the same graph slot) the graph now; returns its index, -1 on failure.
  int rebuild();
  /// The graph index this builder owns, -1 before the first successful build.
  int graphIndex() const { return graphIndex_; }
  /// The mask of `layers`.
  uint32_t layerMask() const;

  void describeFields(FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  int graphIndex_ = -1;
  const NavGraph* built_ = nullptr;  // identity only: is the slot still ours
};

}  // namespace engine::navigation
