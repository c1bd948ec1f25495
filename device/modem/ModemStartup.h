#pragma once

#include "device/modem/ModemPort.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace modem {

// The commands that switch caller-ID reporting on, in the order they are tried: V.253's, then the
// chipset-specific forms that the public AT command references list. None of them, nor anything
// else said during start-up, takes the line off-hook.
const QList<QByteArray>& callerIdCommands();

// What the start-up conversation found out.
struct StartupResult {
    ControlStatus status;
    // What the modem calls itself.
    QString model;
    // The command that switched caller-ID reporting on.
    QByteArray callerIdCommand;
};

// The start-up conversation on an open port: reset, echo off with verbose answers, caller-ID
// reporting on, and the modem's name. A modem that echoes, answers late or mixes in other lines
// is still understood; one that answers nothing, or accepts no caller-ID command, fails with
// what it said. `stopping` is asked between commands so that a closing program need not wait.
StartupResult startModem(ModemPort& port, const std::function<bool()>& stopping);

} // namespace modem
