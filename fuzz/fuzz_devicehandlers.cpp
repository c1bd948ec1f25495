// The main window's two device handlers, Orvex1CallerID and Orvex1SignalA, fed arbitrary text
// through the host, with polls, error lines, resets and counter values in between. An input is a
// sequence of events: records separated by RS (0x1E), fields by US (0x1F), so that any other
// character, tabs and line breaks included, can stand in an argument. The first field names the
// event; the rest are its arguments, as many as the input gives:
//
//     call DEVICEID LINE NUMBER DATETIME OTHER    OnCallerID through the host
//     signal L1 ... L8                            OnSignalA through the host
//     tick MODEL SERIAL                           a poll, the device answering these
//     fail NAME DESCRIPTION / ok                  GetParameter NAME fails / everything succeeds
//     error MESSAGE                               an error reaching the message panel
//     reset                                       "Listeyi sil"
//     counter N                                   the call counter set to N (reaches overflow)
//
// After every event: at most six rows, the panel at most two displayed rows (three only while it
// still shows its starting text), a call numbered one past the last with its tone and balloon, and
// a signal that fails to convert leaves every meter and label as it was.
#include "FuzzText.h"
#include "Require.h"

#include "app/MainWindowTexts.h"
#include "fixtures/MainWindowFixture.h"
#include "monitor/CallCounter.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/StrToInt.h"
#include "platform/TGridView.h"
#include "platform/TLabel.h"
#include "platform/TMemo.h"
#include "platform/TProgressBar.h"

#include <QApplication>

#include <cstdint>
#include <limits>
#include <memory>

namespace {

// What the four meters and their labels show.
QStringList meterReadings(TForm1& form) {
    QStringList readings;
    const TProgressBar* meters[] = {form.ProgressBar1, form.ProgressBar2, form.ProgressBar3,
                                    form.ProgressBar4};
    const TLabel* labels[] = {form.Label1, form.Label2, form.Label3, form.Label4};
    for (int i = 0; i < 4; ++i)
        readings << QString::number(meters[i]->position()) << labels[i]->caption();
    return readings;
}

bool convertsToLevel(const QString& text) {
    try {
        StrToInt(codepage::throughAnsi(text));
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

class Session {
public:
    void run(const QStringList& event) {
        const QString verb = event.value(0);
        const QStringList args = event.mid(1);
        if (verb == QLatin1String("call"))
            call(args);
        else if (verb == QLatin1String("signal"))
            signal(args);
        else if (verb == QLatin1String("tick"))
            tick(args.value(0), args.value(1));
        else if (verb == QLatin1String("fail"))
            m_fixture.device().failGetParameter(args.value(0), args.value(1));
        else if (verb == QLatin1String("ok"))
            m_fixture.device().succeed();
        else if (verb == QLatin1String("error"))
            m_fixture.raiseError(args.value(0));
        else if (verb == QLatin1String("reset"))
            reset();
        else if (verb == QLatin1String("counter"))
            CallCounter = args.value(0).toInt();
        requireWindowInvariants();
    }

private:
    TForm1& form() { return m_fixture.form(); }

    void call(const QStringList& args) {
        const int rowsBefore = form().GridView1->rowCount();
        const std::int32_t counterBefore = CallCounter;
        const QString shownBefore = form().Label5->caption();
        const qsizetype tonesBefore = m_fixture.tones().size();
        const qsizetype balloonsBefore = m_fixture.balloons().size();
        m_fixture.device().raiseNow(DispId::OnCallerID, args);

        const int rows = form().GridView1->rowCount();
        require(rows == std::min(rowsBefore + 1, 6), "a call did not add exactly one row");
        if (counterBefore == std::numeric_limits<std::int32_t>::max()) {
            require(CallCounter == std::numeric_limits<std::int32_t>::min(), "no wrap on overflow");
            require(form().Label5->caption() == shownBefore, "the counter label moved on overflow");
            require(m_fixture.tones().size() == tonesBefore, "a tone after the overflow");
            require(m_fixture.balloons().size() == balloonsBefore, "a balloon after the overflow");
            return;
        }
        const QString number = QString::number(counterBefore + 1);
        require(CallCounter == counterBefore + 1, "the call counter did not count one");
        require(form().Label5->caption() == number, "Label5 does not show the call number");
        require(form().GridView1->cellText(2, rows - 1) == number, "the row has another number");
        require(m_fixture.tones().size() == tonesBefore + 1, "not one tone for the call");
        require(m_fixture.balloons().size() == balloonsBefore + 1, "not one balloon for the call");
    }

    void signal(const QStringList& args) {
        const QStringList before = meterReadings(form());
        m_fixture.device().raiseNow(DispId::OnSignalA, args);
        const QStringList after = meterReadings(form());
        bool valid = true;
        for (int i = 0; i < 4; ++i)
            valid = valid && convertsToLevel(args.value(i));
        if (!valid) {
            require(after == before, "a meter or label changed on a conversion error");
            require(
                form().Memo2->text().endsWith(QStringLiteral(" is not a valid integer value\r\n")),
                "the conversion error is not the panel's last line");
            return;
        }
        for (int i = 0; i < 4; ++i)
            require(after[2 * i] == after[2 * i + 1], "a label shows another level than its meter");
    }

    void tick(const QString& model, const QString& serial) {
        m_fixture.device().setModel(model);
        m_fixture.device().setSerial(serial);
        m_fixture.tick();
        const QString state = form().Label9->caption();
        require(state == texts::Connected || state == texts::WaitingForConnection ||
                    state == QLatin1String("--"),
                "Label9 shows no connection state");
        m_fixture.device().clearCalls();
    }

    void reset() {
        form().Listeyisil1Click(form().Listeyisil1);
        require(form().GridView1->rowCount() == 0, "rows left after the reset");
        require(form().Label5->caption() == QLatin1String("0"), "the counter shown after a reset");
        require(form().Memo2->text() == form().tempMemo->text(), "the panel not restored");
    }

    void requireWindowInvariants() {
        require(form().GridView1->rowCount() <= 6, "more than six rows");
        require(form().Memo2->lineCount() <= 2 || form().Memo2->text() == texts::PanelStartText,
                "the panel holds more than two rows");
    }

    MainWindowFixture m_fixture;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Session session;
    for (const QString& record : fuzzText(data, size).split(QChar(0x1E)))
        session.run(record.split(QChar(0x1F)));
    return 0;
}
