// The repository's traffic content: six cars each with its own look and everything the code
// reaches on them, the delivery car's name, the shared sensor clear of the longest car, and the
// driving controls' and door icon's buttons under the names the binding table presses.
#include <gtest/gtest.h>

#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/KeyBindings.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Bots/CarRigidBody.h"
#include "Scripts/Bots/CarWheels.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/CanvasCarControll.h"
#include "Scripts/FPSController/HandCarDoor.h"

namespace traffic_test {
namespace {

// Each test instantiates templates into a world of its own and runs no frame of it, so the checks
// see the objects as instantiation leaves them, before any update could change a field.
class TrafficContentTest : public ::testing::Test {
 protected:
  // Root and cache are static, so they outlast a single test. Clearing the cache after setting the
  // root keeps a template loaded earlier, perhaps from another root, from standing in for the one
  // in the source tree.
  void SetUp() override {
    cc::Content::SetRoot(CC_SOURCE_CONTENT_DIR);
    cc::Content::ClearCache();
  }
  // The expectations here don't end the test, so a null can come back; callers assert on the
  // result before they use it. front() is reached only when the error list has an entry, because
  // the streamed message is evaluated only on failure.
  cc::SceneObject* Make(const std::string& path) {
    cc::SceneObject* o = cc::Content::Instantiate(world, path);
    EXPECT_NE(o, nullptr) << path;
    EXPECT_TRUE(cc::Content::LastErrors().empty()) << path << ": " << cc::Content::LastErrors().front();
    return o;
  }
  cc::World world;
};

TEST_F(TrafficContentTest, everyCarTemplate_should_carryWhatTheCodeReachesAndLookItsOwn) {
  // One entry a car: three colour channels, width and length. Two cars count as alike only when
  // all five numbers are equal, so a shared colour is fine if the size differs.
  std::set<std::vector<float>> looks;
  float longest = 0.0f;
  for (int n : Catalogue::Templates::CarNumbers) {
    SCOPED_TRACE(n);
    cc::SceneObject* o = Make(Catalogue::Templates::Car(n));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Tag(), "Car");
    Car* car = o->GetComponent<Car>();
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->_NavMeshAgent.Get(), nullptr);
    EXPECT_EQ(car->_NavMeshAgent->areaMask, cc::NavAreas::Mask("Road"));
    ASSERT_NE(car->_AudioSource.Get(), nullptr);
    EXPECT_EQ(car->_AudioSource->clipName, "engine");
    EXPECT_TRUE(car->_AudioSource->loop);
    EXPECT_TRUE(car->_Lock);
    EXPECT_EQ(car->_Lifes, 100);
    auto* body = o->GetComponent<cc::BoxCollider>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isTrigger);
    // Carried out of the loop for the sensor check at the end, which needs the maximum over all
    // the cars.
    longest = std::max(longest, body->size.z);
    // The underside is the centre less half the height: a centre at 0.8 with a height of 1.0 puts
    // it at 0.3, which passes.
    EXPECT_GE(body->center.y - body->size.y * 0.5f, 0.2f);  // clear of kerbs
    CarWheels* wheels = o->GetComponent<CarWheels>();
    ASSERT_NE(wheels, nullptr);
    // A wheel's centre must sit one radius above its parent's origin: with a radius of 0.35 and a
    // local y of 0.35 the tyre's lowest point is at 0.
    for (const cc::ObjectRef* w : {&wheels->wheelFL, &wheels->wheelFR, &wheels->wheelRL, &wheels->wheelRR}) {
      ASSERT_NE(w->Get(), nullptr);
      EXPECT_NEAR((*w)->GetTransform().LocalPosition().y, wheels->wheelRadius, 1e-4f);  // on the ground
    }
    // The look: the body's colour and size make it its own.
    cc::SceneObject* model = wheels->model.Get();
    ASSERT_NE(model, nullptr);
    const cc::Transform* shell = model->GetTransform().Find("Body");
    ASSERT_NE(shell, nullptr);
    const auto* paint = shell->Object().GetComponent<cc::MeshRenderer>();
    looks.insert({paint->color.r, paint->color.g, paint->color.b, paint->size.x, paint->size.z});
    for (const char* part : {"Cabin", "HeadlightL", "HeadlightR", "TaillightL", "TaillightR"})
      EXPECT_NE(model->GetTransform().Find(part), nullptr) << part;
  }
  // The set drops duplicates, so the sizes match only if no two cars gave the same five numbers.
  EXPECT_EQ(looks.size(), Catalogue::Templates::CarNumbers.size());

  cc::SceneObject* delivery = Make(std::string(Catalogue::Templates::Car43));
  ASSERT_NE(delivery, nullptr);
  EXPECT_EQ(delivery->GetComponent<Car>()->_Name, Catalogue::Cars::Car43);

  // The sensor's box lies ahead of the longest car, so no car ever senses itself.
  cc::SceneObject* sensor = Make(std::string(Catalogue::Templates::CarRigidBody));
  ASSERT_NE(sensor, nullptr);
  EXPECT_NE(sensor->GetComponent<CarRigidBody>(), nullptr);
  ASSERT_NE(sensor->GetComponent<cc::Rigidbody>(), nullptr);
  EXPECT_TRUE(sensor->GetComponent<cc::Rigidbody>()->isKinematic);
  auto* box = sensor->GetComponent<cc::BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isTrigger);
  // Near face of the sensor against the front of the longest body, taken as centred on its origin.
  // A body 4.6 long ends at 2.3, so the sensor has to begin beyond 2.6.
  EXPECT_GT(box->center.z - box->size.z * 0.5f, longest * 0.5f + 0.3f);
}

TEST_F(TrafficContentTest, drivingControlsAndDoorIcon_should_offerTheButtonsTheBindingTablePresses) {
  cc::SceneObject* controls = Make(std::string(Catalogue::Templates::CanvasCarControll));
  ASSERT_NE(controls, nullptr);
  EXPECT_NE(controls->GetComponent<CanvasCarControll>(), nullptr);
  cc::SceneObject* door = Make(std::string(Catalogue::Templates::HandCarDoor));
  ASSERT_NE(door, nullptr);
  EXPECT_NE(door->GetComponent<HandCarDoor>(), nullptr);
  int driving = 0;
  // Runs from the binding table to the templates, so renaming a button on one side alone fails
  // here. The door icon is a template of its own; the other buttons are looked up by name under
  // the controls.
  for (const cc::KeyBinding& b : cc::KeyBindings()) {
    if (b.mode != "Driving" || b.button == "ButtonSetup") continue;
    ++driving;
    SCOPED_TRACE(b.action);
    cc::SceneObject* o = b.button == "HandCarDoor" ? door : nullptr;
    if (!o) {
      if (cc::Transform* t = controls->GetTransform().Find(b.button)) o = &t->Object();
    }
    ASSERT_NE(o, nullptr) << b.button;
    auto* button = o->GetComponent<cc::ui::Button>();
    ASSERT_NE(button, nullptr);
    // A handler on either event is enough, since some buttons may act while held and others on
    // release.
    EXPECT_FALSE(button->onPress.empty() && button->onClick.empty());
  }
  // Without this count the loop could pass by checking nothing, for instance if the mode's name
  // changed and no binding matched.
  EXPECT_EQ(driving, 5);
  cc::SceneObject* camera = Make(std::string(Catalogue::Templates::CameraCar));
  ASSERT_NE(camera, nullptr);
}

}  // namespace
}  // namespace traffic_test
