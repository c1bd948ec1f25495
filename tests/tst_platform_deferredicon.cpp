#include "platform/DeferredIcon.h"
#include "platform/DesktopStyle.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A two-size icon, red at 16 and blue at 32, for a deferred icon to make.
QIcon twoSizeIcon() {
    QIcon icon;
    QPixmap small(16, 16);
    small.fill(Qt::red);
    QPixmap large(32, 32);
    large.fill(Qt::blue);
    icon.addPixmap(small);
    icon.addPixmap(large);
    return icon;
}

QImage painted(const QIcon& icon, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    return image;
}

using Question = std::function<QVariant(const QIcon&)>;

} // namespace

// An icon made only when first asked about, then answering as the icon made; the menu bar's
// overflow icon is one.
class DeferredIconTest : public QObject {
    Q_OBJECT
private slots:
    void madeOnceWhenFirstAsked_data();
    void madeOnceWhenFirstAsked();
    void menuBarOverflowIconIsTheStylesOwn();
};

void DeferredIconTest::madeOnceWhenFirstAsked_data() {
    QTest::addColumn<Question>("question");
    QTest::newRow("sizes") << Question(
        [](const QIcon& i) { return QVariant::fromValue(i.availableSizes()); });
    QTest::newRow("pixmap") << Question(
        [](const QIcon& i) { return QVariant(i.pixmap(32).toImage()); });
    QTest::newRow("pixmap at scale 2") << Question(
        [](const QIcon& i) { return QVariant(i.pixmap(QSize(16, 16), 2.0).toImage()); });
    QTest::newRow("actual size") << Question(
        [](const QIcon& i) { return QVariant(i.actualSize(QSize(64, 64))); });
    QTest::newRow("null") << Question([](const QIcon& i) { return QVariant(i.isNull()); });
    QTest::newRow("paint") << Question([](const QIcon& i) {
        return QVariant(painted(i, {20, 20}));
    });
}

void DeferredIconTest::madeOnceWhenFirstAsked() {
    QFETCH(Question, question);
    int made = 0;
    const QIcon deferred = deferredIcon([&made] {
        ++made;
        return twoSizeIcon();
    });
    const QIcon copy = deferred;
    QCOMPARE(made, 0);
    QCOMPARE(question(deferred), question(twoSizeIcon()));
    QCOMPARE(made, 1);
    // A copy shares the icon made, and a detached one too.
    QCOMPARE(question(copy), question(twoSizeIcon()));
    QIcon detached = deferred;
    detached.detach();
    QCOMPARE(question(detached), question(twoSizeIcon()));
    QCOMPARE(made, 1);
}

void DeferredIconTest::menuBarOverflowIconIsTheStylesOwn() {
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    DesktopStyle::install();
    QMenuBar menuBar;
    auto* overflow = menuBar.findChild<QToolButton*>();
    QVERIFY(overflow);
    const QIcon expected =
        plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &menuBar);
    QVERIFY(!expected.isNull());
    QCOMPARE(overflow->icon().availableSizes(), expected.availableSizes());
    for (const QSize& size : expected.availableSizes())
        QCOMPARE(overflow->icon().pixmap(size).toImage(), expected.pixmap(size).toImage());
}

QTEST_MAIN(DeferredIconTest)
#include "tst_platform_deferredicon.moc"
