// The 4:3 fit of the picture into the terminal's cells or pixels.
#include "host/terminal/picture_layout.h"

#include <algorithm>
#include <cstdint>

namespace host {

namespace {
int AtLeastOne(int v) { return v < 1 ? 1 : v; }
}  // namespace

CellRect FitPicture(int columns, int rows, int cellWidth, int cellHeight) {
  columns = AtLeastOne(columns);
  rows = AtLeastOne(rows);
  if (cellWidth < 1 || cellHeight < 1) {
    cellWidth = 1;
    cellHeight = 2;
  }
  const int64_t w = cellWidth, h = cellHeight;
  // c cells wide and r rows high is c*w by r*h; 4:3 means r = 3*c*w / (4*h).
  int64_t widest = 4 * int64_t{rows} * h / (3 * w);
  int64_t c = std::clamp<int64_t>(widest, 1, columns);
  int64_t r = (6 * c * w + 4 * h) / (8 * h);  // rounded
  r = std::clamp<int64_t>(r, 1, rows);
  CellRect rect;
  rect.columns = static_cast<int>(c);
  rect.rows = static_cast<int>(r);
  rect.column = (columns - rect.columns) / 2;
  rect.row = (rows - rect.rows) / 2;
  return rect;
}

PixelFit FitImage(int columns, int rows, int cellWidth, int cellHeight) {
  columns = AtLeastOne(columns);
  rows = AtLeastOne(rows);
  cellWidth = AtLeastOne(cellWidth);
  cellHeight = AtLeastOne(cellHeight);
  const int64_t areaW = int64_t{columns} * cellWidth, areaH = int64_t{rows} * cellHeight;
  int64_t width = std::min(areaW, areaH * 4 / 3);
  int64_t height = std::clamp<int64_t>((width * 3 + 2) / 4, 1, areaH);
  width = std::max<int64_t>(width, 1);
  PixelFit fit;
  fit.width = static_cast<int>(width);
  fit.height = static_cast<int>(height);
  fit.cells.columns = static_cast<int>(std::min<int64_t>((width + cellWidth - 1) / cellWidth, columns));
  fit.cells.rows = static_cast<int>(std::min<int64_t>((height + cellHeight - 1) / cellHeight, rows));
  fit.cells.column = (columns - fit.cells.columns) / 2;
  fit.cells.row = (rows - fit.cells.rows) / 2;
  return fit;
}

}  // namespace host
