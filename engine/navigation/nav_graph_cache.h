// NavGraphCache: built navigation graphs kept in files, so a scene whose geometry did not change
// loads its graph instead of building it again (the build of a large scene is most of its load).
//
// A graph is filed under its name ("<folder>/<name>.navgraph") with the key of what it was built
// from: a 64-bit hash of every input triangle, every tag volume, every build setting, the Detour
// data version and this file format's version. A file is used only when its key equals the key of
// the input at hand and its payload hash checks; anything else (missing, stale, torn, foreign) is
// ignored and the graph is built, then the file is written anew (to a temporary name, then
// renamed, so concurrent runs never read half a file). The hash detects change, not lies: before
// Detour sees a tile, its claimed size is held to the file's and every count and index in it to
// the tile's own length and layout (nav_tile_check.h); a file that fails is logged and, in the
// data folder, kept aside as "<name>.navgraph.bad". A hit gives the graph the build gives:
// the same tile bytes go into Detour.
//
// Graphs shipped with the content (content/navigation/<name>.navgraph, written by
// tools/bake_navigation.sh) are looked at first, so even a first run loads its graph; a shipped
// file that no longer fits the scene is passed over like a stale one (the folder's copy, or a
// build, takes its place) until it is baked again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/navigation/nav_graph.h"

namespace engine::navigation {

class NavGraphCache {
 public:
  /// `shipped`: where graphs baked with the content are read from (never written); empty for none.
  explicit NavGraphCache(std::filesystem::path folder, std::filesystem::path shipped = {})
      : folder_(std::move(folder)), shipped_(std::move(shipped)) {}

  /// The key of a build: changes whenever anything that shapes the built graph changes.
  static uint64_t keyOf(const NavBuildInput& input, const NavBuildSettings& settings);

  /// The filed graph for this input, or null (nothing logged but a broken file's line) when
  /// there is none that fits.
  std::unique_ptr<NavGraph> load(const std::string& name, const NavBuildInput& input,
                                 const NavBuildSettings& settings) const;
  /// Files the tile of a graph just built from this input; false (logged) when it cannot be written.
  bool store(const std::string& name, const NavBuildInput& input, const NavBuildSettings& settings,
             const NavGraphTile& tile) const;

  /// The file a graph of that name is kept in.
  std::filesystem::path fileOf(const std::string& name) const;
  const std::filesystem::path& folder() const { return folder_; }

  /// How the last `load` went (for the log and tests).
  enum class Outcome { None, Hit, ShippedHit, Missing, Stale, Broken };
  Outcome lastOutcome() const { return lastOutcome_; }

 private:
  std::unique_ptr<NavGraph> loadFile(const std::filesystem::path& path, const NavBuildInput& input,
                                     const NavBuildSettings& settings, bool own) const;

  std::filesystem::path folder_;
  std::filesystem::path shipped_;
  mutable Outcome lastOutcome_ = Outcome::None;
};

}  // namespace engine::navigation
