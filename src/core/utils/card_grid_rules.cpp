/*
 * Turns widths into column counts and cell heights; a width exactly on a break gets the wider
 * layout.
 */
#include "core/utils/card_grid_rules.h"

#include <cmath>

int cardGridColumns(int width, int firstBreak, int secondBreak) {
    if (width < firstBreak)
        return 1;
    if (width < secondBreak)
        return 2;
    return 4;
}

int cardCellHeight(int cellWidth) {
    return int(std::lround(cellWidth * 1.1));
}
