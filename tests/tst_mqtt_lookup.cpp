// A broker whose name is slow to look up, or does not resolve at all, never holds up the thread
// that starts the publisher or the mqtt:// device: both return at once while the lookup is still
// waiting, the lookup runs on the client's own thread, and the failure is told once. Nor does a
// client that goes wait for its lookup.
//
// The test program brings its own getaddrinfo, which libmosquitto calls in place of the C
// library's: for one made-up name it waits until the test lets it go (at once where it is called
// on the test's own thread), then answers that the name does not exist; every other name goes to
// the C library's.
#include "device/mqtt/MqttControl.h"
#include "device/mqtt/MqttTexts.h"
#include "fixtures/HistoryFixtures.h"
#include "history/HistoryRecorder.h"
#include "platform/DispatchGuard.h"
#include "publish/CallPublisher.h"
#include "publish/PublisherTexts.h"

#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <netdb.h>

namespace {

constexpr int ArrivalMs = 15000;
const char* const SlowName = "slow-lookup.invalid";

// The held lookups of SlowName: how many began, on which threads, and whether they may end.
struct HeldLookups {
    std::mutex mutex;
    std::condition_variable changed;
    int begun = 0;
    int ended = 0;
    bool released = false;
    // A lookup held for longer than any test waits: the test itself was waiting for it.
    bool timedOut = false;
    bool onMainThread = false;
    std::thread::id mainThread;
} held;

bool lookupsBegun(int count) {
    const std::lock_guard lock(held.mutex);
    return held.begun >= count;
}

bool lookupsEnded(int count) {
    const std::lock_guard lock(held.mutex);
    return held.ended >= count;
}

void releaseLookups() {
    {
        const std::lock_guard lock(held.mutex);
        held.released = true;
    }
    held.changed.notify_all();
}

// Lets the lookups go however the test ends, before the client it guards waits for its thread.
struct ReleaseOnExit {
    ~ReleaseOnExit() { releaseLookups(); }
};

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
    if (node && std::strcmp(node, SlowName) == 0) {
        std::unique_lock lock(held.mutex);
        ++held.begun;
        held.changed.notify_all();
        // Held on the main thread, the test itself would wait forever: told and answered.
        if (std::this_thread::get_id() == held.mainThread)
            held.onMainThread = true;
        else if (!held.changed.wait_for(lock, std::chrono::milliseconds(ArrivalMs),
                                        [] { return held.released; }))
            held.timedOut = true;
        ++held.ended;
        return EAI_NONAME;
    }
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto library = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return library(node, service, hints, result);
}

class MqttLookupTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QStringList m_reports;

    static BrokerSettings slowBroker() {
        BrokerSettings broker;
        broker.host = QString::fromLatin1(SlowName);
        return broker;
    }

private slots:
    void init() {
        const std::lock_guard lock(held.mutex);
        held.begun = 0;
        held.ended = 0;
        held.released = false;
        held.timedOut = false;
        held.onMainThread = false;
        held.mainThread = std::this_thread::get_id();
        m_reports.clear();
        dispatch::setExceptionEvent(
            [this](const Exception& error) { m_reports.append(error.message()); });
    }
    void cleanup() { dispatch::setExceptionEvent({}); }

    void thePublisherStartsWithoutWaitingForTheLookup() {
        auto recorder = std::make_shared<history::HistoryRecorder>(
            m_dir.filePath(QStringLiteral("history.sqlite")));
        recorder->open();
        publish::CallPublisher publisher(slowBroker(), recorder);
        const ReleaseOnExit release;
        // Returns while the lookup it started is still held.
        publisher.deviceShown(QStringLiteral("CID-4"), QStringLiteral("S-1"));
        QVERIFY(QTest::qWaitFor([] { return lookupsBegun(1); }, ArrivalMs));
        ShownCall call = historyfixtures::sampleCall(1);
        call.deviceId = QStringLiteral("S-1");
        recorder->record(call);
        publisher.callStored();
        QCOMPARE(m_reports, QStringList());

        releaseLookups();
        // The client tries again, after one second and after two more, failing the same way
        // each time: by the third attempt the second failure has been handled, told once still.
        QVERIFY(QTest::qWaitFor([] { return lookupsBegun(3); }, ArrivalMs));
        QCOMPARE(m_reports.size(), 1);
        QVERIFY(m_reports.first().startsWith(publish::texts::Unavailable));
        // The call waits in the history for the broker.
        QCOMPARE(recorder->store()->unpublished(0, 10).size(), std::size_t(1));
        const std::lock_guard lock(held.mutex);
        QVERIFY(!held.onMainThread);
    }

    void theDeviceStartsWithoutWaitingForTheLookup() {
        mqtt::MqttControl control(slowBroker(), QStringLiteral("callerid/S-1"));
        const ReleaseOnExit release;
        QVERIFY(control.startMonitoring().ok);
        QVERIFY(QTest::qWaitFor([] { return lookupsBegun(1); }, ArrivalMs));
        QCOMPARE(m_reports, QStringList());

        releaseLookups();
        QVERIFY(QTest::qWaitFor([] { return lookupsBegun(3); }, ArrivalMs));
        QCOMPARE(m_reports.size(), 1);
        QVERIFY(m_reports.first().startsWith(mqtt::texts::Unreachable));
        const std::lock_guard lock(held.mutex);
        QVERIFY(!held.onMainThread);
    }

    // Going while its lookup is held, a client does not wait for it: its thread ends by itself
    // once the lookup is over, and tells nobody.
    void aClientThatGoesDoesNotWaitForItsLookup() {
        {
            mqtt::MqttControl control(slowBroker(), QStringLiteral("callerid/S-1"));
            QVERIFY(control.startMonitoring().ok);
            QVERIFY(QTest::qWaitFor([] { return lookupsBegun(1); }, ArrivalMs));
        }
        releaseLookups();
        QVERIFY(QTest::qWaitFor([] { return lookupsEnded(1); }, ArrivalMs));
        QCoreApplication::processEvents();
        QCOMPARE(m_reports, QStringList());
        const std::lock_guard lock(held.mutex);
        QVERIFY(!held.timedOut);
        QCOMPARE(held.begun, 1);
    }
};

QTEST_GUILESS_MAIN(MqttLookupTest)
#include "tst_mqtt_lookup.moc"
