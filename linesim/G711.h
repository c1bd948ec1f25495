#pragma once

#include "linesim/Signal.h"

#include <cstdint>

// ITU-T G.711 companding, as a digital exchange or a VoIP leg puts a line through it.
namespace linesim {

enum class G711Law { ALaw, MuLaw };

// 16-bit linear samples to code words and back, as the G.711 tables give them (A-law with its
// even bits inverted, mu-law with all bits inverted).
uint8_t aLawEncode(int16_t linear);
int16_t aLawDecode(uint8_t code);
uint8_t muLawEncode(int16_t linear);
int16_t muLawDecode(uint8_t code);

// Each sample through the encoder and back, at 16-bit full scale.
void g711RoundTrip(Signal& signal, G711Law law);

} // namespace linesim
