#include "guides/TForm3.h"

#include "guides/GuidePlacement.h"
#include "guides/StretchedPicture.h"
#include "platform/DesignScale.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent)
    : PictureWindow(QStringLiteral("Önerilen ayar"),
                    QStringLiteral(":/resources/application-icon.ico"),
                    QStringLiteral(":/resources/recommended-settings.jpg"), 19, parent)
    , w_ayar(m_picture)
    , StatusBar1(m_statusBar) {
    // Every showing replaces all of the design bounds but the width.
    resize(designscale::scaled(QSize(945, 675)));
}

TForm3::~TForm3() {
    if (Form3 == this)
        Form3 = nullptr;
}

void TForm3::FormShow(QObject* Sender) {
    w_ayarClick(Sender);
}

void TForm3::w_ayarClick(QObject*) {
    placeWithoutWidth(guideplacement::primaryScreenHeight());
}

void TForm3::placeWithoutWidth(int screenHeight) {
    guideplacement::place(*m_outer, screenHeight, guideplacement::Width::Kept);
}

void TForm3::pictureClicked() {
    w_ayarClick(w_ayar);
}
