#include "platform/DispatchGuard.h"

namespace dispatch {

namespace {
ExceptionEvent& exceptionEvent() {
    static ExceptionEvent event;
    return event;
}
} // namespace

void setExceptionEvent(ExceptionEvent event) { exceptionEvent() = std::move(event); }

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
    } catch (const std::bad_alloc&) {
        raiseToApplication(Exception(QStringLiteral("Out of memory")));
    } catch (const std::exception& error) {
        raiseToApplication(Exception(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        raiseToApplication(Exception(QStringLiteral("Unknown error")));
    }
}

} // namespace dispatch
