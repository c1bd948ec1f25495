#include "guides/TForm3.h"

#include "guides/ClickBinding.h"
#include "guides/GuidePlacement.h"
#include "guides/OuterGeometry.h"
#include "guides/StretchedPicture.h"
#include "platform/DesignScale.h"
#include "platform/DispatchGuard.h"

#include <QIcon>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent)
    : QWidget(parent)
    , w_ayar(new StretchedPicture(QStringLiteral(":/resources/recommended-settings.jpg"), this))
    , StatusBar1(new QStatusBar(this))
    , m_outer(new OuterGeometry(*this)) {
    setWindowTitle(QStringLiteral("Önerilen ayar"));
    setWindowIcon(QIcon(QStringLiteral(":/resources/application-icon.ico")));
    setFont(designscale::designFont(QStringLiteral("MS Sans Serif"), -13));
    // Closing hides the window; it lives until the program ends and never keeps it running.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Every showing replaces all of the design bounds but the width.
    resize(designscale::scaled(QSize(945, 675)));

    StatusBar1->setFixedHeight(designscale::scaled(19));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(w_ayar, 1);
    layout->addWidget(StatusBar1);

    bindClick(*w_ayar, [this] { dispatch::guarded([this] { w_ayarClick(w_ayar); }); });
}

void TForm3::FormShow(QObject* Sender) {
    w_ayarClick(Sender);
}

void TForm3::w_ayarClick(QObject*) {
    placeWithoutWidth(guideplacement::primaryScreenHeight());
}

void TForm3::FormKeyPress(QObject*, QChar Key) {
    if (Key == QChar(27))
        close();
}

void TForm3::placeWithoutWidth(int screenHeight) {
    guideplacement::place(*m_outer, screenHeight, guideplacement::Width::Kept);
}

void TForm3::showEvent(QShowEvent* event) {
    // Only a window that goes from hidden to shown; un-minimising is not a showing.
    if (!event->spontaneous())
        dispatch::guarded([this] { FormShow(this); });
    QWidget::showEvent(event);
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    // No control of this window takes the keyboard focus, so every character typed into it
    // arrives here first.
    const QString typed = event->text();
    for (const QChar key : typed)
        dispatch::guarded([this, key] { FormKeyPress(this, key); });
    QWidget::keyPressEvent(event);
}
