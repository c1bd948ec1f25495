#pragma once

#include "device/mqtt/MosquittoModule.h"

#include <memory>
#include <thread>

namespace mqtt {

// One libmosquitto client in threaded mode on a thread of its own, which makes every call that
// can block (the name lookup, the connection, the TLS handshake), runs the loop and retries with
// a back-off of 1 to 30 s that the destructor wakes.
class MosquittoConnection : public MosquittoModule::Connection {
public:
    MosquittoConnection(BrokerSettings broker, const QString& clientId,
                        const std::optional<MosquittoModule::Will>& will, bool cleanSession,
                        MosquittoModule::Events events);
    ~MosquittoConnection() override;
    MosquittoConnection(const MosquittoConnection&) = delete;
    MosquittoConnection& operator=(const MosquittoConnection&) = delete;

    QString start() override;
    int publish(const QString& topic, const QByteArray& payload, int qos, bool retain) override;
    bool publishBeforeLeaving(const QString& topic, const QByteArray& payload,
                              int timeoutMs) override;
    void subscribe(const QString& topic, int qos) override;

private:
    // The libmosquitto client and its thread's state, shared with the thread: where the
    // connection goes while the thread is still looking the broker up, the thread ends by itself
    // once the lookup is over, and nothing it learns is told any more.
    struct Network;

    BrokerSettings m_broker;
    std::shared_ptr<Network> m_network;
    std::thread m_thread;
};

} // namespace mqtt
