#pragma once

#include <QWidget>

class OuterGeometry;
class QStatusBar;
class StretchedPicture;

// The recommended settings "Önerilen ayar": a picture of the recommended Windows power settings,
// placed anew at the left top of the screen each time it is shown or its picture is clicked,
// keeping the width the user gave it. Closing it only hides it.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    StretchedPicture* w_ayar;
    QStatusBar* StatusBar1;

    void FormShow(QObject* Sender);
    void w_ayarClick(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar Key);

    // The placement without width, for a primary display of the given height.
    void placeWithoutWidth(int screenHeight);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    OuterGeometry* m_outer;
};

extern TForm3* Form3;
