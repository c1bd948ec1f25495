#pragma once

class OuterGeometry;

// Where the connection guide and the recommended settings windows go at every showing and at a
// click on their picture. The values are the screen's own pixels (whatever Qt's scale factor) and
// outer measures, not design values.
namespace guideplacement {

enum class Width { FromHeight, Kept };

// Top 10, Left 10, height the screen height - 200; with Width::FromHeight the width becomes 130 %
// of the height in effect (remainder dropped), otherwise the window keeps its width. Then the
// window comes to the front. Nothing keeps it within the screen's width.
void place(OuterGeometry& window, int screenHeight, Width width);

// The height in the screen's own pixels of the primary display.
int primaryScreenHeight();

} // namespace guideplacement
