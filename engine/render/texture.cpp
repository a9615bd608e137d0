/*
 * Holds pixel access for RGBA8 images, PNG input and output through stb, and two ways to get a
 * ready texture. Reading checks the header, then decodes, then copies the pixels into the caller's
 * Image; failures come back as false with a readable reason. loadTextureOrFallback turns such a
 * failure into a log line and a placeholder, so its callers get a texture either way.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/log.h"

namespace engine {

glm::u8vec4 Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  // Four bytes per pixel, row by row: in an image 4 wide, (2, 1) starts at byte (1 * 4 + 2) * 4 =
  // 24. The size_t cast keeps the product out of int range limits.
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

namespace {
// stb's failure reasons are single words ("bad png sig"); say what they mean for the file.
std::string imageProblem(const std::filesystem::path& path, const char* reason) {
  // The error_code overloads report trouble through ec instead of throwing while a failure is
  // being described.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return "no such file";
  if (std::filesystem::is_directory(path, ec)) return "is a folder, not an image file";
  const std::string why = reason ? reason : "";
  if (why == "can't fopen") return "cannot open the file";
  if (why == "unknown image type" || why == "bad png sig") return "not a PNG image (" + why + ")";
  if (why == "outofmem") return "not enough memory to decode the image";
  return "the image data is damaged or of an unsupported kind (decoder: " + (why.empty() ? "no reason" : why) + ")";
}
}  // namespace

bool readPng(const std::filesystem::path& path, Image& out, std::string* error) {
  int w = 0, h = 0, n = 0;
  // The header first: content may not make us allocate more than kMaxImageSide squared.
  if (!stbi_info(path.string().c_str(), &w, &h, &n)) {
    if (error) *error = imageProblem(path, stbi_failure_reason());
    return false;
  }
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
    if (error)
      *error = "the image is " + std::to_string(w) + "x" + std::to_string(h) + " pixels; at most " +
               std::to_string(kMaxImageSide) + " on a side is allowed";
    return false;
  }
  // The final 4 asks stb for RGBA whatever the file holds, which the copy below relies on; n still
  // receives the file's own channel count.
  unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
  if (!data) {
    if (error) *error = imageProblem(path, stbi_failure_reason());
    return false;
  }
  // The caller's image is first touched here, so a failed read leaves it as it was.
  out.width = w;
  out.height = h;
  out.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return true;
}

bool writePng(const std::filesystem::path& path, const Image& image, std::string* error) {
  // stb takes a bare pointer and trusts the dimensions, so a short pixel buffer would be read past
  // its end.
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
  // Raises tiny, zero or negative sizes to 4 before they reach the allocation and the divisions.
  size = std::max(4, size);
  tex->image = Image::filled(size, size, {255, 255, 255, 0});
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples at pixel centres, mapped to -1..1, which keeps the disc symmetric: at size 4 the
      // columns fall at -0.75, -0.25, 0.25 and 0.75.
      float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
      float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
      // Corners lie farther than 1 from the centre; the clamp keeps their alpha at 0 rather than
      // negative.
      float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      float a = 1 - d;
      // Smoothstep, flat at both ends, so neither centre nor rim shows a crease. At size 4, pixel
      // (1, 1) has d = 0.354 and a = 0.646, which becomes 0.713 and is stored as 182.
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
