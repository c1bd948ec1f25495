// The modem's report parser fed arbitrary bytes, cut into lines where a modem's lines end. Beyond
// "no crash, no undefined behaviour" it checks what a call promises whatever the modem sent: a
// sound call names a number made of dialling characters only, or says why there is none, and a
// report read line by line gives at most one call a line.
#include "Require.h"

#include "device/lineaudio/CallerIdText.h"
#include "device/modem/ReportParser.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

bool dialable(const QString& number) {
    for (const QChar c : number)
        if (!c.isDigit() && c != u'+' && c != u'*' && c != u'#')
            return false;
    return !number.isEmpty();
}

void check(const QList<lineaudio::CallerId>& calls, int most) {
    require(calls.size() <= most, "more calls than a line can end");
    for (const lineaudio::CallerId& call : calls) {
        if (!call.intact)
            continue;
        require(dialable(call.number) ||
                    (call.number.isEmpty() && call.numberAbsence != lineaudio::Absence::None),
                "a sound call without a number or a reason for its absence");
        require(!lineaudio::callertext::phoneNumber(call).isEmpty(), "an empty number shown");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    modem::ReportParser parser;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= bytes.size(); ++at) {
        if (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n')
            continue;
        // A line may end one report and be an unformatted report itself.
        check(parser.takeLine(QByteArrayView(bytes).sliced(start, at - start)), 2);
        start = at + 1;
    }
    check(parser.finish(), 1);
    require(!parser.pending(), "a report still open after the modem fell quiet");
    return 0;
}
