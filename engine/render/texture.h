// Texture: an RGBA8 image on the CPU that materials refer to, and PNG reading and writing.
// Rows are stored top row first (as PNG files are); backends flip as they need.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  ///< width * height * 4 bytes, top row first

  bool empty() const { return width <= 0 || height <= 0; }
  /// Pixel at (x, y) counted from the top-left, as 0..255 per channel.
  glm::u8vec4 at(int x, int y) const;
  void set(int x, int y, glm::u8vec4 c);
  static Image filled(int width, int height, glm::u8vec4 c);
};

class Texture {
 public:
  static constexpr const char* kAssetKind = "render/textures";
  std::string name;
  Image image;
  bool repeat = true;    ///< wrap (true) or clamp (false)
  bool filtered = true;  ///< bilinear (true) or nearest (false)

  uint32_t version() const { return version_; }
  void markChanged() { ++version_; }

 private:
  uint32_t version_ = 1;
};

/// The largest image side a texture file may have (4096 x 4096 RGBA is 64 MB).
inline constexpr int kMaxImageSide = 4096;

/// Reads a PNG (any channel count becomes RGBA). False with `error` set on failure, including
/// images larger than kMaxImageSide on a side (refused before decoding).
bool readPng(const std::filesystem::path& path, Image& out, std::string* error = nullptr);
/// Writes an RGBA PNG. False with `error` set on failure.
bool writePng(const std::filesystem::path& path, const Image& image, std::string* error = nullptr);

/// A white disc whose alpha falls smoothly from 1 at the centre to 0 at the rim: the usual soft
/// particle sprite, made in code so effects need no file.
std::shared_ptr<Texture> softDiscTexture(int size = 64);

/// The texture of a PNG file, or (after one log line) a 2 x 2 magenta placeholder.
std::shared_ptr<Texture> loadTextureOrFallback(const std::filesystem::path& path);

}  // namespace engine
