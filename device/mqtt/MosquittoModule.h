#pragma once

#include "device/BrokerSettings.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace mqtt {

// What MqttClient reaches of libmosquitto, in the module libcallerid-mqtt.so
// (device/mqtt/mosquitto/): loaded when the first client is made, so that the program maps
// libmosquitto, libssl and libcrypto only where a broker is set.
class MosquittoModule {
public:
    struct Will {
        QString topic;
        QByteArray payload;
    };

    // What the network thread learns, told on that thread, and never once the connection is
    // gone (its destructor waits for a telling under way).
    struct Events {
        // The broker's answer to a connection: 0 accepted, else its reason (connackText()).
        std::function<void(int result)> answered;
        std::function<void()> lost;
        std::function<void(const QString& reason)> failed;
        std::function<void(int messageId)> published;
        std::function<void(const QString& topic, const QByteArray& payload, bool retained)>
            received;
    };

    // One libmosquitto client with the thread that runs its network (MqttClient.h tells what
    // each call does).
    class Connection {
    public:
        virtual ~Connection() = default;
        virtual QString start() = 0;
        virtual int publish(const QString& topic, const QByteArray& payload, int qos,
                            bool retain) = 0;
        virtual bool publishBeforeLeaving(const QString& topic, const QByteArray& payload,
                                          int timeoutMs) = 0;
        virtual void subscribe(const QString& topic, int qos) = 0;
    };

    virtual std::unique_ptr<Connection> connection(const BrokerSettings& broker,
                                                   const QString& clientId,
                                                   const std::optional<Will>& will,
                                                   bool cleanSession, Events events) const = 0;
    // The broker's reason for refusing a connection, in libmosquitto's words.
    virtual QString connackText(int result) const = 0;

protected:
    ~MosquittoModule() = default;
};

// The module, loaded on first use. Throws EControlError, in Turkish, where it cannot be loaded.
const MosquittoModule& mosquittoModule();

} // namespace mqtt
