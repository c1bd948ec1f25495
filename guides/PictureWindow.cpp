#include "guides/PictureWindow.h"

#include "guides/ClickBinding.h"
#include "guides/StretchedPicture.h"
#include "platform/DesignScale.h"
#include "platform/DispatchGuard.h"
#include "platform/OuterGeometry.h"
#include "platform/WindowAccessible.h"

#include <QIcon>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

PictureWindow::PictureWindow(const QString& caption, const QString& iconFile,
                             const QString& pictureFile, int statusBarHeight, QWidget* parent)
    : QWidget(parent)
    , m_picture(new StretchedPicture(pictureFile, this))
    , m_statusBar(new QStatusBar(this))
    , m_outer(new OuterGeometry(*this)) {
    windowaccessible::install();
    setWindowTitle(caption);
    setWindowIcon(QIcon(iconFile));
    setFont(designscale::designFont(QStringLiteral("MS Sans Serif"), -13));
    setAttribute(Qt::WA_QuitOnClose, false);

    m_statusBar->setFixedHeight(designscale::scaled(statusBarHeight));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_picture, 1);
    layout->addWidget(m_statusBar);

    bindClick(*m_picture, [this] { dispatch::guarded([this] { pictureClicked(); }); });
}

void PictureWindow::FormKeyPress(QObject*, QChar Key) {
    if (Key == QChar(27))
        close();
}

void PictureWindow::showEvent(QShowEvent* event) {
    // Only a window that goes from hidden to shown; un-minimising is not a showing.
    if (!event->spontaneous())
        dispatch::guarded([this] { FormShow(this); });
    QWidget::showEvent(event);
}

void PictureWindow::keyPressEvent(QKeyEvent* event) {
    // No control of this window takes the keyboard focus, so every character typed into it
    // arrives here first.
    const QString typed = event->text();
    for (const QChar key : typed)
        dispatch::guarded([this, key] { FormKeyPress(this, key); });
    QWidget::keyPressEvent(event);
}
