#pragma once

#include <QIcon>

#include <functional>

// An icon that is made only when something first asks about it (its sizes, a pixmap, a paint),
// and then answers as the icon made would. For an icon a window builds but seldom shows, whose
// making costs at start-up: the menu bar's overflow button reads its icon from files whose
// lookup loads the GIF and JPEG format plugins and libjpeg.
QIcon deferredIcon(std::function<QIcon()> make);
