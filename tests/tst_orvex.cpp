/*
 * Checks the host that chooses a control from a device text, passes operations down to it and
 * brings its events up to handlers bound by number. Most tests get their host from createHost,
 * then work it from both ends: they call the host above, raise events on TestControl::current()
 * below, and compare what the handlers or the control noted. raiseNow has delivered by the time it
 * returns, while raise only queues, so tests of queued events must run the event loop before they
 * look. Errors thrown by handlers are collected in m_errors.
 */
#include "device/ControlData.h"
#include "device/ControlRegistry.h"
#include "device/TOrvex.h"
#include "fixtures/ControlProbe.h"
#include "fixtures/TestControl.h"
#include "platform/DispatchGuard.h"

#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <QWidget>

#include <thread>

namespace {

// Counts paint events, so that the burst test can tell whether the window was painted between two
// deliveries.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

// The host of the control: creation by CALLERID_DEVICE, forwarding, failing statuses, the stored
// state, and the delivery of events by dispatch identifier.
class TOrvexTest : public QObject {
    Q_OBJECT

    QByteArray m_savedDevice;
    // Messages that reached the dispatch exception event during the current test; init empties it.
    QStringList m_errors;

    // Creates a host whose control is a fresh TestControl.
    std::unique_ptr<TOrvex> createHost() {
        // Has to come before the host is constructed, because the constructor is what creates the
        // control. Afterwards TestControl::current() is the control of this host.
        TestControl::install();
        auto host = std::make_unique<TOrvex>(nullptr, controls::OrvexClassId);
        return host;
    }

private slots:
    // The creation rows change the variable for the whole process, so the value found at the start
    // is kept and written back after each test.
    void initTestCase() { m_savedDevice = qgetenv("CALLERID_DEVICE"); }
    void init() {
        m_errors.clear();
        dispatch::setExceptionEvent(
            [this](const Exception& error) { m_errors << error.message(); });
    }
    void cleanup() {
        dispatch::setExceptionEvent({});
        qputenv("CALLERID_DEVICE", m_savedDevice);
    }

    // A row expects either a control class or an error text and leaves the other empty; creation()
    // tells the two cases apart by the error.
    void creation_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("classId");
        QTest::addColumn<QString>("controlClass");
        QTest::addColumn<QString>("error");
        const QString id = controls::OrvexClassId;
        // The empty device stands for an unset variable: creation() removes CALLERID_DEVICE for it
        // instead of setting it to nothing.
        QTest::newRow("unset: the search for a modem")
            << QString() << id << "modem::FoundModemControl"
            << "";
        // The demo device is a LineAudioControl; the class called DemoControl belongs to the
        // simulated device below.
        QTest::newRow("demo recording") << "demo" << id << "lineaudio::LineAudioControl"
                                        << "";
        QTest::newRow("simulated") << "simulated" << id << "DemoControl"
                                   << "";
        QTest::newRow("simulated with seed") << "simulated:42" << id << "DemoControl"
                                             << "";
        // GOOD, and BAD further down, are placeholders. The script files do not exist until
        // creation() runs, which puts their real names in.
        QTest::newRow("script") << "script:GOOD" << id << "ScriptedControl"
                                << "";
        QTest::newRow("unknown device")
            << "no-such-device" << id << ""
            << "Bilinmeyen cihaz: \"no-such-device\" (CALLERID_DEVICE ortam değişkeni). "
               "Geçerli değerler: demo, simulated, simulated:TOHUM, script:DOSYA, wav:DOSYA, "
               "alsa:PCM, alsa:PCM#HAT, modem:PORT[@HIZ][,PORT…] (1 ile 4 hat), "
               "mqtt://SUNUCU[:PORT]/KONU/SERİ";
        // The device is a valid one, so the class identifier alone causes the error.
        QTest::newRow("unknown class identifier")
            << "demo"
            << "{00000000-0000-0000-0000-000000000000}"
            << ""
            << "Sınıf kayıtlı değil: {00000000-0000-0000-0000-000000000000} "
               "(CALLERID_DEVICE=demo)";
        // The seed is an unsigned 32-bit number. 4294967296 is one past its largest value and
        // would wrap to 0 if it were cut to 32 bits; the last text does not even fit in 64 bits.
        for (const char* seed : {"abc", "-1", "4294967296", "99999999999999999999"})
            QTest::addRow("simulated seed %s", seed)
                << QStringLiteral("simulated:%1").arg(seed) << id << ""
                << QStringLiteral("Benzetim cihazının tohumu 0 ile 4294967295 arası bir tam sayı "
                                  "olmalı: simulated:%1")
                       .arg(seed);
        // The largest seed, 4294967295, is itself still accepted.
        QTest::newRow("simulated seed at its bound")
            << "simulated:4294967295" << id << "DemoControl"
            << "";
        QTest::newRow("script without file") << "script:" << id << ""
                                             << "Betikli cihaz bir dosya ister: script:DOSYA";
        QTest::newRow("script missing")
            << "script:/nonexistent/session.txt" << id << ""
            << "Cihaz betiği /nonexistent/session.txt okunamıyor: böyle bir dosya yok";
        QTest::newRow("script malformed") << "script:BAD" << id << ""
                                          << "BAD:2: bilinmeyen komut 'ring'";
    }
    void creation() {
        QFETCH(QString, device);
        QFETCH(QString, classId);
        QFETCH(QString, controlClass);
        QFETCH(QString, error);
        // A QTemporaryFile stays on disk after close and is removed when the object goes. The two
        // therefore live through the whole function, and the host can open them by name.
        QTemporaryFile good, bad;
        QVERIFY(good.open() && bad.open());
        good.write("0\tmodel\tCID-4L USB\n");
        bad.write("0\tmodel\tCID-4L USB\n100\tring\t1\n");
        good.close();
        bad.close();
        // The name of the bad file is put into the expected error as well, since the message
        // quotes it: BAD:2 becomes that path followed by :2.
        device.replace("GOOD", good.fileName()).replace("BAD", bad.fileName());
        error.replace("BAD", bad.fileName());
        if (device.isEmpty())
            qunsetenv("CALLERID_DEVICE");
        else
            qputenv("CALLERID_DEVICE", device.toUtf8());

        // Both mismatches fail. A host created where an error was expected stops at the QVERIFY2,
        // and an error where a control was expected is compared with an empty text.
        try {
            TOrvex host(nullptr, classId);
            QVERIFY2(error.isEmpty(), "the host was created");
            QCOMPARE(host.control()->metaObject()->className(), controlClass);
        } catch (const EControlError& e) {
            QCOMPARE(e.message(), error);
        }
    }

    // Each row binds handlers at some dispatch identifiers and the control raises one event.
    void dispatch_data() {
        QTest::addColumn<QList<int>>("bound");
        QTest::addColumn<int>("raised");
        QTest::addColumn<bool>("delivered");
        // The full range of identifiers. The rows below try its two ends and the numbers just
        // outside, 200 and 211.
        const QList<int> all = {201, 202, 203, 204, 205, 206, 207, 208, 209, 210};
        QTest::newRow("OnCallerID bound") << QList<int>{209} << 209 << true;
        QTest::newRow("OnSignalA bound") << QList<int>{209, 210} << 210 << true;
        QTest::newRow("OnActivate, the first place") << all << 201 << true;
        QTest::newRow("OnPaint among all") << all << 208 << true;
        QTest::newRow("unbound beside a bound one") << QList<int>{209} << 210 << false;
        QTest::newRow("nothing bound") << QList<int>{} << 209 << false;
        QTest::newRow("below the range") << all << 200 << false;
        QTest::newRow("above the range") << all << 211 << false;
        QTest::newRow("zero") << all << 0 << false;
        // The negative of a bound identifier: a lookup that dropped the sign would find 209 and
        // deliver.
        QTest::newRow("negative") << all << -209 << false;
    }
    // Each handler writes its own identifier in front of the arguments, so an event that reaches
    // the wrong handler shows up as a different text.
    void dispatch() {
        QFETCH(QList<int>, bound);
        QFETCH(int, raised);
        QFETCH(bool, delivered);
        auto host = createHost();
        QStringList seen;
        for (int id : bound)
            host->bindEvent(id, [&seen, id, &host](QObject* sender, const QStringList& args) {
                QCOMPARE(sender, host.get());
                seen << QString::number(id) + ' ' + args.join('|');
            });
        // The empty argument in the middle must keep its place: the expected text is a||c, not
        // a|c.
        TestControl::current()->raiseNow(raised, {"a", "", "c"});
        QCOMPARE(seen, delivered ? QStringList{QString::number(raised) + " a||c"} : QStringList{});
    }

    // The typed setters spread the argument list over named parameters. An event with fewer
    // arguments than parameters still arrives, with the rest empty: SN1 and 3 become SN1|3|||.
    void typedHandlersTakeArgumentsInOrder() {
        auto host = createHost();
        QStringList seen;
        host->setOnCallerID([&](QObject* sender, const QString& id, const QString& line,
                                const QString& number, const QString& time, const QString& other) {
            QCOMPARE(sender, host.get());
            seen << QStringList{id, line, number, time, other}.join('|');
        });
        host->setOnSignalA([&](QObject*, const QString& l1, const QString& l2, const QString& l3,
                               const QString& l4, const QString& l5, const QString& l6,
                               const QString& l7, const QString& l8) {
            seen << QStringList{l1, l2, l3, l4, l5, l6, l7, l8}.join('|');
        });
        TestControl& control = *TestControl::current();
        control.raiseNow(DispId::OnCallerID, {"SN1", "2", "02125551234", "01.02.2024 10:20", "x"});
        control.raiseNow(DispId::OnCallerID, {"SN1", "3"});
        control.raiseNow(DispId::OnSignalA, {"1", "2", "3", "4", "5", "6", "7", "8"});
        // One argument for eight parameters gives 9 followed by seven bars.
        control.raiseNow(DispId::OnSignalA, {"9"});
        // Setting an empty function unbinds the event, so the call raised next must leave no entry
        // in seen.
        host->setOnCallerID({});
        control.raiseNow(DispId::OnCallerID, {"unbound"});
        QCOMPARE(seen, (QStringList{"SN1|2|02125551234|01.02.2024 10:20|x", "SN1|3|||",
                                    "1|2|3|4|5|6|7|8", "9|||||||"}));
    }

    // Compares the whole call log, so an additional or reordered call to the control fails too.
    // Handing over the stored state does not appear in this log.
    void forwardsOperations() {
        auto host = createHost();
        TestControl& control = *TestControl::current();
        control.setModel("CID-4L USB");
        control.setSerial("SN0001");
        host->putProperty201(false);
        host->StartMonitoring();
        QCOMPARE(host->GetParameter("devicemodel"), "CID-4L USB");
        QCOMPARE(host->GetParameter("serial"), "SN0001");
        QCOMPARE(control.calls(),
                 (QStringList{"putProperty201(false)", "startMonitoring",
                              "getParameter(devicemodel)", "getParameter(serial)"}));
        QCOMPARE(control.property201(), false);
    }

    // Three operations, each with and without a description, make six rows. A failure without one
    // must still give a readable message, the fixed text in the last column.
    void failingStatusThrows_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        for (const char* operation : {"property201", "start", "devicemodel"}) {
            QTest::addRow("%s with description", operation) << operation << "Cihaz yanıt vermiyor"
                                                            << "Cihaz yanıt vermiyor";
            QTest::addRow("%s without description", operation) << operation << ""
                                                               << "Belirtilmemiş hata";
        }
    }
    void failingStatusThrows() {
        QFETCH(QString, operation);
        QFETCH(QString, description);
        QFETCH(QString, message);
        auto host = createHost();
        TestControl& control = *TestControl::current();
        control.setModel("CID-4L USB");
        // All three operations are set to fail, but only the tested one with the row's
        // description. If the host called a different one first, the message would be "other".
        control.failPutProperty201(operation == "property201" ? description : "other");
        control.failStartMonitoring(operation == "start" ? description : "other");
        control.failGetParameter("devicemodel", operation == "devicemodel" ? description : "other");
        try {
            if (operation == "property201")
                host->putProperty201(false);
            else if (operation == "start")
                host->StartMonitoring();
            else
                host->GetParameter("devicemodel");
            // QFAIL returns from the function, so the recovery check at the end runs only after
            // the expected error was caught.
            QFAIL("no error was raised");
        } catch (const EControlError& e) {
            QCOMPARE(e.message(), message);
        }
        // The failure must not stick to the host: the same object answers normally once the
        // control succeeds again.
        control.succeed();
        QCOMPARE(host->GetParameter("devicemodel"), "CID-4L USB");
    }

    void storedStateHandedOverOnceAtFirstUse_data() {
        QTest::addColumn<QString>("firstUse");
        QTest::newRow("property 201") << "property201";
        QTest::newRow("StartMonitoring") << "start";
        QTest::newRow("GetParameter") << "getParameter";
        QTest::newRow("a failing first use") << "failing";
    }
    // The host hands its stored state to the control at the first operation, whichever that is,
    // and not again. Creating the host alone loads nothing.
    void storedStateHandedOverOnceAtFirstUse() {
        QFETCH(QString, firstUse);
        auto host = createHost();
        TestControl& control = *TestControl::current();
        QCOMPARE(control.loadCount(), 0);
        if (firstUse == "property201")
            host->putProperty201(false);
        else if (firstUse == "start")
            host->StartMonitoring();
        else if (firstUse == "getParameter")
            host->GetParameter("devicemodel");
        else {
            // A first use that fails counts as well: the state was handed over before the
            // operation was refused, and the later calls must not repeat it.
            control.failStartMonitoring("busy");
            QVERIFY_THROWS_EXCEPTION(EControlError, host->StartMonitoring());
        }
        QCOMPARE(control.loadCount(), 1);
        // The control counts the operations it received before its state; none may come earlier.
        QCOMPARE(control.callsBeforeLoad(), 0);
        control.succeed();
        host->putProperty201(false);
        host->StartMonitoring();
        host->GetParameter("serial");
        QCOMPARE(control.loadCount(), 1);
        // The control must receive exactly the bytes that controlData returns, which the next test
        // decodes.
        QCOMPARE(control.loadedData(), TOrvex::controlData());
    }

    // Decodes the stored state and compares it as a list of pairs, so the order of the properties
    // is fixed along with their values.
    void storedStateHoldsTheDesignValues() {
        const ControlData state = ControlData::fromBytes(TOrvex::controlData());
        QCOMPARE(state.objectName, "Orvex");
        QCOMPARE(state.className, "TOrvex");
        const QList<std::pair<QString, QString>> expected = {
            {"Left", "280"},
            {"Top", "80"},
            {"Width", "26"},
            {"Height", "26"},
            {"AutoSize", "True"},
            {"Caption", "Orvex"},
            {"Color", "clBtnFace"},
            {"Font.Charset", "TURKISH_CHARSET"},
            {"Font.Color", "clWindowText"},
            {"Font.Height", "-29"},
            {"Font.Name", "Arial"},
            {"Font.Style", "[fsBold]"},
            {"OldCreateOrder", "False"},
            {"PixelsPerInch", "114"},
            {"TextHeight", "34"},
        };
        QCOMPARE(state.properties, expected);
        QCOMPARE(state.value("Font.Height"), "-29");
        // A key that is absent reads as an empty text and raises no error.
        QCOMPARE(state.value("Missing"), "");
    }

    // Well-formed bytes are a TPF0 line, an object line with name and class, then lines of
    // key=value. The rows break these rules one after the other, beginning with no bytes at all.
    void malformedStoredStateIsRejected_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no magic") << QByteArray("Orvex: TOrvex\nLeft=280\n");
        QTest::newRow("no object line") << QByteArray("TPF0\n");
        QTest::newRow("line without equals") << QByteArray("TPF0\nOrvex: TOrvex\nLeft 280\n");
        // The equals sign is there, but a property without a name is refused too.
        QTest::newRow("empty key") << QByteArray("TPF0\nOrvex: TOrvex\n=280\n");
    }
    void malformedStoredStateIsRejected() {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(EControlError, ControlData::fromBytes(bytes));
    }

    // An error thrown in a handler must not travel back into the control that raised the event.
    // raiseNow returns normally and the message turns up in m_errors.
    void handlerErrorGoesToTheExceptionEvent() {
        auto host = createHost();
        host->bindEvent(DispId::OnSignalA, [](QObject*, const QStringList& args) {
            throw EConvertError("'" + args.value(1) + "' is not a valid integer value");
        });
        TestControl::current()->raiseNow(DispId::OnSignalA, {"3", "abc"});
        QCOMPARE(m_errors, QStringList{"'abc' is not a valid integer value"});
    }

    // Raises from two threads and delivers from the loop. The begin and end entries must come in
    // pairs: a handler started inside another would put two begins in a row.
    void eventsArriveThroughTheLoopOneAtATime() {
        auto host = createHost();
        QStringList seen;
        for (int id : {DispId::OnCallerID, DispId::OnSignalA})
            host->bindEvent(id, [&seen, id](QObject*, const QStringList& args) {
                QCOMPARE(QThread::currentThread(), qApp->thread());
                seen << QStringLiteral("begin %1 %2").arg(id).arg(args.join('|'));
                seen << QStringLiteral("end %1").arg(id);
            });
        TestControl& control = *TestControl::current();
        control.raise(DispId::OnCallerID, {"first"});
        // Joining the thread at once fixes the order of the queue: the second event is in it
        // before the third is raised.
        std::thread([&control] { control.raise(DispId::OnSignalA, {"second"}); }).join();
        control.raise(DispId::OnCallerID, {"third"});
        // Nothing may reach a handler while events are being raised, not even those raised on the
        // main thread.
        QCOMPARE(seen, QStringList{});
        controlprobe::deliverRaisedEvents(control);
        QCOMPARE(seen, (QStringList{"begin 209 first", "end 209", "begin 210 second", "end 210",
                                    "begin 209 third", "end 209"}));
    }

    // Thousands of calls due at one instant: they arrive in order, a slice at a time, and the
    // window paints between slices instead of freezing until the last.
    void aBurstArrivesInSlicesWithPaintingBetween() {
        PaintCounter window;
        window.show();
        // A window that is not exposed yet gets no paint events, so the counting cannot start
        // earlier.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto host = createHost();
        QList<int> numbers;
        // Entry i is the number of paints seen when event i arrived. Entries one slice apart are
        // compared at the end, for instance the first event of the second slice with the first of
        // the first.
        QList<int> paintsSeen;
        // Each delivery asks for a repaint. Qt merges the requests of one slice into a single
        // paint, so the count grows between slices and not within them.
        host->bindEvent(DispId::OnCallerID, [&](QObject*, const QStringList& args) {
            numbers << args[0].toInt();
            paintsSeen << window.paints;
            window.update();
        });
        const int burst = 10 * CallerIdControl::EventsPerSlice;
        for (int i = 0; i < burst; ++i)
            TestControl::current()->raise(DispId::OnCallerID, {QString::number(i)});
        // One pass of the loop must deliver something but not the whole burst; QTRY_COMPARE below
        // then keeps the loop turning until the rest has come.
        QCoreApplication::processEvents();
        QVERIFY(!numbers.isEmpty());
        QVERIFY(numbers.size() < burst);
        QTRY_COMPARE(numbers.size(), burst);
        for (int i = 0; i < burst; ++i)
            QCOMPARE(numbers[i], i);
        // Each slice saw the paint that the slice before it asked for.
        for (int i = CallerIdControl::EventsPerSlice; i < burst; ++i)
            QVERIFY2(paintsSeen[i] > paintsSeen[i - CallerIdControl::EventsPerSlice],
                     qPrintable(QString::number(i)));
    }

    // While the program holds a burst (a screen reader reading the window), no slice goes out;
    // once the hold is lifted the whole burst follows, in order.
    void aHeldBurstWaitsAndThenArrivesWhole() {
        auto host = createHost();
        QList<int> numbers;
        host->bindEvent(DispId::OnCallerID,
                        [&](QObject*, const QStringList& args) { numbers << args[0].toInt(); });
        bool held = true;
        // Shows that delivery was really attempted while held. Without it, an empty list could
        // just mean that the loop had not got that far.
        int asked = 0;
        // A nonzero answer holds the slice back, and the question is put again later; zero lets it
        // go.
        CallerIdControl::setSliceHold([&] {
            ++asked;
            return held ? 1 : 0;
        });
        // The hold is static and its function refers to locals of this test. The guard, declared
        // after them, clears it before they go, even when a failing check returns early.
        const auto unhold = qScopeGuard([] { CallerIdControl::setSliceHold({}); });
        const int burst = 3 * CallerIdControl::EventsPerSlice;
        for (int i = 0; i < burst; ++i)
            TestControl::current()->raise(DispId::OnCallerID, {QString::number(i)});
        // Three questions show that the hold is asked about repeatedly, so lifting it will be
        // noticed without a new event.
        QTRY_VERIFY(asked >= 3);
        QCOMPARE(numbers, QList<int>{});
        held = false;
        QTRY_COMPARE(numbers.size(), burst);
        for (int i = 0; i < burst; ++i)
            QCOMPARE(numbers[i], i);
    }

    // Destroys the host between raising and delivering. processEvents then gives the queued event
    // its chance to arrive, and it must not; the control is gone with its host.
    void pendingEventsAreDroppedWithTheHost() {
        auto host = createHost();
        bool delivered = false;
        host->bindEvent(DispId::OnCallerID,
                        [&](QObject*, const QStringList&) { delivered = true; });
        TestControl::current()->raise(DispId::OnCallerID, {});
        host.reset();
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
        QCOMPARE(TestControl::current(), nullptr);
    }
};

// The burst test shows a real widget, so this program needs a full QApplication.
QTEST_MAIN(TOrvexTest)
#include "tst_orvex.moc"
