#include "platform/DesktopSession.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace desktopsession {

namespace {

const char* const NoSharedMemoryPaint = "QT_XCB_NO_MITSHM";

bool isWayland(const Session& session) {
    return !session.waylandDisplay.isEmpty() || session.sessionType == u"wayland";
}

} // namespace

PlatformChoice choosePlatform(const Session& session) {
    const QString platform = session.platform.section(u':', 0, 0);
    if (!platform.isEmpty()) {
        if (platform == u"xcb" && session.x11Display.isEmpty())
            return {{}, QStringLiteral("no X display: DISPLAY is not set")};
        return {};
    }
    if (!session.x11Display.isEmpty())
        return {isWayland(session) ? QStringLiteral("xcb") : QString(), {}};
    if (!session.waylandDisplay.isEmpty())
        return {};
    return {{}, QStringLiteral("no display: DISPLAY is not set (the program needs an X display)")};
}

Session currentSession() {
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("XDG_SESSION_TYPE")};
}

QString preparePlatform() {
    const PlatformChoice choice = choosePlatform(currentSession());
    if (!choice.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", choice.platform.toLocal8Bit());
    return choice.missing;
}

DisplayConnectionSettings::DisplayConnectionSettings()
    : m_setHere(!qEnvironmentVariableIsSet(NoSharedMemoryPaint)) {
    if (m_setHere)
        qputenv(NoSharedMemoryPaint, "1");
}

DisplayConnectionSettings::~DisplayConnectionSettings() {
    if (m_setHere)
        qunsetenv(NoSharedMemoryPaint);
}

bool translateQt(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    const bool loaded =
        translator->load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(translator);
    return loaded;
}

} // namespace desktopsession
