#include "engine/gl/gl_device.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"

namespace engine::gl {

namespace {

// The scene's vertex shader, with the fragment shader's prelude. VERTEX_LIGHT (a lit draw with no
// point light, no rim and one face: its light is the ambient plus one directional term, which
// varies slowly over a triangle) lights each vertex and hands the fragments the lit colour, so
// their shader is a product of colours.
const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uMainTexST;
#if VERTEX_LIGHT
uniform vec3 uAmbient;
uniform vec3 uDirDir;
uniform vec3 uDirColor;
#endif
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vObjPos;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorldPos = w.xyz;
  vNormal = uNormalMat * aNormal;
  vUv = aUv * uMainTexST.xy + uMainTexST.zw;
#if VERTEX_LIGHT
  vec3 n = normalize(vNormal);
  vColor = vec4(aColor.rgb * (uAmbient + uDirColor * max(dot(n, -uDirDir), 0.0)), aColor.a);
#else
  vColor = aColor;
#endif
  vObjPos = aPos;
  gl_Position = uViewProj * w;
}
)";

// The scene's fragment shader, compiled once per variant: the prelude defines LIT, RIM, PARTICLE,
// DISSOLVE and TEXTURED as the material needs them, EFFECT when the draw greys or brightens (an
// effect amount other than 0 or a brightness other than 1: otherwise that step gives back the
// colour it is given), TWO_SIDED when back faces are drawn (only they need the normal turned), and
// POINTS as the pass's number of point lights (a constant, so the light loop unrolls), and
// VERTEX_LIGHT when the vertex shader lit the colour already (see there), so a pixel runs only
// the terms its draw has.
const char* kSceneFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vObjPos;
out vec4 fragColor;
uniform sampler2D uMainTex;
uniform vec4 uColor;
uniform vec4 uTint;
uniform float uBrightness;
uniform float uEffect;
uniform vec3 uAmbient;
uniform vec3 uDirDir;
uniform vec3 uDirColor;
uniform vec3 uPointPos[8];
uniform vec3 uPointColor[8];
uniform float uPointRange[8];
uniform vec3 uCameraPos;
uniform vec4 uRimColor;
uniform float uRimStrength;
uniform float uDissolveAmount;
uniform vec4 uEdgeColor;
uniform float uEdgeWidth;
uniform float uNoiseScale;

#if DISSOLVE
float hash(vec3 p) {
  p = fract(p * 0.3183099 + 0.1);
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 x) {
  vec3 i = floor(x);
  vec3 f = fract(x);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(mix(hash(i + vec3(0, 0, 0)), hash(i + vec3(1, 0, 0)), f.x),
                 mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
             mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x),
                 mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
#endif

void main() {
#if TEXTURED
  vec4 tex = texture(uMainTex, vUv);
#else
  vec4 tex = vec4(1.0);
#endif
#if PARTICLE
  vec4 c = 2.0 * uColor * tex * vColor;
#else
  vec4 c = uColor * tex * vColor * uTint;
#endif
#if LIT && !VERTEX_LIGHT
  vec3 n = normalize(vNormal);
#if TWO_SIDED
  if (!gl_FrontFacing) n = -n;
#endif
  vec3 light = uAmbient + uDirColor * max(dot(n, -uDirDir), 0.0);
  for (int i = 0; i < POINTS; ++i) {
    vec3 d = uPointPos[i] - vWorldPos;
    float dist = max(length(d), 1e-4);
    float att = clamp(1.0 - dist / max(uPointRange[i], 1e-4), 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, d / dist), 0.0) * att * att;
  }
  c.rgb *= light;
#if RIM
  vec3 v = normalize(uCameraPos - vWorldPos);
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
  c.rgb += uRimColor.rgb * rim * uRimStrength;
#endif
#endif
#if DISSOLVE
  float nz = noise(vObjPos * uNoiseScale);
  if (nz < uDissolveAmount) discard;
  if (nz < uDissolveAmount + uEdgeWidth) c.rgb = uEdgeColor.rgb;
#endif
#if EFFECT
  float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  c.rgb = mix(c.rgb, vec3(grey), clamp(uEffect, 0.0, 1.0)) * uBrightness;
#endif
  fragColor = c;
}
)";

const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The 2-D layer's fragment shader, one program per pair of terms: TEXTURED samples the batch's
// picture (a batch without one is white, and white times the colour is the colour), EFFECT greys
// and brightens (the identity step gives back the colour it is given). Each program gives the
// pixels the full one gives, with less work for the plain quads that fill most of the screen.
const char* kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
uniform float uEffect;
uniform float uBrightness;
void main() {
#if TEXTURED
  vec4 c = texture(uTex, vUv) * vColor;
#else
  vec4 c = vColor;
#endif
#if EFFECT
  float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  fragColor = vec4(mix(c.rgb, vec3(grey), clamp(uEffect, 0.0, 1.0)) * uBrightness, c.a);
#else
  fragColor = c;
#endif
}
)";

// `prelude` (the #version line and any #defines) goes before `src`.
GLuint compile(GLenum kind, const char* prelude, const char* src, const char* name, bool& ok) {
  GLuint s = glCreateShader(kind);
  const char* parts[2] = {prelude, src};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint status = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &status);
  if (!status) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log::error(std::string("GL shader ") + name + " failed to compile: " + buf);
    ok = false;
  }
  return s;
}

// `prelude` goes before both sources (the scene shader's #version line and #defines).
GLuint link(const char* vs, const char* fs, const char* name, bool& ok, const char* prelude = "") {
  GLuint v = compile(GL_VERTEX_SHADER, prelude, vs, name, ok);
  GLuint f = compile(GL_FRAGMENT_SHADER, prelude, fs, name, ok);
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint status = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &status);
  if (!status) {
    char buf[2048];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    log::error(std::string("GL program ") + name + " failed to link: " + buf);
    ok = false;
  }
  return p;
}

struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  uint32_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
};

struct GpuTexture {
  std::weak_ptr<Texture> source;
  uint32_t version = 0;
  GLuint id = 0;
};

void setVertexLayout() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
}

// The terms of the scene shader a draw needs; each combination is its own program.
// The terms a material uses, plus (above kPointShift) the pass's point-light count for lit variants.
enum VariantBit : unsigned {
  kLit = 1,
  kRim = 2,
  kParticle = 4,
  kDissolve = 8,
  kTextured = 16,
  kEffect = 32,
  kTwoSided = 64
};
constexpr unsigned kPointShift = 7;
constexpr unsigned kVariantCount = (1u << kPointShift) * (kMaxPointLights + 1);

struct SceneProgram {
  GLuint id = 0;
  bool tried = false;  // built (or failed) already
  bool ok = false;
  uint64_t passSerial = 0;  // the pass whose camera and light values it holds
  struct Uniforms {
    GLint model, viewProj, normalMat, mainTexST, mainTex, color, tint, brightness, effect, ambient, dirDir, dirColor,
        pointPos, pointColor, pointRange, cameraPos, rimColor, rimStrength, dissolveAmount, edgeColor, edgeWidth,
        noiseScale;
  } u{};
};

}  // namespace

struct GlDevice::Impl {
  SceneProgram scene[kVariantCount];
  uint64_t passSerial = 0;
  bool frameCleared = false;  // the frame's one full clear is done
  GLuint lines = 0;
  GLint linesViewProj = -1;
  // The 2-D layer's programs by terms: 1 textured, 2 with an effect.
  struct OverlayProgram {
    GLuint id = 0;
    GLint screen = -1, tex = -1, effect = -1, brightness = -1;
  };
  OverlayProgram overlay[4];
  // Samplers without mip levels, clamped and repeating, for 2-D batches drawn no smaller than their
  // pictures (see magnifiedBatch).
  GLuint levelZeroSampler[2] = {0, 0};
  GLuint white = 0;
  GpuMesh stream;  // dynamic meshes
  GLuint lineVao = 0, lineVbo = 0;
  GLuint overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;
  std::vector<float> lineScratch;
  RenderStats* stats = nullptr;  // the frame's counts (the device's current_)

  // The program of a variant, built the first time it is asked for; null when it failed to build.
  SceneProgram* program(unsigned variant) {
    SceneProgram& p = scene[variant];
    if (!p.tried) {
      p.tried = true;
      const unsigned points = variant >> kPointShift;
      const bool vertexLight = (variant & kLit) && !(variant & (kRim | kTwoSided)) && points == 0;
      char prelude[288];
      std::snprintf(prelude, sizeof prelude,
                    "#version 330 core\n#define LIT %d\n#define RIM %d\n#define PARTICLE %d\n#define DISSOLVE %d\n"
                    "#define TEXTURED %d\n#define EFFECT %d\n#define TWO_SIDED %d\n#define POINTS %u\n"
                    "#define VERTEX_LIGHT %d\n",
                    (variant & kLit) ? 1 : 0, (variant & kRim) ? 1 : 0, (variant & kParticle) ? 1 : 0,
                    (variant & kDissolve) ? 1 : 0, (variant & kTextured) ? 1 : 0, (variant & kEffect) ? 1 : 0,
                    (variant & kTwoSided) ? 1 : 0, points, vertexLight ? 1 : 0);
      bool ok = true;
      if (stats) ++stats->programsBuilt;
      p.id = link(kSceneVertex, kSceneFragment, "scene", ok, prelude);
      p.ok = ok;
      auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
      p.u = {loc("uModel"),     loc("uViewProj"),  loc("uNormalMat"),   loc("uMainTexST"),      loc("uMainTex"),
             loc("uColor"),     loc("uTint"),      loc("uBrightness"),  loc("uEffect"),         loc("uAmbient"),
             loc("uDirDir"),    loc("uDirColor"),  loc("uPointPos"),    loc("uPointColor"),     loc("uPointRange"),
             loc("uCameraPos"), loc("uRimColor"),  loc("uRimStrength"), loc("uDissolveAmount"), loc("uEdgeColor"),
             loc("uEdgeWidth"), loc("uNoiseScale")};
    }
    return p.ok ? &p : nullptr;
  }

  // The camera's and the lights' values, once per program per pass.
  void setPassValues(SceneProgram& p, const CameraPass& pass, const glm::mat4& viewProj) {
    p.passSerial = passSerial;
    glUniformMatrix4fv(p.u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(p.u.ambient, 1, glm::value_ptr(pass.ambient));
    const glm::vec3 dirColor = pass.hasDirectional ? pass.directional.color : glm::vec3(0);
    glUniform3fv(p.u.dirDir, 1, glm::value_ptr(glm::normalize(pass.directional.direction)));
    glUniform3fv(p.u.dirColor, 1, glm::value_ptr(dirColor));
    // Unlit variants have no point-light arrays (location -1): element locations counted from -1
    // would name other uniforms.
    const int points =
        p.u.pointPos < 0 ? 0 : static_cast<int>(std::min<size_t>(pass.pointLights.size(), kMaxPointLights));
    for (int i = 0; i < points; ++i) {
      const PassLight& l = pass.pointLights[static_cast<size_t>(i)];
      glUniform3fv(p.u.pointPos + i, 1, glm::value_ptr(l.position));
      glUniform3fv(p.u.pointColor + i, 1, glm::value_ptr(l.color));
      glUniform1f(p.u.pointRange + i, l.range);
    }
    glUniform3fv(p.u.cameraPos, 1, glm::value_ptr(pass.cameraPosition));
    glUniform1i(p.u.mainTex, 0);
  }

  // The frame starts black with a cleared depth buffer; a first pass that covers the screen does
  // that clear with its own colour, so a frame clears the screen once.
  void clearFrame(const glm::vec4& color) {
    frameCleared = true;
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  const GpuMesh* meshFor(const std::shared_ptr<const Mesh>& m) {
    if (m->dynamic) {
      glBindVertexArray(stream.vao);
      glBindBuffer(GL_ARRAY_BUFFER, stream.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(Vertex)), m->vertices.data(),
                   GL_STREAM_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stream.ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(uint32_t)),
                   m->indices.data(), GL_STREAM_DRAW);
      stream.indexCount = static_cast<GLsizei>(m->indices.size());
      return &stream;
    }
    GpuMesh& g = meshes[m.get()];
    if (g.source.expired() || g.version != m->version()) {
      if (stats) ++stats->meshesUploaded;
      if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        setVertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      }
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(Vertex)), m->vertices.data(),
                   GL_STATIC_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(uint32_t)),
                   m->indices.data(), GL_STATIC_DRAW);
      g.source = m;
      g.version = m->version();
      g.indexCount = static_cast<GLsizei>(m->indices.size());
    }
    glBindVertexArray(g.vao);
    return &g;
  }

  GLuint textureFor(const std::shared_ptr<Texture>& t) {
    if (!t || t->image.empty()) return white;
    GpuTexture& g = textures[t.get()];
    if (g.source.expired() || g.version != t->version()) {
      if (stats) ++stats->texturesUploaded;
      if (!g.id) glGenTextures(1, &g.id);
      glBindTexture(GL_TEXTURE_2D, g.id);
      // Rows are stored top first; GL's first row is the bottom one, so v = 0 is the image's bottom.
      std::vector<uint8_t> flipped(t->image.rgba.size());
      const size_t row = static_cast<size_t>(t->image.width) * 4;
      for (int y = 0; y < t->image.height; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * row],
                    &t->image.rgba[static_cast<size_t>(t->image.height - 1 - y) * row], row);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->image.width, t->image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   flipped.data());
      glGenerateMipmap(GL_TEXTURE_2D);
      const GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t->filtered ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->filtered ? GL_LINEAR : GL_NEAREST);
      g.source = t;
      g.version = t->version();
    }
    return g.id;
  }

  static constexpr int kSweepEvery = 60;
  int framesSinceSweep = 0;
  void sweep() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.source.expired()) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.source.expired()) {
        glDeleteTextures(1, &it->second.id);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }
};

GlDevice::GlDevice() : impl_(std::make_unique<Impl>()) {
  bool ok = true;
  Impl& d = *impl_;
  d.stats = &current_;
  d.lines = link(kLineVertex, kLineFragment, "lines", ok);
  for (unsigned terms = 0; terms < 4; ++terms) {
    const std::string prelude = std::string("#version 330 core\n#define TEXTURED ") + ((terms & 1) ? "1" : "0") +
                                "\n#define EFFECT " + ((terms & 2) ? "1" : "0") + "\n";
    d.overlay[terms].id = link(kOverlayVertex, kOverlayFragment, "overlay", ok, prelude.c_str());
  }
  // The richest variant is built now, so a shader fault shows in ok(); the others when first drawn.
  ok = ok && d.program(kLit | kRim | kDissolve | kTextured | kEffect | kTwoSided | (kMaxPointLights << kPointShift)) &&
       d.program(kParticle | kTextured);
  ok_ = ok;
  if (!ok) return;
  d.linesViewProj = glGetUniformLocation(d.lines, "uViewProj");
  for (Impl::OverlayProgram& o : d.overlay) {
    o.screen = glGetUniformLocation(o.id, "uScreen");
    o.tex = glGetUniformLocation(o.id, "uTex");
    o.effect = glGetUniformLocation(o.id, "uEffect");
    o.brightness = glGetUniformLocation(o.id, "uBrightness");
  }

  glGenSamplers(2, d.levelZeroSampler);
  for (int repeat = 0; repeat < 2; ++repeat) {
    const GLuint sampler = d.levelZeroSampler[repeat];
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &d.white);
  glBindTexture(GL_TEXTURE_2D, d.white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenVertexArrays(1, &d.stream.vao);
  glGenBuffers(1, &d.stream.vbo);
  glGenBuffers(1, &d.stream.ibo);
  glBindVertexArray(d.stream.vao);
  glBindBuffer(GL_ARRAY_BUFFER, d.stream.vbo);
  setVertexLayout();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.stream.ibo);

  glGenVertexArrays(1, &d.lineVao);
  glGenBuffers(1, &d.lineVbo);
  glBindVertexArray(d.lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, d.lineVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));

  glGenVertexArrays(1, &d.overlayVao);
  glGenBuffers(1, &d.overlayVbo);
  glGenBuffers(1, &d.overlayIbo);
  glBindVertexArray(d.overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, d.overlayVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                        reinterpret_cast<void*>(offsetof(Vertex2D, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, color)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.overlayIbo);
  glBindVertexArray(0);
}

GlDevice::~GlDevice() {
  Impl& d = *impl_;
  for (auto& [k, g] : d.meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  for (auto& [k, t] : d.textures) glDeleteTextures(1, &t.id);
  glDeleteVertexArrays(1, &d.stream.vao);
  glDeleteBuffers(1, &d.stream.vbo);
  glDeleteBuffers(1, &d.stream.ibo);
  glDeleteVertexArrays(1, &d.lineVao);
  glDeleteBuffers(1, &d.lineVbo);
  glDeleteVertexArrays(1, &d.overlayVao);
  glDeleteBuffers(1, &d.overlayVbo);
  glDeleteBuffers(1, &d.overlayIbo);
  glDeleteTextures(1, &d.white);
  glDeleteSamplers(2, d.levelZeroSampler);
  for (const SceneProgram& p : d.scene)
    if (p.id) glDeleteProgram(p.id);
  glDeleteProgram(d.lines);
  for (const Impl::OverlayProgram& o : d.overlay) glDeleteProgram(o.id);
}

std::string GlDevice::description() const {
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string("OpenGL ") + (v ? v : "?") + " on " + (r ? r : "?");
}

void GlDevice::finish() { glFinish(); }

void GlDevice::beginFrame(int width, int height) {
  width_ = width;
  height_ = height;
  current_ = {};
  impl_->frameCleared = false;  // cleared by the first pass, or black before anything else is drawn
  glViewport(0, 0, width, height);
}

void GlDevice::drawPass(const CameraPass& pass) {
  if (!ok_) return;
  Impl& d = *impl_;
  ++current_.passes;
  ++d.passSerial;
  const glm::ivec4 vp = pass.viewport;
  const bool coversScreen = vp.x <= 0 && vp.y <= 0 && vp.x + vp.z >= width_ && vp.y + vp.w >= height_;
  bool cleared = false;
  if (!d.frameCleared) {
    const bool ownColor = coversScreen && pass.clearColorBuffer;
    d.clearFrame(ownColor ? pass.clearColor : glm::vec4(0, 0, 0, 1));
    cleared = coversScreen;
  }
  glViewport(vp.x, vp.y, vp.z, vp.w);
  glEnable(GL_SCISSOR_TEST);
  glScissor(vp.x, vp.y, vp.z, vp.w);
  glDepthMask(GL_TRUE);
  if (!cleared) {
    if (pass.clearColorBuffer) {
      glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, pass.clearColor.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The view mirrors z (content is authored with +z forward), so front faces turn clockwise.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);

  const glm::mat4 viewProj = pass.projection * pass.view;
  glActiveTexture(GL_TEXTURE0);
  SceneProgram* bound = nullptr;
  int blendState = -1, cullState = -1;  // not yet set in this pass
  const unsigned points = static_cast<unsigned>(std::min<size_t>(pass.pointLights.size(), kMaxPointLights));

  auto drawList = [&](const std::vector<DrawItem>& items) {
    namespace p = properties;
    for (const DrawItem& item : items) {
      const Material& m = *item.material;
      const ShaderInfo& s = m.shader();
      const MaterialPropertyBlock* b = item.overrides;
      const float rimStrength = s.lit ? resolveFloat(m, b, p::RimStrength, 0) : 0;
      const float dissolveAmount = resolveFloat(m, b, p::DissolveAmount, 0);
      const TextureSlot tex = resolveTexture(m, b, p::MainTex);
      const GLuint texture = d.textureFor(tex.texture);
      const float brightness = resolveFloat(m, b, p::BrightnessAmount, 1);
      const float effect = resolveFloat(m, b, p::EffectAmount, 0);
      const unsigned variant = (s.lit ? kLit : 0u) | (rimStrength > 0 ? kRim : 0u) | (s.particle ? kParticle : 0u) |
                               (s.dissolve && dissolveAmount > 0 ? kDissolve : 0u) |
                               (texture != d.white ? kTextured : 0u) | (effect != 0 || brightness != 1 ? kEffect : 0u) |
                               (s.lit && item.doubleSided ? kTwoSided : 0u) | (s.lit ? points << kPointShift : 0u);
      SceneProgram* prog = d.program(variant);
      if (!prog) continue;
      if (prog != bound) {
        glUseProgram(prog->id);
        if (prog->passSerial != d.passSerial) d.setPassValues(*prog, pass, viewProj);
        bound = prog;
      }
      const int blend = static_cast<int>(s.blend);
      if (blend != blendState) {
        blendState = blend;
        switch (s.blend) {
          case BlendMode::Opaque:
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            break;
          case BlendMode::AlphaBlend:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            break;
          case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
        }
      }
      if (const int cull = item.doubleSided ? 0 : 1; cull != cullState) {
        cullState = cull;
        if (cull)
          glEnable(GL_CULL_FACE);
        else
          glDisable(GL_CULL_FACE);
      }
      const SceneProgram::Uniforms& u = prog->u;
      glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(item.model));
      glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(item.model)));
      glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
      const glm::vec4 color =
          s.particle ? resolveColor(m, b, p::TintColor, glm::vec4(0.5f)) : resolveColor(m, b, p::Color, glm::vec4(1));
      glUniform4fv(u.color, 1, glm::value_ptr(color));
      glUniform4fv(u.tint, 1, glm::value_ptr(resolveColor(m, b, p::Tint, glm::vec4(1))));
      if (variant & kEffect) {
        glUniform1f(u.brightness, brightness);
        glUniform1f(u.effect, effect);
      }
      if (variant & kRim) {
        glUniform4fv(u.rimColor, 1, glm::value_ptr(resolveColor(m, b, p::RimColor, glm::vec4(1))));
        glUniform1f(u.rimStrength, rimStrength);
      }
      if (variant & kDissolve) {
        glUniform1f(u.dissolveAmount, dissolveAmount);
        glUniform4fv(u.edgeColor, 1, glm::value_ptr(resolveColor(m, b, p::DissolveEdgeColor, glm::vec4(1))));
        glUniform1f(u.edgeWidth, resolveFloat(m, b, p::DissolveEdgeWidth, 0.05f));
        glUniform1f(u.noiseScale, resolveFloat(m, b, p::NoiseScale, 4));
      }
      if (variant & kTextured) {
        const glm::vec4 st(tex.scale, tex.offset);
        glUniform4fv(u.mainTexST, 1, glm::value_ptr(st));
        glBindTexture(GL_TEXTURE_2D, texture);
      }
      const GpuMesh* g = d.meshFor(item.mesh);
      if (g->indexCount == 0) continue;
      glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
      ++current_.drawCalls;
      current_.triangles += g->indexCount / 3;
    }
  };
  drawList(pass.opaque);
  drawList(pass.transparent);

  if (pass.debugLines && !pass.debugLines->empty()) {
    d.lineScratch.clear();
    for (const DebugLine& l : *pass.debugLines)
      for (const glm::vec3& p : {l.a, l.b})
        d.lineScratch.insert(d.lineScratch.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUseProgram(d.lines);
    glUniformMatrix4fv(d.linesViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glBindVertexArray(d.lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.lineVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.lineScratch.size() * sizeof(float)), d.lineScratch.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(d.lineScratch.size() / 7));
    ++current_.drawCalls;
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
}

namespace {

// Whether every triangle of the batch shows its picture at least as large as it is: a texel
// spans at least a pixel along both screen axes, so the level of detail is below 0 at every pixel
// and a filtered picture is drawn by its magnifying filter from level 0 alone. Those pixels are
// then the same without the mip levels, and a software rasteriser skips its trilinear path (about
// a sixth of a full-screen picture's fill). The texel steps are summed over both texture axes, an
// upper bound on the rasteriser's measure; the 1% margin keeps the level of detail below -0.014,
// several times the rounding of a hardware level-of-detail unit (llvmpipe's estimate of it lies
// below the exact value). A panel 560 texels high drawn 570 pixels high is still enlarged.
bool magnifiedBatch(const DrawList2D& list, const Batch2D& b, const Texture& t) {
  constexpr float kMostTexelsPerPixel = 0.99f;
  const glm::vec2 size(static_cast<float>(t.image.width), static_cast<float>(t.image.height));
  const std::vector<Vertex2D>& v = list.vertices();
  const std::vector<uint32_t>& idx = list.indices();
  for (uint32_t i = b.firstIndex; i + 2 < b.firstIndex + b.indexCount; i += 3) {
    const Vertex2D& a = v[idx[i]];
    const Vertex2D& p = v[idx[i + 1]];
    const Vertex2D& q = v[idx[i + 2]];
    const glm::vec2 e1 = p.position - a.position, e2 = q.position - a.position;
    const float det = e1.x * e2.y - e1.y * e2.x;
    if (!(std::fabs(det) > 1e-6f)) continue;  // no area: it covers no pixel
    const glm::vec2 f1 = (p.uv - a.uv) * size, f2 = (q.uv - a.uv) * size;
    const glm::vec2 perX = (f1 * e2.y - f2 * e1.y) / det;  // texels a pixel to the right
    const glm::vec2 perY = (f2 * e1.x - f1 * e2.x) / det;  // texels a pixel down
    const float most = std::max(std::fabs(perX.x) + std::fabs(perX.y), std::fabs(perY.x) + std::fabs(perY.y));
    if (!(most <= kMostTexelsPerPixel)) return false;
  }
  return true;
}

}  // namespace

void GlDevice::drawOverlay(const DrawList2D& list, int width, int height) {
  if (!ok_) return;
  Impl& d = *impl_;
  if (!d.frameCleared) d.clearFrame(glm::vec4(0, 0, 0, 1));
  if (list.empty()) return;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(d.overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, d.overlayVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size() * sizeof(Vertex2D)),
               list.vertices().data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.overlayIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices().size() * sizeof(uint32_t)),
               list.indices().data(), GL_STREAM_DRAW);
  // Uniforms are per program: each one's are set when it is first used in this list.
  bool ready[4] = {};
  Effect2D effectOf[4];
  int bound = -1;
  GLuint boundSampler = 0;
  for (const Batch2D& b : list.batches()) {
    if (b.clipped) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<GLint>(b.clip.x), static_cast<GLint>(b.clip.y), static_cast<GLsizei>(b.clip.z),
                static_cast<GLsizei>(b.clip.w));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    const GLuint texture = d.textureFor(b.texture);
    const int terms = (texture != d.white ? 1 : 0) | (b.effect.identity() ? 0 : 2);
    const Impl::OverlayProgram& o = d.overlay[terms];
    if (terms != bound) {
      glUseProgram(o.id);
      bound = terms;
      if (!ready[terms]) {
        ready[terms] = true;
        glUniform2f(o.screen, static_cast<float>(width), static_cast<float>(height));
        glUniform1i(o.tex, 0);
        effectOf[terms] = Effect2D{};
        glUniform1f(o.effect, 0);
        glUniform1f(o.brightness, 1);
      }
    }
    if ((terms & 2) && b.effect != effectOf[terms]) {
      effectOf[terms] = b.effect;
      glUniform1f(o.effect, b.effect.grayscale);
      glUniform1f(o.brightness, b.effect.brightness);
    }
    if (terms & 1) {
      glBindTexture(GL_TEXTURE_2D, texture);
      const GLuint sampler = b.texture->filtered && magnifiedBatch(list, b, *b.texture)
                                 ? d.levelZeroSampler[b.texture->repeat ? 1 : 0]
                                 : 0;
      if (sampler != boundSampler) {
        glBindSampler(0, sampler);
        boundSampler = sampler;
      }
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
    ++current_.drawCalls;
    current_.triangles += b.indexCount / 3;
  }
  if (boundSampler) glBindSampler(0, 0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void GlDevice::endFrame() {
  if (!impl_->frameCleared) impl_->clearFrame(glm::vec4(0, 0, 0, 1));
  // Copies nobody holds are freed every kSweepEvery frames: the walk over every cached copy cost
  // more a frame than the memory held a little longer. An address taken again by a new mesh or
  // picture meanwhile finds its old copy's source gone and uploads again, as a new one would.
  if (++impl_->framesSinceSweep >= Impl::kSweepEvery) {
    impl_->framesSinceSweep = 0;
    impl_->sweep();
  }
  last_ = current_;
}

bool GlDevice::readPixels(Image& out) {
  if (width_ <= 0 || height_ <= 0) return false;
  out.width = width_;
  out.height = height_;
  out.rgba.resize(static_cast<size_t>(width_) * height_ * 4);
  std::vector<uint8_t> raw(out.rgba.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  const size_t row = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::memcpy(&out.rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(height_ - 1 - y) * row], row);
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // the window is opaque
  return glGetError() == GL_NO_ERROR;
}

}  // namespace engine::gl
