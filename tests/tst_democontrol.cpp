/*
 * Plays a session of the demo device on a hand-driven clock and checks the trace it leaves. A
 * DemoRun acts as the control's event sink and records each event with its time, and also the
 * model and serial answered at each millisecond. One run with the default seed is made before the
 * first test and shared by the tests, which only read it. An empty model in a sample means the
 * device is unplugged at that moment, and most checks on timing and visits build on that.
 */
#include "device/DemoControl.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

namespace {

// ms is the time on the control's own clock when the event was delivered, not real time.
struct Event {
    qint64 ms;
    int dispId;
    QStringList args;
};

struct Sample {
    qint64 ms;
    QString model;
    QString serial;
};

// A fixed start makes the dates inside the calls the same in each run. Three minutes from 14:30
// stay well clear of midnight.
const QDateTime StartTime(QDate(2024, 3, 5), QTime(14, 30));

// A demo session played on its own clock millisecond by millisecond, with what it raised and
// when, and what it answered for the model and serial at each millisecond.
struct DemoRun : EventSink {
    // The whole session is played inside the constructor, so a finished object is a complete
    // record. Both ends of the duration are included: 180000 ms give 180001 samples.
    explicit DemoRun(quint32 seed, qint64 durationMs = 180000)
        : control(seed) {
        // Comes before startMonitoring() so that no event is missed. The control calls back
        // through this address, so a run must stay where it was built.
        control.advise(this);
        control.clock().setManual(true);
        control.setStartTime(StartTime);
        control.startMonitoring();
        // Steps of one millisecond make the index into samples equal to the time, which
        // pluggedAt() and the serial check rely on.
        for (qint64 ms = 0; ms <= durationMs; ++ms) {
            control.clock().advanceTo(ms);
            // Delivers what the step raised, with the clock still at its moment.
            QCoreApplication::sendPostedEvents();
            // New strings at each step, so that no answer of the step before can carry over.
            QString model, serial;
            control.getParameter("devicemodel", model);
            control.getParameter("serial", serial);
            samples.append({ms, model, serial});
        }
    }
    void invoke(int dispId, const QStringList& args) override {
        events.append({control.clock().now(), dispId, args});
    }
    // Keeps the order in which the events came; the check for repeated lines compares neighbours
    // in this list.
    QList<Event> of(int dispId) const {
        QList<Event> selected;
        for (const Event& event : events)
            if (event.dispId == dispId)
                selected << event;
        return selected;
    }
    // ms must lie within the played duration, since it is used directly as an index.
    bool pluggedAt(qint64 ms) const { return !samples[ms].model.isEmpty(); }

    DemoControl control;
    QList<Event> events;
    QList<Sample> samples;
};

} // namespace

// The built-in demo device: plugged in a moment after start, moving levels, calls, and now and
// then unplugged and plugged in again.
class DemoControlTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoRun> m_run;

private slots:
    // Playing a session takes 180001 steps, so it is done once for all tests.
    void initTestCase() { m_run = std::make_unique<DemoRun>(DemoControl::DefaultSeed); }

    void pluggedInAMomentAfterStart() {
        DemoControl idle;
        // Starts with a text of its own, to prove that the query succeeds and overwrites it with
        // an empty answer.
        QString model = "unset";
        QVERIFY(idle.getParameter("devicemodel", model).ok);
        QCOMPARE(model, ""); // not before StartMonitoring
        // Stays -1 if the device never appears, which then fails the range check at the end.
        qint64 pluggedAt = -1;
        for (const Sample& sample : m_run->samples) {
            if (!sample.model.isEmpty()) {
                pluggedAt = sample.ms;
                QCOMPARE(sample.model, "CID-4L USB");
                QVERIFY2(QRegularExpression("^CL4-\\d{6}$").match(sample.serial).hasMatch(),
                         qPrintable(sample.serial));
                break;
            }
            // Reached only while the model is still empty, because the loop ends at the first
            // plugged-in sample.
            QCOMPARE(sample.serial, "");
        }
        QVERIFY2(pluggedAt >= 1000 && pluggedAt <= 2000, qPrintable(QString::number(pluggedAt)));
    }

    void signalLevelsWhilePluggedIn() {
        const QList<Event> signalEvents = m_run->of(DispId::OnSignalA);
        QVERIFY(!signalEvents.isEmpty());
        for (const Event& event : signalEvents) {
            QVERIFY2(m_run->pluggedAt(event.ms), qPrintable(QString::number(event.ms)));
            QCOMPARE(event.args.size(), 8);
            for (int line = 0; line < 4; ++line) {
                bool ok = false;
                // toInt() also accepts forms such as "07" or "+7". Comparing with the number
                // written back rejects them.
                const int level = event.args[line].toInt(&ok);
                QVERIFY2(ok && level >= 0 && level <= 30 &&
                             event.args[line] == QString::number(level),
                         qPrintable(event.args.join('|')));
            }
            QCOMPARE(event.args.mid(4), (QStringList{"0", "0", "0", "0"}));
        }
        // Five a second: one plugged-in stretch of ten seconds holds about fifty.
        int inFirstTenSeconds = 0;
        // Ten seconds at five events a second give 50, with five either way allowed. If the device
        // is not plugged in at 2000 ms the sum stays 0 and the check fails.
        for (const Event& event : signalEvents)
            inFirstTenSeconds += event.ms >= 2000 && event.ms < 12000 && m_run->pluggedAt(2000);
        QVERIFY2(inFirstTenSeconds >= 45 && inFirstTenSeconds <= 55,
                 qPrintable(QString::number(inFirstTenSeconds)));
    }

    void callsArriveWithPlausibleFields() {
        const QList<Event> calls = m_run->of(DispId::OnCallerID);
        QVERIFY2(calls.size() >= 15, qPrintable(QString::number(calls.size())));
        // Matches, for example, "0212 555 12 34".
        const QRegularExpression number("^0[2-5]\\d\\d [2-9]\\d\\d \\d\\d \\d\\d$");
        QSet<QString> lines;
        // A number starting with 05 sets mobile, any other sets landline; both kinds must occur in
        // the session.
        bool mobile = false, landline = false;
        for (qsizetype i = 0; i < calls.size(); ++i) {
            const Event& call = calls[i];
            QCOMPARE(call.args.size(), 5);
            QVERIFY(m_run->pluggedAt(call.ms));
            QCOMPARE(call.args[0], m_run->samples[call.ms].serial);
            QVERIFY2(QStringList({"1", "2", "3", "4"}).contains(call.args[1]),
                     qPrintable(call.args[1]));
            QVERIFY2(number.match(call.args[2]).hasMatch(), qPrintable(call.args[2]));
            (call.args[2].startsWith("05") ? mobile : landline) = true;
            const QDateTime time = QDateTime::fromString(call.args[3], "dd.MM.yyyy HH:mm");
            QVERIFY2(time.isValid(), qPrintable(call.args[3]));
            // The text has no seconds, so it may lag by almost a minute. A call at 90000 ms
            // happens at 14:31:30 and says 14:31, which lies between 14:30:30 and 14:31:30.
            QVERIFY(time >= StartTime.addMSecs(call.ms - 60000) &&
                    time <= StartTime.addMSecs(call.ms));
            if (i > 0)
                QVERIFY2(call.args[1] != calls[i - 1].args[1], "the same line twice in a row");
            lines << call.args[1];
        }
        QCOMPARE(lines.size(), 4);
        QVERIFY(mobile && landline);
    }

    // While a line rings its level stands out; the other lines stay idle.
    void ringingLineStandsOut() {
        for (const Event& call : m_run->of(DispId::OnCallerID)) {
            const int line = call.args[1].toInt() - 1;
            for (const Event& signal : m_run->of(DispId::OnSignalA)) {
                // Looks at the second after each call, about five signal events.
                if (signal.ms < call.ms || signal.ms > call.ms + 1000)
                    continue;
                for (int l = 0; l < 4; ++l) {
                    const int level = signal.args[l].toInt();
                    // This also requires that no second line rings within that second, as the
                    // other three must stay at 2 or below.
                    QVERIFY2(l == line ? level > 2 : level <= 2, qPrintable(signal.args.join('|')));
                }
            }
        }
    }

    void unpluggedAndPluggedInAgain() {
        // A stretch of being plugged in, from its first millisecond up to, but not including, the
        // first one without a model. to is -1 while the stretch is still open.
        struct Visit {
            qint64 from;
            qint64 to;
            int calls;
        };
        QList<Visit> visits;
        for (const Sample& sample : m_run->samples) {
            const bool plugged = !sample.model.isEmpty();
            // Opens a visit only when none is open. The unplugged samples before the first visit
            // match neither branch.
            if (plugged && (visits.isEmpty() || visits.last().to >= 0))
                visits.append({sample.ms, -1, 0});
            else if (!plugged && !visits.isEmpty() && visits.last().to < 0)
                visits.last().to = sample.ms;
        }
        for (const Event& call : m_run->of(DispId::OnCallerID))
            for (Visit& visit : visits)
                visit.calls += call.ms >= visit.from && (visit.to < 0 || call.ms < visit.to);
        QVERIFY2(visits.size() >= 3, qPrintable(QString::number(visits.size())));
        // Leaves out the last visit, which the end of the session may have cut short before its
        // calls were complete.
        for (qsizetype i = 0; i + 1 < visits.size(); ++i) {
            const qint64 away = visits[i + 1].from - visits[i].to;
            QVERIFY2(visits[i].calls == 5 || visits[i].calls == 6,
                     qPrintable(QString::number(visits[i].calls)));
            // Long enough for a poll every 500 ms to see it, short enough to come back soon.
            QVERIFY2(away >= 1000 && away <= 10000, qPrintable(QString::number(away)));
        }
        // The same device comes back: its serial does not change between visits.
        QCOMPARE(m_run->samples[visits.last().from].serial, m_run->samples[visits[0].from].serial);
    }

    void theSeedDecidesTheSession() {
        // Turns a run into one line of text per event, with time, id and arguments, so that two
        // runs are equal only if their events match in content, order and timing.
        const auto describe = [](const DemoRun& run) {
            QStringList text;
            for (const Event& event : run.events)
                text << QStringLiteral("%1 %2 %3")
                            .arg(event.ms)
                            .arg(event.dispId)
                            .arg(event.args.join('|'));
            return text;
        };
        const DemoRun again(DemoControl::DefaultSeed);
        QCOMPARE(describe(again), describe(*m_run));
        const DemoRun other(7);
        QVERIFY(describe(other) != describe(*m_run));
    }
};

QTEST_GUILESS_MAIN(DemoControlTest)
#include "tst_democontrol.moc"
