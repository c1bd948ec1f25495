#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A device setting, or the part of it after the scheme, as the program was given it. The
// environment, the command line and the settings file hand over bytes, and a file name is opened
// as those bytes: one that is not UTF-8 (a Latin-5 "kayıt.wav") does not survive a trip through
// text. The text is for the settings that are words or numbers, and for messages.
struct DeviceArgument {
    QString text;
    QByteArray bytes;

    static DeviceArgument fromBytes(const QByteArray& bytes) {
        return {QFile::decodeName(bytes), bytes};
    }
    static DeviceArgument fromText(const QString& text) { return {text, QFile::encodeName(text)}; }

    // The part after the first colon (a scheme's argument), or nothing where there is no colon.
    DeviceArgument afterColon() const;
    // The part before the first colon (the scheme), as text.
    QString beforeColon() const;
};
