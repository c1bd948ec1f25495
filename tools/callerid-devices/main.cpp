// callerid-devices: lists the devices the program can use, one a line,
//   VALUE <tab> DESCRIPTION
// and `callerid-devices --use VALUE` writes VALUE into the settings file once it has opened that
// device. Exits with 1 where VALUE names no device that can be opened, 2 on wrong usage.
#include "device/DeviceCatalog.h"
#include "device/DeviceSettings.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

int list(QTextStream& out) {
    for (const devicecatalog::Entry& entry : devicecatalog::availableDevices())
        out << entry.value << '\t' << entry.description << '\n';
    return 0;
}

int use(const DeviceArgument& value, QTextStream& out, QTextStream& err) {
    ControlStatus status;
    try {
        status = devicecatalog::tryDevice(value);
    } catch (const Exception& error) {
        err << error.message() << '\n';
        return 1;
    }
    if (!status.ok) {
        err << QStringLiteral("%1 kullanılamıyor: %2\n").arg(value.text, status.failureText());
        return 1;
    }
    QString reason;
    if (!devicesettings::storeDevice(value, reason)) {
        err << QStringLiteral("%1 yazılamıyor: %2\n").arg(devicesettings::filePath(), reason);
        return 1;
    }
    out << QStringLiteral("device=%1, %2 dosyasına yazıldı\n")
               .arg(value.text, devicesettings::filePath());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return list(out);
    // The value as its bytes: arguments() holds text, which a file name need not be.
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--use"))
        return use(DeviceArgument::fromBytes(argv[2]), out, err);
    err << "Kullanım: callerid-devices            cihazları listeler, DEĞER<sekme>açıklama\n"
           "          callerid-devices --use DEĞER  DEĞER'i programın cihazı yapar\n";
    return 2;
}
