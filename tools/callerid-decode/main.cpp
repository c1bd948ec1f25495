// callerid-decode FILE...: decodes caller identifications from recordings of telephone lines, as
// fast as it can, and prints one line per caller identification:
//   FILE <tab> LINE <tab> OFFSET (s) <tab> STANDARD <tab> NUMBER <tab> DATE AND TIME <tab> NAME
// Exits with 1 where a file cannot be read (or only in part), 2 on wrong usage.
#include "device/lineaudio/CallerIdText.h"
#include "device/lineaudio/MultiLineDecoder.h"
#include "device/lineaudio/WavSource.h"

#include <QDateTime>
#include <QString>
#include <QTextStream>

#include <cstdio>
#include <vector>

using namespace lineaudio;

namespace {

constexpr int BlockFrames = 4096;

void printCall(QTextStream& out, const QString& file, int line, const CallerId& call) {
    const QDateTime now = QDateTime::currentDateTime();
    const QString dateTime =
        call.dateTime ? callertext::dateTime(call, now, now) : QStringLiteral("-");
    out << file << '\t' << line << '\t'
        << QString::number(double(call.startSample) / SampleRate, 'f', 2) << '\t'
        << standardName(call.standard) << '\t' << callertext::phoneNumber(call) << '\t' << dateTime
        << '\t' << callertext::otherText(call) << '\n';
}

// False where the file could not be read, or not to its end.
bool decodeFile(const QString& file, bool reportBroken, QTextStream& out, QTextStream& err) {
    WavSource source(file, WavSource::Pace::AsFastAsPossible);
    const ControlStatus opened = source.open();
    if (!opened.ok) {
        err << opened.description << '\n';
        return false;
    }
    MultiLineDecoder decoder(
        source.lines(), [&](int line, const CallerId& call) { printCall(out, file, line, call); },
        [](const std::vector<int>&) {});
    decoder.setReportBroken(reportBroken);
    std::vector<int16_t> frames(size_t(BlockFrames) * source.lines());
    bool whole = true;
    for (;;) {
        const AudioSource::Read read = source.read(frames.data(), BlockFrames);
        if (!read.warning.isEmpty()) {
            err << read.warning << '\n';
            whole = false;
        }
        if (!read.failure.isEmpty()) {
            err << read.failure << '\n';
            whole = false;
        }
        if (!read.failure.isEmpty() || read.ended)
            break;
        decoder.process(frames.data(), read.frames);
    }
    decoder.flush();
    return whole;
}

} // namespace

int main(int argc, char** argv) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList files;
    bool reportBroken = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--broken"))
            reportBroken = true;
        else
            files << argument;
    }
    if (files.isEmpty()) {
        err << "Usage: callerid-decode [--broken] FILE...\n"
               "  Prints FILE, LINE, OFFSET (s), STANDARD, NUMBER, DATE AND TIME, NAME for each\n"
               "  caller identification, tab-separated. --broken also prints those that fail\n"
               "  their checksum.\n";
        return 2;
    }
    bool allRead = true;
    for (const QString& file : files)
        allRead = decodeFile(file, reportBroken, out, err) && allRead;
    return allRead ? 0 : 1;
}
