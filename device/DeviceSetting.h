#pragma once

#include <QByteArray>
#include <QString>

// CALLERID_DEVICE as the environment holds it: bytes. The registry reads it as text, which keeps
// a file name that is not UTF-8 only as replacement characters.
namespace devicesetting {

// The file to open for argument, the FILE of CALLERID_DEVICE=SCHEME:FILE as text: the setting's
// own bytes where they read as argument, else argument in the file system's encoding.
QByteArray fileName(const QString& argument);

} // namespace devicesetting
