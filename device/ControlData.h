#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The host's stored state for its control, as the bytes handed to the control on first use. Our
// own format, in UTF-8: the line "TPF0", the line "OBJECT: CLASS", then one "Key=Value" line per
// property in the order they are stored. Values hold no line breaks.
struct ControlData {
    QString objectName;
    QString className;
    QList<std::pair<QString, QString>> properties;

    // The value stored under key; empty when there is none.
    QString value(const QString& key) const;

    QByteArray toBytes() const;
    // Throws EControlError when the bytes are not such a stream.
    static ControlData fromBytes(const QByteArray& bytes);
};
