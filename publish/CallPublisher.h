#pragma once

#include "device/BrokerSettings.h"
#include "device/mqtt/MqttClient.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <array>
#include <map>
#include <memory>

class TForm1;

namespace history {
class HistoryRecorder;
}

namespace publish {

// Sends what the window shows to an MQTT broker: each call (QoS 1) at TOPIC/SERIAL/call, the
// device's state (retained, with a last will that marks it offline) at TOPIC/SERIAL/status, the
// line levels (QoS 0, at most five a second) at TOPIC/SERIAL/levels, and Home Assistant's
// discovery message. The history is the queue: a call leaves it when the broker has acknowledged
// it, so that calls shown while the broker is away go out when it is back, and those of an
// earlier run on the next start. The queue is bounded: beyond the settings' limit the oldest
// waiting calls are given up, told once until the broker is reached again.
class CallPublisher : public QObject {
    Q_OBJECT
public:
    CallPublisher(BrokerSettings broker, std::shared_ptr<history::HistoryRecorder> recorder,
                  QObject* parent = nullptr);
    ~CallPublisher() override;

    // The device as the window shows it, every tick: the first serial starts the connection (the
    // last will names it); a change of state is published.
    void deviceShown(const QString& model, const QString& serial);
    // A call has been stored in the history.
    void callStored();
    void levelsShown(const std::array<int, 4>& levels);

    // Calls handed to the broker and not yet acknowledged.
    std::size_t callsInFlight() const { return m_inFlight.size(); }

private:
    void connectFor(const QString& serial);
    void announce();
    void sendQueuedCalls();
    void boundQueue();
    void callAcknowledged(int messageId);
    void reportOnce(const QString& reason);

    BrokerSettings m_broker;
    std::shared_ptr<history::HistoryRecorder> m_recorder;
    std::unique_ptr<mqtt::MqttClient> m_client;
    QString m_serial;
    QString m_model;
    bool m_deviceConnected = false;
    bool m_reported = false;
    bool m_queueFullTold = false;
    // The highest history id handed to libmosquitto, which sends it again itself after a
    // reconnection: the queue is read on from there, so that no call goes out twice.
    qint64 m_lastQueuedId = 0;
    // The calls above it that wait in the history: counted once, then kept up to date, so that
    // a full queue costs no count of thousands of rows for each new call.
    int m_waiting = 0;
    std::map<int, qint64> m_inFlight;
    QElapsedTimer m_sinceLevels;
};

// Reads the settings file's [mqtt] group; where it names a broker, the window's calls, device
// state and levels are published from now on, with recorder's history as the queue. A device
// that is itself an mqtt:// one is not published again.
void attachPublisher(TForm1& form, std::shared_ptr<history::HistoryRecorder> recorder);

} // namespace publish
