// The device status panel: starting the control, the connection state with the model and serial,
// and the signal meters.
#include "app/MainWindowTexts.h"
#include "app/TForm1.h"

#include "device/TOrvex.h"
#include "platform/CodePage.h"
#include "platform/StrToInt.h"
#include "platform/TLabel.h"
#include "platform/TProgressBar.h"

#include <array>

void TForm1::FormShow(QObject*) {
    zeroCallCounter();
    Orvex1->putProperty201(false);
    Orvex1->StartMonitoring();
}

void TForm1::Timer1Timer(QObject*) {
    const QString model =
        codepage::throughAnsi(Orvex1->GetParameter(QStringLiteral("devicemodel")));
    QString serial;
    if (!model.isEmpty()) {
        Label24->setCaption(texts::ModelPrefix + model);
        serial = Orvex1->GetParameter(QStringLiteral("serial"));
        Label25->setCaption(codepage::throughAnsi(texts::SerialPrefix + serial));
    } else {
        Label24->setCaption(QString());
        Label25->setCaption(QString());
    }
    // The caption still shows what the previous tick found, so the log is reset once per
    // disconnection.
    if (Label9->caption() == texts::Connected && model.isEmpty())
        resetCallLog();
    if (!model.isEmpty()) {
        Label9->setCaption(texts::Connected);
    } else {
        Label9->setCaption(texts::WaitingForConnection);
        Label24->setCaption(QString());
        Label25->setCaption(QString());
    }
    if (onDeviceShown)
        onDeviceShown(model, codepage::throughAnsi(serial));
}

void TForm1::Orvex1SignalA(QObject*, const QString& Level1, const QString& Level2,
                           const QString& Level3, const QString& Level4, const QString&,
                           const QString&, const QString&, const QString&) {
    // All four are converted before anything changes, so one bad text leaves every meter as it was.
    const std::array<int, 4> levels = {
        StrToInt(codepage::throughAnsi(Level1)), StrToInt(codepage::throughAnsi(Level2)),
        StrToInt(codepage::throughAnsi(Level3)), StrToInt(codepage::throughAnsi(Level4))};
    const std::array<TProgressBar*, 4> meters = {ProgressBar1, ProgressBar2, ProgressBar3,
                                                 ProgressBar4};
    const std::array<TLabel*, 4> labels = {Label1, Label2, Label3, Label4};
    for (std::size_t i = 0; i < meters.size(); ++i)
        meters[i]->setPosition(levels[i]);
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i]->setCaption(QString::number(levels[i]));
    if (onLevelsShown)
        onLevelsShown(levels);
}
