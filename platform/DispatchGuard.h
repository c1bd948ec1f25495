#pragma once

#include "platform/Exceptions.h"

#include <functional>
#include <utility>

// Every binding (timer tick, menu command, show event, device event) calls its handler through
// guarded(), so that no exception ever unwinds through Qt's event loop. An error that escapes the
// handler goes to the application's exception event; EAbort is dropped.
namespace dispatch {

using ExceptionEvent = std::function<void(const Exception&)>;

// The application's exception event; an empty one drops every error.
void setExceptionEvent(ExceptionEvent event);

// Hands an error to the exception event (EAbort excluded by the caller).
void raiseToApplication(const Exception& error);

void runGuarded(const std::function<void()>& handler);

// Inside a catch block: the error being handled as one of ours, whatever was thrown.
Exception currentError();

template <class Handler>
void guarded(Handler&& handler) {
    runGuarded(std::function<void()>(std::forward<Handler>(handler)));
}

} // namespace dispatch
