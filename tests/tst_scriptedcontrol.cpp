#include "device/ScriptedControl.h"
#include "fixtures/ControlProbe.h"

#include <QCoreApplication>
#include <QTest>

using controlprobe::parameter;

namespace {

// Collects the events a control raises, as "DISPID ARG|ARG|...".
class RecordingSink : public EventSink {
public:
    QStringList events;
    void invoke(int dispId, const QStringList& args) override {
        events << QString::number(dispId) + ' ' + args.join('|');
    }
};

struct Session {
    explicit Session(const QString& script)
        : control(script::parse(script, "session.txt")) {
        control.advise(&sink);
        control.clock().setManual(true);
    }
    // Moves the session's time and lets the raised events arrive.
    void advanceTo(qint64 ms) {
        control.clock().advanceTo(ms);
        controlprobe::deliverRaisedEvents(control);
    }

    ScriptedControl control;
    RecordingSink sink;
};

const QString Timeline = "0\tserial\tSN0001\n"
                         "500\tsignal\t1\t2\t3\t4\t0\t0\t0\t0\n"
                         "1000\tmodel\tCID-4L USB\n"
                         "1000\tcall\tSN0001\t2\t0212 555 12 34\t01.02.2024 10:20\t\n"
                         "1000\tsignal\t0\t25\t0\t0\t0\t0\t0\t0\n"
                         "2000\tfail\tdevicemodel\tCihaz meşgul\n"
                         "2000\tfail\tserial\t\n"
                         "2500\tok\tdevicemodel\n"
                         "3000\tmodel\t\n"
                         "3000\tok\tserial\n";

} // namespace

// The scripted device over time: what it answers and raises at each moment after StartMonitoring.
class ScriptedControlTest : public QObject {
    Q_OBJECT

private slots:
    // Each row plays the timeline from StartMonitoring up to a moment, in one step.
    void timeline_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QStringList>("events");
        const QString signal1 = "210 1|2|3|4|0|0|0|0";
        const QString call = "209 SN0001|2|0212 555 12 34|01.02.2024 10:20|";
        const QString signal2 = "210 0|25|0|0|0|0|0|0";
        QTest::newRow("at start") << 0LL << ""
                                  << "SN0001" << QStringList{};
        QTest::newRow("just before the signal") << 499LL << ""
                                                << "SN0001" << QStringList{};
        QTest::newRow("the signal") << 500LL << ""
                                    << "SN0001" << QStringList{signal1};
        QTest::newRow("plugged in, a call, in file order")
            << 1000LL << "CID-4L USB"
            << "SN0001" << QStringList{signal1, call, signal2};
        QTest::newRow("both parameters fail") << 2000LL << "failed: Cihaz meşgul"
                                              << "failed: " << QStringList{signal1, call, signal2};
        QTest::newRow("model answers again") << 2500LL << "CID-4L USB"
                                             << "failed: " << QStringList{signal1, call, signal2};
        QTest::newRow("unplugged") << 3000LL << ""
                                   << "SN0001" << QStringList{signal1, call, signal2};
        QTest::newRow("long after the last line keeps its state")
            << 86400000LL << ""
            << "SN0001" << QStringList{signal1, call, signal2};
    }
    void timeline() {
        QFETCH(qint64, ms);
        QFETCH(QString, model);
        QFETCH(QString, serial);
        QFETCH(QStringList, events);
        Session session(Timeline);
        QVERIFY(session.control.startMonitoring().ok);
        session.advanceTo(ms);
        QCOMPARE(parameter(session.control, "devicemodel"), model);
        QCOMPARE(parameter(session.control, "serial"), serial);
        QCOMPARE(session.sink.events, events);
    }

    void eventsArriveThroughTheLoopStepByStep() {
        Session session(Timeline);
        QVERIFY(session.control.startMonitoring().ok);
        session.control.clock().advanceTo(500);
        QCOMPARE(session.sink.events, QStringList{});
        QCoreApplication::processEvents();
        QCOMPARE(session.sink.events.size(), 1);
        session.advanceTo(999);
        QCOMPARE(session.sink.events.size(), 1);
        session.control.clock().advanceBy(1);
        controlprobe::deliverRaisedEvents(session.control);
        QCOMPARE(session.sink.events.size(), 3);
        QCOMPARE(session.control.clock().now(), 1000);
    }

    void nothingHappensBeforeStartMonitoring() {
        Session session("0\tmodel\tCID-4L USB\n0\tsignal\t1\t1\t1\t1\t0\t0\t0\t0\n");
        session.advanceTo(10000);
        QCOMPARE(parameter(session.control, "devicemodel"), "");
        QCOMPARE(session.sink.events, QStringList{});
        QVERIFY(session.control.startMonitoring().ok);
        controlprobe::deliverRaisedEvents(session.control);
        QCOMPARE(parameter(session.control, "devicemodel"), "CID-4L USB");
        QCOMPARE(session.sink.events, QStringList{"210 1|1|1|1|0|0|0|0"});
    }

    // Failures at time 0 are in force before StartMonitoring, where the program needs them.
    void failuresFromTheStart_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("property201");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("model");
        const QString device = "0\tmodel\tCID-4L USB\n";
        QTest::newRow("none") << device << "ok"
                              << "ok"
                              << "CID-4L USB";
        QTest::newRow("property 201") << device + "0\tfail\tproperty201\tErişim reddedildi"
                                      << "Erişim reddedildi"
                                      << "ok"
                                      << "CID-4L USB";
        QTest::newRow("StartMonitoring: the session stays stopped")
            << device + "0\tfail\tstart\tCihaz bulunamadı"
            << "ok"
            << "Cihaz bulunamadı"
            << "";
        QTest::newRow("without a description") << device + "0\tfail\tstart\t"
                                               << "ok"
                                               << ""
                                               << "";
        QTest::newRow("taken back at time 0") << device + "0\tfail\tstart\tX\n0\tok\tstart"
                                              << "ok"
                                              << "ok"
                                              << "CID-4L USB";
        QTest::newRow("later failures are not yet in force")
            << device + "1\tfail\tstart\tX\n1\tfail\tproperty201\tY"
            << "ok"
            << "ok"
            << "CID-4L USB";
    }
    void failuresFromTheStart() {
        QFETCH(QString, script);
        QFETCH(QString, property201);
        QFETCH(QString, start);
        QFETCH(QString, model);
        Session session(script);
        const ControlStatus put = session.control.putProperty201(false);
        QCOMPARE(put.ok ? "ok" : put.description, property201);
        const ControlStatus started = session.control.startMonitoring();
        QCOMPARE(started.ok ? "ok" : started.description, start);
        QCOMPARE(session.control.clock().isStarted(), started.ok);
        session.advanceTo(5000);
        QCOMPARE(parameter(session.control, "devicemodel"), model);
    }

    void otherParametersAnswerEmpty() {
        Session session(Timeline);
        QVERIFY(session.control.startMonitoring().ok);
        session.advanceTo(1000);
        QCOMPARE(parameter(session.control, "firmware"), "");
    }
};

QTEST_GUILESS_MAIN(ScriptedControlTest)
#include "tst_scriptedcontrol.moc"
