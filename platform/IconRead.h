#pragma once

#include "platform/SideThread.h"

#include <QIcon>
#include <QImage>
#include <QString>

#include <vector>

// Reads an icon file's images on a thread of its own, while the caller does something else:
// finding and loading the image format's plugin, decompressing the file and decoding its images
// take more than a millisecond, and none of it needs the GUI thread. icon() waits for them and
// makes the icon on the calling thread, the GUI thread, which alone may make pixmaps. The icon is
// the one QIcon(file) makes of an icon file (.ico): one image of each size, of several of one size
// the one that had the most colours in the file. A file that cannot be read gives an icon of no
// image. Without a thread to spare the images are read in icon().
class IconRead {
public:
    explicit IconRead(const QString& file);

    QIcon icon();

private:
    void read();

    QString m_file;
    std::vector<QImage> m_images;
    bool m_read = false;
    // Last: it starts reading as it is made.
    SideThread m_reading;
};
