#include "device/modem/ModemStartup.h"

#include "device/lineaudio/DeviceText.h"

#include <QDeadlineTimer>
#include <QStringList>

namespace modem {

namespace {

// A reset may take a modem a while; every other command is answered at once.
constexpr int ResetTimeoutMs = 3000;
constexpr int CommandTimeoutMs = 1000;
// How long a conversation may stay deaf to the program closing.
constexpr int StopLatencyMs = 100;
// What a failure message quotes of an answer at most.
constexpr int QuotedLines = 3;

// The answer to one command: its final result and the lines before it.
struct Answer {
    enum class Result { Ok, Error, NoAnswer, PortFailed } result = Result::NoAnswer;
    QList<QByteArray> lines;
};

// Final result codes, verbose and numeric (a modem may still answer in digits before ATV1).
bool isOk(const QByteArray& line) {
    return line == "OK" || line == "0";
}

bool isError(const QByteArray& line) {
    return line == "ERROR" || line == "4" || line == "+CME ERROR" || line.startsWith("+CME ERROR:");
}

// Unsolicited lines that may arrive at any time and answer nothing.
bool isUnsolicited(const QByteArray& line) {
    return line == "RING" || line == "2";
}

using Stopping = std::function<bool()>;

Answer ask(ModemPort& port, const QByteArray& command, int timeoutMs, const Stopping& stopping) {
    Answer answer;
    // Whatever came before belongs to an earlier command that was answered late.
    port.discardInput();
    if (!port.send(command)) {
        answer.result = Answer::Result::PortFailed;
        return answer;
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && !stopping()) {
        const ModemPort::Read read =
            port.readLine(int(std::min<qint64>(deadline.remainingTime(), StopLatencyMs)));
        if (read.outcome == ModemPort::Read::Outcome::Failed) {
            answer.result = Answer::Result::PortFailed;
            return answer;
        }
        if (read.outcome == ModemPort::Read::Outcome::Timeout)
            continue;
        const QByteArray line = read.line.trimmed();
        // The echo of the command itself, while echo is still on.
        if (line.compare(command, Qt::CaseInsensitive) == 0 || isUnsolicited(line) || read.overlong)
            continue;
        if (isOk(line)) {
            answer.result = Answer::Result::Ok;
            return answer;
        }
        if (isError(line)) {
            answer.result = Answer::Result::Error;
            return answer;
        }
        if (answer.lines.size() < QuotedLines)
            answer.lines << line;
    }
    return answer;
}

QString describe(const QByteArray& command, const Answer& answer) {
    QString said;
    switch (answer.result) {
    case Answer::Result::Ok:
        said = QStringLiteral("OK");
        break;
    case Answer::Result::Error:
        said = QStringLiteral("ERROR");
        break;
    case Answer::Result::NoAnswer:
    case Answer::Result::PortFailed:
        said = answer.lines.isEmpty() ? QStringLiteral("yanıt yok") : QString();
        break;
    }
    QStringList parts;
    for (const QByteArray& line : answer.lines)
        parts << lineaudio::deviceText(line);
    if (!said.isEmpty())
        parts << said;
    return QString::fromLatin1(command) + QStringLiteral(": ") + parts.join(QStringLiteral(" / "));
}

StartupResult failed(const ModemPort& port, const QString& what) {
    return {ControlStatus::failure(
                QStringLiteral("%1 üzerindeki modem %2").arg(port.address().path, what)),
            {},
            {}};
}

// The modem's own name: V.250's model identification, else the product information of ATI3.
QString askModel(ModemPort& port, const Stopping& stopping) {
    for (const QByteArray& command : {QByteArray("AT+GMM"), QByteArray("ATI3")}) {
        const Answer answer = ask(port, command, CommandTimeoutMs, stopping);
        if (answer.result != Answer::Result::Ok || answer.lines.isEmpty())
            continue;
        QByteArray name = answer.lines.first();
        if (name.startsWith("+GMM:"))
            name = name.mid(5).trimmed();
        if (!name.isEmpty())
            return lineaudio::deviceText(name).trimmed();
    }
    return {};
}

} // namespace

const QList<QByteArray>& callerIdCommands() {
    static const QList<QByteArray> commands = {"AT+VCID=1", "AT#CID=1", "AT%CCID=1", "AT*ID1",
                                               "AT#CC1"};
    return commands;
}

StartupResult startModem(ModemPort& port, const std::function<bool()>& stopping) {
    const QString closing = QStringLiteral("başlatılmadı: program kapanıyor");
    const Answer reset = ask(port, "ATZ", ResetTimeoutMs, stopping);
    if (reset.result == Answer::Result::PortFailed)
        return {ControlStatus::failure(port.failure()), {}, {}};
    if (stopping())
        return failed(port, closing);
    if (reset.result == Answer::Result::NoAnswer && reset.lines.isEmpty())
        return failed(port, QStringLiteral("yanıt vermiyor (ATZ)"));
    const Answer echoOff = ask(port, "ATE0V1", CommandTimeoutMs, stopping);
    if (echoOff.result == Answer::Result::PortFailed)
        return {ControlStatus::failure(port.failure()), {}, {}};

    QStringList answers;
    for (const QByteArray& command : callerIdCommands()) {
        const Answer answer = ask(port, command, CommandTimeoutMs, stopping);
        if (stopping())
            return failed(port, closing);
        if (answer.result == Answer::Result::PortFailed)
            return {ControlStatus::failure(port.failure()), {}, {}};
        if (answer.result == Answer::Result::Ok)
            return {ControlStatus::success(), askModel(port, stopping), command};
        answers << describe(command, answer);
    }
    return failed(port, QStringLiteral("arayan kimliğini açan hiçbir komutu kabul etmiyor (%1)")
                            .arg(answers.join(QStringLiteral("; "))));
}

} // namespace modem
