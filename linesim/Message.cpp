#include "linesim/Message.h"

namespace linesim {

std::vector<Parameter> parametersOf(const CallSetup& call) {
    std::vector<Parameter> parameters;
    const auto text = [&](uint8_t type, const std::string& value) {
        if (!value.empty())
            parameters.push_back({type, value});
    };
    const auto character = [&](uint8_t type, std::optional<char> value) {
        if (value)
            parameters.push_back({type, std::string(1, *value)});
    };
    text(parameter::DateTime, call.dateTime);
    text(parameter::CallingNumber, call.callingNumber);
    character(parameter::NumberAbsence, call.numberAbsence);
    text(parameter::CalledNumber, call.calledNumber);
    text(parameter::Name, call.name);
    character(parameter::NameAbsence, call.nameAbsence);
    text(parameter::RedirectingNumber, call.redirectingNumber);
    if (call.callType)
        parameters.push_back({parameter::CallType, std::string(1, char(*call.callType))});
    return parameters;
}

Bytes multipleDataMessage(const std::vector<Parameter>& parameters, uint8_t type) {
    Bytes message{type, 0};
    for (const Parameter& p : parameters) {
        message.push_back(p.type);
        message.push_back(uint8_t(p.value.size()));
        for (char c : p.value)
            message.push_back(uint8_t(c));
    }
    message[1] = uint8_t(message.size() - 2);
    return message;
}

Bytes callSetupMessage(const CallSetup& call) {
    return multipleDataMessage(parametersOf(call));
}

Bytes singleDataMessage(const std::string& dateTime, const std::string& numberOrAbsence) {
    Bytes message{SingleDataCallSetup, 0};
    for (char c : dateTime + numberOrAbsence)
        message.push_back(uint8_t(c));
    message[1] = uint8_t(message.size() - 2);
    return message;
}

uint8_t checksum(const Bytes& message) {
    unsigned sum = 0;
    for (uint8_t byte : message)
        sum += byte;
    return uint8_t(-sum);
}

Bytes withChecksum(Bytes message) {
    message.push_back(checksum(message));
    return message;
}

} // namespace linesim
