#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class DesktopNotice;
class QSystemTrayIcon;
class TrayBalloon;

// A notification-area icon: a popup menu on the right button only, no tooltip, and balloon
// notices. Title and body always reach the user as plain text. Where no tray embeds the icon, the
// notices go through the desktop's notification service. The icon in the notification area is
// made when it is first made visible: making it asks the session bus for a tray service.
class TCoolTrayIcon : public QObject {
    Q_OBJECT
public:
    enum BalloonIcon { bitNone = 0, bitInfo = 1, bitWarning = 2, bitError = 3 };

    explicit TCoolTrayIcon(QObject* parent = nullptr);
    ~TCoolTrayIcon() override;

    void setIcon(const QIcon& icon);
    void setPopupMenu(QMenu* menu);
    void setIconVisible(bool visible);
    bool isIconVisible() const;

    // Removes any balloon shown, then shows title (cut to 63 characters) and body (cut to 255) for
    // seconds × 1000 ms. An empty body only removes the balloon. Returns whether it was asked for.
    bool ShowBalloonHint(const QString& title, const QString& body, BalloonIcon icon, int seconds);
    // Makes ahead what the first balloon with this icon would otherwise make when it is asked
    // for: the icon from the desktop's theme (whose index is read at the first look-up) and the
    // balloon's window.
    void prepareBalloon(BalloonIcon icon);

    struct BalloonRequest {
        QString title;
        QString body;
        BalloonIcon icon;
        int milliseconds;
    };
    // A seam for tests: while set, balloon requests (cut to length; an empty body is a removal)
    // go here instead of to the notification area.
    using BalloonSink = std::function<void(const BalloonRequest&)>;
    static void setBalloonSink(BalloonSink sink);

private:
    void activated(int reason);

    QIcon m_picture;
    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
    TrayBalloon* m_balloon;
    DesktopNotice* m_notice;
};
