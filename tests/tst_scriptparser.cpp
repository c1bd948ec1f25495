#include "device/ScriptParser.h"
#include "platform/Exceptions.h"

#include "fixtures/RefusedFiles.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// The scripted device's file format: every verb and escape, and each kind of malformed line.
class ScriptParserTest : public QObject {
    Q_OBJECT

    static QString describe(const ScriptLine& line) {
        static const char* const verbs[] = {"model", "serial", "call", "signal", "fail", "ok"};
        static const char* const operations[] = {"devicemodel", "serial", "start", "property201"};
        QString text = QStringLiteral("%1: %2 %3")
                           .arg(line.lineNumber)
                           .arg(line.ms)
                           .arg(verbs[int(line.verb)]);
        for (const QString& arg : line.args)
            text += " [" + arg + "]";
        if (line.verb == ScriptVerb::Fail || line.verb == ScriptVerb::Ok)
            text += QStringLiteral(" -> %1").arg(operations[int(line.operation)]);
        return text;
    }

private slots:
    void goodScript() {
        const QString text =
            "# a session with every verb\n"
            "\n"
            "0\tmodel\tCID-4L USB\n"
            "0\tserial\tSN\\\\0001\r\n"
            "   # an indented comment\n"
            "  \t \n"
            "250\tsignal\t1\t2\t3\t4\t\t\t\t\n"
            "250\tcall\tSN0001\t2\t0212 555 12 34\t01.02.2024 10:20\ta\\tb\\nc\\rd\n"
            "1000\tfail\tdevicemodel\tCihaz me\\u015Fgul\n"
            "1500\tok\tdevicemodel\n"
            "1500\tfail\tstart\t\n"
            "2000\tfail\tserial\t#not a comment\n"
            "2000\tok\tproperty201\n"
            "3000\tmodel\t\n";
        QStringList lines;
        for (const ScriptLine& line : script::parse(text, "session.txt"))
            lines << describe(line);
        QCOMPARE(lines, (QStringList{
                            "3: 0 model [CID-4L USB]",
                            "4: 0 serial [SN\\0001]",
                            "7: 250 signal [1] [2] [3] [4] [] [] [] []",
                            "8: 250 call [SN0001] [2] [0212 555 12 34] [01.02.2024 10:20] "
                            "[a\tb\nc\rd]",
                            "9: 1000 fail [devicemodel] [Cihaz meşgul] -> devicemodel",
                            "10: 1500 ok [devicemodel] -> devicemodel",
                            "11: 1500 fail [start] [] -> start",
                            "12: 2000 fail [serial] [#not a comment] -> serial",
                            "13: 2000 ok [property201] -> property201",
                            "14: 3000 model []",
                        }));
    }

    void emptyScript() {
        QCOMPARE(script::parse("# nothing but a comment\n\n", "s.txt").size(), 0);
    }

    // Each row's text is put after two good lines and a comment, so that the bad line is line 4.
    void malformedLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        const QString notTime = "zaman tam sayı milisaniye olmalı, '%1' değil";
        QTest::newRow("time not a number") << "soon\tmodel\tX" << notTime.arg("soon");
        QTest::newRow("negative time") << "-5\tmodel\tX" << notTime.arg("-5");
        QTest::newRow("time with a blank") << " 600\tmodel\tX" << notTime.arg(" 600");
        QTest::newRow("time with a fraction") << "600.5\tmodel\tX" << notTime.arg("600.5");
        QTest::newRow("time out of range")
            << "99999999999999999999\tmodel\tX" << notTime.arg("99999999999999999999");
        QTest::newRow("time goes back") << "499\tmodel\tX"
                                        << "499 zamanı bir önceki satırınkinden (500) önce";
        QTest::newRow("time only") << "600"
                                   << "zamandan sonra bir sekme ve bir komut gelmeli";
        QTest::newRow("blanks for a tab") << "600 model X" << notTime.arg("600 model X");
        QTest::newRow("unknown verb") << "600\tring\t1"
                                      << "bilinmeyen komut 'ring'";
        QTest::newRow("verb in capitals") << "600\tModel\tX"
                                          << "bilinmeyen komut 'Model'";
        QTest::newRow("empty verb") << "600\t\tX"
                                    << "bilinmeyen komut ''";
        const QString count = "'%1' %2 bağımsız değişken alır, bu satırda %3 var";
        QTest::newRow("model without argument") << "600\tmodel" << count.arg("model").arg(1).arg(0);
        QTest::newRow("model with two") << "600\tmodel\tA\tB" << count.arg("model").arg(1).arg(2);
        QTest::newRow("serial without argument")
            << "600\tserial" << count.arg("serial").arg(1).arg(0);
        QTest::newRow("call with four")
            << "600\tcall\tS\t1\t123\tt" << count.arg("call").arg(5).arg(4);
        QTest::newRow("call with six")
            << "600\tcall\tS\t1\t123\tt\to\tx" << count.arg("call").arg(5).arg(6);
        QTest::newRow("signal with seven")
            << "600\tsignal\t1\t2\t3\t4\t5\t6\t7" << count.arg("signal").arg(8).arg(7);
        QTest::newRow("fail without message")
            << "600\tfail\tstart" << count.arg("fail").arg(2).arg(1);
        QTest::newRow("ok with message") << "600\tok\tstart\tnow" << count.arg("ok").arg(1).arg(2);
        const QString operation =
            "bilinmeyen işlem '%1' (devicemodel, serial, start ya da property201)";
        QTest::newRow("fail unknown operation") << "600\tfail\tstop\tbusy" << operation.arg("stop");
        QTest::newRow("ok unknown operation") << "600\tok\tStart" << operation.arg("Start");
        QTest::newRow("unknown escape")
            << "600\tmodel\tA\\qB"
            << "'\\q' bir kaçış dizisi değil (\\\\ \\t \\n \\r \\uXXXX)";
        QTest::newRow("lone backslash") << "600\tmodel\tAB\\"
                                        << "bağımsız değişken tek bir ters eğik çizgiyle bitiyor";
        QTest::newRow("short unicode escape") << "600\tmodel\t\\u15F"
                                              << "'\\u' dört onaltılık basamak ister";
        QTest::newRow("unicode escape not hex") << "600\tmodel\t\\u0G41"
                                                << "'\\u' dört onaltılık basamak ister";
        QTest::newRow("unicode escape with sign") << "600\tmodel\t\\u+041"
                                                  << "'\\u' dört onaltılık basamak ister";
    }
    void malformedLine() {
        QFETCH(QString, line);
        QFETCH(QString, message);
        const QString text = "0\tmodel\tCID-4L USB\r\n# comment\n500\tserial\tSN1\n" + line + "\n";
        try {
            script::parse(text, "/tmp/session.txt");
            QFAIL("the script was accepted");
        } catch (const EControlError& e) {
            QCOMPARE(e.message(), "/tmp/session.txt:4: " + message);
        }
    }

    void unreadableFile() {
        try {
            script::readFile("/nonexistent/session.txt");
            QFAIL("a missing file was read");
        } catch (const EControlError& e) {
            QCOMPARE(e.message(),
                     "Cihaz betiği /nonexistent/session.txt okunamıyor: böyle bir dosya yok");
        }
    }

    // Each is refused at once: reading one would wait for a writer, or never end.
    void notARegularFile_data() { refusedfiles::addRows(m_dir.path()); }
    void notARegularFile() {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        try {
            script::readFile(file);
            QFAIL("the file was read");
        } catch (const EControlError& e) {
            QCOMPARE(e.message(),
                     "Cihaz betiği " + QFile::decodeName(file) + " okunamıyor: " + reason);
        }
    }

    // The name is opened as the bytes it is, and the message shows it as written.
    void fileNames_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("percent sign") << QByteArray("a%2b.script") << "a%2b.script";
        QTest::newRow("Latin-5") << QByteArray("kay\xFDt.script") << "kayıt.script";
    }
    void fileNames() {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        const QByteArray path = QFile::encodeName(m_dir.path()) + '/' + name;
        QFile file(QFile::decodeName(path));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        QVERIFY(file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        file.write("0\tmodel\tCID-4L USB\n100\tring\n");
        file.close();
        QString message;
        try {
            script::readFile(path);
        } catch (const EControlError& e) {
            message = e.message();
        }
        // The temporary folder removes its files by name as text, which this one is not.
        ::unlink(path.constData());
        QCOMPARE(message, m_dir.path() + '/' + shown + ":2: bilinmeyen komut 'ring'");
    }

    // Every kind of line end gives the same lines, with the same numbers; a CR LF split between
    // two reads is one line end.
    void lineEnds_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<int>>("lineNumbers");
        const QByteArray lines[] = {"0\tmodel\tA", "# comment", "5\tserial\tB", "9\tmodel\tC"};
        const auto joined = [&](const char* end) {
            QByteArray text;
            for (const QByteArray& line : lines)
                text += line + end;
            return text;
        };
        QTest::newRow("LF") << joined("\n") << QList<int>{1, 3, 4};
        QTest::newRow("CR LF") << joined("\r\n") << QList<int>{1, 3, 4};
        QTest::newRow("CR") << joined("\r") << QList<int>{1, 3, 4};
        QTest::newRow("mixed, no end on the last")
            << lines[0] + "\r" + lines[1] + "\r\n" + lines[2] + "\n" + lines[3]
            << QList<int>{1, 3, 4};
        QTest::newRow("CR and blank lines") << joined("\r\r") << QList<int>{1, 5, 7};
        const QByteArray longComment = '#' + QByteArray(64 * 1024 - 2, 'x');
        QTest::newRow("CR LF across two reads")
            << longComment + "\r\n" + joined("\n") << QList<int>{2, 4, 5};
    }
    void lineEnds() {
        QFETCH(QByteArray, text);
        QFETCH(QList<int>, lineNumbers);
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        QList<int> numbers;
        for (const ScriptLine& line : script::read(buffer, "s.txt"))
            numbers << line.lineNumber;
        QCOMPARE(numbers, lineNumbers);
    }

    // A line or a file past its bound is refused where it passes it, before it is all read.
    void bounds_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("line too long") << QByteArray("0\tmodel\tA\n0\tmodel\t0123456789abc\n")
                                       << "s.txt:2: satır 16 bayttan uzun";
        QTest::newRow("comment too long")
            << QByteArray("# 0123456789abcdef\n") << "s.txt:1: satır 16 bayttan uzun";
        QTest::newRow("endless line") << QByteArray(30, '\0') << "s.txt:1: satır 16 bayttan uzun";
        QTest::newRow("file too big")
            << QByteArray("0\tmodel\tA\n0\tmodel\tB\r\n0\tmodel\tC\n0\tmodel\tD\n")
            << "s.txt:4: betik 36 bayttan büyük";
    }
    void bounds() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        try {
            script::read(buffer, "s.txt", {16, 36});
            QFAIL("the script was accepted");
        } catch (const EControlError& e) {
            QCOMPARE(e.message(), message);
        }
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(ScriptParserTest)
#include "tst_scriptparser.moc"
