#pragma once

#include <QImage>
#include <QWidget>

// A picture scaled to fill the widget exactly, without keeping its proportions. It asks for no
// size of its own, so the window around it can be given any size.
class StretchedPicture : public QWidget {
    Q_OBJECT
public:
    explicit StretchedPicture(const QString& fileName, QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
