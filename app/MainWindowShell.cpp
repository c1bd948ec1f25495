// The main window's own handlers: the message panel, bringing the program to the front, the menu
// commands and closing.
#include "app/TForm1.h"

#include "guides/SecondaryWindows.h"
#include "guides/TForm2.h"
#include "guides/TForm3.h"
#include "guides/THelpForm.h"
#include "platform/Exceptions.h"
#include "platform/TMemo.h"
#include "platform/TimeFormat.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QTime>
#include <QTimer>

void TForm1::ApplicationEvents1Exception(QObject*, const Exception& E) {
    Memo2->appendLine(timeformat::formatLongTime(QTime::currentTime()) + u':' + E.message());
}

void TForm1::Memo2Change(QObject*) {
    // Deleting is itself a change and runs this again, nested. The run already trimming goes on
    // until two lines remain at most, so a message of thousands of rows nests one level deep, not
    // one level per row (which overflowed the stack). The first lines go in one edit: deleting
    // them one by one laid out the rest of a long message again for each (a 100 KB message held
    // the window for half a minute).
    if (m_trimmingPanel)
        return;
    const QScopedValueRollback trimming(m_trimmingPanel, true);
    while (Memo2->hasMoreLinesThan(2))
        Memo2->deleteLines(0, Memo2->lineCount() - 2);
}

void TForm1::restorePanelDefaultText() {
    Memo2->setText(tempMemo->text());
}

void TForm1::Timer2Timer(QObject*) {
    Timer2->stop();
    QWidget* window = QApplication::activeWindow();
    if (!window)
        window = this;
    if (window->isVisible() && window->isEnabled()) {
        window->raise();
        window->activateWindow();
    }
}

void TForm1::BalantKlavuzu1Click(QObject*) {
    secondarywindows::showAndRaise(secondarywindows::connectionGuide());
}

void TForm1::Ayar1Click(QObject*) {
    secondarywindows::showAndRaise(secondarywindows::recommendedSettings());
}

void TForm1::Yardm1Click(QObject*) {
    secondarywindows::showAndRaise(secondarywindows::help());
}

void TForm1::ki1Click(QObject*) {
    close();
}
