/*
 * Paints a few small sprites pixel by pixel in memory and builds a supplies panel from them on its
 * own canvas. The small helpers each make one object or component, and the builder stacks them
 * from the outside in: canvas, panel, title, gauge, slider, list. Placement is by anchors plus
 * offsets in reference units, so a child's numbers only make sense against its parent's rect. The
 * builder returns nothing and keeps no pointers; a caller finds the main pieces by the name
 * constants in the header.
 */
#include "apps/hearthward/ui_sample.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace hw::demo {

namespace {

using namespace engine;
using namespace engine::ui;

// Adding 0.5 before the cast turns truncation into rounding: 0.5 gives 127.5 + 0.5 = 128. The
// clamp comes first because a value outside 0 to 1 would not fit in a byte.
glm::u8vec4 toByte(glm::vec4 c) { return glm::u8vec4(glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The offsets are measured from the anchor corners with y upwards. Equal anchors give a fixed size
// (offsets -310 and 310 make 620 wide); anchors apart make the rect stretch with its parent, and
// the offsets become margins.
RectTransform* rect(World& w, const std::string& name, GameObject* parent, glm::vec2 aMin, glm::vec2 aMax,
                    glm::vec2 offMin, glm::vec2 offMax) {
  auto* rt = w.createObject(name, parent)->addComponent<RectTransform>();
  rt->setAnchors(aMin, aMax);
  rt->setOffsetMin(offMin);
  rt->setOffsetMax(offMax);
  return rt;
}

// The text fills its parent, so `align` alone places it; callers that want a margin move one
// offset afterwards.
Text* label(World& w, const std::string& name, GameObject* parent, const std::string& s, int size, Color c,
            TextAnchor align) {
  auto* rt = rect(w, name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* t = rt->gameObject().addComponent<Text>();
  t->setText(s);
  t->fontSize = size;
  t->color = c;
  t->alignment = align;
  // Keeps the text from catching the pointer in place of the control it lies on.
  t->raycastTarget = false;
  return t;
}

engine::ui::Image* image(GameObject& go, std::shared_ptr<Sprite> s, Color c, engine::ui::Image::Type type) {
  auto* img = go.addComponent<engine::ui::Image>();
  img->setSprite(std::move(s));
  img->color = c;
  img->type = type;
  return img;
}

}  // namespace

// Each pixel gets a signed distance to the rounded outline, and both the edge and the rim are cut
// from that one number. With size 64 and radius 18, the centre is at about -32, a pixel halfway
// along a side at -0.5 (fully covered), and the corner pixel at about 6.75, so it stays
// transparent.
std::shared_ptr<Sprite> roundedSprite(int size, float radius, float rim, glm::vec4 top, glm::vec4 bottom,
                                      glm::vec4 rimColor) {
  auto tex = std::make_shared<Texture>();
  tex->name = "ui-sample rounded";
  tex->repeat = false;
  tex->image = engine::Image::filled(size, size, {0, 0, 0, 0});
  float h = size * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      glm::vec2 p(x + 0.5f - h, y + 0.5f - h);
      // Folding by the absolute value lets one corner stand for all four; q is the position
      // relative to the centre of that corner's arc.
      glm::vec2 q = glm::abs(p) - glm::vec2(h - radius);
      float dist = glm::length(glm::max(q, glm::vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;  // < 0 inside
      // A one pixel wide ramp centred on the outline: full cover at -0.5, none at 0.5.
      float cover = std::clamp(0.5f - dist, 0.0f, 1.0f);
      if (cover <= 0) continue;
      float t = static_cast<float>(y) / static_cast<float>(size - 1);  // 0 top row
      glm::vec4 fill = glm::mix(top, bottom, t);
      // The rim blends in over one pixel around its inner edge; with rim 3 it starts at distance
      // -3.5 and is complete at -2.5.
      float rimMix = std::clamp(dist + rim + 0.5f, 0.0f, 1.0f);
      glm::vec4 c = glm::mix(fill, rimColor, rimMix);
      // Cover scales the alpha only, so the edge pixels keep the full rim colour.
      c.a *= cover;
      tex->image.set(x, y, toByte(c));
    }
  // The border must hold the whole arc and the rim, as only the part between the borders may
  // stretch. For the panel sprite that is 18 + 3 = 21 of 64 pixels on each side, leaving 22 in the
  // middle.
  float b = radius + rim;
  return Sprite::fromTexture(tex, glm::vec4(b, b, b, b));
}

// A ring for the radial gauge: white, anti-aliased, between two radii.
std::shared_ptr<Sprite> ringSprite(int size, float inner) {
  auto tex = std::make_shared<Texture>();
  tex->name = "ui-sample ring";
  tex->repeat = false;
  // The clear pixels are white too, so filtering at the edges does not pull in a dark fringe.
  tex->image = engine::Image::filled(size, size, {255, 255, 255, 0});
  float h = size * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float r = glm::length(glm::vec2(x + 0.5f - h, y + 0.5f - h));
      // The product of an outer and an inner ramp, each one pixel wide. With size 128 and inner
      // 0.72 the alpha rises from radius 46.08 to 47.08, stays full to 62 and is gone at 63,
      // inside the texture's half size of 64.
      float a = std::clamp(h - 1 - r, 0.0f, 1.0f) * std::clamp(r - inner * h, 0.0f, 1.0f);
      tex->image.set(x, y, {255, 255, 255, static_cast<uint8_t>(a * 255)});
    }
  return Sprite::fromTexture(tex);
}

void buildUiSample(World& world) {
  UiSystem::ensure(world);
  const Color cream{1.0f, 0.94f, 0.80f, 1};
  const Color gold{0.98f, 0.76f, 0.33f, 1};
  // The sprites are shared and tinted per use: the row sprite also backs the title bar, the track
  // sprite also backs the list, and the ring serves both layers of the gauge. Changing one changes
  // each place that uses it.
  auto panelSprite =
      roundedSprite(64, 18, 3, {0.42f, 0.25f, 0.15f, 0.96f}, {0.27f, 0.15f, 0.09f, 0.96f}, {0.93f, 0.70f, 0.36f, 1});
  auto rowSprite =
      roundedSprite(32, 8, 1.5f, {0.55f, 0.35f, 0.20f, 1}, {0.45f, 0.27f, 0.15f, 1}, {0.70f, 0.48f, 0.27f, 1});
  auto trackSprite =
      roundedSprite(32, 10, 1.5f, {0.16f, 0.09f, 0.06f, 1}, {0.22f, 0.13f, 0.08f, 1}, {0.55f, 0.38f, 0.22f, 1});
  auto fillSprite =
      roundedSprite(32, 8, 1, {1.0f, 0.78f, 0.35f, 1}, {0.93f, 0.45f, 0.12f, 1}, {0.60f, 0.28f, 0.08f, 1});
  auto knobSprite =
      roundedSprite(32, 15.5f, 2.5f, {1.0f, 0.90f, 0.62f, 1}, {0.95f, 0.68f, 0.30f, 1}, {0.55f, 0.30f, 0.12f, 1});
  auto ring = ringSprite(128, 0.72f);

  auto* canvasGo = world.createObject("UI Sample Canvas");
  canvasGo->addComponent<RectTransform>();
  auto* canvas = canvasGo->addComponent<Canvas>();
  // Above the villager HUD's canvas, which uses 5.
  canvas->sortingOrder = 10;
  auto* scaler = canvasGo->addComponent<CanvasScaler>();
  scaler->referenceResolution = {1280, 720};
  scaler->matchWidthOrHeight = 1;  // scale with the height: the panel keeps its share of the screen
  UiSystem::ensure(world).refreshCanvases();
  GameObject* root = canvasGo;

  // The panel: centred, 620 x 440 reference units.
  auto* panel = rect(world, kUiSamplePanel, root, {0.5f, 0.5f}, {0.5f, 0.5f}, {-310, -220}, {310, 220});
  image(panel->gameObject(), panelSprite, Color{1, 1, 1, 1}, engine::ui::Image::Type::Sliced);
  GameObject* p = &panel->gameObject();

  auto* titleBar = rect(world, "Title", p, {0, 1}, {1, 1}, {16, -64}, {-16, -12});
  image(titleBar->gameObject(), rowSprite, Color{0.85f, 0.55f, 0.28f, 1}, engine::ui::Image::Type::Sliced);
  label(world, "Title Text", &titleBar->gameObject(), "Camp Supplies", 30, cream, TextAnchor::MiddleCenter);

  // Left column: the warmth gauge and the ration slider.
  auto* gaugeBack = rect(world, "Gauge Back", p, {0, 1}, {0, 1}, {36, -260}, {216, -80});
  image(gaugeBack->gameObject(), ring, Color{0.18f, 0.10f, 0.06f, 0.9f}, engine::ui::Image::Type::Simple);
  // Stretched over the dark ring with the same sprite, so the filled part covers it exactly and
  // the rest shows as the empty part.
  auto* gauge = rect(world, kUiSampleGauge, &gaugeBack->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
  engine::ui::Image* g =
      image(gauge->gameObject(), ring, Color{1.0f, 0.55f, 0.16f, 1}, engine::ui::Image::Type::Filled);
  g->fillMethod = engine::ui::Image::FillMethod::Radial360;
  g->fillOrigin = 2;  // from the top
  g->fillAmount = 0.7f;
  // Fixed text, not read from the gauge: it has to be changed together with fillAmount.
  label(world, "Gauge Value", &gaugeBack->gameObject(), "70%", 34, cream, TextAnchor::MiddleCenter);
  auto* gaugeCaption = rect(world, "Gauge Caption", p, {0, 1}, {0, 1}, {20, -300}, {232, -262});
  label(world, "Caption", &gaugeCaption->gameObject(), "Hearth warmth", 20, gold, TextAnchor::MiddleCenter);

  auto* sliderCaption = rect(world, "Slider Caption", p, {0, 0}, {0, 0}, {26, 78}, {236, 108});
  label(world, "Caption", &sliderCaption->gameObject(), "Rations", 20, gold, TextAnchor::MiddleLeft);
  auto* sliderRt = rect(world, kUiSampleSlider, p, {0, 0}, {0, 0}, {26, 38}, {236, 70});
  GameObject* s = &sliderRt->gameObject();
  auto* track = rect(world, "Track", s, {0, 0.5f}, {1, 0.5f}, {0, -9}, {0, 9});
  image(track->gameObject(), trackSprite, Color{1, 1, 1, 1}, engine::ui::Image::Type::Sliced);
  auto* fillArea = rect(world, "Fill Area", s, {0, 0.5f}, {1, 0.5f}, {2, -7}, {-2, 7});
  auto* fill = rect(world, "Fill", &fillArea->gameObject(), {0, 0}, {0, 1}, {0, 0}, {0, 0});
  image(fill->gameObject(), fillSprite, Color{1, 1, 1, 1}, engine::ui::Image::Type::Sliced);
  // The inset of 14 is a little less than the handle's half width of 16, so at the left end, where
  // the handle is built, it overhangs the slider by 2 units.
  auto* handleArea = rect(world, "Handle Area", s, {0, 0}, {1, 1}, {14, 0}, {-14, 0});
  auto* handle = rect(world, "Handle", &handleArea->gameObject(), {0, 0}, {0, 1}, {-16, 0}, {16, 0});
  engine::ui::Image* knob = image(handle->gameObject(), knobSprite, Color{1, 1, 1, 1}, engine::ui::Image::Type::Sliced);
  auto* slider = s->addComponent<Slider>();
  slider->fillRect = fill;
  slider->handleRect = handle;
  slider->targetGraphic = knob;
  // Set after the fill and handle are assigned, so that the slider has its parts when the value
  // arrives.
  slider->setValue(0.6f);

  // Right column: the scroll list of supplies, clipped by its viewport.
  auto* listRt = rect(world, kUiSampleList, p, {0, 0}, {1, 1}, {262, 28}, {-24, -84});
  image(listRt->gameObject(), trackSprite, Color{1, 1, 1, 0.85f}, engine::ui::Image::Type::Sliced);
  auto* viewport = rect(world, "Viewport", &listRt->gameObject(), {0, 0}, {1, 1}, {8, 8}, {-8, -8});
  viewport->gameObject().addComponent<RectMask2D>();
  viewport->gameObject().addComponent<RaycastTarget>();
  auto* content = rect(world, "Content", &viewport->gameObject(), {0, 1}, {1, 1}, {0, 0}, {0, 0});
  // With the pivot on the top edge the content grows downwards as its height changes, and the
  // first row stays at the top.
  content->setPivot({0.5f, 1});
  auto* vlg = content->gameObject().addComponent<VerticalLayoutGroup>();
  vlg->spacing = 8;
  // Rows take their preferred height and spare room is not shared out among them.
  vlg->childForceExpandHeight = false;
  vlg->childControlHeight = true;
  auto* fit = content->gameObject().addComponent<ContentSizeFitter>();
  // The content takes the height its rows need: 7 x 46 plus 6 gaps of 8 is 370, against a viewport
  // of 328 - 16 = 312, so 58 units are left to scroll.
  fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  // The two arrays run in parallel, and the loop's 7 must match the length of both.
  const char* names[] = {"Oak logs", "Flint", "Dried berries", "Wool blanket", "Lamp oil", "Iron nails", "Rope"};
  const int counts[] = {12, 4, 30, 2, 6, 48, 3};
  for (int i = 0; i < 7; ++i) {
    auto* row =
        rect(world, std::string("Row ") + std::to_string(i), &content->gameObject(), {0, 1}, {1, 1}, {0, 0}, {0, 0});
    row->gameObject().addComponent<LayoutElement>()->setPreferredHeight(46);
    image(row->gameObject(), rowSprite, i % 2 ? Color{0.92f, 0.88f, 0.84f, 1} : Color{1, 1, 1, 1},
          engine::ui::Image::Type::Sliced);
    auto* name = label(world, "Name", &row->gameObject(), names[i], 22, cream, TextAnchor::MiddleLeft);
    // Name and count both span the whole row; their opposite alignments and these 16 unit margins
    // keep them apart.
    name->rectTransform()->setOffsetMin({16, 0});
    auto* count =
        label(world, "Count", &row->gameObject(), "x" + std::to_string(counts[i]), 22, gold, TextAnchor::MiddleRight);
    count->rectTransform()->setOffsetMax({-16, 0});
  }
  auto* scroll = listRt->gameObject().addComponent<ScrollRect>();
  scroll->content = content;
  scroll->viewport = viewport;
  scroll->horizontal = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  // Lays out the rows now, so that a caller can look at their places as soon as this function
  // returns.
  forceRebuildLayoutImmediate(*content);
}

}  // namespace hw::demo
