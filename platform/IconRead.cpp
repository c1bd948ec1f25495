#include "platform/IconRead.h"

#include <QImageReader>
#include <QPixmap>

#include <algorithm>

namespace {

// How many bits a pixel of the image had in the icon file; decoded, every image has 32. Qt's icon
// file reader notes it, and QIcon keeps the image of each size that had the most.
int depthInFile(const QImage& image) {
    const QString depth = image.text(QStringLiteral("_q_icoOrigDepth"));
    return depth.isEmpty() ? 32 : depth.toInt();
}

} // namespace

IconRead::IconRead(const QString& file)
    : m_file(file)
    , m_reading([this] { read(); }) {}

void IconRead::read() {
    m_read = true;
    QImageReader reader(m_file);
    do {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        const auto sameSize = std::find_if(m_images.begin(), m_images.end(), [&](const QImage& i) {
            return i.size() == image.size();
        });
        if (sameSize == m_images.end())
            m_images.push_back(image);
        else if (depthInFile(image) > depthInFile(*sameSize))
            *sameSize = image;
    } while (reader.jumpToNextImage());
}

QIcon IconRead::icon() {
    m_reading.wait();
    if (!m_read)
        read();
    QIcon icon;
    for (const QImage& image : m_images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}
