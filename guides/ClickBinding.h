#pragma once

#include <functional>

class QWidget;

// Calls the handler when the left button goes down and comes up again over the widget, which is
// what the user means by a click, for widgets that have no click of their own (a picture, a label).
void bindClick(QWidget& widget, std::function<void()> handler);
