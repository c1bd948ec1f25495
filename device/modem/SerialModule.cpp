#include "device/modem/SerialModule.h"

#include "platform/ModuleLoader.h"

namespace modem {

const SerialModule& serialModule() {
    return modules::load<SerialModule>(QStringLiteral("modem"));
}

} // namespace modem
