#include "platform/DispatchGuard.h"

#include <new>

namespace dispatch {

namespace {
ExceptionEvent& exceptionEvent() {
    static ExceptionEvent event;
    return event;
}
} // namespace

void setExceptionEvent(ExceptionEvent event) {
    exceptionEvent() = std::move(event);
}

void raiseToApplication(const Exception& error) {
    // The exception event itself must not throw back into the loop either.
    try {
        if (exceptionEvent())
            exceptionEvent()(error);
    } catch (...) {
    }
}

void runGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        raiseToApplication(error);
    } catch (...) {
        raiseToApplication(currentError());
    }
}

Exception currentError() {
    try {
        throw;
    } catch (const Exception& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return Exception(QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        return Exception(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return Exception(QStringLiteral("Unknown error"));
    }
}

} // namespace dispatch
