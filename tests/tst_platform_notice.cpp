#include "platform/DesktopNotice.h"

#include <QStringList>
#include <QVariantMap>
#include <QtTest>

class DesktopNoticeTest : public QObject {
    Q_OBJECT
private slots:
    void bodyShowsAsPlainText_data();
    void bodyShowsAsPlainText();
    void replacesTheNoticeBefore();
};

void DesktopNoticeTest::bodyShowsAsPlainText_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("bodyMarkup");
    QTest::addColumn<QString>("sent");
    QTest::newRow("number") << "0212 555 12 34" << true << "0212 555 12 34";
    QTest::newRow("tags, markup service") << "<b>5551</b>" << true << "&lt;b&gt;5551&lt;/b&gt;";
    QTest::newRow("entity, markup service") << "A&amp;B \"x\"" << true << "A&amp;amp;B \"x\"";
    QTest::newRow("tags, plain service") << "<b>5551</b> & co" << false << "<b>5551</b> & co";
}

void DesktopNoticeTest::bodyShowsAsPlainText() {
    QFETCH(QString, body);
    QFETCH(bool, bodyMarkup);
    QFETCH(QString, sent);
    const QVariantList arguments =
        DesktopNotice::notifyArguments(QStringLiteral("dialog-information"),
                                       QStringLiteral("Çağrı: 1 <i>"), body, 10000, 0, bodyMarkup);
    QCOMPARE(arguments.size(), 8);
    QCOMPARE(arguments[0].toString(), QStringLiteral("Caller ID Test"));
    QCOMPARE(arguments[2].toString(), QStringLiteral("dialog-information"));
    // The summary is plain text to every service.
    QCOMPARE(arguments[3].toString(), QStringLiteral("Çağrı: 1 <i>"));
    QCOMPARE(arguments[4].toString(), sent);
    QCOMPARE(arguments[5].toStringList(), QStringList());
    QCOMPARE(arguments[6].toMap().value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("callerid-test"));
    QCOMPARE(arguments[7].toInt(), 10000);
}

void DesktopNoticeTest::replacesTheNoticeBefore() {
    const QVariantList arguments = DesktopNotice::notifyArguments(
        {}, QStringLiteral("Çağrı: 2"), QStringLiteral("5552"), 10000, 41, true);
    QCOMPARE(arguments[1].value<uint>(), 41u);
    QCOMPARE(arguments[1].metaType(), QMetaType::fromType<uint>());
}

QTEST_GUILESS_MAIN(DesktopNoticeTest)
#include "tst_platform_notice.moc"
