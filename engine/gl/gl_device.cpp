#include "engine/gl/gl_device.h"

#include <epoxy/gl.h>

#include <cstring>
#include <string>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"

namespace engine::gl {

namespace {

const char* kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uMainTexST;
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
  vColor = aColor;
  vObjPos = aPos;
  gl_Position = uViewProj * w;
}
)";

const char* kSceneFragment = R"(#version 330 core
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
uniform int uLit;
uniform int uParticle;
uniform int uDissolve;
uniform vec3 uAmbient;
uniform int uHasDir;
uniform vec3 uDirDir;
uniform vec3 uDirColor;
uniform int uPointCount;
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

void main() {
  vec4 tex = texture(uMainTex, vUv);
  vec4 c;
  if (uParticle == 1) {
    c = 2.0 * uColor * tex * vColor;
  } else {
    c = uColor * tex * vColor * uTint;
  }
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = uAmbient;
    if (uHasDir == 1) light += uDirColor * max(dot(n, -uDirDir), 0.0);
    for (int i = 0; i < uPointCount; ++i) {
      vec3 d = uPointPos[i] - vWorldPos;
      float dist = max(length(d), 1e-4);
      float att = clamp(1.0 - dist / max(uPointRange[i], 1e-4), 0.0, 1.0);
      light += uPointColor[i] * max(dot(n, d / dist), 0.0) * att * att;
    }
    c.rgb *= light;
    if (uRimStrength > 0.0) {
      vec3 v = normalize(uCameraPos - vWorldPos);
      float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
      c.rgb += uRimColor.rgb * rim * uRimStrength;
    }
  }
  if (uDissolve == 1 && uDissolveAmount > 0.0) {
    float nz = noise(vObjPos * uNoiseScale);
    if (nz < uDissolveAmount) discard;
    if (nz < uDissolveAmount + uEdgeWidth) c.rgb = uEdgeColor.rgb;
  }
  float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  c.rgb = mix(c.rgb, vec3(grey), clamp(uEffect, 0.0, 1.0)) * uBrightness;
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

const char* kOverlayVertex = R"(#version 330 core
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

const char* kOverlayFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

GLuint compile(GLenum kind, const char* src, const char* name, bool& ok) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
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

GLuint link(const char* vs, const char* fs, const char* name, bool& ok) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, name, ok);
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, name, ok);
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

}  // namespace

struct GlDevice::Impl {
  GLuint scene = 0, lines = 0, overlay = 0;
  struct {
    GLint model, viewProj, normalMat, mainTexST, mainTex, color, tint, brightness, effect, lit, particle, dissolve,
        ambient, hasDir, dirDir, dirColor, pointCount, pointPos, pointColor, pointRange, cameraPos, rimColor,
        rimStrength, dissolveAmount, edgeColor, edgeWidth, noiseScale;
  } u{};
  GLint linesViewProj = -1, overlayScreen = -1, overlayTex = -1;
  GLuint white = 0;
  GpuMesh stream;  // dynamic meshes
  GLuint lineVao = 0, lineVbo = 0;
  GLuint overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;
  std::vector<float> lineScratch;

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
  d.scene = link(kSceneVertex, kSceneFragment, "scene", ok);
  d.lines = link(kLineVertex, kLineFragment, "lines", ok);
  d.overlay = link(kOverlayVertex, kOverlayFragment, "overlay", ok);
  ok_ = ok;
  if (!ok) return;
  auto loc = [&](const char* n) { return glGetUniformLocation(d.scene, n); };
  d.u = {loc("uModel"), loc("uViewProj"), loc("uNormalMat"), loc("uMainTexST"), loc("uMainTex"), loc("uColor"),
         loc("uTint"), loc("uBrightness"), loc("uEffect"), loc("uLit"), loc("uParticle"), loc("uDissolve"),
         loc("uAmbient"), loc("uHasDir"), loc("uDirDir"), loc("uDirColor"), loc("uPointCount"), loc("uPointPos"),
         loc("uPointColor"), loc("uPointRange"), loc("uCameraPos"), loc("uRimColor"), loc("uRimStrength"),
         loc("uDissolveAmount"), loc("uEdgeColor"), loc("uEdgeWidth"), loc("uNoiseScale")};
  d.linesViewProj = glGetUniformLocation(d.lines, "uViewProj");
  d.overlayScreen = glGetUniformLocation(d.overlay, "uScreen");
  d.overlayTex = glGetUniformLocation(d.overlay, "uTex");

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
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, position)));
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
  glDeleteProgram(d.scene);
  glDeleteProgram(d.lines);
  glDeleteProgram(d.overlay);
}

std::string GlDevice::description() const {
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string("OpenGL ") + (v ? v : "?") + " on " + (r ? r : "?");
}

void GlDevice::beginFrame(int width, int height) {
  width_ = width;
  height_ = height;
  current_ = {};
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlDevice::drawPass(const CameraPass& pass) {
  if (!ok_) return;
  Impl& d = *impl_;
  ++current_.passes;
  const glm::ivec4 vp = pass.viewport;
  glViewport(vp.x, vp.y, vp.z, vp.w);
  glEnable(GL_SCISSOR_TEST);
  glScissor(vp.x, vp.y, vp.z, vp.w);
  glDepthMask(GL_TRUE);
  if (pass.clearColorBuffer) {
    glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, pass.clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The view mirrors z (content is authored with +z forward), so front faces turn clockwise.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);

  const glm::mat4 viewProj = pass.projection * pass.view;
  glUseProgram(d.scene);
  glUniformMatrix4fv(d.u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(d.u.ambient, 1, glm::value_ptr(pass.ambient));
  glUniform1i(d.u.hasDir, pass.hasDirectional ? 1 : 0);
  glUniform3fv(d.u.dirDir, 1, glm::value_ptr(glm::normalize(pass.directional.direction)));
  glUniform3fv(d.u.dirColor, 1, glm::value_ptr(pass.directional.color));
  const int points = static_cast<int>(std::min<size_t>(pass.pointLights.size(), kMaxPointLights));
  glUniform1i(d.u.pointCount, points);
  for (int i = 0; i < points; ++i) {
    const PassLight& l = pass.pointLights[static_cast<size_t>(i)];
    glUniform3fv(d.u.pointPos + i, 1, glm::value_ptr(l.position));
    glUniform3fv(d.u.pointColor + i, 1, glm::value_ptr(l.color));
    glUniform1f(d.u.pointRange + i, l.range);
  }
  glUniform3fv(d.u.cameraPos, 1, glm::value_ptr(pass.cameraPosition));
  glUniform1i(d.u.mainTex, 0);
  glActiveTexture(GL_TEXTURE0);

  auto drawList = [&](const std::vector<DrawItem>& items) {
    for (const DrawItem& item : items) {
      const Material& m = *item.material;
      const ShaderInfo& s = m.shader();
      const MaterialPropertyBlock* b = item.overrides;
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
      if (item.doubleSided) glDisable(GL_CULL_FACE);
      else glEnable(GL_CULL_FACE);
      glUniformMatrix4fv(d.u.model, 1, GL_FALSE, glm::value_ptr(item.model));
      glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(item.model)));
      glUniformMatrix3fv(d.u.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
      const glm::vec4 color = s.particle ? resolveColor(m, b, "_TintColor", glm::vec4(0.5f))
                                         : resolveColor(m, b, "_Color", glm::vec4(1));
      glUniform4fv(d.u.color, 1, glm::value_ptr(color));
      glUniform4fv(d.u.tint, 1, glm::value_ptr(resolveColor(m, b, "_Tint", glm::vec4(1))));
      glUniform1f(d.u.brightness, resolveFloat(m, b, "_BrightnessAmount", 1));
      glUniform1f(d.u.effect, resolveFloat(m, b, "_EffectAmount", 0));
      glUniform1i(d.u.lit, s.lit ? 1 : 0);
      glUniform1i(d.u.particle, s.particle ? 1 : 0);
      glUniform1i(d.u.dissolve, s.dissolve ? 1 : 0);
      glUniform4fv(d.u.rimColor, 1, glm::value_ptr(resolveColor(m, b, "_RimColor", glm::vec4(1))));
      glUniform1f(d.u.rimStrength, s.lit ? resolveFloat(m, b, "_RimStrength", 0) : 0);
      glUniform1f(d.u.dissolveAmount, resolveFloat(m, b, "_DissolveAmount", 0));
      glUniform4fv(d.u.edgeColor, 1, glm::value_ptr(resolveColor(m, b, "_DissolveEdgeColor", glm::vec4(1))));
      glUniform1f(d.u.edgeWidth, resolveFloat(m, b, "_DissolveEdgeWidth", 0.05f));
      glUniform1f(d.u.noiseScale, resolveFloat(m, b, "_NoiseScale", 4));
      TextureSlot tex = resolveTexture(m, b, "_MainTex");
      glm::vec4 st(tex.scale, tex.offset);
      glUniform4fv(d.u.mainTexST, 1, glm::value_ptr(st));
      glBindTexture(GL_TEXTURE_2D, d.textureFor(tex.texture));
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
      for (const glm::vec3& p : {l.a, l.b}) d.lineScratch.insert(d.lineScratch.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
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

void GlDevice::drawOverlay(const DrawList2D& list, int width, int height) {
  if (!ok_ || list.empty()) return;
  Impl& d = *impl_;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(d.overlay);
  glUniform2f(d.overlayScreen, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(d.overlayTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(d.overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, d.overlayVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size() * sizeof(Vertex2D)),
               list.vertices().data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.overlayIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices().size() * sizeof(uint32_t)),
               list.indices().data(), GL_STREAM_DRAW);
  for (const Batch2D& b : list.batches()) {
    if (b.clipped) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<GLint>(b.clip.x), static_cast<GLint>(b.clip.y), static_cast<GLsizei>(b.clip.z),
                static_cast<GLsizei>(b.clip.w));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, d.textureFor(b.texture));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
    ++current_.drawCalls;
    current_.triangles += b.indexCount / 3;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void GlDevice::endFrame() {
  impl_->sweep();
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
