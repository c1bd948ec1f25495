// The scripted device's reader and parser fed arbitrary bytes as a script file, a few bytes a read
// and within small bounds, and every script it accepts played to its end by the scripted control
// on a manual clock. A refusal names the file and a line that exists; an accepted script keeps its
// timeline in order, gives each verb its number of arguments, and raises exactly one event for each
// call and signal line once monitoring runs.
#include "Require.h"

#include "device/ScriptParser.h"
#include "device/ScriptedControl.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>

namespace {

const QString FileName = QStringLiteral("fuzz.txt");
// Small, so that inputs reach them.
constexpr script::Bounds Bounds{200, 4000};

// Hands out its bytes a few at a time, as a pipe or a slow disk may: line ends fall across reads.
class TrickleDevice : public QIODevice {
public:
    TrickleDevice(QByteArray bytes, qint64 step)
        : m_bytes(std::move(bytes))
        , m_step(step) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 size = std::min({maxSize, m_step, qint64(m_bytes.size() - m_next)});
        std::copy_n(m_bytes.constData() + m_next, size, data);
        m_next += size;
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_step;
    qsizetype m_next = 0;
};

int argumentCount(ScriptVerb verb) {
    switch (verb) {
    case ScriptVerb::Model:
    case ScriptVerb::Serial:
    case ScriptVerb::Ok:
        return 1;
    case ScriptVerb::Fail:
        return 2;
    case ScriptVerb::Call:
        return 5;
    case ScriptVerb::Signal:
        return 8;
    }
    return -1;
}

class CountingSink : public EventSink {
public:
    int callEvents = 0;
    int signalEvents = 0;
    void invoke(int dispId, const QStringList& args) override {
        if (dispId == DispId::OnCallerID && args.size() == 5)
            ++callEvents;
        else if (dispId == DispId::OnSignalA && args.size() == 8)
            ++signalEvents;
        else
            require(false, "an event that no line asked for");
    }
};

void play(const QList<ScriptLine>& script) {
    int callEvents = 0;
    int signalEvents = 0;
    bool startFails = false;
    for (const ScriptLine& line : script) {
        callEvents += line.verb == ScriptVerb::Call;
        signalEvents += line.verb == ScriptVerb::Signal;
        // A start failure in force at time 0 keeps the session from ever starting.
        if (line.ms == 0 && line.operation == ScriptOperation::Start)
            startFails = line.verb == ScriptVerb::Fail;
    }
    ScriptedControl control(script);
    CountingSink sink;
    control.advise(&sink);
    control.clock().setManual(true);
    require(control.startMonitoring().ok == !startFails, "StartMonitoring disobeys the script");
    if (!script.isEmpty())
        control.clock().advanceTo(script.last().ms);
    // Events arrive a slice at a time; each round of posted events delivers one slice.
    for (int slice = 0; slice <= (callEvents + signalEvents) / CallerIdControl::EventsPerSlice;
         ++slice)
        QCoreApplication::sendPostedEvents(&control);
    require(sink.callEvents == (startFails ? 0 : callEvents), "call events lost or made up");
    require(sink.signalEvents == (startFails ? 0 : signalEvents), "signal events lost or made up");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TrickleDevice device(bytes, 1 + qint64(size % 7));
    QList<ScriptLine> script;
    try {
        script = script::read(device, FileName, Bounds);
    } catch (const EControlError& error) {
        // Read without a regular expression: the message quotes the script, which may hold lone
        // surrogates (from \u escapes), and on such a text a match always fails.
        const QString message = error.message();
        const qsizetype digits = FileName.size() + 1;
        const qsizetype colon = message.indexOf(u':', digits);
        require(message.startsWith(FileName + u':') && colon > digits &&
                    message.mid(colon, 2) == QStringLiteral(": ") && message.size() > colon + 2,
                "a refusal that does not say where");
        bool isNumber = false;
        const int line = message.mid(digits, colon - digits).toInt(&isNumber);
        require(isNumber && line >= 1 && line <= bytes.count('\n') + bytes.count('\r') + 1,
                "a refusal names no line of the file");
        return 0;
    }
    int previousLine = 0;
    qint64 previousMs = 0;
    for (const ScriptLine& line : script) {
        require(line.lineNumber > previousLine, "lines out of file order");
        require(line.ms >= previousMs, "a timeline that goes back");
        require(line.args.size() == argumentCount(line.verb), "a verb with the wrong arguments");
        previousLine = line.lineNumber;
        previousMs = line.ms;
    }
    play(script);
    return 0;
}
