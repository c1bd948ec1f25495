#pragma once

#include <QImage>
#include <QWidget>

// A picture scaled to fill the widget exactly, without keeping its proportions. It asks for no
// size of its own, so the window around it can be given any size. The picture is decoded when the
// widget is first shown: a guide that stays hidden costs neither the time nor the memory.
class StretchedPicture : public QWidget {
    Q_OBJECT
public:
    explicit StretchedPicture(const QString& fileName, QWidget* parent = nullptr);

    // Null until the widget has been shown once.
    const QImage& image() const { return m_image; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const QString m_fileName;
    QImage m_image;
};
