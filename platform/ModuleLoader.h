#pragma once

#include <QString>
#include <QStringList>

// The parts of the program that need a large library (spandsp, libsndfile with libsamplerate,
// ALSA, libmosquitto, Qt Serial Port) are shared modules, loaded the first time they are needed: a
// start that never uses one does not map its library and everything that library pulls in. A module
// is libcallerid-NAME.so; its one exported function, callerid_module(), answers the object through
// which the program reaches it. Modules are looked for beside the executable only: in the
// installed package's library folder, else in the build folder's modules/.
namespace modules {

// Where the module NAME is looked for, in order, for the executable that runs.
QStringList candidates(const QString& name);

// The object that module NAME answers, loaded on first use and kept for the life of the process
// (a failure too is kept: the same answer every time). Throws EControlError, in Turkish, naming
// the module and why it cannot be loaded. Safe from any thread.
const void* entry(const QString& name);

template <class Interface>
const Interface& load(const QString& name) {
    return *static_cast<const Interface*>(entry(name));
}

} // namespace modules

// How a module declares its entry point.
#define CALLERID_MODULE_ENTRY extern "C" __attribute__((visibility("default"))) const void*
