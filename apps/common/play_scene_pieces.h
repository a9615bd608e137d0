// What a play scene is made of: the one list of the pieces every play scene carries once the run
// objects are made (createRunObjects), its content has loaded and its first frame has run (the
// knight rig builds the knight, the camera follow and the HUD then). The content test holds every
// play scene to it, and the apps log one line at a scene's start naming what a play scene lacks.
//
// A play scene is a scene with a knight rig (`SceneKnight_Rig`). The check looks the pieces up
// once (class-wide instances where the classes have them, else a world search): it is for a
// scene's start and for tests, never for a frame of play.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace hw {

struct PlayScenePiece {
  const char* name;  ///< how the missing piece is named in the log line and the test
  bool (*present)(const engine::World& world);
};

/// Every piece, in the order they are reported.
std::span<const PlayScenePiece> playScenePieces();

/// True when the world holds a play scene (a knight rig).
bool isPlayScene(const engine::World& world);

/// The names of the pieces the world's play scene lacks, in list order; empty when nothing is
/// missing or the world holds no play scene.
std::vector<std::string> missingPlayScenePieces(const engine::World& world);

/// One log line: an error naming every missing piece, or an info line saying the scene is whole.
/// Nothing for a world without a play scene. Returns the missing pieces.
std::vector<std::string> logMissingPlayScenePieces(const engine::World& world);

}  // namespace hw
