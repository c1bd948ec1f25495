#pragma once

#include "guides/PictureWindow.h"

class QLabel;
class QStatusBar;
class StretchedPicture;

// The connection guide "Cihaz Bağlantısı": a picture of how the two-line and the four-line device
// are wired, placed at the left top of the screen with a width that follows its height.
class TForm2 : public PictureWindow {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    StretchedPicture* const Image3;
    QStatusBar* const StatusBar1;

    void FormShow(QObject* Sender) override;
    void Image3Click(QObject* Sender);

    // The placement with width, for a primary display of the given height.
    void placeWithWidth(int screenHeight);

private:
    void pictureClicked() override;

    QLabel* m_simplePanel;
};

extern TForm2* Form2;
