#include "platform/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call(const QString& method) {
    return QDBusMessage::createMethodCall(Service, Path, Interface, method);
}

// What markup gives meaning to; quotes are left as they are, since a service that parses only
// the tags it knows would show an entity for them.
QString escapedMarkup(QString text) {
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    return text;
}

} // namespace

DesktopNotice::DesktopNotice(QObject* parent)
    : QObject(parent) {}

QVariantList DesktopNotice::notifyArguments(const QString& iconName, const QString& title,
                                            const QString& body, int milliseconds, uint replacesId,
                                            bool bodyMarkup) {
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("callerid-test"));
    return {QStringLiteral("Caller ID Test"),        replacesId,    iconName, title,
            bodyMarkup ? escapedMarkup(body) : body, QStringList(), hints,    milliseconds};
}

bool DesktopNotice::show(const QString& iconName, const QString& title, const QString& body,
                         int milliseconds) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(Service))
        return false;
    QDBusMessage notify = call(QStringLiteral("Notify"));
    notify.setArguments(
        notifyArguments(iconName, title, body, milliseconds, m_shownId, serviceReadsMarkup()));
    // Asked without waiting: the answer, the notice's number, comes back through the event loop.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isValid())
            m_shownId = reply.value();
        w->deleteLater();
    });
    return true;
}

bool DesktopNotice::serviceReadsMarkup() {
    if (!m_bodyMarkup) {
        // Asked once; a service that does not answer within a second is taken to read none.
        constexpr int TimeoutMs = 1000;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            call(QStringLiteral("GetCapabilities")), QDBus::Block, TimeoutMs);
        const QStringList capabilities = reply.arguments().value(0).toStringList();
        m_bodyMarkup = capabilities.contains(QStringLiteral("body-markup"));
    }
    return *m_bodyMarkup;
}

void DesktopNotice::close() {
    if (m_shownId == 0)
        return;
    QDBusMessage closing = call(QStringLiteral("CloseNotification"));
    closing.setArguments({std::exchange(m_shownId, 0u)});
    QDBusConnection::sessionBus().asyncCall(closing);
}
