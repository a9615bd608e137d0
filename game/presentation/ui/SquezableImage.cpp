/*
 * Builds the image's quad by hand: it places four corners around the pivot, scales the coordinates
 * of one side or of two opposite sides, and hands them over with texture coordinates and colour.
 */
#include "game/presentation/ui/SquezableImage.h"

#include "engine/core/fields.h"

namespace hw {

void SquezableImage::populateMesh(engine::ui::UiMesh& mesh) {
  mesh.clear();
  engine::ui::RectTransform* rt = rectTransform();
  // The mesh is already cleared here, so without a rectangle nothing is drawn.
  if (!rt) return;
  glm::vec2 pv = rt->pivot(), sz = rt->size();
  glm::vec4 c = drawColor();
  std::array<engine::Vertex2D, 4> q{};
  // Corners run bottom-left, top-left, top-right, bottom-right, measured from the pivot: width 100
  // and pivot 0.5 give x from -50 to 50. The cases below rely on this order.
  glm::vec2 pos[4] = {{-pv.x * sz.x, -pv.y * sz.y},
                      {-pv.x * sz.x, (1 - pv.y) * sz.y},
                      {(1 - pv.x) * sz.x, (1 - pv.y) * sz.y},
                      {(1 - pv.x) * sz.x, -pv.y * sz.y}};
  glm::vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  float k = _squashCoeff;
  float inv = k != 0 ? 1 / k : 1.0f;
  bool e = _isExpandOpposititeSide;
  switch (_sideToSquash) {
    // Top and bottom scale x, left and right scale y. With width 100, pivot 0.5 and k = 0.5 the
    // top spans -25 to 25, and with expansion the bottom spans -100 to 100. A corner on the
    // pivot's line stays put.
    case ImageSquishSide::squish_top:
      pos[1].x *= k, pos[2].x *= k;
      if (e) pos[0].x *= inv, pos[3].x *= inv;
      break;
    case ImageSquishSide::squish_bot:
      pos[0].x *= k, pos[3].x *= k;
      if (e) pos[1].x *= inv, pos[2].x *= inv;
      break;
    case ImageSquishSide::squish_left:
      pos[0].y *= k, pos[1].y *= k;
      if (e) pos[2].y *= inv, pos[3].y *= inv;
      break;
    case ImageSquishSide::squish_right:
      pos[2].y *= k, pos[3].y *= k;
      if (e) pos[0].y *= inv, pos[1].y *= inv;
      break;
  }
  // The mesh is stored counter-clockwise from the bottom-left: 0, 3, 2, 1 of the corners above.
  const int order[4] = {0, 3, 2, 1};
  for (int i = 0; i < 4; ++i) {
    q[static_cast<size_t>(i)].position = pos[order[i]];
    q[static_cast<size_t>(i)].uv = uv[order[i]];
    q[static_cast<size_t>(i)].color = c;
  }
  mesh.addQuad(q);
}

void SquezableImage::describeFields(engine::FieldVisitor& v) {
  Image::describeFields(v);
  engine::field(v, "_squashCoeff", _squashCoeff);
  engine::field(v, "_sideToSquash", _sideToSquash);
  engine::field(v, "_isExpandOpposititeSide", _isExpandOpposititeSide);
}

}  // namespace hw
