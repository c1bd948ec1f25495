#include "platform/TCoolTrayIcon.h"

#include "platform/DesktopNotice.h"
#include "platform/TrayBalloon.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

namespace {

constexpr int TitleLength = 63;
constexpr int BodyLength = 255;

TCoolTrayIcon::BalloonSink& balloonSink() {
    static TCoolTrayIcon::BalloonSink sink;
    return sink;
}

QIcon balloonIcon(TCoolTrayIcon::BalloonIcon icon) {
    switch (icon) {
    case TCoolTrayIcon::bitInfo:
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
    case TCoolTrayIcon::bitWarning:
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    case TCoolTrayIcon::bitError:
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
    case TCoolTrayIcon::bitNone:
        break;
    }
    return {};
}

// The same pictures by their names in the desktop's icon theme.
QString noticeIconName(TCoolTrayIcon::BalloonIcon icon) {
    switch (icon) {
    case TCoolTrayIcon::bitInfo:
        return QStringLiteral("dialog-information");
    case TCoolTrayIcon::bitWarning:
        return QStringLiteral("dialog-warning");
    case TCoolTrayIcon::bitError:
        return QStringLiteral("dialog-error");
    case TCoolTrayIcon::bitNone:
        break;
    }
    return {};
}

} // namespace

TCoolTrayIcon::TCoolTrayIcon(QObject* parent)
    : QObject(parent)
    , m_balloon(new TrayBalloon)
    , m_notice(new DesktopNotice(this)) {}

TCoolTrayIcon::~TCoolTrayIcon() {
    delete m_balloon;
}

void TCoolTrayIcon::setIcon(const QIcon& icon) {
    m_picture = icon;
    if (m_icon)
        m_icon->setIcon(icon);
}

void TCoolTrayIcon::setPopupMenu(QMenu* menu) {
    m_menu = menu;
}

void TCoolTrayIcon::setIconVisible(bool visible) {
    if (!m_icon && !visible)
        return;
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(m_picture, this);
        // The menu is not handed to QSystemTrayIcon: some trays open a context menu on the left
        // button too. Only the right button (the Context activation) opens it here.
        connect(m_icon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) { activated(reason); });
    }
    m_icon->setVisible(visible);
}

bool TCoolTrayIcon::isIconVisible() const {
    return m_icon && m_icon->isVisible();
}

bool TCoolTrayIcon::ShowBalloonHint(const QString& title, const QString& body, BalloonIcon icon,
                                    int seconds) {
    const BalloonRequest request{title.left(TitleLength), body.left(BodyLength), icon,
                                 seconds * 1000};
    if (balloonSink()) {
        balloonSink()(request);
        return !request.body.isEmpty();
    }
    m_balloon->hide();
    // An empty body asks only for the removal, as the Windows notification area takes it.
    if (request.body.isEmpty()) {
        m_notice->close();
        return false;
    }
    if (!isIconVisible())
        return false;
    // Without a tray that embeds the icon there is nothing to put a balloon beside: the desktop's
    // notification service shows the notice instead.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return m_notice->show(noticeIconName(request.icon), request.title, request.body,
                              request.milliseconds);
    // Our own balloon rather than QSystemTrayIcon::showMessage: where Qt hands the message to
    // a desktop notification service, the body may be read as markup.
    m_balloon->showNotice(balloonIcon(request.icon), request.title, request.body,
                          request.milliseconds, m_icon->geometry());
    return true;
}

void TCoolTrayIcon::prepareBalloon(BalloonIcon icon) {
    if (!balloonSink())
        m_balloon->prepare(balloonIcon(icon));
}

void TCoolTrayIcon::setBalloonSink(BalloonSink sink) {
    balloonSink() = std::move(sink);
}

void TCoolTrayIcon::activated(int reason) {
    if (reason == QSystemTrayIcon::Context && m_menu)
        m_menu->popup(QCursor::pos());
}

#include "moc_TCoolTrayIcon.cpp"
