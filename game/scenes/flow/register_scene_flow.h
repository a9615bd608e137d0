#pragma once

namespace hw {

/// Registers the scene-flow classes (bases first) and points the scene records' current-scene
/// hook at CurrentScene_Info.
void registerSceneFlowTypes();

}  // namespace hw
