#include "device/mqtt/MosquittoModule.h"

#include "platform/ModuleLoader.h"

namespace mqtt {

const MosquittoModule& mosquittoModule() {
    return modules::load<MosquittoModule>(QStringLiteral("mqtt"));
}

} // namespace mqtt
