#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>

// A notice through the desktop's notification service (org.freedesktop.Notifications on the
// session bus), for desktops whose panel embeds no tray icons. Each notice replaces the one
// before it.
class DesktopNotice : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotice(QObject* parent = nullptr);

    // Asks the service to show title and body (plain text) for milliseconds, with the named
    // icon of the desktop's theme. Returns whether a service is there to ask.
    bool show(const QString& iconName, const QString& title, const QString& body, int milliseconds);
    // Removes the notice shown, if any.
    void close();

    // The arguments of Notify. For a service that reads markup in the body (bodyMarkup) the body
    // is escaped, so that it shows as plain text all the same.
    static QVariantList notifyArguments(const QString& iconName, const QString& title,
                                        const QString& body, int milliseconds, uint replacesId,
                                        bool bodyMarkup);

private:
    bool serviceReadsMarkup();

    std::optional<bool> m_bodyMarkup;
    // The service's number for the notice shown last; 0 when there is none.
    uint m_shownId = 0;
};
