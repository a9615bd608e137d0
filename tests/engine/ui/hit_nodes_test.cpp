// Pointer hits follow the components of the objects under the finger as they are now, whatever an
// earlier raycast over the same objects found: graphics, canvas groups and masks added, destroyed,
// enabled or disabled between two raycasts, and objects moved or turned.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/ui/graphic.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace engine::ui {
namespace {

using testing::UiScene;

// A full-screen panel with a 200 x 100 button in its middle, and a 50 x 50 frame in the panel's
// lower-left corner whose child "spill" is as large as the screen: the finger at the middle is
// over the button, the panel and the spill.
struct Stand {
  UiScene s;
  GameObject* panel = nullptr;
  GameObject* button = nullptr;
  GameObject* frame = nullptr;
  GameObject* spill = nullptr;
  Stand() {
    RectTransform* p = s.rect("panel", nullptr, true);
    p->gameObject().addComponent<Image>();
    panel = &p->gameObject();
    RectTransform* f = s.rect("frame", panel);
    f->setAnchors({0, 0}, {0, 0});
    f->setPivot({0, 0});
    f->setSizeDelta({50, 50});
    frame = &f->gameObject();
    RectTransform* sp = s.rect("spill", frame);
    sp->setSizeDelta({2000, 2000});
    sp->gameObject().addComponent<Image>();
    spill = &sp->gameObject();
    RectTransform* b = s.rect("button", panel);
    b->setSizeDelta({200, 100});
    b->gameObject().addComponent<Image>();
    button = &b->gameObject();
  }
  std::vector<std::string> hits() {
    std::vector<std::string> names;
    for (const RaycastResult& r : UiSystem::ensure(s.world).raycastAll({400, 300}))
      names.emplace_back(r.gameObject ? r.gameObject->name() : "?");
    return names;
  }
};

TEST(UiHitNodes, RaycastsFollowComponentsChangedSinceAnEarlierOne) {
  using Names = std::vector<std::string>;
  struct Change {
    const char* what;
    std::function<void(Stand&)> apply;
    Names expected;
  };
  const Change changes[] = {
      {"nothing", [](Stand&) {}, {"button", "spill", "panel"}},
      {"a graphic added to a child of the button",
       [](Stand& t) {
         t.s.rect("badge", t.button)->gameObject().addComponent<Image>();
       },
       {"badge", "button", "spill", "panel"}},
      {"a second graphic added to the button itself",
       [](Stand& t) { t.button->addComponent<RawImage>(); },
       {"button", "button", "spill", "panel"}},
      {"the button's graphic destroyed", [](Stand& t) { t.s.world.destroy(t.button->getComponent<Image>()); },
       {"spill", "panel"}},
      {"the button's graphic destroyed at once",
       [](Stand& t) { t.s.world.destroyImmediate(t.button->getComponent<Image>()); }, {"spill", "panel"}},
      {"the button's graphic disabled", [](Stand& t) { t.button->getComponent<Image>()->setEnabled(false); },
       {"spill", "panel"}},
      {"the button's graphic stops taking raycasts",
       [](Stand& t) { t.button->getComponent<Image>()->raycastTarget = false; }, {"spill", "panel"}},
      {"a group that lets raycasts through on the button",
       [](Stand& t) { t.button->addComponent<CanvasGroup>()->blocksRaycasts = false; }, {"spill", "panel"}},
      {"a mask on the frame", [](Stand& t) { t.frame->addComponent<RectMask2D>(); }, {"button", "panel"}},
      {"the button deactivated", [](Stand& t) { t.button->setActive(false); }, {"spill", "panel"}},
      // Objects moved between two raycasts are hit where they are now.
      {"the button moved off the finger",
       [](Stand& t) { t.button->getComponent<RectTransform>()->setAnchoredPosition({300, 0}); }, {"spill", "panel"}},
      {"the panel moved, taking the button off the finger",
       [](Stand& t) {
         t.panel->transform().setLocalPosition(t.panel->transform().localPosition() + glm::vec3(300, 0, 0));
       },
       {"spill", "panel"}},
      {"the button turned a quarter and moved 60 px along x: its 100 px side is across now",
       [](Stand& t) {
         t.button->transform().setLocalRotation(glm::angleAxis(1.5707964f, glm::vec3(0, 0, 1)));
         t.button->getComponent<RectTransform>()->setAnchoredPosition({60, 0});
       },
       {"spill", "panel"}},
      {"the button turned a quarter about the finger",
       [](Stand& t) { t.button->transform().setLocalRotation(glm::angleAxis(1.5707964f, glm::vec3(0, 0, 1))); },
       {"button", "spill", "panel"}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Stand t;
    ASSERT_EQ(t.hits(), (Names{"button", "spill", "panel"}));
    ASSERT_EQ(t.hits(), (Names{"button", "spill", "panel"})) << "a second raycast over unchanged objects";
    c.apply(t);
    EXPECT_EQ(t.hits(), c.expected);
  }
}

// A group turned off and a mask disabled after being seen: their fields are read at each raycast.
TEST(UiHitNodes, GroupsAndMasksAreReadAsTheyAreNow) {
  Stand t;
  auto* group = t.button->addComponent<CanvasGroup>();
  auto* mask = t.frame->addComponent<RectMask2D>();
  using Names = std::vector<std::string>;
  EXPECT_EQ(t.hits(), (Names{"button", "panel"}));
  group->blocksRaycasts = false;
  EXPECT_EQ(t.hits(), (Names{"panel"}));
  mask->setEnabled(false);
  EXPECT_EQ(t.hits(), (Names{"spill", "panel"}));
  group->setEnabled(false);
  EXPECT_EQ(t.hits(), (Names{"button", "spill", "panel"}));
}

// A rectangle's size comes down its parents: a stretched leaf under a stretched, inset middle under
// a 400 x 200 box in the screen's middle (800 x 600) is 300 x 100, and follows the box when it is
// resized between two raycasts.
TEST(UiHitNodes, AStretchedRectangleIsHitWithinTheSizeItsParentsGiveIt) {
  UiScene s;
  RectTransform* box = s.rect("box", nullptr);
  box->setSizeDelta({400, 200});
  RectTransform* mid = s.rect("mid", &box->gameObject(), true);
  mid->setSizeDelta({-100, -100});
  RectTransform* leaf = s.rect("leaf", &mid->gameObject(), true);
  leaf->gameObject().addComponent<Image>();
  auto hit = [&](glm::vec2 at) {
    const std::vector<RaycastResult> r = UiSystem::ensure(s.world).raycastAll(at);
    return !r.empty() && r.front().gameObject.get() == &leaf->gameObject();
  };
  struct Probe {
    glm::vec2 at;
    bool inside;
  };
  for (const Probe& p : {Probe{{400, 300}, true}, Probe{{260, 300}, true}, Probe{{240, 300}, false},
                         Probe{{400, 345}, true}, Probe{{400, 355}, false}, Probe{{545, 255}, true}})
    EXPECT_EQ(hit(p.at), p.inside) << p.at.x << ", " << p.at.y;
  box->setSizeDelta({200, 200});  // the leaf is 100 x 100 now
  for (const Probe& p : {Probe{{440, 300}, true}, Probe{{460, 300}, false}, Probe{{400, 345}, true},
                         Probe{{400, 355}, false}})
    EXPECT_EQ(hit(p.at), p.inside) << "resized: " << p.at.x << ", " << p.at.y;
}

}  // namespace
}  // namespace engine::ui
