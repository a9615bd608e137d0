// What the scene records need from Parts built later (the current scene's name, the shop's
// difficulty page). The game's composition root fills these in; each one may stay empty, and an
// empty hook gives "" or does nothing.
#pragma once

#include <functional>
#include <string>

namespace hw {

struct SceneNeighbours {
  /// `thisSceneName` of the current scene's CurrentScene_Info.
  std::function<std::string()> currentSceneName;
  /// `OnSceneDifficul_decreased` of Shop_SceneDifficultyManager.
  std::function<void(const std::string&)> onSceneDifficultyDecreased;
  /// `OnSceneWon` of Shop_SceneDifficultyManager.
  std::function<void(const std::string&)> onSceneWon;

  /// The class-wide hooks.
  static SceneNeighbours& hooks() {
    static SceneNeighbours h;
    return h;
  }
  static std::string currentScene() { return hooks().currentSceneName ? hooks().currentSceneName() : std::string(); }
};

}  // namespace hw
