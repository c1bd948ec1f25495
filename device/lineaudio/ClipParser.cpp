#include "device/lineaudio/ClipParser.h"

#include "device/lineaudio/DeviceText.h"
#include "device/lineaudio/SpandspModule.h"

#include <utility>

namespace lineaudio {

namespace {

// Message types (ETSI EN 300 659-3, Telcordia SR-TSV-002476).
constexpr uint8_t MultipleDataCallSetup = 0x80;
constexpr uint8_t SingleDataCallerId = 0x04;
// Parameter types of the multiple-data format.
constexpr uint8_t DateTimeParameter = 0x01;
constexpr uint8_t CallingNumberParameter = 0x02;
constexpr uint8_t CalledNumberParameter = 0x03;
constexpr uint8_t NumberAbsenceParameter = 0x04;
constexpr uint8_t CallingNameParameter = 0x07;
constexpr uint8_t NameAbsenceParameter = 0x08;
constexpr uint8_t RedirectingNumberParameter = 0x1A;
// The single-data format starts with the date and time, MMDDHHMM.
constexpr int DateTimeDigits = 8;

bool isDigits(QByteArrayView text) {
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool isNumber(QByteArrayView text) {
    for (const char c : text)
        if ((c < '0' || c > '9') && c != '+' && c != '*' && c != '#')
            return false;
    return !text.isEmpty();
}

// The date and time field is eight digits. Some exchanges send digits that are no date at all
// (all zeros, month 13): the message is sound, it simply carries no usable date, and the call is
// shown at its reception time.
std::optional<ClipDateTime> readDateTime(QByteArrayView text, bool& wellFormed) {
    if (text.size() != DateTimeDigits || !isDigits(text)) {
        wellFormed = false;
        return std::nullopt;
    }
    auto two = [&](int at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const ClipDateTime dateTime{two(0), two(2), two(4), two(6)};
    if (dateTime.month < 1 || dateTime.month > 12 || dateTime.day < 1 || dateTime.day > 31 ||
        dateTime.hour > 23 || dateTime.minute > 59)
        return std::nullopt;
    return dateTime;
}

// 'P': the caller withheld it; 'O': out of area, unavailable.
Absence readAbsence(QByteArrayView text, bool& wellFormed) {
    if (text == "P")
        return Absence::Private;
    if (text != "O")
        wellFormed = false;
    return Absence::Unavailable;
}

void readMultipleDataField(uint8_t type, QByteArrayView body, CallerId& id, bool& wellFormed) {
    switch (type) {
    case DateTimeParameter:
        id.dateTime = readDateTime(body, wellFormed);
        break;
    case CallingNumberParameter:
        id.number = deviceText(body);
        wellFormed = wellFormed && isNumber(body);
        break;
    case CalledNumberParameter:
        id.calledNumber = deviceText(body);
        wellFormed = wellFormed && isNumber(body);
        break;
    case RedirectingNumberParameter:
        id.redirectingNumber = deviceText(body);
        wellFormed = wellFormed && isNumber(body);
        break;
    case NumberAbsenceParameter:
        id.numberAbsence = readAbsence(body, wellFormed);
        break;
    case CallingNameParameter:
        id.name = deviceText(body);
        break;
    case NameAbsenceParameter:
        id.nameAbsence = readAbsence(body, wellFormed);
        break;
    default:
        break; // call type, network message system status, ...: nothing the program shows
    }
}

void readSingleDataBody(QByteArrayView body, CallerId& id, bool& wellFormed) {
    id.dateTime =
        readDateTime(body.first(std::min<qsizetype>(DateTimeDigits, body.size())), wellFormed);
    const QByteArrayView rest = body.size() > DateTimeDigits ? body.sliced(DateTimeDigits) : "";
    if (rest == "P" || rest == "O")
        id.numberAbsence = readAbsence(rest, wellFormed);
    else {
        id.number = deviceText(rest);
        wellFormed = wellFormed && isNumber(rest);
    }
}

std::optional<CallerId> parseFsk(const ReceivedMessage& message) {
    const QByteArray& bytes = message.bytes;
    if (bytes.size() < 2)
        return std::nullopt;
    const uint8_t type = uint8_t(bytes[0]);
    if (type != MultipleDataCallSetup && type != SingleDataCallerId)
        return std::nullopt;
    bool wellFormed = uint8_t(bytes[1]) + 2 == bytes.size();
    const int length = std::min<int>(bytes.size(), uint8_t(bytes[1]) + 2);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());

    CallerId id;
    id.standard = message.standard;
    id.startSample = message.startSample;
    if (type == SingleDataCallerId) {
        readSingleDataBody(QByteArrayView(bytes).sliced(2, length - 2), id, wellFormed);
    } else {
        // spandsp walks the fields.
        const SpandspModule& spandsp = spandspModule();
        uint8_t fieldType = 0;
        const uint8_t* body = nullptr;
        int bodyLength = 0;
        int pos = spandsp.nextField(data, length, -1, &fieldType, &body, &bodyLength);
        while ((pos = spandsp.nextField(data, length, pos, &fieldType, &body, &bodyLength)) > 0) {
            readMultipleDataField(fieldType,
                                  QByteArrayView(reinterpret_cast<const char*>(body), bodyLength),
                                  id, wellFormed);
        }
        if (pos == -2)
            wellFormed = false;
    }
    if (id.number.isEmpty() && id.numberAbsence == Absence::None && id.name.isEmpty())
        return std::nullopt;
    // A caller identification names the number or why there is none.
    wellFormed = wellFormed && (!id.number.isEmpty() || id.numberAbsence != Absence::None);
    id.intact = message.intact && wellFormed;
    return id;
}

// A: the number; B: why it is absent, 00 unavailable, 10 private; D: before '#' why it is
// absent (1 private, 2 and 3 unavailable), before 'C' the redirecting number after an A field,
// and the number itself where it is the only one (test sets and several networks send D...C).
std::optional<CallerId> parseDtmf(const ReceivedMessage& message) {
    const QByteArray& digits = message.bytes;
    if (digits.size() < 2 || !QByteArrayView("ABD").contains(digits[0]))
        return std::nullopt;
    const char terminator = digits.back();
    CallerId id;
    id.standard = ClipStandard::Dtmf;
    id.startSample = message.startSample;
    bool wellFormed = true;
    for (qsizetype at = 0; at < digits.size() - 1;) {
        const char code = digits[at++];
        qsizetype end = at;
        while (end < digits.size() - 1 && digits[end] >= '0' && digits[end] <= '9')
            ++end;
        const QByteArrayView field = QByteArrayView(digits).sliced(at, end - at);
        at = end;
        if (code == 'A') {
            id.number = deviceText(field);
            wellFormed = wellFormed && !field.isEmpty();
        } else if (code == 'B') {
            id.numberAbsence = field == "10" ? Absence::Private : Absence::Unavailable;
            wellFormed = wellFormed && (field == "00" || field == "10");
        } else if (code == 'D' && terminator == '#') {
            id.numberAbsence = field == "1" ? Absence::Private : Absence::Unavailable;
            wellFormed = wellFormed && (field == "1" || field == "2" || field == "3");
        } else if (code == 'D') {
            id.redirectingNumber = deviceText(field);
        } else {
            wellFormed = false;
        }
    }
    if (id.number.isEmpty() && id.numberAbsence == Absence::None)
        std::swap(id.number, id.redirectingNumber);
    if (id.number.isEmpty() && id.numberAbsence == Absence::None)
        return std::nullopt;
    id.intact = message.intact && wellFormed;
    return id;
}

} // namespace

std::optional<CallerId> parseCallerId(const ReceivedMessage& message) {
    return message.standard == ClipStandard::Dtmf ? parseDtmf(message) : parseFsk(message);
}

} // namespace lineaudio
