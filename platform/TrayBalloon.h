#pragma once

#include <QFrame>
#include <QIcon>
#include <QRect>
#include <QString>

class QLabel;
class QTimer;

// The balloon notice beside the tray icon: an icon, a bold title and the body. Title and body are
// shown as plain text whatever they hold. A click or the time-out closes it.
class TrayBalloon : public QFrame {
    Q_OBJECT
public:
    TrayBalloon();

    // Shows the notice next to anchor (the tray icon's place on the screen; an empty anchor puts
    // it in the screen's lower right corner), replacing what it showed before. Closes by itself
    // after milliseconds, if more than zero.
    void showNotice(const QIcon& icon, const QString& title, const QString& body, int milliseconds,
                    const QRect& anchor);

    // Loads the icon's picture and makes the window, still hidden, so that the first notice
    // shows without waiting for them.
    void prepare(const QIcon& icon);

    QString title() const;
    QString body() const;
    // How long the notice shown stays, 0 when it stays until clicked.
    int timeout() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void fitBody();
    void placeBeside(const QRect& anchor);

    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_body;
    QTimer* m_timeout;
};
