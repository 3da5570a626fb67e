// The backpack text: writer, defensive reader, and the round trip through the store.
#include "RegistryFixture.h"

#include "Scripts/Game/BackPackStore.h"

namespace registry_test {
namespace {

// Holds only the two values the stored text carries, so parsed lists can be compared without the
// other ItemsClass fields and a mismatch prints in the stored form, such as 4:2.
struct Entry {
  int id;
  int cols;
  friend bool operator==(const Entry&, const Entry&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Entry& e) { return os << e.id << ":" << e.cols; }
};

// Keeps the list order and neither sorts nor merges, so a comparison of the result also catches
// entries that were reordered or doubled.
std::vector<Entry> Entries(const std::vector<ItemsClass>& items) {
  std::vector<Entry> out;
  for (const ItemsClass& i : items) out.push_back({i.ID, i.Cols});
  return out;
}

struct ParseCase {
  const char* name;
  const char* text;
  std::vector<Entry> expected;
  bool warns;  // a malformed piece was skipped
};

class BackPackParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(BackPackParse, storedText_should_yieldEveryReadableEntry) {
  const ParseCase& c = GetParam();
  ::testing::internal::CaptureStderr();
  const std::vector<ItemsClass> items = BackPackStore::Parse(c.text);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Entries(items), c.expected);
  // Any output on stderr while Parse ran counts as a warning. A case with warns set to false
  // therefore demands complete silence, even when its entries come out right.
  EXPECT_EQ(!err.empty(), c.warns) << err;
  for (const ItemsClass& i : items) {
    EXPECT_TRUE(i.Prefab.empty() && i.Name.empty() && i.Type.empty()) << "backpack entries carry only ID and Cols";
  }
}

// A bad piece is dropped alone and its neighbours survive: "0:1;x:1;4:2;" gives 0:1 and 4:2. The
// final separator leaves no empty piece to complain about, but two separators in a row do. The
// largest 32-bit value 2147483647 is read, while 99999999999 does not fit and drops its entry
// instead of being clamped.
INSTANTIATE_TEST_SUITE_P(
    Texts, BackPackParse,
    ::testing::Values(
        ParseCase{"Empty", "", {}, false},
        ParseCase{"One", "1:2;", {{1, 2}}, false},
        ParseCase{"ZeroCountStays", "0:1;4:0;", {{0, 1}, {4, 0}}, false},
        ParseCase{"LargeNumbers", "10:2147483647;", {{10, 2147483647}}, false},
        // The last entry without its ";" is kept.
        ParseCase{"NoFinalSeparator", "0:1;4:2", {{0, 1}, {4, 2}}, false},
        ParseCase{"NotANumber", "x:1;", {}, true},
        ParseCase{"NoCount", "1:;", {}, true},
        ParseCase{"NoColon", "12;3:4;", {{3, 4}}, true},
        ParseCase{"ThreeParts", "1:2:3;", {}, true},
        ParseCase{"Negative", "-1:5;", {}, true},
        ParseCase{"Spaces", " 1:2;3 :4;", {}, true},
        ParseCase{"Overflow", "1:99999999999;", {}, true},
        ParseCase{"EmptyPieceInside", "0:1;;4:2;", {{0, 1}, {4, 2}}, true},
        ParseCase{"BadAmongGood", "0:1;x:1;4:2;", {{0, 1}, {4, 2}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The IDs run 0, 4, 1 to show that the writer does not sort, and the zero count shows that used-up
// entries are still written.
TEST(BackPackFormat, entries_should_eachEndWithSeparatorInListOrder) {
  std::vector<ItemsClass> items(3);
  items[0].ID = 0, items[0].Cols = 1;
  items[1].ID = 4, items[1].Cols = 2;
  items[2].ID = 1, items[2].Cols = 0;
  EXPECT_EQ(BackPackStore::Format(items), "0:1;4:2;1:0;");
  EXPECT_EQ(BackPackStore::Format({}), "");
}

// Restoring and writing straight back reproduces the stored text exactly.
class BackPackRoundTrip : public RegistryTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BackPackRoundTrip, restoreThenSave_should_storeTheSameText) {
  Store().SetString("_BackPack", GetParam());
  BackPackStore::_LoadBackPack();
  ASSERT_TRUE(ObjectsGL::_BackPack.has_value());
  // Without this overwrite a save that did nothing would pass, because the store would still hold
  // the original text.
  Store().SetString("_BackPack", "overwritten");
  BackPackStore::_SaveBackPack();
  // The fallback tells an absent key from a stored empty text, which is the first of the
  // parameters.
  EXPECT_EQ(Store().GetString("_BackPack", "missing"), GetParam());
}

// Each non-empty text ends with a separator, as the writer produces it. "0:1;4:2" would be read
// just as well but come back with a semicolon added.
INSTANTIATE_TEST_SUITE_P(WriterForms, BackPackRoundTrip,
                         ::testing::Values("", "1:2;", "0:1;4:0;", "0:1;4:2;", "4:3;0:1;2:1;1:0;3:12;"));

using BackPackStoreTest = RegistryTest;

TEST_F(BackPackStoreTest, missingKey_should_restoreAnEmptyNewList) {
  // Two leftover entries show that loading replaces the list even when the key is absent.
  ObjectsGL::_BackPack = std::vector<ItemsClass>(2);
  BackPackStore::_LoadBackPack();
  ASSERT_TRUE(ObjectsGL::_BackPack.has_value());
  EXPECT_TRUE(ObjectsGL::_BackPack->empty());
}

// An unset list is not the same as an empty one: the empty list is saved as an empty text, the
// unset one must not touch the key.
TEST_F(BackPackStoreTest, saveWithoutBackPack_should_leaveTheStoreAlone) {
  Store().SetString("_BackPack", "3:1;");
  BackPackStore::_SaveBackPack();
  EXPECT_EQ(Store().GetString("_BackPack"), "3:1;");
}

TEST_F(BackPackStoreTest, saveAfterChange_should_storeNewCounts) {
  Store().SetString("_BackPack", "0:1;4:3;");
  BackPackStore::_LoadBackPack();
  (*ObjectsGL::_BackPack)[1].Cols -= 1;  // one hamburger eaten
  // Until this call the new count, 3 - 1 = 2 for ID 4, exists only in memory.
  BackPackStore::_SaveBackPack();
  EXPECT_EQ(Store().GetString("_BackPack"), "0:1;4:2;");
}

}  // namespace
}  // namespace registry_test
