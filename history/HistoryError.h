#pragma once

#include "platform/Exceptions.h"

// The call history could not be opened, read or written.
class EHistoryError : public Exception {
    using Exception::Exception;
};
