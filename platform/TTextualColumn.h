#pragma once

#include <QString>

// One text column of a TGridView: its header caption, its design width (the width it is given
// before the grid scales the columns to fill its client width) and its display position.
struct TTextualColumn {
    QString caption;
    int width = 0;
    int position = 0;
};
