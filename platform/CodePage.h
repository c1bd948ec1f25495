#pragma once

#include <QByteArray>
#include <QString>

// The program's single-byte code page, Windows-1254 (Turkish). Labels and the message panel show
// text as it reads after a trip through it: what the code page cannot hold becomes '?'.
namespace codepage {

QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);

// fromAnsi(toAnsi(text)): the text as a single-byte label shows it.
QString throughAnsi(const QString& text);

} // namespace codepage
