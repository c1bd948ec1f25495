#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>

namespace application {

// The start-up error box. Its message quotes outside text, the device setting and a script's
// lines, so it is plain text: markup there is shown as written, never drawn. A message beyond
// what a box can show (a megabyte of script, thousands of lines) is cut, saying so; stderr keeps
// it whole.
std::unique_ptr<QMessageBox> startupErrorBox(const QString& title, const QString& message);

// What the box shows of a message.
QString startupErrorBoxText(const QString& message);

// The most of a message the box shows.
constexpr qsizetype BoxCharacters = 2000;
constexpr qsizetype BoxLines = 20;

} // namespace application
