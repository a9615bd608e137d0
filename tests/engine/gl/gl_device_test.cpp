// The OpenGL device's shader variants and frame clear, drawn in SDL's offscreen driver with Mesa:
// a full-screen quad with one material at a time, and the centre pixel compared with what the
// material's terms give (each variant must draw what the one shader with switches drew).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/camera.h"
#include "engine/core/frame_driver.h"
#include "engine/core/world.h"
#include "engine/gl/gl_device.h"
#include "engine/platform/window.h"
#include "engine/render/material.h"
#include "engine/render/draw_preparation.h"
#include "engine/render/mesh.h"
#include "engine/render/render_assets.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite_renderer.h"

namespace engine::gl {
namespace {

constexpr int kSize = 32;

struct Device : ::testing::Test {
  std::unique_ptr<platform::Window> window;
  std::unique_ptr<GlDevice> device;
  std::shared_ptr<Mesh> quad = std::make_shared<Mesh>(primitives::quad(2));

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::WindowOptions o;
    o.width = kSize;
    o.height = kSize;
    o.vsync = false;
    o.resizable = false;
    std::string error;
    platform::WindowFailure failure = platform::WindowFailure::None;
    window = platform::Window::open(o, &error, &failure);
    if (!window && failure == platform::WindowFailure::NoDisplay) GTEST_SKIP() << error;
    ASSERT_TRUE(window) << error;
    device = std::make_unique<GlDevice>();
    ASSERT_TRUE(device->ok());
  }
  void TearDown() override {
    device.reset();
    window.reset();
  }

  static CameraPass screenPass() {
    CameraPass pass;
    pass.viewport = {0, 0, kSize, kSize};
    pass.clearColor = {0, 0, 1, 1};
    pass.ambient = glm::vec3(0.2f);
    return pass;
  }
  void add(CameraPass& pass, const Material& m, const MaterialPropertyBlock* block = nullptr) {
    DrawItem item{quad, &m, block, glm::mat4(1), 1, m.renderQueue(), true};
    (item.queue >= 3000 ? pass.transparent : pass.opaque).push_back(item);
  }
  // One frame: the passes, then the 2-D layer.
  Image frame(const std::vector<CameraPass>& passes, const DrawList2D& overlay = {}) {
    device->beginFrame(kSize, kSize);
    for (const CameraPass& p : passes) device->drawPass(p);
    device->drawOverlay(overlay, kSize, kSize);
    device->endFrame();
    Image img;
    EXPECT_TRUE(device->readPixels(img));
    return img;
  }
  // One frame of the 2-D layer alone.
  Image layer(const DrawList2D& list) { return frame({}, list); }
  glm::ivec4 centre(const Material& m, const MaterialPropertyBlock* block = nullptr) {
    CameraPass pass = screenPass();
    add(pass, m, block);
    return glm::ivec4(frame({pass}).at(kSize / 2, kSize / 2));
  }
};

void expectNear(glm::ivec4 got, glm::ivec3 want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 2) << what;
  EXPECT_NEAR(got.g, want.g, 2) << what;
  EXPECT_NEAR(got.b, want.b, 2) << what;
}

TEST_F(Device, EachVariantDrawsWhatItsMaterialsTermsGive) {
  namespace p = properties;
  auto red = std::make_shared<Texture>();
  red->image = Image::filled(1, 1, {255, 0, 0, 255});
  struct Case {
    const char* what;
    const char* shader;
    void (*setUp)(Material&, const std::shared_ptr<Texture>&);
    glm::ivec3 want;
  };
  const Case cases[] = {
      {"unlit colour",
       "Hearthward/Unlit",
       [](Material& m, const std::shared_ptr<Texture>&) {
         m.setColor(p::Color, {1, 0.5f, 0.25f, 1});
       },
       {255, 128, 64}},
      {"unlit grey-out and brightness",
       "Hearthward/Unlit",
       [](Material& m, const std::shared_ptr<Texture>&) {
         m.setColor(p::Color, {1, 0, 0, 1});
         m.setFloat(p::EffectAmount, 1);
         m.setFloat(p::BrightnessAmount, 0.5f);
       },
       {38, 38, 38}},  // 0.299 x 0.5
      {"unlit texture",
       "Hearthward/Unlit",
       [](Material& m, const std::shared_ptr<Texture>& t) { m.setTexture("_MainTex", t); },
       {255, 0, 0}},
      {"lit by ambient only", "Hearthward/Lit", [](Material&, const std::shared_ptr<Texture>&) {}, {51, 51, 51}},
      {"dissolve at 0 draws lit",
       "Hearthward/Dissolve",
       [](Material&, const std::shared_ptr<Texture>&) {},
       {51, 51, 51}},
      {"dissolve at 1 cuts every pixel",
       "Hearthward/Dissolve",
       [](Material& m, const std::shared_ptr<Texture>&) { m.setFloat(p::DissolveAmount, 1); },
       {0, 0, 255}},
      {"additive particles: 2 x tint over the clear colour",
       "Particles/Additive",
       [](Material& m, const std::shared_ptr<Texture>&) {
         m.setColor(p::TintColor, {0.25f, 0.5f, 0, 1});
       },
       {128, 255, 255}},
  };
  for (const Case& c : cases) {
    Material m(c.shader);
    c.setUp(m, red);
    expectNear(centre(m), c.want, c.what);
  }
}

TEST_F(Device, ADirectionalLightGivesTheSameLitColourLitPerVertexOrPerPixel) {
  // A one-sided lit draw with no point light and no rim is lit at its vertices; two-sided draws
  // and passes with point lights are lit per pixel. On a flat quad (normal towards the camera,
  // -z) both must give ambient + light x cos(angle), times the material's and vertices' colour.
  struct Case {
    const char* what;
    bool twoSided;
    bool distantPointLight;  // in the pass but out of reach of the quad
    glm::vec3 towardsLight;
    glm::vec4 color;
  };
  const float c45 = std::sqrt(0.5f);
  const Case cases[] = {
      {"one-sided, light head-on", false, false, {0, 0, -1}, {1, 1, 1, 1}},
      {"two-sided, light head-on", true, false, {0, 0, -1}, {1, 1, 1, 1}},
      {"one-sided, light at 45 degrees", false, false, {c45, 0, -c45}, {1, 1, 1, 1}},
      {"with a point light in the pass", false, true, {c45, 0, -c45}, {1, 1, 1, 1}},
      {"one-sided, light at 45 degrees, orange material", false, false, {0, c45, -c45}, {1, 0.5f, 0.25f, 1}},
      {"one-sided, light from behind: ambient only", false, false, {0, 0, 1}, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    Material m("Hearthward/Lit");
    m.setColor(properties::Color, c.color);
    CameraPass pass = screenPass();
    pass.hasDirectional = true;
    pass.directional.direction = -c.towardsLight;
    pass.directional.color = glm::vec3(0.6f);
    if (c.distantPointLight) pass.pointLights.push_back({{0, 0, -100}, {0, -1, 0}, {1, 1, 1}, 1});
    DrawItem item{quad, &m, nullptr, glm::mat4(1), 1, m.renderQueue(), c.twoSided};
    pass.opaque.push_back(item);
    const float light = 0.2f + 0.6f * std::max(0.0f, c.towardsLight.z < 0 ? -c.towardsLight.z : 0.0f);
    const glm::ivec3 want = glm::ivec3(glm::round(glm::vec3(c.color) * light * 255.0f));
    expectNear(glm::ivec4(frame({pass}).at(kSize / 2, kSize / 2)), want, c.what);
  }
}

TEST_F(Device, APropertyBlockChoosesTheVariantForItsRendererOnly) {
  Material m("Hearthward/Dissolve");
  MaterialPropertyBlock cut;
  cut.setFloat(properties::DissolveAmount, 1);
  expectNear(centre(m, &cut), {0, 0, 255}, "block dissolves");
  expectNear(centre(m), {51, 51, 51}, "material alone draws");
}

TEST_F(Device, TheFrameIsClearedOnceWithBlackOutsideAPartialFirstPass) {
  CameraPass left = screenPass();
  left.viewport = {0, 0, kSize / 2, kSize};
  left.clearColor = {1, 0, 0, 1};
  CameraPass overlay = screenPass();
  overlay.clearColorBuffer = false;  // depth only: keeps what is there
  Image img = frame({left, overlay});
  expectNear(glm::ivec4(img.at(kSize / 4, kSize / 2)), {255, 0, 0}, "the first pass's own clear");
  expectNear(glm::ivec4(img.at(3 * kSize / 4, kSize / 2)), {0, 0, 0}, "outside it the frame is black");
  // A first pass over the whole screen gives the frame its colour; nothing of the last frame stays.
  Image next = frame({screenPass()});
  expectNear(glm::ivec4(next.at(1, 1)), {0, 0, 255}, "full first pass");
  expectNear(glm::ivec4(next.at(kSize - 2, kSize - 2)), {0, 0, 255}, "full first pass, far corner");
}

TEST_F(Device, TheOverlayDrawsEachEffectAsItsCpuModelGives) {
  // Four columns of 8 pixels: plain, a locked card's grey (0.9), full grey at half brightness, and
  // a half-transparent quad greyed fully over the black frame. A 2 x 1 texture (orange, teal)
  // checks that the effect applies after the texture and the vertex colour.
  auto tex = std::make_shared<Texture>();
  tex->image.width = 2;
  tex->image.height = 1;
  tex->image.rgba = {255, 128, 0, 255, 0, 128, 128, 255};
  tex->filtered = false;
  struct Column {
    Effect2D effect;
    glm::vec4 color;
  };
  const Column cols[] = {{{}, {1, 1, 1, 1}}, {{0.9f, 1}, {1, 1, 1, 1}}, {{1, 0.5f}, {1, 1, 1, 1}}, {{1, 1}, {1, 1, 1, 0.5f}}};
  DrawList2D list;
  for (int i = 0; i < 4; ++i) list.quad({i * 8.0f, 0, 8, kSize}, cols[i].color, tex, {0, 0, 1, 1}, cols[i].effect);
  ASSERT_EQ(list.batches().size(), 4u);
  const Image img = layer(list);
  const glm::vec4 texels[2] = {{1, 128 / 255.0f, 0, 1}, {0, 128 / 255.0f, 128 / 255.0f, 1}};
  for (int i = 0; i < 4; ++i)
    for (int half = 0; half < 2; ++half) {
      const glm::vec4 c = cols[i].effect.apply(texels[half] * cols[i].color);
      const glm::vec3 want = glm::vec3(c) * c.a * 255.0f;  // blended over black
      expectNear(glm::ivec4(img.at(i * 8 + 1 + half * 5, kSize / 2)), glm::ivec3(glm::round(want)),
                 "column " + std::to_string(i) + (half ? ", teal texel" : ", orange texel"));
    }
}

TEST_F(Device, EachOverlayProgramGivesThePixelsOfThePictureAndEffectSteps) {
  // Four columns, each drawn by another of the layer's programs with terms that change nothing: a
  // plain quad, the same over a white picture, with an effect that clamps to none, and both. Rows
  // of colours and alphas over a frame already drawn. Every column must give the same bytes.
  auto white = std::make_shared<Texture>();
  white->image.width = 1;
  white->image.height = 1;
  white->image.rgba = {255, 255, 255, 255};
  const Effect2D clampsToNone{-1, 1};
  const glm::vec4 rows[4] = {{1, 1, 1, 0.74f}, {0.9f, 0.2f, 0.1f, 0.35f}, {0.13f, 0.57f, 0.81f, 1}, {0.5f, 0.5f, 0.2f, 0.03f}};
  DrawList2D list;
  list.quad({0, 0, kSize, kSize}, {0.3f, 0.6f, 0.2f, 1});  // what the rows blend over
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row)
      list.quad({col * 8.0f, row * 8.0f, 8, 8}, rows[row], (col & 1) ? white : nullptr, {0, 0, 1, 1},
                (col & 2) ? clampsToNone : Effect2D{});
  const Image img = layer(list);
  for (int row = 0; row < 4; ++row)
    for (int col = 1; col < 4; ++col)
      for (int y = row * 8; y < row * 8 + 8; ++y)
        for (int x = 0; x < 8; ++x)
          ASSERT_EQ(img.at(col * 8 + x, y), img.at(x, y)) << "row " << row << ", column " << col << " at " << x << "," << y;
  // The plain column is what blending the row's colour over the frame gives.
  const glm::vec4 c = rows[1];
  const glm::vec3 want = (glm::vec3(c) * c.a + glm::vec3(0.3f, 0.6f, 0.2f) * (1 - c.a)) * 255.0f;
  expectNear(glm::ivec4(img.at(3, kSize - 1 - 11)), glm::ivec3(glm::round(want)), "the plain column");  // rows top down
}

TEST_F(Device, QuadsLeftOutBesideTheScreenChangeNoPixel) {
  // Quads around the frame: the ones ending on an edge or lying past it are left out with the view
  // set; the frame must be the same bytes as when every quad is drawn.
  DrawList2D full, viewed;
  viewed.setView({0, 0, kSize, kSize});
  const glm::vec4 rects[] = {{-10, 4, 10, 8},   {kSize, 4, 10, 8},      {4, -6, 8, 6},       {4, kSize, 8, 6},
                             {-10, 14, 10.4f, 4}, {kSize - 0.4f, 14, 5, 4}, {-40, -40, 40, 40}, {5, 5, 20, 20},
                             {-kSize, 0, kSize, kSize}};
  for (DrawList2D* list : {&full, &viewed})
    for (size_t i = 0; i < std::size(rects); ++i)
      list->quad(rects[i], {0.2f * static_cast<float>(i % 5), 0.7f, 0.4f, 0.8f});
  EXPECT_LT(viewed.vertices().size(), full.vertices().size());
  EXPECT_EQ(layer(full).rgba, layer(viewed).rgba);
}

// A filtered picture of distinct texels, clamped or repeating.
std::shared_ptr<Texture> patterned(int size, bool repeat) {
  auto t = std::make_shared<Texture>();
  t->image = Image::filled(size, size, {0, 0, 0, 255});
  for (int i = 0; i < size * size; ++i)
    for (int c = 0; c < 3; ++c) t->image.rgba[static_cast<size_t>(i) * 4 + c] = static_cast<uint8_t>((i * (37 + 50 * c) + 11 * c) % 251);
  t->repeat = repeat;
  return t;
}

// A 1-texel black and white checkerboard: any filtered sampling through its mip levels is grey.
std::shared_ptr<Texture> checkerboard(int size) {
  auto t = std::make_shared<Texture>();
  t->image = Image::filled(size, size, {0, 0, 0, 255});
  for (int y = 0; y < size; ++y)
    for (int x = (y & 1); x < size; x += 2)
      for (int c = 0; c < 3; ++c) t->image.rgba[static_cast<size_t>(y * size + x) * 4 + c] = 255;
  return t;
}

TEST_F(Device, APictureShownLargerThanItIsGivesTheSamePixelsAsThroughItsMipLevels) {
  // The same quad drawn alone (every triangle of its batch magnified) and in one batch with a tiny
  // copy elsewhere (the batch then samples through the mip levels): its pixels must be the same
  // bytes, clamped at its edges or repeating (uv 0..2), scaled evenly and unevenly, and rotated.
  struct Case {
    const char* what;
    bool repeat;
    glm::vec4 uv;
    std::array<glm::vec2, 4> corners;
  };
  const Case cases[] = {
      {"clamped, 3x", false, {0, 0, 1, 1}, {{{2, 2}, {26, 2}, {26, 26}, {2, 26}}}},
      {"repeating twice over, 2.5x", true, {0, 0, 2, 2}, {{{1, 1}, {21, 1}, {21, 21}, {1, 21}}}},
      {"clamped, 1.1x wide and 3x high", false, {0, 0, 1, 1}, {{{3, 2}, {11.8f, 2}, {11.8f, 26}, {3, 26}}}},
      {"clamped, 3x wide and 1.015x high", false, {0, 0, 1, 1}, {{{2, 3}, {26, 3}, {26, 11.12f}, {2, 11.12f}}}},
      {"repeating, turned", true, {0, 0, 1, 1}, {{{14, 1}, {27, 14}, {14, 27}, {1, 14}}}},
  };
  for (const Case& c : cases) {
    const auto tex = patterned(8, c.repeat);
    std::array<Vertex2D, 4> big;
    const glm::vec2 uv[4] = {{c.uv.x, c.uv.y}, {c.uv.x + c.uv.z, c.uv.y}, {c.uv.x + c.uv.z, c.uv.y + c.uv.w},
                             {c.uv.x, c.uv.y + c.uv.w}};
    for (int k = 0; k < 4; ++k) big[k] = {c.corners[k], uv[k], {1, 1, 1, 1}};
    DrawList2D alone, withTiny;
    alone.quad(big, tex);
    withTiny.quad(big, tex);
    withTiny.quad({28, 28, 2, 2}, {1, 1, 1, 1}, tex, {0, 0, 1, 1});
    ASSERT_EQ(withTiny.batches().size(), 1u) << c.what;
    const Image a = layer(alone), b = layer(withTiny);
    int differing = 0;
    for (int y = 0; y < 28; ++y)
      for (int x = 0; x < 28; ++x) differing += a.at(x, y) != b.at(x, y);
    EXPECT_EQ(differing, 0) << c.what;
  }
}

TEST_F(Device, PicturesShownSmallerThanTheyAreKeepTheirMipLevelsInTheLayerAndTheNextScene) {
  // A 1-texel checkerboard drawn 3.2 texels to a pixel, then a magnified picture in a batch of its
  // own: through the mip levels every pixel of the board is grey; sampled from level 0 it would be
  // an uneven mix of black and white. The next frame's scene, after that layer, samples the same way.
  const auto board = checkerboard(16);
  DrawList2D list;
  list.quad({20, 20, 5, 5}, {1, 1, 1, 1}, board, {0, 0, 1, 1});
  list.quad({0, 0, 16, 16}, {1, 1, 1, 1}, patterned(4, false), {0, 0, 1, 1});
  const Image img = layer(list);
  for (int y = 20; y < 25; ++y)
    for (int x = 20; x < 25; ++x)  // the layer's rows run bottom up in the read frame
      expectNear(glm::ivec4(img.at(x, kSize - 1 - y)), {128, 128, 128}, "the board in the layer");

  Material m("Hearthward/Unlit");
  m.setTexture("_MainTex", checkerboard(160));  // over 32 pixels: 5 texels a pixel
  expectNear(centre(m), {128, 128, 128}, "the board in the scene");
}

TEST_F(Device, EveryDynamicMeshOfAFrameDrawsItsOwnVerticesFrameAfterFrame) {
  // 32 dynamic meshes in one pass (streamed, not kept by the device), each a cell of an 8 x 4 grid
  // in its own colour, rebuilt with the colours turned by one in the next frame: every cell must
  // show its mesh's colour of that frame.
  constexpr int kCols = 8, kRows = 4;
  std::vector<std::shared_ptr<Mesh>> meshes;
  for (int i = 0; i < kCols * kRows; ++i) {
    auto m = std::make_shared<Mesh>();
    m->dynamic = true;
    meshes.push_back(m);
  }
  auto colourOf = [](int i) { return glm::vec4((i % 4) / 3.0f, ((i / 4) % 4) / 3.0f, (i / 16) / 1.0f, 1); };
  Material unlit("Hearthward/Unlit");
  for (int frameNo = 0; frameNo < 2; ++frameNo) {
    CameraPass pass = screenPass();
    for (int i = 0; i < kCols * kRows; ++i) {
      Mesh& m = *meshes[i];
      const float x0 = -1 + 2.0f * static_cast<float>(i % kCols) / kCols, x1 = x0 + 2.0f / kCols;
      const float y0 = -1 + 2.0f * static_cast<float>(i / kCols) / kRows, y1 = y0 + 2.0f / kRows;
      const glm::vec4 c = colourOf((i + frameNo) % (kCols * kRows));
      m.vertices = {{{x0, y0, 0}, {0, 0, 1}, {0, 0}, c}, {{x1, y0, 0}, {0, 0, 1}, {1, 0}, c},
                    {{x1, y1, 0}, {0, 0, 1}, {1, 1}, c}, {{x0, y1, 0}, {0, 0, 1}, {0, 1}, c}};
      m.indices = {0, 1, 2, 0, 2, 3};
      m.markChanged();
      pass.opaque.push_back(DrawItem{meshes[i], &unlit, nullptr, glm::mat4(1), 1, unlit.renderQueue(), true});
    }
    const Image img = frame({pass});
    for (int i = 0; i < kCols * kRows; ++i) {
      const int x = (i % kCols) * (kSize / kCols) + kSize / kCols / 2;
      const int y = kSize - 1 - ((i / kCols) * (kSize / kRows) + kSize / kRows / 2);  // image rows top down
      const glm::vec4 c = colourOf((i + frameNo) % (kCols * kRows));
      expectNear(glm::ivec4(img.at(x, y)), glm::ivec3(glm::round(glm::vec3(c) * 255.0f)),
                 "frame " + std::to_string(frameNo) + ", mesh " + std::to_string(i));
    }
  }
}

TEST_F(Device, AWorldSpriteDrawsItsPictureBlendedOverTheScene) {
  // A camera looking along +z at two sprites of a 2 x 1 picture (orange, teal) over a blue clear:
  // one opaque in the left half of the view, one at half alpha in the right half.
  World world;
  world.screenWidth = kSize;
  world.screenHeight = kSize;
  SceneRenderer scene(world, *device);
  FixedStepDriver driver(world);
  GameObject* camGo = world.createObject("cam");
  camGo->tag = "MainCamera";
  auto* cam = camGo->addComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 2;  // the view spans -2..2 on both axes
  cam->clearColor = {0, 0, 1, 1};
  camGo->transform().setPosition({0, 0, -10});
  auto tex = std::make_shared<Texture>();
  tex->image.width = 2;
  tex->image.height = 1;
  tex->image.rgba = {255, 128, 0, 255, 0, 128, 128, 255};
  tex->filtered = false;
  auto sprite = [&](float x, float alpha) {
    GameObject* go = world.createObject("sprite", nullptr, false);
    go->transform().setPosition({x, 0, 0});
    auto* s = go->addComponent<SpriteRenderer>();
    s->setTexture(tex);
    s->pixelsPerUnit = 1;  // 2 x 1 units
    s->color.a = alpha;
    go->setActive(true);
    return s;
  };
  sprite(-1, 1);
  sprite(1, 0.5f);
  driver.runFrame();
  Image img;
  ASSERT_TRUE(device->readPixels(img));
  // Screen x of world x: (x + 2) / 4 * kSize; the sprites span y -0.5..0.5 (pixels 12..20).
  auto at = [&](float x, float y) {
    return glm::ivec4(img.at(static_cast<int>((x + 2) / 4 * kSize), static_cast<int>((2 - y) / 4 * kSize)));
  };
  expectNear(at(-1.5f, 0), {255, 128, 0}, "left sprite, left texel");
  expectNear(at(-0.5f, 0), {0, 128, 128}, "left sprite, right texel");
  expectNear(at(0.5f, 0), {128, 64, 128}, "half-transparent orange over blue");
  expectNear(at(1.5f, 0), {0, 64, 191}, "half-transparent teal over blue");
  expectNear(at(0, 1.5f), {0, 0, 255}, "above the sprites: the clear colour");
}

/// A frame of play as a fight draws it: a lit mesh flashing its hit rim, a monster dissolving, a
/// particle, and a HUD picture; it returns the frame's counts.
RenderStats playFrame(GlDevice& device) {
  namespace p = properties;
  const std::shared_ptr<Mesh> quad = RenderAssets::primitive(PrimitiveType::Quad);
  CameraPass pass;
  pass.viewport = {0, 0, kSize, kSize};
  pass.hasDirectional = true;
  MaterialPropertyBlock flash, dissolving;
  flash.setFloat(p::RimStrength, 1);
  dissolving.setFloat(p::DissolveAmount, 0.4f);
  const std::shared_ptr<Material> lit = RenderAssets::material("bone");
  const std::shared_ptr<Material> dissolver = RenderAssets::material("dummy_straw");
  const std::shared_ptr<Material> particle = RenderAssets::material("ability_glow");
  pass.opaque.push_back({RenderAssets::mesh("sword"), lit.get(), &flash, glm::mat4(1), 1, 2000, false});
  pass.opaque.push_back({quad, dissolver.get(), &dissolving, glm::mat4(1), 1, 2450, false});
  pass.transparent.push_back({quad, particle.get(), nullptr, glm::mat4(1), 1, particle->renderQueue(), true});
  DrawList2D hud;
  hud.quad({0, 0, 8, 8}, glm::vec4(1), RenderAssets::image("abilities/cooldown_disc"));
  device.beginFrame(kSize, kSize);
  device.drawPass(pass);
  device.drawOverlay(hud, kSize, kSize);
  device.endFrame();
  return device.stats();
}

TEST_F(Device, AFrameAfterThePreparationBuildsNoShaderAndUploadsNothing) {
  // What a scene load leaves in the caches: the materials, the mesh and the picture the fight uses.
  RenderAssets::clearCache();
  for (const char* m : {"bone", "dummy_straw", "ability_glow"}) (void)RenderAssets::material(m);
  (void)RenderAssets::mesh("sword");
  (void)RenderAssets::image("abilities/cooldown_disc");
  const DrawPreparationCounts c = prepareDrawing(*device, kSize, kSize);
  EXPECT_EQ(c.materials, 3);
  EXPECT_EQ(c.images, 1);
  EXPECT_GE(c.meshes, 1);
  EXPECT_GT(device->stats().programsBuilt, 0) << "the preparation frame is where the building happens";
  const RenderStats s = playFrame(*device);
  EXPECT_EQ(s.programsBuilt, 0);
  EXPECT_EQ(s.texturesUploaded, 0);
  EXPECT_EQ(s.meshesUploaded, 0);
  EXPECT_GT(s.drawCalls, 0);
  RenderAssets::clearCache();
}

TEST_F(Device, WithoutThePreparationTheFirstFrameOfAFightBuildsAndUploads) {
  RenderAssets::clearCache();
  const RenderStats first = playFrame(*device);
  EXPECT_GT(first.programsBuilt, 0);
  EXPECT_GT(first.texturesUploaded, 0);
  EXPECT_GT(first.meshesUploaded, 0);
  const RenderStats second = playFrame(*device);  // and only the first
  EXPECT_EQ(second.programsBuilt + second.texturesUploaded + second.meshesUploaded, 0);
  RenderAssets::clearCache();
}

}  // namespace
}  // namespace engine::gl
