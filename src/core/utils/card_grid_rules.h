#pragma once

// Grids of square cards: one column below the first width, two below the second, four from
// there on (there are never three).
int cardGridColumns(int width, int firstBreak = 500, int secondBreak = 900);
// The height of a cell of that width: 1.1 times as high as wide, the card square inside.
int cardCellHeight(int cellWidth);
