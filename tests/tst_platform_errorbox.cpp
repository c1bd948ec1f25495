#include "platform/StartupErrorBox.h"

#include <QtTest>

namespace {

const QString Title = QStringLiteral("Caller ID Test");

} // namespace

class StartupErrorBoxTest : public QObject {
    Q_OBJECT
private slots:
    void errorBoxShowsPlainText_data();
    void errorBoxShowsPlainText();
};

// The box echoes the device setting and a script's text: markup is shown as written, and what is
// too long for a box is cut, saying so.
void StartupErrorBoxTest::errorBoxShowsPlainText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    const QString image = "Class not registered: CALLERID_DEVICE=<img src=/usr/share/x.png>";
    QTest::newRow("image") << image << image;
    const QString heading = "s.txt:1: unknown verb '<h1>ring</h1>'";
    QTest::newRow("heading") << heading << heading;
    const QString cut = "\n\n(İletinin tamamı standart hata çıktısında: %1 karakter.)";
    const QString megabyte(1 << 20, u'x');
    QTest::newRow("a megabyte") << megabyte
                                << megabyte.left(application::BoxCharacters) + "…" +
                                       cut.arg(megabyte.size());
    const QString lines = QStringLiteral("satır\n").repeated(1000);
    QTest::newRow("a thousand lines")
        << lines << lines.left(application::BoxLines * 6 - 1) + "…" + cut.arg(lines.size());
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(u'\0') + "b" << QStringLiteral("a\u2400b");
    const QString fits = QStringLiteral("satır\n").repeated(application::BoxLines);
    QTest::newRow("just fits") << fits << fits;
}

void StartupErrorBoxTest::errorBoxShowsPlainText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    const auto box = application::startupErrorBox(Title, message);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), shown);
    QCOMPARE(box->windowTitle(), Title);
}

QTEST_MAIN(StartupErrorBoxTest)
#include "tst_platform_errorbox.moc"
