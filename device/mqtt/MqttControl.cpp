#include "device/mqtt/MqttControl.h"

#include "device/BrokerSettings.h"
#include "device/mqtt/MqttTexts.h"
#include "platform/DispatchGuard.h"
#include "platform/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace mqtt {

namespace {

// As many call ids as are remembered to pass over one delivered again.
constexpr std::size_t RecentCalls = 1000;
constexpr int LevelSlots = 8;

const QString CallLeaf = QStringLiteral("/call");
const QString StatusLeaf = QStringLiteral("/status");
const QString LevelsLeaf = QStringLiteral("/levels");

QJsonObject objectOf(const QByteArray& payload) {
    return QJsonDocument::fromJson(payload).object();
}

} // namespace

MqttControl::MqttControl(BrokerSettings broker, QString stem)
    : m_broker(std::move(broker))
    , m_stem(std::move(stem)) {}

ControlStatus MqttControl::putProperty201(bool) {
    return ControlStatus::success();
}

ControlStatus MqttControl::startMonitoring() {
    if (m_client)
        return ControlStatus::success();
    m_client =
        std::make_unique<MqttClient>(m_broker, QString(), std::nullopt, MqttClient::Session::Clean);
    connect(m_client.get(), &MqttClient::connected, this, [this] { subscribe(); });
    // Away from the broker, the device's state is not known: the window waits for it.
    connect(m_client.get(), &MqttClient::disconnected, this, [this] { m_deviceConnected = false; });
    connect(m_client.get(), &MqttClient::failed, this,
            [this](const QString& reason) { reportOnce(reason); });
    connect(m_client.get(), &MqttClient::messageReceived, this,
            [this](const QString& topic, const QByteArray& payload, bool retained) {
                receive(topic, payload, retained);
            });
    if (const QString error = m_client->start(); !error.isEmpty())
        return ControlStatus::failure(QStringLiteral("MQTT: ") + error);
    return ControlStatus::success();
}

ControlStatus MqttControl::getParameter(const QString& name, QString& value) {
    if (m_deviceConnected && name == QLatin1String("devicemodel"))
        value = m_model;
    else if (m_deviceConnected && name == QLatin1String("serial"))
        value = m_serial;
    else
        value.clear();
    return ControlStatus::success();
}

void MqttControl::subscribe() {
    m_client->subscribe(m_stem + StatusLeaf, 1);
    m_client->subscribe(m_stem + CallLeaf, 1);
    m_client->subscribe(m_stem + LevelsLeaf, 0);
}

void MqttControl::receive(const QString& topic, const QByteArray& payload, bool retained) {
    if (topic == m_stem + StatusLeaf)
        receiveStatus(payload);
    // A retained call is an old one, not a call ringing now.
    else if (topic == m_stem + CallLeaf && !retained)
        receiveCall(payload);
    else if (topic == m_stem + LevelsLeaf && !retained)
        receiveLevels(payload);
}

void MqttControl::receiveStatus(const QByteArray& payload) {
    const QJsonObject status = objectOf(payload);
    m_model = status.value(QStringLiteral("model")).toString();
    m_serial = status.value(QStringLiteral("serial")).toString();
    m_deviceConnected = status.value(QStringLiteral("connected")).toBool() && !m_model.isEmpty();
}

void MqttControl::receiveCall(const QByteArray& payload) {
    const QJsonObject call = objectOf(payload);
    if (call.isEmpty() || seenBefore(call.value(QStringLiteral("id")).toInteger()))
        return;
    raiseEvent(DispId::OnCallerID, {call.value(QStringLiteral("serial")).toString(),
                                    call.value(QStringLiteral("line")).toString(),
                                    call.value(QStringLiteral("number")).toString(),
                                    call.value(QStringLiteral("date_time")).toString(),
                                    call.value(QStringLiteral("other_text")).toString()});
}

void MqttControl::receiveLevels(const QByteArray& payload) {
    QStringList levels;
    for (const QJsonValue& level : objectOf(payload).value(QStringLiteral("levels")).toArray())
        levels << QString::number(level.toInt());
    if (levels.isEmpty() || levels.size() > LevelSlots)
        return;
    while (levels.size() < LevelSlots)
        levels << QStringLiteral("0");
    raiseEvent(DispId::OnSignalA, levels);
}

bool MqttControl::seenBefore(qint64 id) {
    if (!m_recentIdSet.insert(id).second)
        return true;
    m_recentIds.push_back(id);
    if (m_recentIds.size() > RecentCalls) {
        m_recentIdSet.erase(m_recentIds.front());
        m_recentIds.pop_front();
    }
    return false;
}

void MqttControl::reportOnce(const QString& reason) {
    if (m_failureTold)
        return;
    m_failureTold = true;
    dispatch::raiseToApplication(EControlError(texts::Unreachable + reason));
}

std::unique_ptr<CallerIdControl> makeMqttControl(const DeviceArgument& setting) {
    const QString& argument = setting.text;
    const QUrl url(QStringLiteral("mqtt:") + argument, QUrl::StrictMode);
    const QString path = url.path().mid(1);
    const qsizetype lastSlash = path.lastIndexOf(u'/');
    if (!url.isValid() || url.host().isEmpty() || lastSlash <= 0 || lastSlash == path.size() - 1)
        throw EControlError(QStringLiteral("MQTT cihazı aracısını, konusunu ve seri numarasını "
                                           "ister: mqtt:%1 yerine mqtt://SUNUCU[:PORT]/KONU/SERİ")
                                .arg(argument));
    BrokerSettings broker;
    if (const std::optional<BrokerSettings> stored = devicesettings::storedBroker();
        stored && stored->host == url.host())
        broker = *stored;
    broker.host = url.host();
    broker.port = url.port(broker.port);
    return std::make_unique<MqttControl>(broker, path);
}

} // namespace mqtt
