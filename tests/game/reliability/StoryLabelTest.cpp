// The story screen takes its labels from the text table. The table is filled with markers first,
// so a label left at its content text ("Start") cannot pass for a set one.
#include "game/flow/FlowFixture.h"

namespace flow_test {
namespace {

using StoryLabelTest = FlowTest;

TEST_F(StoryLabelTest, storyLabels_should_comeFromTheTextTable) {
  ASSERT_GT(Perevod::_T.size(), 20u);
  Perevod::_T[12] = "marker-12";
  Perevod::_T[20] = "marker-20";
  Open("Task");
  EXPECT_EQ(TextAt("ButtonStart", "Text"), "marker-12");
  EXPECT_EQ(TextAt("Story", "Text"), "marker-20");
}

}  // namespace
}  // namespace flow_test
