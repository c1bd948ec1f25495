#include "platform/IconRead.h"

#include <QGuiApplication>
#include <QtTest>

// An icon whose file is read on a thread is the icon QIcon makes of the same file.
class IconReadTest : public QObject {
    Q_OBJECT
private slots:
    void sameIconAsQIcon_data();
    void sameIconAsQIcon();
};

void IconReadTest::sameIconAsQIcon_data() {
    QTest::addColumn<QString>("file");
    // Images of three sizes, each in two or three colour depths.
    QTest::newRow("application icon") << QStringLiteral(":/resources/application-icon.ico");
    QTest::newRow("window icon") << QStringLiteral(":/resources/window-icon.ico");
    // One 16-colour image.
    QTest::newRow("guide icon") << QStringLiteral(":/resources/guide-icon.ico");
    QTest::newRow("no such file") << QStringLiteral(":/resources/none.ico");
}

void IconReadTest::sameIconAsQIcon() {
    QFETCH(QString, file);
    const QIcon expected(file);
    const QIcon icon = IconRead(file).icon();
    QCOMPARE(icon.availableSizes(), expected.availableSizes());
    for (const QSize& size : expected.availableSizes())
        QCOMPARE(icon.pixmap(size).toImage(), expected.pixmap(size).toImage());
}

QTEST_MAIN(IconReadTest)
#include "tst_platform_iconread.moc"
