#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Caller-ID messages byte for byte: the multiple-data call set-up message of ETSI and Bell, the
// Bell single-data one, and the checksum that closes both.
namespace linesim {

using Bytes = std::vector<uint8_t>;

namespace parameter {
constexpr uint8_t DateTime = 0x01; // MMDDHHMM
constexpr uint8_t CallingNumber = 0x02;
constexpr uint8_t CalledNumber = 0x03;
constexpr uint8_t NumberAbsence = 0x04; // 'P' private, 'O' unavailable
constexpr uint8_t Name = 0x07;
constexpr uint8_t NameAbsence = 0x08;
constexpr uint8_t CallType = 0x11;
constexpr uint8_t RedirectingNumber = 0x1A;
} // namespace parameter

constexpr uint8_t MultipleDataCallSetup = 0x80;
constexpr uint8_t SingleDataCallSetup = 0x04;

struct Parameter {
    uint8_t type = 0;
    std::string value;
};

// The fields of a call set-up message; those left empty are not sent, in this order.
struct CallSetup {
    std::string dateTime;
    std::string callingNumber;
    std::optional<char> numberAbsence;
    std::string calledNumber;
    std::string name;
    std::optional<char> nameAbsence;
    std::string redirectingNumber;
    std::optional<uint8_t> callType;
};

std::vector<Parameter> parametersOf(const CallSetup& call);

// Type, length, parameters; no checksum.
Bytes multipleDataMessage(const std::vector<Parameter>& parameters,
                          uint8_t type = MultipleDataCallSetup);
Bytes callSetupMessage(const CallSetup& call);
// Type 0x04, length, MMDDHHMM, then the number or 'P'/'O'; no checksum.
Bytes singleDataMessage(const std::string& dateTime, const std::string& numberOrAbsence);

// The two's complement of the byte sum modulo 256: the whole message then sums to zero.
uint8_t checksum(const Bytes& message);
Bytes withChecksum(Bytes message);

} // namespace linesim
