// GlDevice: the RenderDevice over OpenGL 3.3 core (through libepoxy).
//
// Rules: create it while the window's GL context is current, use and destroy it on that thread
// with that context current. The scene shader is built in variants, one per combination of the
// terms a draw needs (lighting, rim, particle colour, dissolve, texture), each the first time it is
// drawn, so a pixel pays only for its material's terms (a lit one-sided draw with neither point
// lights nor rim is lit at its vertices, its fragments only multiply colours); blend and depth-write state follow the
// shader's blend mode. A frame clears the screen once (with the first camera's colour when that
// camera covers the screen). Static meshes and textures are uploaded once and again when their version changes; meshes
// marked dynamic are streamed every draw. GPU copies of meshes and textures that nobody holds any
// more are freed at the end of the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/render_device.h"

namespace engine::gl {

class GlDevice final : public RenderDevice {
 public:
  GlDevice();
  ~GlDevice() override;
  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;

  /// False when the shaders failed to build (the reason was logged); drawing then does nothing.
  bool ok() const { return ok_; }
  /// "OpenGL <version> on <renderer>".
  std::string description() const;
  /// Waits until everything issued so far is drawn (for timing a frame).
  void finish();

  void beginFrame(int width, int height) override;
  void drawPass(const CameraPass& pass) override;
  void drawOverlay(const DrawList2D& list, int width, int height) override;
  void endFrame() override;
  bool readPixels(Image& out) override;
  const RenderStats& stats() const override { return last_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool ok_ = false;
  int width_ = 0, height_ = 0;
  RenderStats current_, last_;
};

}  // namespace engine::gl
