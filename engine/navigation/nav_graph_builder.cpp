/*
 * Ties an authored builder component to the world's NavSystem: creation hands over a build
 * request, while rebuild() calls the system directly and records the slot index and graph pointer
 * it gets back. From then on those two are read together, and the slot counts as this builder's
 * only while the system still returns that same pointer for it. Layer names become a bit mask at
 * each rebuild, so edits to them count from the next one.
 */
#include "engine/navigation/nav_graph_builder.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/navigation/nav_system.h"

namespace engine::navigation {

void NavBuildSettings::describeFields(FieldVisitor& v) {
  field(v, "cellSize", cellSize);
  field(v, "cellHeight", cellHeight);
  field(v, "agentHeight", agentHeight);
  field(v, "agentRadius", agentRadius);
  field(v, "agentMaxClimb", agentMaxClimb);
  field(v, "agentMaxSlope", agentMaxSlope);
  field(v, "regionMinSize", regionMinSize);
  field(v, "regionMergeSize", regionMergeSize);
  field(v, "edgeMaxLength", edgeMaxLength);
  field(v, "edgeMaxError", edgeMaxError);
  field(v, "vertsPerPoly", vertsPerPoly);
  field(v, "detailSampleDistance", detailSampleDistance);
  field(v, "detailSampleMaxError", detailSampleMaxError);
  field(v, "defaultTag", defaultTag);
}

void NavGraphBuilder::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "graphName", graphName);
  field(v, "layers", layers);
  field(v, "settings", settings);
  field(v, "pathCheckStart", pathCheckStart);
  field(v, "pathCheckEnd", pathCheckEnd);
  field(v, "pathCheckTagMask", pathCheckTagMask);
}

uint32_t NavGraphBuilder::layerMask() const {
  // Only an empty list selects the defaults; a list whose names are all unknown gives 0.
  if (layers.empty()) return defaultNavGeometryLayers();
  uint32_t mask = 0;
  for (const std::string& name : layers) {
    int layer = Layers::project().nameToLayer(name);
    if (layer < 0) {
      log::error("NavGraphBuilder on " + std::string(gameObject().name()) + ": unknown layer \"" + name +
                 "\" is skipped");
      continue;
    }
    // Layers 3 and 5 give 8 | 32 = 40; a name listed twice changes nothing.
    mask |= 1u << layer;
  }
  return mask;
}

void NavGraphBuilder::onCreated() {
  if (NavSystem* nav = world().service<NavSystem>())
    nav->requestBuild(*this);
  else
    log::error("NavGraphBuilder on " + std::string(gameObject().name()) +
               ": this world has no navigation system; no graph is built");
}

int NavGraphBuilder::rebuild() {
  NavSystem* nav = world().service<NavSystem>();
  if (!nav) {
    log::error("NavGraphBuilder on " + std::string(gameObject().name()) +
               ": this world has no navigation system; no graph is built");
    return -1;
  }
  // Our slot only while it still holds the graph we built (a cleared system may have given it away).
  const int ours = graphIndex_ >= 0 && nav->graph(graphIndex_) == built_ ? graphIndex_ : -1;
  int index = nav->rebuildFromWorld(ours, settings, layerMask(), graphName);
  // On failure both fields keep their old values, so an earlier graph still in the slot is
  // recognised and removed later.
  if (index >= 0) {
    graphIndex_ = index;
    built_ = nav->graph(index);
  }
  return index;
}

void NavGraphBuilder::onDestroyed() {
  // The scene that declared the graph is going: its graph goes with it.
  NavSystem* nav = world().service<NavSystem>();
  // Removing by index alone could delete a graph that has since taken the slot.
  if (nav && graphIndex_ >= 0 && nav->graph(graphIndex_) == built_) nav->removeGraph(graphIndex_);
  graphIndex_ = -1;
  built_ = nullptr;
}

}  // namespace engine::navigation
