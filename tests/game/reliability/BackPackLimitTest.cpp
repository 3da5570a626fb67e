// A stored backpack far beyond anything the game writes: bounded memory, bounded messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Scripts/Game/BackPackStore.h"

namespace {

// Counts newline characters, so a last line without one is not counted.
size_t Lines(const std::string& log) { return size_t(std::count(log.begin(), log.end(), '\n')); }

struct HugeCase {
  const char* name;
  std::string text;
  size_t entries;       // entries read
  const char* message;  // in the one warning
  // gtest finds this overload by argument lookup and prints the short name instead of a text of up
  // to ten megabytes.
  friend void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }
};

class HugeBackPack : public ::testing::TestWithParam<HugeCase> {};

TEST_P(HugeBackPack, reader_should_stopAtThePieceLimitWithOneLine) {
  const HugeCase& c = GetParam();
  ::testing::internal::CaptureStderr();
  const std::vector<ItemsClass> items = BackPackStore::Parse(c.text);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(items.size(), c.entries);
  // The bound does not grow with the input: a reader that logged once per bad piece would print
  // 1000 lines for ManyBadPieces.
  EXPECT_LE(Lines(log), 2u) << log.substr(0, 400);
  EXPECT_NE(log.find(c.message), std::string::npos) << log.substr(0, 400);
}

std::string Repeat(const std::string& piece, size_t times) {
  std::string s;
  s.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) s += piece;
  return s;
}

// Bad and empty pieces use up the limit as well. In ManyBadPieces the 1000 "x" pieces spend it, so
// the valid "3:4" after them is not read and 0 entries are expected. SomeBadPieces has 200 pieces,
// half of them good, which gives 100 entries and 100 skipped.
INSTANTIATE_TEST_SUITE_P(
    Texts, HugeBackPack,
    ::testing::Values(HugeCase{"TenMegabytesOfPieces", Repeat("1:2;", 2'500'000), BackPackStore::kMaxPieces, "more than 1000 pieces"},
                      HugeCase{"AMegabyteOfSeparators", std::string(1'000'000, ';'), 0, "more than 1000 pieces"},
                      HugeCase{"ManyBadPieces", Repeat("x;", 1000) + "3:4;", 0, "skipped 1000 piece(s)"},
                      HugeCase{"SomeBadPieces", Repeat("1:2;x;", 100), 100, "skipped 100 piece(s)"}),
    [](const auto& info) { return std::string(info.param.name); });

// At the limit exactly, nothing is cut and nothing is said.
TEST(HugeBackPack, textAtThePieceLimit_should_readWhole) {
  ::testing::internal::CaptureStderr();
  // The text ends in a separator, so this also checks that the empty rest after it does not count
  // as one piece too many.
  const auto items = BackPackStore::Parse(Repeat("1:2;", BackPackStore::kMaxPieces));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(items.size(), BackPackStore::kMaxPieces);
}

}  // namespace
