// Where the 320 x 200 picture goes on a terminal: the largest 4:3 area that
// fits the cell grid, centred. Arithmetic only; nothing is drawn here.
#pragma once

namespace host {

// A block of cells, 0-based from the top left of the screen.
struct CellRect {
  int column = 0;
  int row = 0;
  int columns = 0;
  int rows = 0;
  bool operator==(const CellRect&) const = default;
};

// The picture's cells for a terminal of columns x rows whose cells are
// cellWidth:cellHeight in shape (1:2 when the pixel size is unknown). At
// least one cell, never more than the terminal.
CellRect FitPicture(int columns, int rows, int cellWidth = 1, int cellHeight = 2);

// An image drawn in pixels (sixel): its size and the cells it covers.
struct PixelFit {
  CellRect cells;
  int width = 0;  // pixels
  int height = 0;
  bool operator==(const PixelFit&) const = default;
};
PixelFit FitImage(int columns, int rows, int cellWidth, int cellHeight);

}  // namespace host
