/*
 * Tests the modem control from end to end against emulated serial modems. monitor() opens the
 * emulators' ports, registers an event recorder and starts monitoring; lines sent through the
 * emulator then come back as recorded calls and ringing levels, while the commands the emulator
 * received show the other direction. Results arrive asynchronously, so the tests poll with QTRY
 * macros and often send a known closing report to mark the end of the input. The search tests use
 * FoundModemControl on a made-up port tree instead, since there the modem is found by a worker
 * thread.
 */
#include "device/modem/FoundModemControl.h"
#include "device/modem/ModemControl.h"
#include "device/modem/ModemSearch.h"
#include "device/modem/ModemStartup.h"
#include "fixtures/ControlProbe.h"
#include "fixtures/ModemEmulator.h"
#include "fixtures/ModemPortTree.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using controlprobe::EventRecorder;
using controlprobe::parameter;
using modem::ModemControl;
using modem::PortAddress;

namespace {

// The device's waits, shortened so that the tests need not sit through them.
modem::ModemTimings quickTimings() {
    // The fields not set here keep their defaults, the two probe times among them;
    // modemThatStopsAnswering shortens those for itself.
    modem::ModemTimings timings;
    timings.retryMs = 20;
    timings.reportQuietMs = 50;
    timings.ringLevelMs = 50;
    return timings;
}

// The control is given the address of sink, so the object must stay where it was built. It is
// therefore created on the heap and handed around by pointer.
struct Monitored {
    std::unique_ptr<ModemControl> control;
    EventRecorder sink;
    ControlStatus started;
};

std::unique_ptr<Monitored> monitor(const QStringList& ports, bool reportBroken = false,
                                   modem::ModemTimings timings = quickTimings()) {
    QList<PortAddress> addresses;
    for (const QString& port : ports)
        addresses << PortAddress{port};
    auto monitored = std::make_unique<Monitored>();
    monitored->control = std::make_unique<ModemControl>(addresses, timings);
    // The recorder is registered and property 201 is set before monitoring starts, so that the
    // first event is already recorded and the first message is already treated as asked.
    monitored->control->advise(&monitored->sink);
    monitored->control->putProperty201(reportBroken);
    // The status is stored and not checked here, as the failure tests expect it to be bad. Tests
    // that need a running modem check started.ok themselves.
    monitored->started = monitored->control->startMonitoring();
    return monitored;
}

// The failure that the next operations tell, once one has; a QTRY condition may be asked more
// than once, and a failure is told only once.
class FailureWatch {
public:
    explicit FailureWatch(CallerIdControl& control)
        : m_control(control) {}
    bool told() {
        QString value;
        // Reading a parameter serves as the next operation, the one that a pending failure is
        // reported through. A status that is ok leaves the stored text alone, so told() stays true
        // on later polls.
        const ControlStatus status = m_control.getParameter(QStringLiteral("devicemodel"), value);
        if (!status.ok)
            m_failure = status.description;
        return !m_failure.isEmpty();
    }
    QString failure() const { return m_failure; }

private:
    CallerIdControl& m_control;
    QString m_failure;
};

// Line, number and other text of each call; the device's serial and the date are checked apart.
QStringList callsSeen(const EventRecorder& sink) {
    QStringList seen;
    for (const QStringList& call : sink.calls)
        seen << QStringList{call.value(1), call.value(2), call.value(4)}.join(
            QStringLiteral(" | "));
    return seen;
}

// Commands that would take the line off-hook: answering, dialling, going on-line.
bool offHook(const QByteArray& command) {
    // The match is by prefix, so a dial command counts whatever number follows. The reset ATZ and
    // the caller-ID commands don't match any of the four.
    return command.startsWith("ATA") || command.startsWith("ATD") || command.startsWith("ATH1") ||
           command.startsWith("ATO");
}

// The report the rows end with: once it is in, every call before it is in too.
const QList<QByteArray> LastReport = {"NMBR = 09999999999", "RING"};
// This is LastReport in the form callsSeen gives it, with an empty name. Changing the number in
// one means changing it in the other.
const QString LastCall = QStringLiteral("1 | 09999999999 | ");

} // namespace

// The modem control on an emulated modem: its start-up conversation with several chipsets,
// their reports, the ringing meter, and modems that vanish or fall silent.
class TestModemControl : public QObject {
    Q_OBJECT

private slots:
    void startup_data() {
        QTest::addColumn<bool>("echo");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<QList<QByteArray>>("accepted");
        QTest::addColumn<QByteArray>("gmm");
        QTest::addColumn<QByteArray>("ati3");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QByteArray>("switchedOnBy");
        // The "+GMM: " prefix of the answer is not part of the expected model name; the next row
        // answers without the prefix and its text is taken as it is.
        QTest::newRow("V.253 modem, echo on, CRLF")
            << true << QByteArray("\r\n") << QList<QByteArray>{"AT+VCID=1"}
            << QByteArray("+GMM: LSI Agere SV2P") << QByteArray() << "LSI Agere SV2P"
            << QByteArray("AT+VCID=1");
        QTest::newRow("Rockwell modem, echo off, CR alone")
            << false << QByteArray("\r") << QList<QByteArray>{"AT#CID=1"} << QByteArray("CX93010")
            << QByteArray() << "CX93010" << QByteArray("AT#CID=1");
        QTest::newRow("accepts only the third command")
            << true << QByteArray("\r\n") << QList<QByteArray>{"AT%CCID=1"} << QByteArray("X")
            << QByteArray() << "X" << QByteArray("AT%CCID=1");
        QTest::newRow("names itself only through ATI3")
            << true << QByteArray("\r\n") << QList<QByteArray>{"AT*ID1"} << QByteArray()
            << QByteArray("Zoom 3095 USB Mini") << "Zoom 3095 USB Mini" << QByteArray("AT*ID1");
        // Both identification answers are empty here, and the control falls back to the plain name
        // "Modem" instead of leaving the model empty, which would read as an absent device.
        QTest::newRow("names itself nowhere")
            << false << QByteArray("\r\n") << QList<QByteArray>{"AT#CC1"} << QByteArray()
            << QByteArray() << "Modem" << QByteArray("AT#CC1");
    }
    void startup() {
        QFETCH(bool, echo);
        QFETCH(QByteArray, lineEnd);
        QFETCH(QList<QByteArray>, accepted);
        QFETCH(QByteArray, gmm);
        QFETCH(QByteArray, ati3);
        QFETCH(QString, model);
        QFETCH(QByteArray, switchedOnBy);
        // The braces fill the behaviour by position, so the values have to stay in the order in
        // which its fields are declared.
        ModemEmulator emulator({echo, lineEnd, accepted, gmm, ati3, true});
        auto monitored = monitor({emulator.port()});
        QVERIFY2(monitored->started.ok, qPrintable(monitored->started.description));
        QVERIFY(emulator.callerIdOn());
        QCOMPARE(parameter(*monitored->control, "devicemodel"), model);
        QVERIFY(QRegularExpression("^MODEM-[0-9A-F]{8}$")
                    .match(parameter(*monitored->control, "serial"))
                    .hasMatch());
        // The caller-ID commands are tried in their order and no further than the one accepted.
        const QList<QByteArray> commands = emulator.commands();
        // With AT%CCID=1 accepted, its index in the list is 2: first(3) gives the commands that
        // must have been sent, and sliced(3) gives AT*ID1 and AT#CC1, which must not have been. If
        // the last command is the one accepted, the second loop has nothing to check.
        const QList<QByteArray>& all = modem::callerIdCommands();
        for (const QByteArray& command : all.first(all.indexOf(switchedOnBy) + 1))
            QVERIFY2(commands.contains(command), command.constData());
        for (const QByteArray& command : all.sliced(all.indexOf(switchedOnBy) + 1))
            QVERIFY2(!commands.contains(command), command.constData());
        // The reset has to come first, so that settings left over from earlier use don't affect
        // the commands that follow.
        QCOMPARE(commands.first(), QByteArray("ATZ"));
        // Monitoring must leave the line alone: a command that went off-hook would answer or
        // disturb the very call it should report.
        QVERIFY(std::none_of(commands.begin(), commands.end(), offHook));
    }

    void startupFailures_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("failure");
        // An empty port stands for the emulator's own, whose path is known only at run time; PORT
        // marks where it goes in the message. The expected text lists each refused command with
        // its answer, in the order tried.
        QTest::newRow("accepts no caller-ID command")
            << "" << true
            << "PORT üzerindeki modem arayan kimliğini açan hiçbir komutu kabul etmiyor "
               "(AT+VCID=1: "
               "ERROR; AT#CID=1: ERROR; AT%CCID=1: ERROR; AT*ID1: ERROR; AT#CC1: ERROR)";
        // The message names the command left unanswered. As it is the first one, a silent modem is
        // given up on before a caller-ID command is tried.
        QTest::newRow("answers nothing")
            << "" << false << "PORT üzerindeki modem yanıt vermiyor (ATZ)";
        QTest::newRow("no such port") << "/nonexistent/ttyACM9" << true
                                      << "Modem bağlantı noktası /nonexistent/ttyACM9 açılamıyor: "
                                         "böyle bir bağlantı noktası yok";
    }
    void startupFailures() {
        QFETCH(QString, port);
        QFETCH(bool, answers);
        QFETCH(QString, failure);
        ModemEmulator::Behaviour behaviour;
        behaviour.callerIdCommands = {};
        behaviour.answers = answers;
        ModemEmulator emulator(behaviour);
        if (port.isEmpty())
            port = emulator.port();
        auto monitored = monitor({port});
        QVERIFY(!monitored->started.ok);
        // QString::replace changes the string in place, so it works on a copy. The row with a
        // fixed path contains no PORT and is compared as written.
        QCOMPARE(monitored->started.description, QString(failure).replace("PORT", port));
        // Told once: the attempts to start it again that follow are not told.
        QCOMPARE(parameter(*monitored->control, "devicemodel"), QString());
        QCOMPARE(parameter(*monitored->control, "devicemodel"), QString());
    }

    // A slow modem answers each command a while after it was sent; the conversation waits for it.
    void slowModem() {
        ModemEmulator::Behaviour behaviour;
        behaviour.answerDelayMs = 150;
        // Accepting only the second command makes the modem refuse the first one late as well. The
        // conversation has to wait for that ERROR and must not take it for the answer to the next
        // command.
        behaviour.callerIdCommands = {"AT#CID=1"};
        ModemEmulator emulator(behaviour);
        auto monitored = monitor({emulator.port()});
        QVERIFY2(monitored->started.ok, qPrintable(monitored->started.description));
        QCOMPARE(parameter(*monitored->control, "devicemodel"), QString(behaviour.gmmAnswer));
        emulator.report({"NMBR = 02125551234", "RING"});
        QTRY_COMPARE(callsSeen(monitored->sink), QStringList{"1 | 02125551234 | "});
    }

    // The search takes a modem only where it switches caller ID on, and lets it go again.
    void probe() {
        ModemEmulator callerIdModem;
        const auto found = modem::probeModem(PortAddress{callerIdModem.port()});
        QVERIFY(found.has_value());
        QCOMPARE(found->port, callerIdModem.port());
        QCOMPARE(found->model, QString(ModemEmulator::Behaviour().gmmAnswer));
        // Monitoring the same port works only if the probe has closed it again; portInUse shows
        // that a port still held is refused.
        QVERIFY(monitor({callerIdModem.port()})->started.ok);

        ModemEmulator::Behaviour dataOnly;
        dataOnly.callerIdCommands = {};
        ModemEmulator dataModem(dataOnly);
        QCOMPARE(modem::probeModem(PortAddress{dataModem.port()}).has_value(), false);
    }

    // With nothing chosen the control is there at once, the device absent, while a worker
    // thread searches: past a modem without caller ID to one that answers late. That modem then
    // is the device, with what was asked before it was found: monitoring, and property 201 true,
    // so that a message failing its checksum is reported.
    void searchFindsAModemLater() {
        ModemEmulator::Behaviour dataOnly;
        dataOnly.callerIdCommands = {};
        ModemEmulator dataModem(dataOnly);
        ModemEmulator::Behaviour late;
        late.answerDelayMs = 150;
        ModemEmulator callerIdModem(late);
        ModemPortTree ports;
        // The modem without caller ID gets the first port name, so the search has to get past it
        // before it reaches the one that can be used.
        ports.addPort(QStringLiteral("ttyACM0"), dataModem.port());
        ports.addPort(QStringLiteral("ttyACM1"), callerIdModem.port());
        modem::FoundModemControl control(ports.roots(), quickTimings());
        EventRecorder sink;
        control.advise(&sink);
        // Both requests succeed while there is no device yet. They must be remembered and applied
        // to the modem once it is found, which the broken message further down proves.
        QVERIFY(control.putProperty201(true).ok);
        QVERIFY(control.startMonitoring().ok);
        QCOMPARE(parameter(control, "devicemodel"), QString());
        QCOMPARE(parameter(control, "serial"), QString());

        // The limit is raised to 10 seconds because the late modem takes 150 ms for each answer
        // and goes through a conversation twice, once for the search and once for its own start.
        QTRY_COMPARE_WITH_TIMEOUT(parameter(control, "devicemodel"), QString(late.gmmAnswer),
                                  10000);
        QVERIFY(QRegularExpression("^MODEM-[0-9A-F]{8}$")
                    .match(parameter(control, "serial"))
                    .hasMatch());
        QVERIFY(callerIdModem.callerIdOn());
        // 80 0F 01 08 "12211015" 02 03 "123", its checksum off by one.
        callerIdModem.report({"800F010831323231313031350203313233B2"});
        callerIdModem.report(LastReport);
        QTRY_COMPARE(callsSeen(sink), (QStringList{"1 | 123 | Sağlama hatası", LastCall}));
    }

    // A search that finds nothing leaves the device absent, as no device at all.
    void searchFindsNothing_data() {
        QTest::addColumn<bool>("port");
        QTest::addColumn<bool>("modem");
        QTest::newRow("no modem port") << false << false;
        QTest::newRow("a port whose device file is gone") << true << false;
        QTest::newRow("a modem without caller ID") << true << true;
    }
    void searchFindsNothing() {
        QFETCH(bool, port);
        QFETCH(bool, modem);
        ModemEmulator::Behaviour dataOnly;
        dataOnly.callerIdCommands = {};
        ModemEmulator dataModem(dataOnly);
        ModemPortTree ports;
        // The tree holds no port, a port that leads to a missing device file, or the emulator's
        // port. The emulator exists in the three cases, but the search can reach it only in the
        // last.
        if (port)
            ports.addPort(QStringLiteral("ttyACM0"),
                          modem ? dataModem.port() : QStringLiteral("/nonexistent/ttyACM0"));
        modem::FoundModemControl control(ports.roots(), quickTimings());
        QVERIFY(control.startMonitoring().ok);
        // The search runs on its own thread, so the empty parameters below mean something only
        // once it has ended; before that they would be empty in any case.
        QTRY_VERIFY(!control.searching());
        // The emulator must have received commands exactly when its port was in the tree. This
        // shows that the last row fails on the modem's answers and not because the port was
        // skipped.
        QCOMPARE(dataModem.commands().isEmpty(), !modem);
        QCOMPARE(parameter(control, "devicemodel"), QString());
        QCOMPARE(parameter(control, "serial"), QString());
    }

    // Closing the program mid-search: the control gives up on the silent modem it waits for
    // and tries no further port.
    void destroyedMidSearch() {
        ModemEmulator::Behaviour silent;
        silent.answers = false;
        ModemEmulator first(silent);
        ModemEmulator second(silent);
        ModemPortTree ports;
        ports.addPort(QStringLiteral("ttyACM0"), first.port());
        ports.addPort(QStringLiteral("ttyACM1"), second.port());
        auto control = std::make_unique<modem::FoundModemControl>(ports.roots(), quickTimings());
        QVERIFY(control->startMonitoring().ok);
        // Once the silent modem has received ATZ, the worker is known to be waiting for an answer,
        // and the control is destroyed at that point and not before the search has begun.
        QTRY_COMPARE(first.commands(), QList<QByteArray>{"ATZ"});
        control.reset();
        QCOMPARE(second.commands(), QList<QByteArray>{});
    }

    // Closing it while the modem found goes through its start-up conversation, slowly: no hang
    // on the worker that starts it, no event reaching a control that is gone.
    void destroyedWhileTheModemFoundStarts() {
        ModemEmulator::Behaviour late;
        late.answerDelayMs = 150;
        ModemEmulator emulator(late);
        ModemPortTree ports;
        ports.addPort(QStringLiteral("ttyACM0"), emulator.port());
        // The recorder is declared before the control and so outlives it, and its list can still
        // be read after the control has been destroyed.
        EventRecorder sink;
        auto control = std::make_unique<modem::FoundModemControl>(ports.roots(), quickTimings());
        control->advise(&sink);
        QVERIFY(control->startMonitoring().ok);
        // The second reset is the control's own, after the search's.
        QTRY_COMPARE_WITH_TIMEOUT(emulator.commands().count("ATZ"), 2, 10000);
        // The answer to the second ATZ takes 150 ms, so the control is destroyed in the middle of
        // the start-up conversation.
        control.reset();
        QVERIFY(sink.calls.empty());
    }

    void portInUse() {
        ModemEmulator emulator;
        auto first = monitor({emulator.port()});
        QVERIFY(first->started.ok);
        // The first control is still alive and holds the port while the second tries to open it.
        auto second = monitor({emulator.port()});
        QVERIFY(!second->started.ok);
        QCOMPARE(second->started.description,
                 "Modem bağlantı noktası " + emulator.port() +
                     " açılamıyor: başka bir program kullanıyor ya da izin yok");
    }

    void reports_data() {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<bool>("reportBroken");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("formatted report between rings, CRLF")
            << QByteArray("\r\n") << false
            << QList<QByteArray>{"RING",        "DATE = 1221", "TIME = 1015", "NMBR = 02125551234",
                                 "NAME = AYSE", "RING"}
            << QStringList{"1 | 02125551234 | AYSE"};
        // No RING follows the fields, so the end of the report has to be told from a pause, which
        // quickTimings sets to 50 ms. The value P stands for withheld and is turned into the
        // Turkish texts for a hidden number and a hidden name.
        QTest::newRow("formatted report without spaces, CR alone, ended by silence")
            << QByteArray("\r") << false
            << QList<QByteArray>{"DATE=1221", "TIME=1015", "NMBR=P", "NAME=P"}
            << QStringList{"1 | Numara gizli | İsim gizli"};
        // The length is passed explicitly because the data begins with a zero byte, at which a
        // plain C string would end. The 5000 times "N" start like an NMBR line but have no end in
        // sight, and the real report after them must still be read.
        QTest::newRow("garbage bytes and an overlong line around a report")
            << QByteArray("\r\n") << false
            << QList<QByteArray>{QByteArray("\x00\xff\x1b[2J", 7), QByteArray(5000, 'N'),
                                 "NMBR = 05321112233", "RING", QByteArray(3000, '\x80')}
            << QStringList{"1 | 05321112233 | "};
        // 80 0F 01 08 "12211015" 02 03 "123", its checksum off by one.
        const QByteArray broken = "800F010831323231313031350203313233" + QByteArray("B2");
        // The second byte, 0F, is the length: 15 bytes, made up of 2 + 8 for the date field and 2
        // + 3 for the number field. The message is thus complete and fails on its checksum alone.
        QTest::newRow("message that fails its checksum, not reported")
            << QByteArray("\r\n") << false << QList<QByteArray>{broken} << QStringList{};
        QTest::newRow("message that fails its checksum, property 201 true")
            << QByteArray("\r\n") << true << QList<QByteArray>{broken}
            << QStringList{"1 | 123 | Sağlama hatası"};
    }
    void reports() {
        QFETCH(QByteArray, lineEnd);
        QFETCH(bool, reportBroken);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QStringList, calls);
        ModemEmulator::Behaviour behaviour;
        behaviour.lineEnd = lineEnd;
        ModemEmulator emulator(behaviour);
        auto monitored = monitor({emulator.port()}, reportBroken);
        QVERIFY(monitored->started.ok);
        emulator.report(lines);
        // A row that expects no call would otherwise have nothing to wait for. Once the closing
        // call has arrived, a wrongly reported message before it would show up as an extra entry.
        emulator.report(LastReport);
        calls << LastCall;
        // Waiting for the count first and comparing the contents afterwards keeps the wait short
        // and makes a wrong text show up as a difference between the two lists.
        QTRY_COMPARE(callsSeen(monitored->sink).size(), calls.size());
        QCOMPARE(callsSeen(monitored->sink), calls);
        const QString serial = parameter(*monitored->control, "serial");
        for (const QStringList& call : monitored->sink.calls) {
            QCOMPARE(call.value(0), serial);
            QVERIFY2(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$")
                         .match(call.value(3))
                         .hasMatch(),
                     qPrintable(call.value(3)));
        }
    }

    void messageDateInTheLatestYear() {
        ModemEmulator emulator;
        auto monitored = monitor({emulator.port()});
        // The time lies an hour back so that it differs from the current one and must come from
        // the message. The report carries no year: run at 00:30 on 1 January it sends 1231 and
        // 2330, and the expected date is in the year just ended.
        const QDateTime sent = QDateTime::currentDateTime().addSecs(-3600);
        emulator.report({"DATE = " + sent.toString("MMdd").toLatin1(),
                         "TIME = " + sent.toString("HHmm").toLatin1(), "NMBR = 02125551234",
                         "RING"});
        // The expected value is a size_t because QCOMPARE needs the same type on both sides.
        QTRY_COMPARE(monitored->sink.calls.size(), size_t(1));
        QCOMPARE(monitored->sink.calls.front().value(3), sent.toString("dd.MM.yyyy HH:mm"));
    }

    void ringingMovesTheMeter() {
        ModemEmulator first, second;
        auto monitored = monitor({first.port(), second.port()});
        QVERIFY(monitored->started.ok);
        second.report({"RING"});
        // There is one level for each of eight lines, and the second value belongs to the second
        // modem. A ring is shown as 30, which is also the maximum of the meters in the main
        // window.
        const QStringList ringing = {"0", "30", "0", "0", "0", "0", "0", "0"};
        const QStringList quiet = {"0", "0", "0", "0", "0", "0", "0", "0"};
        // The whole record is searched and not just its last entry, as the level falls back after
        // 50 ms and a poll could come too late to see it.
        QTRY_VERIFY(std::find(monitored->sink.levels.begin(), monitored->sink.levels.end(),
                              ringing) != monitored->sink.levels.end());
        QTRY_COMPARE(monitored->sink.levels.back(), quiet);
        // A call on the second modem is a call on line 2.
        second.report({"NMBR = 02165554433", "RING"});
        QTRY_COMPARE(callsSeen(monitored->sink), QStringList{"2 | 02165554433 | "});
    }

    void vanishingPort() {
        ModemEmulator first, second;
        auto monitored = monitor({first.port(), second.port()});
        CallerIdControl& control = *monitored->control;
        QVERIFY(monitored->started.ok);
        // The model is noted while both modems work, so that the name read after the recovery can
        // be compared with it.
        const QString model = parameter(control, "devicemodel");
        QVERIFY(!model.isEmpty());

        second.vanish();
        // The next operation fails once with the reason; meanwhile the device is absent.
        FailureWatch watch(control);
        QTRY_VERIFY(watch.told());
        QCOMPARE(watch.failure(), second.port() + " üzerindeki modem artık yok");
        // The first modem is still there, but losing one of the two makes the whole device count
        // as absent, so neither model nor serial is given.
        QCOMPARE(parameter(control, "devicemodel"), QString());
        QCOMPARE(parameter(control, "serial"), QString());

        second.reappear();
        // Nothing restarts the control here: it keeps trying by itself, every 20 ms with these
        // timings, until the port is back.
        QTRY_COMPARE(parameter(control, "devicemodel"), model);
        QVERIFY(second.callerIdOn());
        second.report({"NMBR = 05551234567", "RING"});
        QTRY_COMPARE(callsSeen(monitored->sink), QStringList{"2 | 05551234567 | "});
    }

    void modemThatStopsAnswering() {
        ModemEmulator emulator;
        modem::ModemTimings timings = quickTimings();
        // After 50 ms of silence the control sends a bare AT, and it waits another 50 ms for the
        // answer. Both are shortened here so that the test sees several probes quickly.
        timings.probeAfterQuietMs = 50;
        timings.probeAnswerMs = 50;
        auto monitored = monitor({emulator.port()}, false, timings);
        CallerIdControl& control = *monitored->control;
        QVERIFY(monitored->started.ok);
        // A modem that keeps answering keeps counting as present.
        QTRY_VERIFY(emulator.commands().count("AT") >= 2);
        // The count above matches whole commands, so ATZ and the like are not taken for probes. A
        // second probe means that the first one passed without the modem being given up.
        QVERIFY(!parameter(control, "devicemodel").isEmpty());

        // The port stays open and intact, so this is a different failure from a vanished port and
        // has a message of its own. It can be noticed only through a probe left unanswered.
        emulator.setAnswering(false);
        FailureWatch watch(control);
        QTRY_VERIFY(watch.told());
        QCOMPARE(watch.failure(), emulator.port() + " üzerindeki modem yanıt vermeyi bıraktı");
        QCOMPARE(parameter(control, "devicemodel"), QString());
        // The control must recover without help here too, going through the start-up conversation
        // again once the modem answers.
        emulator.setAnswering(true);
        QTRY_VERIFY(!parameter(control, "devicemodel").isEmpty());
    }
};

// No widgets are used, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestModemControl)
#include "tst_modem_control.moc"
