#include "app/Program.h"

#include "app/MainWindowTexts.h"
#include "app/TForm1.h"
#include "guides/TForm2.h"
#include "guides/TForm3.h"
#include "guides/THelpForm.h"
#include "history/HistoryRecorder.h"
#include "platform/Application.h"
#include "publish/CallPublisher.h"

#include <QApplication>
#include <QIcon>

int runProgram(int& argc, char** argv) {
    return application::run(argc, argv, texts::ApplicationTitle, [] {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/resources/application-icon.ico")));
        application::Windows windows;
        auto form1 = std::make_unique<TForm1>();
        // Nothing of the history shows in the first frame: it opens right after.
        form1->onFirstFrame = [&form = *form1] {
            publish::attachPublisher(form, history::attachHistory(form));
        };
        windows.push_back(std::move(form1));
        auto form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        windows.push_back(std::move(form2));
        auto form3 = std::make_unique<TForm3>();
        Form3 = form3.get();
        windows.push_back(std::move(form3));
        auto helpForm = std::make_unique<THelpForm>();
        HelpForm = helpForm.get();
        windows.push_back(std::move(helpForm));
        return windows;
    });
}
