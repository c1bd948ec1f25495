// The program's own start-up (runProgram, as app/main.cpp runs it), ended at the main window's
// first painted frame. The filter goes onto the application object as soon as that exists, so
// nothing in the program knows about it.
#include "FirstPaintExit.h"

#include "app/Program.h"
#include "app/TForm1.h"

#include <QCoreApplication>

namespace {

void exitAtMainWindowFirstPaint() {
    auto* exit = new FirstPaintExit(
        [](QObject* object) { return qobject_cast<TForm1*>(object) != nullptr; }, qApp);
    qApp->installEventFilter(exit);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(exitAtMainWindowFirstPaint)

int main(int argc, char** argv) {
    return runProgram(argc, argv);
}
