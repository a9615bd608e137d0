#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/log.h"

namespace engine {

glm::u8vec4 Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::set(int x, int y, glm::u8vec4 c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

Image Image::filled(int width, int height, glm::u8vec4 c) {
  Image img;
  img.width = width;
  img.height = height;
  img.rgba.resize(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = c.r;
    img.rgba[i + 1] = c.g;
    img.rgba[i + 2] = c.b;
    img.rgba[i + 3] = c.a;
  }
  return img;
}

bool readPng(const std::filesystem::path& path, Image& out, std::string* error) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
  if (!data) {
    if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot read the image";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return true;
}

bool writePng(const std::filesystem::path& path, const Image& image, std::string* error) {
  if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    if (error) *error = "the image is empty or its size does not match its pixels";
    return false;
  }
  if (!stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    if (error) *error = "cannot write the file";
    return false;
  }
  return true;
}

std::shared_ptr<Texture> softDiscTexture(int size) {
  auto tex = std::make_shared<Texture>();
  tex->name = "soft disc";
  tex->repeat = false;
  size = std::max(4, size);
  tex->image = Image::filled(size, size, {255, 255, 255, 0});
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
      float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
      float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      float a = 1 - d;
      a = a * a * (3 - 2 * a);
      tex->image.set(x, y, {255, 255, 255, static_cast<uint8_t>(a * 255.0f + 0.5f)});
    }
  return tex;
}

std::shared_ptr<Texture> loadTextureOrFallback(const std::filesystem::path& path) {
  auto tex = std::make_shared<Texture>();
  tex->name = path.stem().string();
  std::string err;
  if (!readPng(path, tex->image, &err)) {
    log::error("texture " + path.string() + ": " + err + "; using a magenta placeholder");
    tex->image = Image::filled(2, 2, {255, 0, 255, 255});
  }
  return tex;
}

}  // namespace engine
