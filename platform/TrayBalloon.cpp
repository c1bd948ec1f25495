#include "platform/TrayBalloon.h"

#include "platform/WindowAccessible.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int IconSize = 18;
constexpr int Gap = 4;

QLabel* plainTextLabel() {
    auto* label = new QLabel;
    // Title and body come from outside (a caller's number): never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TrayBalloon::TrayBalloon()
    : QFrame(nullptr, Qt::ToolTip)
    , m_icon(plainTextLabel())
    , m_title(plainTextLabel())
    , m_body(plainTextLabel())
    , m_timeout(new QTimer(this)) {
    windowaccessible::install();
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xff, 0xff, 0xe1));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);

    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_icon->setFixedSize(IconSize, IconSize);

    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_icon, 0, 0);
    layout->addWidget(m_title, 0, 1);
    layout->addWidget(m_body, 1, 0, 1, 2);

    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, &QWidget::hide);
}

void TrayBalloon::showNotice(const QIcon& icon, const QString& title, const QString& body,
                             int milliseconds, const QRect& anchor) {
    hide();
    m_icon->setPixmap(icon.pixmap(IconSize, IconSize));
    m_icon->setVisible(!icon.isNull());
    m_title->setText(title);
    m_body->setText(body);
    fitBody();
    adjustSize();
    placeBeside(anchor);
    m_timeout->stop();
    m_timeout->setInterval(std::max(milliseconds, 0));
    if (milliseconds > 0)
        m_timeout->start();
    show();
}

void TrayBalloon::prepare(const QIcon& icon) {
    icon.pixmap(IconSize, IconSize);
    winId();
}

QString TrayBalloon::title() const {
    return m_title->text();
}

QString TrayBalloon::body() const {
    return m_body->text();
}

int TrayBalloon::timeout() const {
    return m_timeout->interval();
}

void TrayBalloon::mousePressEvent(QMouseEvent*) {
    m_timeout->stop();
    hide();
}

void TrayBalloon::fitBody() {
    // One line where it fits; a body wider than a third of the screen wraps at that width.
    m_body->setWordWrap(false);
    m_body->setMinimumSize(0, 0);
    m_body->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int limit = screen ? screen->availableGeometry().width() / 3 : 0;
    if (limit > 0 && m_body->sizeHint().width() > limit) {
        m_body->setWordWrap(true);
        m_body->setFixedSize(limit, m_body->heightForWidth(limit));
    }
}

void TrayBalloon::placeBeside(const QRect& anchor) {
    const QScreen* screen = anchor.isValid() ? QGuiApplication::screenAt(anchor.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QPoint place;
    if (!anchor.isValid()) {
        place = area.bottomRight() - QPoint(width() + Gap, height() + Gap);
    } else {
        // Over the icon when it sits in the lower half of the screen (a bottom panel), under it
        // otherwise; right edges lined up.
        const bool above = anchor.center().y() > area.center().y();
        place = {anchor.right() - width() + 1,
                 above ? anchor.top() - height() - Gap : anchor.bottom() + 1 + Gap};
    }
    place.setX(
        std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - width() + 1)));
    place.setY(
        std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() - height() + 1)));
    move(place);
}

#include "moc_TrayBalloon.cpp"
