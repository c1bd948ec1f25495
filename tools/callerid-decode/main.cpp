// callerid-decode FILE...: decodes caller identifications from recordings of telephone lines, as
// fast as it can, and prints one line per caller identification:
//   FILE <tab> LINE <tab> OFFSET (s) <tab> STANDARD <tab> NUMBER <tab> DATE AND TIME <tab> NAME
// Exits with 1 where a file cannot be read (or only in part), 2 on wrong usage. File names are
// opened as the bytes they are; "--" ends the options.
#include "device/lineaudio/CallerIdText.h"
#include "device/lineaudio/MultiLineDecoder.h"
#include "device/lineaudio/WavSource.h"
#include "platform/Exceptions.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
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
bool decodeFile(const QByteArray& fileName, bool reportBroken, QTextStream& out, QTextStream& err) {
    const QString file = regularfile::displayName(fileName);
    WavSource source(fileName, WavSource::Pace::AsFastAsPossible);
    const ControlStatus opened = source.open();
    if (!opened.ok) {
        err << opened.description << Qt::endl;
        return false;
    }
    MultiLineDecoder decoder(
        source.lines(), [&](int line, const CallerId& call) { printCall(out, file, line, call); },
        [](const std::vector<int>&) {});
    decoder.setReportBroken(reportBroken);
    std::vector<int16_t> frames(size_t(BlockFrames) * source.lines());
    bool whole = true;
    QStringList warnings;
    // spandsp, which walks the messages' fields, is a module that the first message loads.
    try {
        for (;;) {
            const AudioSource::Read read = source.read(frames.data(), BlockFrames);
            // Each warning once a file, however many reads bring it.
            if (!read.warning.isEmpty() && !warnings.contains(read.warning)) {
                warnings << read.warning;
                err << read.warning << Qt::endl;
            }
            whole = whole && read.warning.isEmpty();
            if (!read.failure.isEmpty()) {
                err << read.failure << Qt::endl;
                whole = false;
            }
            if (!read.failure.isEmpty() || read.ended)
                break;
            decoder.process(frames.data(), read.frames);
        }
        decoder.flush();
    } catch (const EControlError& error) {
        err << error.message() << Qt::endl;
        return false;
    }
    return whole;
}

const char Usage[] =
    "Kullanım: callerid-decode [--broken] DOSYA...\n"
    "  Her arayan kimliği için DOSYA, HAT, KONUM (s), STANDART, NUMARA, TARİH VE SAAT, AD\n"
    "  yazar, sekmeyle ayrılmış. --broken sağlama toplamı tutmayanları da yazar.\n";

} // namespace

int main(int argc, char** argv) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QList<QByteArray> files;
    bool reportBroken = false;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument = argv[i];
        if (options && argument == "--")
            options = false;
        else if (options && argument == "--broken")
            reportBroken = true;
        else if (options && (argument == "--help" || argument == "-h")) {
            out << QString::fromUtf8(Usage);
            return 0;
        } else if (options && argument.startsWith('-') && argument != "-") {
            err << QStringLiteral("Bilinmeyen seçenek: %1\n").arg(QString::fromLocal8Bit(argument))
                << QString::fromUtf8(Usage);
            return 2;
        } else
            files << argument;
    }
    if (files.isEmpty()) {
        err << QString::fromUtf8(Usage);
        return 2;
    }
    bool allRead = true;
    for (const QByteArray& file : files)
        allRead = decodeFile(file, reportBroken, out, err) && allRead;
    return allRead ? 0 : 1;
}
