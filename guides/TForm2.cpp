#include "guides/TForm2.h"

#include "guides/GuidePlacement.h"
#include "guides/StretchedPicture.h"

#include <QLabel>
#include <QStatusBar>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent)
    : PictureWindow(QStringLiteral("Cihaz Bağlantısı"),
                    QStringLiteral(":/resources/guide-icon.ico"),
                    QStringLiteral(":/resources/connection-guide.jpg"), 30, parent)
    , Image3(m_picture)
    , StatusBar1(m_statusBar)
    , m_simplePanel(new QLabel(QStringLiteral("    Caller ID Cihazı Bağlantı Şekli"))) {
    m_simplePanel->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(m_simplePanel, 1);
}

TForm2::~TForm2() {
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::FormShow(QObject* Sender) {
    Image3Click(Sender);
}

void TForm2::Image3Click(QObject*) {
    placeWithWidth(guideplacement::primaryScreenHeight());
}

void TForm2::placeWithWidth(int screenHeight) {
    guideplacement::place(*m_outer, screenHeight, guideplacement::Width::FromHeight);
}

void TForm2::pictureClicked() {
    Image3Click(Image3);
}
