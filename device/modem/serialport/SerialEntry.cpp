#include "device/modem/SerialModule.h"
#include "device/modem/serialport/QtSerialLink.h"
#include "platform/ModuleLoader.h"

#include <QSerialPortInfo>

namespace modem {

namespace {

class Serial final : public SerialModule {
public:
    std::unique_ptr<Link> open(const PortAddress& address, QString& failure) const override {
        auto link = std::make_unique<QtSerialLink>(address, failure);
        if (!link->isOpen())
            return nullptr;
        return link;
    }

    QString usbProduct(const QString& path) const override {
        return QSerialPortInfo(path).description();
    }

    QString usbSerial(const QString& path) const override {
        return QSerialPortInfo(path).serialNumber();
    }
};

} // namespace

} // namespace modem

CALLERID_MODULE_ENTRY callerid_module() {
    static const modem::Serial module;
    return static_cast<const modem::SerialModule*>(&module);
}
