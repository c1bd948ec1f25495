// The program's own start-up (runProgram, as app/main.cpp runs it), ended right after the main
// window's first show. The filter goes onto the application object as soon as that exists, so
// nothing in the program knows about it.
#include "FirstShowQuit.h"

#include "app/Program.h"
#include "app/TForm1.h"

#include <QCoreApplication>

namespace {

void quitAfterMainWindowShown() {
    auto* quit = new FirstShowQuit(
        [](QObject* object) { return qobject_cast<TForm1*>(object) != nullptr; }, qApp);
    qApp->installEventFilter(quit);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(quitAfterMainWindowShown)

int main(int argc, char** argv) {
    return runProgram(argc, argv);
}
