#pragma once

#include "device/lineaudio/CallerId.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace modem {

// Reads caller identifications out of what a modem reports, one line at a time.
//
// The formatted report is one field a line, `DATE = MMDD`, `TIME = HHMM`, `NMBR = ...`,
// `NAME = ...`, `MESG = HEX` (the message's parameters the modem did not decode), in any order,
// with or without spaces around '='; `P` and `O` stand for withheld and unavailable. A report ends
// at the next RING, at a field it already holds (the next report has begun), at an unformatted
// report, or when the modem falls quiet (finish()). The unformatted report is the whole message in
// hexadecimal, checksum included. Both are read by the line-audio message parser, so that a call
// reads the same whichever device took it; one that is malformed or fails its checksum comes back
// not intact. Every other line (result codes, noise) is passed over.
class ReportParser {
public:
    // The calls this line completes.
    QList<lineaudio::CallerId> takeLine(QByteArrayView line);
    // The call of a report still open, once the modem has fallen quiet.
    QList<lineaudio::CallerId> finish();
    // A report has begun and not yet ended.
    bool pending() const { return !m_fields.isEmpty(); }

private:
    struct Field {
        QByteArray key;
        QByteArray value;
    };

    QList<lineaudio::CallerId> finishFormatted();

    QList<Field> m_fields;
};

} // namespace modem
