#pragma once

#include "monitor/ShownCall.h"

#include <QByteArray>
#include <QString>

#include <array>

// The JSON messages the publisher sends; every text field is UTF-8.
namespace publish::messages {

// TOPIC/SERIAL, the device's topics' stem; MQTT's wildcards and separators in a serial become _.
QString deviceTopic(const QString& topic, const QString& serial);

// A call: its history id (a receiver that is handed a call twice knows it by this), the five
// texts, the running call number and when it was received (local time with its offset).
QByteArray call(qint64 historyId, const ShownCall& call);

// The device's state; retained, so that a newcomer learns it at once.
QByteArray status(bool connected, const QString& model, const QString& serial);

// The four line levels, 0 to 100.
QByteArray levels(const std::array<int, 4>& levels);

// Home Assistant's discovery topic and message for the device's last call: a sensor whose state
// is the last number, whose attributes are the rest of the call, available while the device is
// connected.
QString discoveryTopic(const QString& serial);
QByteArray discovery(const QString& topic, const QString& model, const QString& serial);

} // namespace publish::messages
