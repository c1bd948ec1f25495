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
    Bytes body;
    for (const Parameter& p : parameters) {
        body.push_back(p.type);
        body.push_back(uint8_t(p.value.size()));
        body.insert(body.end(), p.value.begin(), p.value.end());
    }
    Bytes message{type, uint8_t(body.size())};
    message.insert(message.end(), body.begin(), body.end());
    return message;
}

Bytes callSetupMessage(const CallSetup& call) {
    return multipleDataMessage(parametersOf(call));
}

Bytes singleDataMessage(const std::string& dateTime, const std::string& numberOrAbsence) {
    Bytes message{SingleDataCallSetup, uint8_t(dateTime.size() + numberOrAbsence.size())};
    message.insert(message.end(), dateTime.begin(), dateTime.end());
    message.insert(message.end(), numberOrAbsence.begin(), numberOrAbsence.end());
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
