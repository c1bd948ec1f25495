#include "device/mqtt/MosquittoModule.h"
#include "device/mqtt/mosquitto/MosquittoConnection.h"
#include "platform/ModuleLoader.h"

#include <mosquitto.h>

namespace mqtt {

namespace {

class Mosquitto final : public MosquittoModule {
public:
    std::unique_ptr<Connection> connection(const BrokerSettings& broker, const QString& clientId,
                                           const std::optional<Will>& will, bool cleanSession,
                                           Events events) const override {
        return std::make_unique<MosquittoConnection>(broker, clientId, will, cleanSession,
                                                     std::move(events));
    }

    QString connackText(int result) const override {
        return QString::fromUtf8(mosquitto_connack_string(result));
    }
};

} // namespace

} // namespace mqtt

CALLERID_MODULE_ENTRY callerid_module() {
    static const mqtt::Mosquitto module;
    return static_cast<const mqtt::MosquittoModule*>(&module);
}
