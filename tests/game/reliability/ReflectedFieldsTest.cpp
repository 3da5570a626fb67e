// Every reflected field of every registered component type reaches a member of its own: setting it
// changes what it reads and nothing else. Two names bound to one member, or a name bound to the
// member of another field, show here; a set/read round trip alone cannot see either.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "Scripts/Game/BackPackStore.h"
#include "Scripts/Game/Heart.h"
#include "Scripts/Game/SaveWarning.h"
#include "Scripts/Scenes/TaskController.h"

namespace {

using Json = nlohmann::json;

// A value of the same shape that differs from `v`, or null when the shape has no simple change.
Json Changed(const Json& v) {
  if (v.is_boolean()) return !v.get<bool>();
  if (v.is_number_integer()) return v.get<int64_t>() + 3;
  if (v.is_number_float()) return v.get<double>() + 0.25;
  if (v.is_string()) return v.get<std::string>() + "x";
  if (v.is_array() && v.size() >= 2 && v.size() <= 4) {
    Json out = Json::array();
    for (const Json& e : v) {
      if (!e.is_number()) return nullptr;
      out.push_back(e.get<double>() + 0.25 * double(out.size() + 1));
    }
    return out;
  }
  return nullptr;
}

bool Near(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) < 1e-3;
  if (a.is_array() && b.is_array() && a.size() == b.size()) {
    for (size_t i = 0; i < a.size(); ++i) {
      if (!Near(a[i], b[i])) return false;
    }
    return true;
  }
  return a == b;
}

// Fields that are properties with a documented effect on others.
bool Coupled(const std::string& field, const std::string& other) {
  static const std::set<std::pair<std::string, std::string>> kCoupled = {
      {"NavMeshAgent.destination", "hasPath"},
  };
  return kCoupled.count({field, other}) > 0;
}

TEST(ReflectedFields, eachField_should_changeOnlyItself) {
  int checked = 0;
  for (const cc::TypeInfo* type : cc::TypeRegistry::Instance().All()) {
    if (!type->create) continue;
    std::set<std::string> names;
    for (const cc::TypeInfo* t : type->Chain()) {
      for (const auto& f : t->fields) names.insert(f.name);
    }
    for (const std::string& field : names) {
      cc::World world;
      cc::Component* c = world.CreateObject("O").AddComponent(type->name);
      ASSERT_NE(c, nullptr) << type->name;
      const Json before = cc::ComponentToJson(*c);
      const Json value = Changed(before[field]);
      if (value.is_null()) continue;
      cc::ReadContext ctx;
      if (!cc::SetField(*c, field, value, ctx)) continue;  // a field that takes only some values
      const Json after = cc::ComponentToJson(*c);
      // A read-only field (state shown to tools, such as isPlaying) ignores the set.
      if (Near(after[field], before[field])) continue;
      EXPECT_TRUE(Near(after[field], value)) << type->name << "." << field << " reads " << after[field].dump();
      for (const std::string& other : names) {
        if (other == field || Coupled(type->name + "." + field, other)) continue;
        EXPECT_TRUE(Near(after[other], before[other]))
            << "setting " << type->name << "." << field << " changed " << other << ": " << before[other].dump()
            << " -> " << after[other].dump();
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 50) << "too few fields checked to mean anything";
}

// Reference fields, checked against the members they must fill.
TEST(ReflectedFields, referenceFields_should_fillTheirOwnMembers) {
  cc::World world;
  cc::SceneObject& target = world.CreateObject("Target");
  auto* text = target.AddComponent<cc::ui::Text>();
  cc::ReadContext ctx;
  const Json ref = target.Id().Packed();

  auto* task = world.CreateObject("Task").AddComponent<TaskController>();
  ASSERT_TRUE(cc::SetField(*task, "_TextStart", ref, ctx)) << ::testing::PrintToString(ctx.errors);
  EXPECT_EQ(task->_TextStart.Get(), text);
  auto* heart = world.CreateObject("Heart").AddComponent<Heart>();
  ASSERT_TRUE(cc::SetField(*heart, "_TextHeart", ref, ctx));
  EXPECT_EQ(heart->_TextHeart.Get(), text);
  auto* sign = world.CreateObject("Sign").AddComponent<SaveWarning>();
  ASSERT_TRUE(cc::SetField(*sign, "_Icon", ref, ctx));
  EXPECT_EQ(sign->_Icon.Get(), &target);
}

}  // namespace
