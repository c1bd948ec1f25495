#pragma once

#include <functional>

class QWidget;

// What a window does not need for its first frame waits until that frame is on the screen.
namespace firstframe {

// Runs step once on the event loop, right after window's first frame: Qt paints a window and
// flushes it to the screen in one pass of the event loop, so a call queued from the first paint
// event comes after that flush. A window that is not painted soon after it is shown (left on
// another workspace, say) still has step run within a quarter of a second.
void afterFirstFrame(QWidget& window, std::function<void()> step);

} // namespace firstframe
