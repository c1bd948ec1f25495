#include "platform/ModuleLoader.h"

#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <variant>

namespace modules {

namespace {

const char* const EntryName = "callerid_module";

// Where the executable lies; never the environment's say.
QString executableFolder() {
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString fileName(const QString& name) {
    return QStringLiteral("libcallerid-%1.so").arg(name);
}

// A loaded module's object, or why it could not be loaded.
using Outcome = std::variant<const void*, QString>;

Outcome open(const QString& name) {
    const QStringList places = candidates(name);
    for (const QString& path : places) {
        if (!QFileInfo::exists(path))
            continue;
        void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return QStringLiteral("program bileşeni %1 yüklenemiyor: %2")
                .arg(path, QString::fromLocal8Bit(::dlerror()));
        using Entry = const void* (*)();
        const auto entryPoint = reinterpret_cast<Entry>(::dlsym(handle, EntryName));
        if (!entryPoint)
            return QStringLiteral("program bileşeni %1 geçersiz: %2 işlevi yok")
                .arg(path, QString::fromLatin1(EntryName));
        return entryPoint();
    }
    // Short: the message panel shows the last two rows of a message.
    return QStringLiteral("program bileşeni %1 bulunamadı, program eksik kurulmuş")
        .arg(fileName(name));
}

} // namespace

QStringList candidates(const QString& name) {
    const QDir folder(executableFolder());
    return {QDir::cleanPath(
                folder.filePath(QStringLiteral(CALLERID_MODULES_FROM_BINDIR "/") + fileName(name))),
            // In the build folder: beside the program and the tools, one folder up for the
            // tests, benchmarks and fuzz targets.
            QDir::cleanPath(folder.filePath(QStringLiteral("modules/") + fileName(name))),
            QDir::cleanPath(folder.filePath(QStringLiteral("../modules/") + fileName(name)))};
}

const void* entry(const QString& name) {
    static std::mutex mutex;
    static std::map<QString, Outcome> loaded;
    const std::lock_guard lock(mutex);
    auto found = loaded.find(name);
    if (found == loaded.end())
        found = loaded.emplace(name, open(name)).first;
    if (const QString* failure = std::get_if<QString>(&found->second))
        throw EControlError(*failure);
    return std::get<const void*>(found->second);
}

} // namespace modules
