#include "app/Program.h"

#include "app/MainWindowTexts.h"
#include "app/TForm1.h"
#include "history/HistoryRecorder.h"
#include "platform/Application.h"
#include "publish/CallPublisher.h"

int runProgram(int& argc, char** argv) {
    const auto createWindows = [] {
        application::Windows windows;
        auto form1 = std::make_unique<TForm1>();
        // Nothing of the history shows in the first frame: it opens right after.
        form1->onFirstFrame = [&form = *form1] {
            publish::attachPublisher(form, history::attachHistory(form));
        };
        windows.push_back(std::move(form1));
        // The guides and the help window are built when first shown (guides/SecondaryWindows.h).
        return windows;
    };
    return application::run(argc, argv, texts::ApplicationTitle, createWindows,
                            QStringLiteral(":/resources/application-icon.ico"));
}
