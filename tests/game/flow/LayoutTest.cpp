// Every screen laid out for 16:9, wider phones, a 4:3 tablet and the extremes from a 9:21 portrait
// phone to a 32:9 monitor: buttons big enough for a thumb, inside the screen and apart from each
// other; texts inside the screen; HUD pieces apart. Templates go on a canvas set up as the map's.
#include "FlowFixture.h"

#include <fstream>

#include "engine/content/Resources.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "Scripts/Game/Message.h"

namespace flow_test {
namespace {

struct Screen {
  const char* name;
  const char* scene;                   // a scene to open, or null for templates on an empty canvas
  std::vector<const char*> templates;  // instantiated under the canvas
  std::vector<const char*> apart;      // objects whose rects must not overlap (beside the buttons)
};

struct LayoutCase {
  Screen screen;
  cc::Vec2 pixels;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.screen.name << " at " << c.pixels.x << "x" << c.pixels.y;
}

constexpr float kMinButtonHeight = 120.0f;  // canvas units, a thumb

// The map scene's UI root canvas settings (scale matching, minimum size), from its content.
void ApplyMapCanvasSettings(cc::ui::Canvas& canvas) {
  std::ifstream in(cc::Content::Root() + "/scenes/Map0.json");
  const cc::Json scene = cc::Json::parse(in, nullptr, false);
  ASSERT_FALSE(scene.is_discarded());
  for (const cc::Json& o : scene["objects"]) {
    if (o.value("name", "") != "Canvas") continue;
    for (const cc::Json& c : o["components"]) {
      if (c.value("type", "") != "Canvas") continue;
      cc::ReadContext ctx;
      for (const auto& [key, value] : c.items()) {
        if (key == "type") continue;
        EXPECT_TRUE(cc::SetField(canvas, key, value, ctx)) << key;
      }
      return;
    }
  }
  ADD_FAILURE() << "Map0 has no root Canvas";
}

class LayoutTest : public FlowTest, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  void Build(const Screen& s) {
    cc::Config::Set("probe-url", "http://127.0.0.1:1/");
    if (s.scene) {
      Open(s.scene);
    } else {
      ASSERT_TRUE(W().LoadSceneImmediately("Map0"));  // an empty scene
      cc::ui::Canvas* canvas = W().CreateObject("Canvas").AddComponent<cc::ui::Canvas>();
      ApplyMapCanvasSettings(*canvas);
    }
    ObjectsGL::_Canvas = Get("Canvas");
    for (const char* t : s.templates) {
      cc::SceneObject* o = cc::Instantiate(t, Get("Canvas"));
      ASSERT_NE(o, nullptr) << t;
      if (Message* popup = o->GetComponent<Message>()) popup->_TimeLeft = 1000.0f;  // outlives the reveal wait
    }
    Step();
    // Reveal what waits to be shown (menu body, win buttons).
    Wait(5.1);
    for (const char* hidden : {"PodMenu", "PodPanel"})
      for (cc::SceneObject* o : W().FindAllByName(hidden, true)) o->SetActive(true);
    W().GetSystem<cc::ui::UISystem>().UpdateLayout();
  }
  static bool Inside(const cc::ui::Rect& r, cc::Vec2 size) {
    const float e = 0.5f;
    return r.min.x >= -e && r.min.y >= -e && r.max.x <= size.x + e && r.max.y <= size.y + e;
  }
  static bool Overlap(const cc::ui::Rect& a, const cc::ui::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  }
};

TEST_P(LayoutTest, screen_should_fitWithThumbSizedButtonsApart) {
  const LayoutCase& c = GetParam();
  W().GetSystem<cc::ui::UISystem>().SetScreenSize(c.pixels);
  Build(c.screen);
  cc::ui::Canvas* canvas = Get("Canvas")->GetComponent<cc::ui::Canvas>();
  const cc::Vec2 size = canvas->CanvasSize();

  struct Piece {
    std::string name;
    cc::SceneObject* object;
    cc::ui::Rect rect;
  };
  std::vector<Piece> apart;
  for (cc::ui::Button* b : W().FindObjectsOfType<cc::ui::Button>()) {
    const cc::ui::Rect r = b->GetComponent<cc::ui::RectTransform>()->CanvasRect();
    const std::string name = b->Object().Name();
    EXPECT_GE(r.Size().y, kMinButtonHeight) << name;
    EXPECT_GE(r.Size().x, kMinButtonHeight) << name;
    EXPECT_TRUE(Inside(r, size)) << name << " leaves the screen";
    apart.push_back({name, &b->Object(), r});
  }
  for (cc::ui::Text* t : W().FindObjectsOfType<cc::ui::Text>()) {
    const cc::ui::Rect r = t->GetComponent<cc::ui::RectTransform>()->CanvasRect();
    EXPECT_TRUE(Inside(r, size)) << t->Object().Name() << " (" << t->text << ") leaves the screen";
  }
  for (const char* name : c.screen.apart) {
    cc::SceneObject* o = Get(name);
    ASSERT_NE(o, nullptr);
    apart.push_back({name, o, o->GetComponent<cc::ui::RectTransform>()->CanvasRect()});
  }
  // A container and what it holds overlap by design; everything else must not.
  auto nested = [](const Piece& a, const Piece& b) {
    return a.object->GetTransform().IsChildOf(b.object->GetTransform()) ||
           b.object->GetTransform().IsChildOf(a.object->GetTransform());
  };
  for (size_t i = 0; i < apart.size(); ++i) {
    for (size_t j = i + 1; j < apart.size(); ++j) {
      if (nested(apart[i], apart[j])) continue;
      EXPECT_FALSE(Overlap(apart[i].rect, apart[j].rect)) << apart[i].name << " overlaps " << apart[j].name;
    }
  }
}

const Screen kScreens[] = {
    {"Consent", "Policy", {}, {}},
    {"Menu", "Main", {}, {"TextVersion", "Logo"}},
    {"Story", "Task", {}, {"Story"}},
    {"Settings", nullptr, {"UI/PanelSetup"}, {"TextIntSens"}},
    {"Death", nullptr, {"UI/PanelDead"}, {"TextOstalos", "TextIntLifes"}},
    {"Win", nullptr, {"UI/PanelWin"}, {"Emblem"}},
    {"HudWithMessage", nullptr, {"UI/HudMap", "UI/Message"}, {"Heart", "FPS", "Message"}},
    {"HudWithPhone", nullptr, {"UI/HudMap", "UI/MessagePhone"}, {"Heart", "FPS", "MessagePhone"}},
};

const cc::Vec2 kShapes[] = {{1920, 1080}, {1280, 720}, {2340, 1080}, {2400, 1080}, {1440, 1080},
                            {720, 1280},  {1080, 2520}, {2560, 720}, {3840, 1080}, {1280, 1024}};

std::vector<LayoutCase> Cases() {
  std::vector<LayoutCase> out;
  for (const Screen& s : kScreens)
    for (cc::Vec2 p : kShapes) out.push_back({s, p});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest, ::testing::ValuesIn(Cases()), [](const auto& info) {
  return std::string(info.param.screen.name) + "_" + std::to_string(int(info.param.pixels.x)) + "x" +
         std::to_string(int(info.param.pixels.y));
});

}  // namespace
}  // namespace flow_test
