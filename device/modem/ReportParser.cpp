#include "device/modem/ReportParser.h"

#include "device/lineaudio/ClipParser.h"

#include <cctype>
#include <optional>
#include <utility>

namespace modem {

namespace {

using lineaudio::CallerId;
using lineaudio::ClipStandard;
using lineaudio::ReceivedMessage;

// Message and parameter types of the multiple-data format the formatted report is rebuilt into.
constexpr uint8_t MultipleDataCallSetup = 0x80;
constexpr uint8_t SingleDataCallerId = 0x04;
constexpr uint8_t DateTimeParameter = 0x01;
constexpr uint8_t CallingNumberParameter = 0x02;
constexpr uint8_t NumberAbsenceParameter = 0x04;
constexpr uint8_t CallingNameParameter = 0x07;
constexpr uint8_t NameAbsenceParameter = 0x08;
// A message's length byte counts at most this many bytes.
constexpr int MaxMessageBody = 255;
// Type, length and checksum around the body of an unformatted report.
constexpr int MessageFrame = 3;

const QList<QByteArray>& reportKeys() {
    static const QList<QByteArray> keys = {"DATE", "TIME", "NMBR", "NAME", "MESG"};
    return keys;
}

// "KEY = VALUE", "KEY=VALUE": a field of the formatted report.
std::optional<std::pair<QByteArray, QByteArray>> readField(QByteArrayView line) {
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    const QByteArray key = line.first(equals).trimmed().toByteArray().toUpper();
    if (!reportKeys().contains(key))
        return std::nullopt;
    return std::pair{key, line.sliced(equals + 1).trimmed().toByteArray()};
}

std::optional<QByteArray> fromHex(QByteArrayView text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    return QByteArray::fromHex(text.toByteArray());
}

// The whole message in hexadecimal: type, length, body and checksum.
std::optional<ReceivedMessage> readUnformatted(QByteArrayView line) {
    const std::optional<QByteArray> bytes = fromHex(line);
    if (!bytes || bytes->size() < MessageFrame + 1)
        return std::nullopt;
    const uint8_t type = uint8_t(bytes->at(0));
    if (type != MultipleDataCallSetup && type != SingleDataCallerId)
        return std::nullopt;
    uint8_t sum = 0;
    for (const char byte : *bytes)
        sum += uint8_t(byte);
    ReceivedMessage message;
    message.standard = type == SingleDataCallerId ? ClipStandard::BellFsk : ClipStandard::EtsiFsk;
    message.bytes = bytes->first(bytes->size() - 1);
    // The parser checks that the length byte matches; the checksum is ours to check.
    message.intact = sum == 0;
    return message;
}

void appendParameter(QByteArray& body, uint8_t type, const QByteArray& value, bool& fits) {
    if (value.size() > MaxMessageBody - 2 - body.size()) {
        fits = false;
        return;
    }
    body += char(type);
    body += char(value.size());
    body += value;
}

QList<CallerId> parsed(const ReceivedMessage& message) {
    const std::optional<CallerId> call = lineaudio::parseCallerId(message);
    return call ? QList<CallerId>{*call} : QList<CallerId>{};
}

} // namespace

QList<CallerId> ReportParser::takeLine(QByteArrayView line) {
    const QByteArrayView text = line.trimmed();
    if (const auto field = readField(text)) {
        QList<CallerId> calls;
        for (const Field& held : m_fields)
            if (held.key == field->first) {
                calls = finishFormatted();
                break;
            }
        m_fields << Field{field->first, field->second};
        return calls;
    }
    if (text == "RING")
        return finishFormatted();
    if (const auto message = readUnformatted(text)) {
        QList<CallerId> calls = finishFormatted();
        calls << parsed(*message);
        return calls;
    }
    return {};
}

QList<CallerId> ReportParser::finish() {
    return finishFormatted();
}

// The report rebuilt as the message it was sent as, so that the message parser reads its
// fields, absences and date exactly as it reads those off a line.
QList<CallerId> ReportParser::finishFormatted() {
    if (m_fields.isEmpty())
        return {};
    QByteArray date, time, body;
    bool hasNumber = false;
    bool fits = true;
    bool wellFormed = true;
    QByteArray undecoded;
    for (const Field& field : std::exchange(m_fields, {})) {
        if (field.key == "DATE")
            date = field.value;
        else if (field.key == "TIME")
            time = field.value;
        else if (field.key == "NMBR") {
            hasNumber = true;
            const bool absent = field.value == "P" || field.value == "O";
            appendParameter(body, absent ? NumberAbsenceParameter : CallingNumberParameter,
                            field.value, fits);
        } else if (field.key == "NAME") {
            const bool absent = field.value == "P" || field.value == "O";
            appendParameter(body, absent ? NameAbsenceParameter : CallingNameParameter, field.value,
                            fits);
        } else if (const auto bytes = fromHex(field.value)) {
            undecoded += *bytes;
        } else {
            wellFormed = false;
        }
    }
    // Without the number, or a reason for its absence, a report identifies no caller.
    if (!hasNumber)
        return {};
    if (!date.isEmpty() && !time.isEmpty())
        appendParameter(body, DateTimeParameter, date + time, fits);
    if (undecoded.size() <= MaxMessageBody - body.size())
        body += undecoded;
    else
        fits = false;

    ReceivedMessage message;
    message.bytes = QByteArray(1, char(MultipleDataCallSetup)) + char(body.size()) + body;
    message.intact = fits && wellFormed;
    return parsed(message);
}

} // namespace modem
