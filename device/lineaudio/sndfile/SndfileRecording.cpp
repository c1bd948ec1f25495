#include "device/lineaudio/sndfile/SndfileRecording.h"

#include "device/lineaudio/ClipStandard.h"
#include "device/lineaudio/MultiLineDecoder.h"
#include "device/lineaudio/SampleRounding.h"

#include <QRegularExpression>

#include <samplerate.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace lineaudio {

namespace {

// Frames read from the file at a time.
constexpr int InputBlock = 1024;
// libsamplerate converts by a factor of 256 at most either way.
constexpr int LowestRate = (SampleRate + 255) / 256;
constexpr int HighestRate = SampleRate * 256;
// The lengths a streaming recorder puts in its header before it knows the real one.
constexpr qint64 StreamingLength = 0xFFFFFFFF;
constexpr qint64 SignedStreamingLength = 0x7FFFFFFF;

// Whether no sample is infinite or not a number, without a branch a sample: their exponent
// bits are all ones, so one more carries into the sign bit.
bool allFinite(const float* samples, size_t count) {
    uint32_t carries = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &samples[i], sizeof bits);
        carries |= (bits & 0x7F800000u) + 0x00800000u;
    }
    return (carries & 0x80000000u) == 0;
}

// Why libsndfile cannot open a file, in the program's language; its own words, which name the
// fault in the file, kept behind.
QString openingReason(int error) {
    if (error == SF_ERR_UNRECOGNISED_FORMAT)
        return QStringLiteral("biçimi tanınmıyor, ses kaydı değil");
    return QStringLiteral("bozuk ya da desteklenmeyen bir kayıt (%1)")
        .arg(QString::fromUtf8(sf_error_number(error)));
}

} // namespace

SndfileRecording::SndfileRecording(QString shownName)
    : m_shownName(std::move(shownName))
    , m_file(nullptr, &sf_close)
    , m_resampler(nullptr, &src_delete) {}

SndfileRecording::~SndfileRecording() = default;

ControlStatus SndfileRecording::open(int descriptor, qint64 size) {
    close();
    m_descriptor = descriptor;
    SF_INFO info{};
    m_file.reset(sf_open_fd(m_descriptor, SFM_READ, &info, SF_FALSE));
    if (!m_file)
        return refuse(openingReason(sf_error(nullptr)));
    if (info.channels < 1 || info.channels > MultiLineDecoder::MaxLines)
        return refuse(
            QStringLiteral("%1 kanalı var; her hat bir kanal, 1 ile %2 hat olabilir")
                .arg(QString::number(info.channels), QString::number(MultiLineDecoder::MaxLines)));
    if (info.samplerate < LowestRate || info.samplerate > HighestRate)
        return refuse(QStringLiteral("örnekleme hızı %1 Hz; %2 ile %3 Hz arası olabilir")
                          .arg(QString::number(info.samplerate), QString::number(LowestRate),
                               QString::number(HighestRate)));
    m_lines = info.channels;
    m_ratio = double(SampleRate) / info.samplerate;
    m_size = size;
    if (info.samplerate != SampleRate) {
        int error = 0;
        m_resampler.reset(src_new(SRC_SINC_FASTEST, m_lines, &error));
        if (!m_resampler)
            return refuse(QStringLiteral("yeniden örneklenemiyor: %1")
                              .arg(QString::fromUtf8(src_strerror(error))));
    }
    m_truncationReported = false;
    return ControlStatus::success();
}

ControlStatus SndfileRecording::refuse(const QString& what) {
    close();
    return ControlStatus::failure(QStringLiteral("Kayıt %1 okunamıyor: %2").arg(m_shownName, what));
}

void SndfileRecording::close() {
    m_file.reset();
    m_descriptor = -1;
    m_resampler.reset();

    m_inputEnded = false;
    m_cutWhilePlaying = false;
    m_input.clear();
    m_output.clear();
}

AudioSource::Read SndfileRecording::read(int16_t* frames, int maxFrames) {
    AudioSource::Read result;
    if (!m_file) {
        result.failure = QStringLiteral("Kayıt %1 açık değil").arg(m_shownName);
        return result;
    }
    if (!m_truncationReported) {
        m_truncationReported = true;
        if (headerClaimsMoreThanFile())
            result.warning = QStringLiteral("Kayıt %1 yarıda kesilmiş").arg(m_shownName);
    }
    const size_t wanted = size_t(maxFrames) * m_lines;
    fill(maxFrames, result);
    if (!result.failure.isEmpty())
        return result;
    const size_t taken = std::min(wanted, m_output.size());
    for (size_t i = 0; i < taken; ++i)
        frames[i] = int16_t(roundHalfToEven(std::clamp(m_output[i], -1.0f, 1.0f) * 32767.0f));
    m_output.erase(m_output.begin(), m_output.begin() + ptrdiff_t(taken));
    result.frames = int(taken / m_lines);
    result.ended = result.frames == 0;
    if (result.ended && m_cutWhilePlaying)
        result.failure = QStringLiteral("Kayıt %1 çalınırken kesildi").arg(m_shownName);
    return result;
}

void SndfileRecording::fill(int wantedFrames, AudioSource::Read& result) {
    const size_t wanted = size_t(wantedFrames) * m_lines;
    while (m_output.size() < wanted) {
        if (!m_inputEnded && m_input.size() < size_t(InputBlock) * m_lines) {
            const size_t had = m_input.size();
            m_input.resize(had + size_t(InputBlock) * m_lines);
            const sf_count_t got = sf_readf_float(m_file.get(), m_input.data() + had, InputBlock);
            m_input.resize(had + size_t(std::max<sf_count_t>(got, 0)) * m_lines);
            if (sf_error(m_file.get()) != SF_ERR_NO_ERROR) {
                result.failure =
                    QStringLiteral("Kayıt %1 okunamıyor: okuma hatası (%2)")
                        .arg(m_shownName, QString::fromUtf8(sf_strerror(m_file.get())));
                return;
            }
            if (got <= 0) {
                m_inputEnded = true;
                m_cutWhilePlaying = shrankSinceOpened();
            }
            checkInputSamples(had, result);
        }
        if (!m_resampler) {
            m_output.insert(m_output.end(), m_input.begin(), m_input.end());
            m_input.clear();
            if (m_inputEnded)
                return;
            continue;
        }
        Samples out(size_t(InputBlock * m_ratio + 16) * m_lines);
        SRC_DATA data{};
        data.data_in = m_input.data();
        data.input_frames = long(m_input.size() / m_lines);
        data.data_out = out.data();
        data.output_frames = long(out.size() / m_lines);
        data.end_of_input = m_inputEnded;
        data.src_ratio = m_ratio;
        if (const int error = src_process(m_resampler.get(), &data)) {
            result.failure = QStringLiteral("Kayıt %1 yeniden örneklenemiyor: %2")
                                 .arg(m_shownName, QString::fromUtf8(src_strerror(error)));
            return;
        }
        m_input.erase(m_input.begin(), m_input.begin() + data.input_frames_used * m_lines);
        m_output.insert(m_output.end(), out.begin(),
                        out.begin() + data.output_frames_gen * m_lines);
        if (m_inputEnded && data.output_frames_gen == 0)
            return;
    }
}

// A file cut while it plays ends early, and only its size tells.
bool SndfileRecording::shrankSinceOpened() const {
    struct stat status {};
    return ::fstat(m_descriptor, &status) == 0 && status.st_size < m_size;
}

void SndfileRecording::checkInputSamples(size_t from, AudioSource::Read& result) {
    if (allFinite(m_input.data() + from, m_input.size() - from))
        return;
    for (size_t i = from; i < m_input.size(); ++i) {
        if (!std::isfinite(m_input[i])) {
            m_input[i] = 0;
            result.warning = QStringLiteral("Kayıt %1 geçersiz örnekler içeriyor").arg(m_shownName);
        }
    }
}

// libsndfile reads a cut-short file up to where it ends and notes in its log that a chunk
// claims more than the file holds ("data : 6400 (should be 2956)"); nothing else tells. Fields
// inside a chunk get the same remark ("Bytes/sec : 5589 (should be 5588)"), which says nothing
// about the file's length, so only a line naming a four-character chunk counts. A recorder that
// streams writes the largest length a chunk can claim until it finishes (0xFFFFFFFF, or
// 0x7FFFFFFF); such a file is whole however long it is.
bool SndfileRecording::headerClaimsMoreThanFile() const {
    char log[4096] = {};
    sf_command(m_file.get(), SFC_GET_LOG_INFO, log, sizeof log);
    static const QRegularExpression chunkTooLong(
        QStringLiteral("^ *\\S.{3} : (\\d+) \\(should be (\\d+)\\)"),
        QRegularExpression::MultilineOption);
    for (QRegularExpressionMatchIterator it = chunkTooLong.globalMatch(QString::fromLatin1(log));
         it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qint64 claimed = match.captured(1).toLongLong();
        if (claimed != StreamingLength && claimed != SignedStreamingLength &&
            claimed > match.captured(2).toLongLong())
            return true;
    }
    return false;
}

} // namespace lineaudio
