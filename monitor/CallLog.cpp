// The call log: every caller identification becomes a row of the grid, with a tone and a balloon.
#include "app/MainWindowTexts.h"
#include "app/TForm1.h"
#include "monitor/CallCounter.h"

#include "platform/Beep.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/TCoolTrayIcon.h"
#include "platform/TGridView.h"
#include "platform/TLabel.h"

#include <cstdint>

std::int32_t CallCounter = 0;

namespace {

// Counts in place; on signed overflow the counter wraps and the increment reports the error.
void incrementCallCounter() {
    if (__builtin_add_overflow(CallCounter, 1, &CallCounter))
        throw EIntOverflow();
}

enum Column {
    ColumnTime = 0,
    ColumnDeviceSerial = 1,
    ColumnCallNumber = 2,
    ColumnLine = 3,
    ColumnCallerNumber = 4
};

} // namespace

void TForm1::Orvex1CallerID(QObject*, const QString& DeviceID, const QString& Line,
                            const QString& PhoneNumber, const QString& DateTime, const QString&) {
    const QByteArray number = codepage::toAnsi(PhoneNumber);
    if (GridView1->rowCount() > 5)
        GridView1->deleteRow(0);
    GridView1->addRows(1);
    const int row = GridView1->rowCount() - 1;
    incrementCallCounter();
    Label5->setCaption(QString::number(CallCounter));
    GridView1->beginUpdate();
    GridView1->setCellText(ColumnLine, row, Line);
    GridView1->setCellText(ColumnCallerNumber, row, codepage::fromAnsi(number));
    GridView1->setCellText(ColumnTime, row, DateTime);
    GridView1->setCellText(ColumnDeviceSerial, row, DeviceID);
    GridView1->setCellText(ColumnCallNumber, row, QString::number(CallCounter));
    GridView1->endUpdate();
    Beep(1000, 100);
    TrayIcon1->ShowBalloonHint(texts::CallBalloonTitle + QString::number(CallCounter),
                               codepage::throughAnsi(PhoneNumber), TCoolTrayIcon::bitInfo, 10);
}

void TForm1::prepareCallNotice() {
    beep::prepare();
    TrayIcon1->prepareBalloon(TCoolTrayIcon::bitInfo);
}

void TForm1::Listeyisil1Click(QObject*) {
    resetCallLog();
}

void TForm1::resetCallLog() {
    GridView1->clearRows();
    restorePanelDefaultText();
    CallCounter = 0;
    Label5->setCaption(QString::number(CallCounter));
}

void TForm1::zeroCallCounter() {
    CallCounter = 0;
    Label5->setCaption(QString::number(CallCounter));
}
