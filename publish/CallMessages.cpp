#include "publish/CallMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace publish::messages {

namespace {

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Topics and identifiers take the serial as it is, but for MQTT's wildcards and separator.
QString safeSerial(const QString& serial) {
    QString safe = serial;
    for (QChar& c : safe) {
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
            c = u'_';
    }
    return safe;
}

} // namespace

QString deviceTopic(const QString& topic, const QString& serial) {
    return topic + u'/' + safeSerial(serial);
}

QByteArray call(qint64 historyId, const ShownCall& call) {
    return compact({
        {QStringLiteral("id"), historyId},
        {QStringLiteral("line"), call.line},
        {QStringLiteral("number"), call.number},
        {QStringLiteral("date_time"), call.dateTime},
        {QStringLiteral("serial"), call.deviceId},
        {QStringLiteral("call_number"), call.callNumber},
        {QStringLiteral("other_text"), call.otherText},
        {QStringLiteral("received"), call.received.toString(Qt::ISODate)},
    });
}

QByteArray status(bool connected, const QString& model, const QString& serial) {
    return compact({
        {QStringLiteral("connected"), connected},
        {QStringLiteral("model"), model},
        {QStringLiteral("serial"), serial},
    });
}

QByteArray levels(const std::array<int, 4>& levels) {
    QJsonArray values;
    for (int level : levels)
        values.append(level);
    return compact({{QStringLiteral("levels"), values}});
}

QString discoveryTopic(const QString& serial) {
    return QStringLiteral("homeassistant/sensor/callerid_%1/last_call/config")
        .arg(safeSerial(serial));
}

QByteArray discovery(const QString& topic, const QString& model, const QString& serial) {
    const QString id = QStringLiteral("callerid_") + safeSerial(serial);
    const QString base = deviceTopic(topic, serial);
    return compact({
        {QStringLiteral("name"), QStringLiteral("Son arama")},
        {QStringLiteral("unique_id"), id + QStringLiteral("_last_call")},
        {QStringLiteral("state_topic"), base + QStringLiteral("/call")},
        {QStringLiteral("value_template"), QStringLiteral("{{ value_json.number }}")},
        {QStringLiteral("json_attributes_topic"), base + QStringLiteral("/call")},
        {QStringLiteral("availability_topic"), base + QStringLiteral("/status")},
        {QStringLiteral("availability_template"),
         QStringLiteral("{{ 'online' if value_json.connected else 'offline' }}")},
        {QStringLiteral("icon"), QStringLiteral("mdi:phone-incoming")},
        {QStringLiteral("device"),
         QJsonObject{{QStringLiteral("identifiers"), QJsonArray{id}},
                     {QStringLiteral("name"), QStringLiteral("Caller ID ") + serial},
                     {QStringLiteral("model"), model}}},
    });
}

} // namespace publish::messages
