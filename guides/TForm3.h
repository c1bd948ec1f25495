#pragma once

#include "guides/PictureWindow.h"

class QStatusBar;
class StretchedPicture;

// The recommended settings "Önerilen ayar": a picture of the recommended Windows power settings,
// placed at the left top of the screen, keeping the width the user gave it.
class TForm3 : public PictureWindow {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    StretchedPicture* const w_ayar;
    QStatusBar* const StatusBar1;

    void FormShow(QObject* Sender) override;
    void w_ayarClick(QObject* Sender);

    // The placement without width, for a primary display of the given height.
    void placeWithoutWidth(int screenHeight);

private:
    void pictureClicked() override;
};

extern TForm3* Form3;
