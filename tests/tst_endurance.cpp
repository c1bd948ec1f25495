// Long runs that a user's device makes in days: a million calls, ten thousand plug and unplug
// cycles, a device whose every poll fails. Each asserts the window's state along the way and that
// the heap in use after the run is what it was after a warm-up: nothing the handlers do may grow.
//
// Under the sanitizers (CALLERID_SANITIZED, cmake/sanitizers.cmake) every run is a tenth as long,
// so that the instrumented build finishes in reasonable time; the checks are the same.
#include "fixtures/ControlProbe.h"
#include "fixtures/HeapUsage.h"
#include "fixtures/MainWindowFixture.h"

#include "device/ControlRegistry.h"
#include "device/ScriptParser.h"
#include "device/ScriptedControl.h"
#include "device/TOrvex.h"
#include "monitor/CallCounter.h"
#include "platform/Beep.h"
#include "platform/DesignScale.h"
#include "platform/DispatchGuard.h"
#include "platform/TCoolTrayIcon.h"
#include "platform/TGridView.h"
#include "platform/TLabel.h"
#include "platform/TMemo.h"
#include "platform/TProgressBar.h"

#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

#ifdef CALLERID_SANITIZED
constexpr int Scale = 10;
#else
constexpr int Scale = 1;
#endif

const int Calls = 1000000 / Scale;
const int PlugCycles = 10000 / Scale;
const int FailingTicks = 100000 / Scale;

// What a long run may leave allocated beyond its warm-up: room for Qt's caches to settle, far less
// than one small block kept per call, cycle or tick would add up to.
constexpr std::size_t HeapSlack = 256 * 1024;

const QString Connected = QStringLiteral("Cihaz bağlı");
const QString Waiting = QStringLiteral("Bağlantı bekleniyor");

// How far the heap in use has grown since a mark (0 if it shrank).
class HeapMark {
public:
    HeapMark()
        : m_bytes(heapBytesInUse()) {}
    std::size_t growth() const {
        const std::size_t now = heapBytesInUse();
        return now > m_bytes ? now - m_bytes : 0;
    }

private:
    std::size_t m_bytes;
};

int objectCount(const QObject& root) {
    return int(root.findChildren<QObject*>().size());
}

// A plug and unplug cycle every second of session time: plugged in at the full second, a call at
// 100 ms and a signal at 200 ms, unplugged at 500 ms.
QString plugCycleScript(int cycles) {
    QString script;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const qint64 at = qint64(cycle) * 1000;
        script += QStringLiteral("%1\tmodel\tCID-4L USB\n"
                                 "%1\tserial\tSN-%2\n"
                                 "%3\tcall\tSN-%2\t%4\t0212 555 %2\t20.12.2026 10:15\t\n"
                                 "%5\tsignal\t%4\t0\t30\t%6\t0\t0\t0\t0\n"
                                 "%7\tmodel\t\n")
                      .arg(at)
                      .arg(cycle)
                      .arg(at + 100)
                      .arg(cycle % 4 + 1)
                      .arg(at + 200)
                      .arg(cycle % 31)
                      .arg(at + 500);
    }
    return script;
}

// The main window hosting a scripted device on a manual clock, its tone and balloon counted
// instead of played and shown. The test ticks Timer1 itself.
class ScriptedWindow {
public:
    explicit ScriptedWindow(const QString& script) {
        designscale::setFactor(1.0);
        beep::setSink([this](int, int) { ++tones; });
        TCoolTrayIcon::setBalloonSink([this](const TCoolTrayIcon::BalloonRequest&) { ++balloons; });
        CallCounter = 0;
        controls::registerScheme(QStringLiteral("endurance"), [script](const DeviceArgument&) {
            return std::make_unique<ScriptedControl>(script::parse(script, "endurance"));
        });
        qputenv("CALLERID_DEVICE", "endurance");
        form = std::make_unique<TForm1>();
        form->Timer1->stop();
        device = qobject_cast<ScriptedControl*>(form->Orvex1->control());
        device->clock().setManual(true);
        form->FormShow(form.get());
    }
    ~ScriptedWindow() {
        form.reset();
        beep::setSink({});
        TCoolTrayIcon::setBalloonSink({});
    }

    void tick() {
        dispatch::guarded([this] { form->Timer1Timer(form->Timer1); });
    }
    // Moves the session to ms and lets what it raised arrive.
    void advanceTo(qint64 ms) {
        device->clock().advanceTo(ms);
        controlprobe::deliverRaisedEvents(*device);
    }

    std::unique_ptr<TForm1> form;
    ScriptedControl* device = nullptr;
    int tones = 0;
    int balloons = 0;
};

} // namespace

class EnduranceTest : public QObject {
    Q_OBJECT

private slots:
    void aMillionCalls() {
        MainWindowFixture fixture;
        TForm1& form = fixture.form();
        const int batch = 10000 / Scale;
        int call = 0;
        const auto runBatch = [&] {
            for (int i = 0; i < batch; ++i, ++call)
                fixture.deliverCall(
                    QStringLiteral("SN-2026-0042"), QString::number(call % 4 + 1),
                    QStringLiteral("0212 555 %1").arg(call % 10000, 4, 10, QLatin1Char('0')),
                    QStringLiteral("20.12.2026 10:15"), QStringLiteral("Ayşe"));
        };
        // One batch brings the grid, the fixture's records and every cache to their working size.
        runBatch();
        fixture.clearRecords();
        const HeapMark mark;
        const int objects = objectCount(form);

        while (call < Calls) {
            runBatch();
            QCOMPARE(fixture.tones().size(), batch);
            QCOMPARE(fixture.balloons().size(), batch);
            fixture.clearRecords();
            QCOMPARE(form.GridView1->rowCount(), 6);
            QCOMPARE(form.Label5->caption(), QString::number(call));
        }

        QCOMPARE(CallCounter, Calls);
        for (int row = 0; row < 6; ++row)
            QCOMPARE(form.GridView1->cellText(2, row), QString::number(Calls - 5 + row));
        QCOMPARE(form.GridView1->cellText(4, 5),
                 QStringLiteral("0212 555 %1").arg((Calls - 1) % 10000, 4, 10, QLatin1Char('0')));
        QCOMPARE(objectCount(form), objects);
        QVERIFY2(mark.growth() <= HeapSlack,
                 qPrintable(QStringLiteral("the heap grew by %1 bytes").arg(mark.growth())));
    }

    void tenThousandPlugCycles() {
        ScriptedWindow window(plugCycleScript(PlugCycles));
        TForm1& form = *window.form;
        const int warmUp = 100 / Scale;
        std::optional<HeapMark> mark;
        int objects = 0;

        for (int cycle = 0; cycle < PlugCycles; ++cycle) {
            if (cycle == warmUp) {
                mark.emplace();
                objects = objectCount(form);
            }
            const qint64 at = qint64(cycle) * 1000;
            window.advanceTo(at);
            window.tick();
            QCOMPARE(form.Label9->caption(), Connected);
            QCOMPARE(form.Label25->caption(), QStringLiteral("Seri no: SN-%1").arg(cycle));

            window.advanceTo(at + 200);
            QCOMPARE(form.GridView1->rowCount(), 1);
            QCOMPARE(form.Label5->caption(), QStringLiteral("1"));
            QCOMPARE(form.GridView1->cellText(3, 0), QString::number(cycle % 4 + 1));
            QCOMPARE(form.Label4->caption(), QString::number(cycle % 31));

            window.advanceTo(at + 500);
            window.tick();
            QCOMPARE(form.Label9->caption(), Waiting);
            QCOMPARE(form.Label24->caption(), QString());
            QCOMPARE(form.GridView1->rowCount(), 0);
            QCOMPARE(form.Label5->caption(), QStringLiteral("0"));
            QCOMPARE(form.Memo2->text(), form.tempMemo->text());
        }

        QCOMPARE(window.tones, PlugCycles);
        QCOMPARE(window.balloons, PlugCycles);
        // The meters keep the last levels after the last unplugging.
        QCOMPARE(form.ProgressBar3->position(), 30);
        QCOMPARE(objectCount(form), objects);
        QVERIFY2(mark->growth() <= HeapSlack,
                 qPrintable(QStringLiteral("the heap grew by %1 bytes").arg(mark->growth())));
    }

    void aHundredThousandFailingPolls() {
        MainWindowFixture fixture;
        TForm1& form = fixture.form();
        // The test ticks itself.
        form.Timer1->stop();
        fixture.device().failGetParameter(QStringLiteral("devicemodel"),
                                          QStringLiteral("Cihaz yanıt vermiyor"));
        const int warmUp = 1000 / Scale;
        std::optional<HeapMark> mark;
        int objects = 0;

        for (int tick = 0; tick < FailingTicks; ++tick) {
            if (tick == warmUp) {
                mark.emplace();
                objects = objectCount(form);
            }
            fixture.tick();
            // The loop runs between ticks, as in the program: the panel's text box posts work for
            // itself on every change, and without a loop that would pile up.
            QCoreApplication::processEvents();
            QCOMPARE(form.Memo2->lineCount(), 2);
            // The test control's own record of calls is the test's, not the window's.
            fixture.device().clearCalls();
        }

        QVERIFY(form.Memo2->text().endsWith(QStringLiteral(":Cihaz yanıt vermiyor\r\n")));
        QCOMPARE(form.Memo2->document()->blockCount(), 3);
        QCOMPARE(form.Label9->caption(), QStringLiteral("--"));
        QCOMPARE(objectCount(form), objects);
        QVERIFY2(mark->growth() <= HeapSlack,
                 qPrintable(QStringLiteral("the heap grew by %1 bytes").arg(mark->growth())));
    }
};

QTEST_MAIN(EnduranceTest)
#include "tst_endurance.moc"
