#include "platform/CodePage.h"

#include <QtTest>

// Windows-1254: what it holds travels unchanged, every other character becomes one '?'.
class CodePageTest : public QObject {
    Q_OBJECT
private slots:
    void convertsToTheSingleByteCodePage_data();
    void convertsToTheSingleByteCodePage();
    void readsTheSingleByteCodePageBack();
};

void CodePageTest::convertsToTheSingleByteCodePage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("asShown");

    QTest::newRow("empty") << "" << QByteArray() << "";
    QTest::newRow("ASCII unchanged")
        << "+90 (212) 555-01 23 #*" << QByteArray("+90 (212) 555-01 23 #*")
        << "+90 (212) 555-01 23 #*";
    QTest::newRow("Turkish small letters")
        << "ğüşıöç" << QByteArray("\xF0\xFC\xFE\xFD\xF6\xE7") << "ğüşıöç";
    QTest::newRow("Turkish capital letters")
        << "ĞÜŞİÖÇ" << QByteArray("\xD0\xDC\xDE\xDD\xD6\xC7") << "ĞÜŞİÖÇ";
    QTest::newRow("other letters of the code page") << "€éâ" << QByteArray("\x80\xE9\xE2") << "€éâ";
    QTest::newRow("Greek") << "αβγ" << QByteArray("???") << "???";
    QTest::newRow("Cyrillic between digits") << "1Жж2" << QByteArray("1??2") << "1??2";
    QTest::newRow("CJK") << "電話" << QByteArray("??") << "??";
    QTest::newRow("emoji outside the BMP is one character") << QString::fromUtf8("a\xF0\x9F\x93\x9E"
                                                                                 "b")
                                                            << QByteArray("a?b") << "a?b";
    QTest::newRow("mixed") << "Çağrı: Ω7" << QByteArray("\xC7\x61\xF0r\xFD: ?7") << "Çağrı: ?7";
}

void CodePageTest::convertsToTheSingleByteCodePage() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, asShown);
    QCOMPARE(codepage::toAnsi(text), bytes);
    QCOMPARE(codepage::fromAnsi(bytes), asShown);
    QCOMPARE(codepage::throughAnsi(text), asShown);
}

void CodePageTest::readsTheSingleByteCodePageBack() {
    // Every byte the code page defines reads back as one character and converts to that byte.
    for (int byte = 1; byte < 256; ++byte) {
        const QByteArray single(1, static_cast<char>(byte));
        const QString character = codepage::fromAnsi(single);
        QCOMPARE(character.size(), 1);
        if (character != u"?")
            QCOMPARE(codepage::toAnsi(character), single);
    }
}

QTEST_GUILESS_MAIN(CodePageTest)
#include "tst_platform_codepage.moc"
