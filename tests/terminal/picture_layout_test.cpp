// Tests of the picture's place on the terminal: 4:3 kept, centred, inside the
// screen for every size down to one cell.
#include "host/terminal/picture_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace host {
namespace {

struct FitCase {
  int columns, rows;
  CellRect expected;
};

class FitsCells : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitsCells, AtFourToThreeCentred) {
  const FitCase& c = GetParam();
  EXPECT_EQ(FitPicture(c.columns, c.rows), c.expected) << c.columns << "x" << c.rows;
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, FitsCells,
    ::testing::Values(FitCase{80, 24, {8, 0, 64, 24}},      // height-bound: 64 columns are 24 rows
                      FitCase{200, 60, {20, 0, 160, 60}},   // height-bound
                      FitCase{100, 40, {0, 1, 100, 38}},    // width-bound: 37.5 rows round to 38
                      FitCase{80, 30, {0, 0, 80, 30}},      // exactly 4:3
                      FitCase{1, 1, {0, 0, 1, 1}},          // never less than one cell
                      FitCase{1000, 10, {487, 0, 26, 10}},  // very wide
                      FitCase{10, 100, {0, 48, 10, 4}},     // very tall
                      FitCase{2, 1, {0, 0, 2, 1}},
                      FitCase{0, 0, {0, 0, 1, 1}}));  // a terminal that reports nothing

TEST(FitPicture, UsesTheCellShapeWhenKnown) {
  // Square cells: 4:3 in cells.
  EXPECT_EQ(FitPicture(80, 24, 10, 10), (CellRect{24, 0, 32, 24}));
  // 10 x 20 pixel cells behave like the default 1:2.
  EXPECT_EQ(FitPicture(80, 24, 10, 20), FitPicture(80, 24));
}

TEST(FitPicture, StaysInsideTheScreenForEverySmallSize) {
  for (int columns = 1; columns <= 64; ++columns) {
    for (int rows = 1; rows <= 64; ++rows) {
      CellRect r = FitPicture(columns, rows);
      ASSERT_GE(r.columns, 1);
      ASSERT_GE(r.rows, 1);
      ASSERT_GE(r.column, 0);
      ASSERT_GE(r.row, 0);
      ASSERT_LE(r.column + r.columns, columns) << columns << "x" << rows;
      ASSERT_LE(r.row + r.rows, rows) << columns << "x" << rows;
      // Centred: the margins differ by at most one cell.
      ASSERT_LE(std::abs((columns - r.column - r.columns) - r.column), 1);
      ASSERT_LE(std::abs((rows - r.row - r.rows) - r.row), 1);
    }
  }
}

TEST(FitImage, FitsPixelsAndCoversWholeCells) {
  // 80 x 23 cells of 8 x 16 pixels: 640 x 368 pixels; 4:3 is bound by the height.
  PixelFit fit = FitImage(80, 23, 8, 16);
  EXPECT_EQ(fit.width, 490);
  EXPECT_EQ(fit.height, 368);
  EXPECT_EQ(fit.cells, (CellRect{9, 0, 62, 23}));
  // Width-bound.
  fit = FitImage(40, 40, 8, 16);
  EXPECT_EQ(fit.width, 320);
  EXPECT_EQ(fit.height, 240);
  EXPECT_EQ(fit.cells, (CellRect{0, 12, 40, 15}));
}

TEST(FitImage, NeverEmptyNeverLargerThanTheScreen) {
  PixelFit fit = FitImage(1, 1, 1, 1);
  EXPECT_GE(fit.width, 1);
  EXPECT_GE(fit.height, 1);
  EXPECT_LE(fit.cells.columns, 1);
  EXPECT_LE(fit.cells.rows, 1);
  fit = FitImage(0, 0, 0, 0);
  EXPECT_GE(fit.width, 1);
  EXPECT_GE(fit.height, 1);
}

}  // namespace
}  // namespace host
