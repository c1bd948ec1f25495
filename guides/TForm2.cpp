#include "guides/TForm2.h"

#include "guides/ClickBinding.h"
#include "guides/GuidePlacement.h"
#include "guides/OuterGeometry.h"
#include "guides/StretchedPicture.h"
#include "platform/DesignScale.h"
#include "platform/DispatchGuard.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent)
    : QWidget(parent)
    , Image3(new StretchedPicture(QStringLiteral(":/resources/connection-guide.jpg"), this))
    , StatusBar1(new QStatusBar(this))
    , m_outer(new OuterGeometry(*this))
    , m_simplePanel(new QLabel(QStringLiteral("    Caller ID Cihazı Bağlantı Şekli"))) {
    setWindowTitle(QStringLiteral("Cihaz Bağlantısı"));
    setWindowIcon(QIcon(QStringLiteral(":/resources/guide-icon.ico")));
    setFont(designscale::designFont(QStringLiteral("MS Sans Serif"), -13));
    // Closing hides the window; it lives until the program ends and never keeps it running.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_simplePanel->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(m_simplePanel, 1);
    StatusBar1->setFixedHeight(designscale::scaled(30));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Image3, 1);
    layout->addWidget(StatusBar1);

    bindClick(*Image3, [this] { dispatch::guarded([this] { Image3Click(Image3); }); });
}

void TForm2::FormShow(QObject* Sender) {
    Image3Click(Sender);
}

void TForm2::Image3Click(QObject*) {
    placeWithWidth(guideplacement::primaryScreenHeight());
}

void TForm2::FormKeyPress(QObject*, QChar Key) {
    if (Key == QChar(27))
        close();
}

void TForm2::placeWithWidth(int screenHeight) {
    guideplacement::place(*m_outer, screenHeight, guideplacement::Width::FromHeight);
}

void TForm2::showEvent(QShowEvent* event) {
    // Only a window that goes from hidden to shown; un-minimising is not a showing.
    if (!event->spontaneous())
        dispatch::guarded([this] { FormShow(this); });
    QWidget::showEvent(event);
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // No control of this window takes the keyboard focus, so every character typed into it
    // arrives here first.
    const QString typed = event->text();
    for (const QChar key : typed)
        dispatch::guarded([this, key] { FormKeyPress(this, key); });
    QWidget::keyPressEvent(event);
}
