#include "device/ScriptParser.h"

#include "device/ScriptReader.h"
#include "platform/Exceptions.h"
#include "platform/RegularFile.h"

#include <QBuffer>

#include <QFile>

#include <algorithm>
#include <optional>

namespace script {

namespace {

struct VerbForm {
    const char* name;
    ScriptVerb verb;
    int argumentCount;
};

constexpr VerbForm Verbs[] = {
    {"model", ScriptVerb::Model, 1}, {"serial", ScriptVerb::Serial, 1},
    {"call", ScriptVerb::Call, 5},   {"signal", ScriptVerb::Signal, 8},
    {"fail", ScriptVerb::Fail, 2},   {"ok", ScriptVerb::Ok, 1},
};

struct OperationName {
    const char* name;
    ScriptOperation operation;
};

constexpr OperationName Operations[] = {
    {"devicemodel", ScriptOperation::DeviceModel},
    {"serial", ScriptOperation::Serial},
    {"start", ScriptOperation::Start},
    {"property201", ScriptOperation::Property201},
};

// A malformed line; the parser adds the file and the line number.
struct LineError {
    QString what;
};

const VerbForm& verbForm(const QString& name) {
    for (const VerbForm& form : Verbs)
        if (name == QLatin1String(form.name))
            return form;
    throw LineError{QStringLiteral("bilinmeyen komut '%1'").arg(name)};
}

ScriptOperation operationNamed(const QString& name) {
    for (const OperationName& entry : Operations)
        if (name == QLatin1String(entry.name))
            return entry.operation;
    throw LineError{
        QStringLiteral("bilinmeyen işlem '%1' (devicemodel, serial, start ya da property201)")
            .arg(name)};
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c) {
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

qint64 parseTime(const QString& field) {
    const bool digitsOnly = !field.isEmpty() && std::all_of(field.begin(), field.end(), isDigit);
    bool ok = false;
    const qint64 ms = digitsOnly ? field.toLongLong(&ok) : 0;
    if (!ok)
        throw LineError{QStringLiteral("zaman tam sayı milisaniye olmalı, '%1' değil").arg(field)};
    return ms;
}

QString unescape(const QString& field) {
    QString text;
    text.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != u'\\') {
            text += field[i];
            continue;
        }
        if (++i == field.size())
            throw LineError{QStringLiteral("bağımsız değişken tek bir ters eğik çizgiyle bitiyor")};
        switch (field[i].unicode()) {
        case u'\\':
            text += u'\\';
            break;
        case u't':
            text += u'\t';
            break;
        case u'n':
            text += u'\n';
            break;
        case u'r':
            text += u'\r';
            break;
        case u'u': {
            const QString hex = field.mid(i + 1, 4);
            if (hex.size() != 4 || !std::all_of(hex.begin(), hex.end(), isHexDigit))
                throw LineError{QStringLiteral("'\\u' dört onaltılık basamak ister")};
            text += QChar(char16_t(hex.toUShort(nullptr, 16)));
            i += 4;
            break;
        }
        default:
            throw LineError{
                QStringLiteral("'\\%1' bir kaçış dizisi değil (\\\\ \\t \\n \\r \\uXXXX)")
                    .arg(field[i])};
        }
    }
    return text;
}

bool isSkipped(const QString& line) {
    const QString trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(u'#');
}

ScriptLine parseLine(const QString& line, std::optional<qint64> previousMs) {
    const QStringList fields = line.split(u'\t');
    ScriptLine parsed;
    parsed.ms = parseTime(fields[0]);
    if (previousMs && parsed.ms < *previousMs)
        throw LineError{QStringLiteral("%1 zamanı bir önceki satırınkinden (%2) önce")
                            .arg(QString::number(parsed.ms), QString::number(*previousMs))};
    if (fields.size() < 2)
        throw LineError{QStringLiteral("zamandan sonra bir sekme ve bir komut gelmeli")};
    const VerbForm& form = verbForm(fields[1]);
    parsed.verb = form.verb;
    const qsizetype found = fields.size() - 2;
    if (found != form.argumentCount)
        throw LineError{
            QStringLiteral("'%1' %2 bağımsız değişken alır, bu satırda %3 var")
                .arg(fields[1], QString::number(form.argumentCount), QString::number(found))};
    for (qsizetype i = 2; i < fields.size(); ++i)
        parsed.args << unescape(fields[i]);
    if (form.verb == ScriptVerb::Fail || form.verb == ScriptVerb::Ok)
        parsed.operation = operationNamed(parsed.args[0]);
    return parsed;
}

} // namespace

QList<ScriptLine> read(QIODevice& device, const QString& fileName, Bounds bounds) {
    QList<ScriptLine> script;
    ScriptReader reader(device, fileName, bounds);
    for (QByteArray bytes; reader.next(bytes);) {
        const QString line = QString::fromUtf8(bytes);
        if (isSkipped(line))
            continue;
        try {
            ScriptLine parsed = parseLine(
                line, script.isEmpty() ? std::nullopt : std::optional<qint64>(script.last().ms));
            parsed.lineNumber = reader.lineNumber();
            script << parsed;
        } catch (const LineError& error) {
            throw EControlError(
                QStringLiteral("%1:%2: %3")
                    .arg(fileName, QString::number(reader.lineNumber()), error.what));
        }
    }
    return script;
}

QList<ScriptLine> parse(const QString& text, const QString& fileName) {
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer, fileName);
}

QList<ScriptLine> readFile(const QByteArray& fileName) {
    const QString name = regularfile::displayName(fileName);
    regularfile::Opened opened = regularfile::openForReading(fileName);
    if (!opened.failure.isEmpty())
        throw EControlError(
            QStringLiteral("Cihaz betiği %1 okunamıyor: %2").arg(name, opened.failure));
    QFile file;
    file.open(opened.file.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    return read(file, name);
}

} // namespace script
