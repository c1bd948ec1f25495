#include "platform/ToneModule.h"

#include "platform/ModuleLoader.h"

const ToneModule& toneModule() {
    return modules::load<ToneModule>(QStringLiteral("tone"));
}
