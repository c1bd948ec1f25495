// The device status panel: the start sequence, the poll with the connection state, and the signal
// meters.
#include "fixtures/EventCounter.h"
#include "fixtures/MainWindowFixture.h"

#include "platform/TGridView.h"
#include "platform/TLabel.h"
#include "platform/TMemo.h"
#include "platform/TProgressBar.h"

#include <QGroupBox>
#include <QtTest>

namespace {

// The two states as Label9 shows them. The poll also takes the previous state from this caption,
// which is why tests can set a starting state by writing to the label.
const QString Connected = QStringLiteral("Cihaz bağlı");
const QString Waiting = QStringLiteral("Bağlantı bekleniyor");

// Reads position(), which keeps the level as received even when it is outside the range the bar
// can draw; value() is the limited one.
QStringList meterPositions(TForm1& form) {
    QStringList positions;
    for (TProgressBar* meter :
         {form.ProgressBar1, form.ProgressBar2, form.ProgressBar3, form.ProgressBar4})
        positions << QString::number(meter->position());
    return positions;
}

QStringList levelCaptions(TForm1& form) {
    QStringList captions;
    for (TLabel* label : {form.Label1, form.Label2, form.Label3, form.Label4})
        captions << label->caption();
    return captions;
}

// The panel's last line without its time stamp.
QString lastPanelMessage(TForm1& form) {
    // The text ends with a line break, so without SkipEmptyParts the last part would be empty.
    const QStringList lines = form.Memo2->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Matches the time at the start of a line, with an hour of one or two digits:
    // "9:05:07:property refused" becomes "property refused".
    static const QRegularExpression stamp(QStringLiteral("^\\d{1,2}:\\d{2}:\\d{2}:"));
    return lines.isEmpty() ? QString() : QString(lines.last()).remove(stamp);
}

} // namespace

class DeviceStatusTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_fixture = std::make_unique<MainWindowFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void startSequence() {
        TForm1& form = m_fixture->form();
        // A call before the start gives the counter and the grid something that the start could
        // change.
        m_fixture->deliverCall("SN", "1", "5", "t");
        // Called directly, without showing the window, so the sequence runs at once and no frame
        // has to be waited for.
        form.FormShow(&form);
        QCOMPARE(m_fixture->device().calls(),
                 (QStringList{"putProperty201(false)", "startMonitoring"}));
        // An optional that holds false is not the same as an empty one, so this also proves that
        // the property was set.
        QCOMPARE(m_fixture->device().property201(), std::optional<bool>(false));
        // The counter is zeroed, the grid is not touched.
        QCOMPARE(form.Label5->caption(), QStringLiteral("0"));
        QCOMPARE(form.GridView1->rowCount(), 1);
        m_fixture->deliverCall("SN", "1", "6", "t");
        // The second row carries number 1 again, because the counter restarted while the old row
        // stayed.
        QCOMPARE(form.GridView1->cellText(2, 1), QStringLiteral("1"));
    }

    // The first frame goes to the screen first; then the history (onFirstFrame), the tray icon and
    // the device, in that order.
    void startSequenceRunsAfterTheFirstFrame() {
        TForm1& form = m_fixture->form();
        // The refused property ends the sequence: startMonitoring is missing from the calls
        // expected below, and the reason lands in the panel.
        m_fixture->device().failPutProperty201(QStringLiteral("property refused"));
        QStringList seenAtFirstFrame;
        // Starts as true, so the check below fails if onFirstFrame is never called.
        bool trayAtFirstFrame = true;
        form.onFirstFrame = [&] {
            // Takes notes at the moment of the callback, since the device calls and the tray icon
            // would look different afterwards.
            seenAtFirstFrame = m_fixture->device().calls();
            trayAtFirstFrame = form.TrayIcon1->isIconVisible();
        };
        form.show();
        QVERIFY(form.isVisible());
        // show() has returned but the event loop has not run yet, so neither the device nor the
        // tray icon may have been touched.
        QVERIFY(m_fixture->device().calls().isEmpty());
        QVERIFY(!form.TrayIcon1->isIconVisible());
        // QTRY_COMPARE runs the event loop until the values match or its time is up, which lets
        // the first frame and the start sequence happen.
        QTRY_COMPARE(m_fixture->device().calls(), QStringList{"putProperty201(false)"});
        QVERIFY(seenAtFirstFrame.isEmpty());
        QVERIFY(!trayAtFirstFrame);
        // The icon is visible although the device refused, because it comes before the device in
        // the sequence.
        QVERIFY(form.TrayIcon1->isIconVisible());
        QCOMPARE(lastPanelMessage(form), QStringLiteral("property refused"));
    }

    // Only the first showing waits for a frame; showing the window again starts it at once.
    void startSequenceRunsAgainAtEveryShowing() {
        TForm1& form = m_fixture->form();
        int firstFrames = 0;
        form.onFirstFrame = [&firstFrames] { ++firstFrames; };
        form.show();
        // Waits until both calls of the first start are made, so that hiding the window cannot get
        // in between.
        QTRY_COMPARE(m_fixture->device().calls().size(), 2);
        form.hide();
        form.show();
        // A plain QCOMPARE without running the event loop: the second start must be complete when
        // show() returns.
        QCOMPARE(m_fixture->device().calls(),
                 (QStringList{"putProperty201(false)", "startMonitoring", "putProperty201(false)",
                              "startMonitoring"}));
        QCOMPARE(firstFrames, 1);
    }

    void startMonitoringFailure() {
        TForm1& form = m_fixture->form();
        // No message is given, so the panel shows the general text for an unspecified error.
        m_fixture->device().failStartMonitoring();
        form.show();
        QTRY_COMPARE(m_fixture->device().calls(),
                     (QStringList{"putProperty201(false)", "startMonitoring"}));
        QCOMPARE(lastPanelMessage(form), QStringLiteral("Belirtilmemiş hata"));
        // From here the device answers again. The poll must still recognise it even though the
        // start had failed.
        m_fixture->device().succeed();
        m_fixture->device().setModel("M");
        m_fixture->tick();
        QCOMPARE(form.Label9->caption(), Connected);
    }

    void connectionStates_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QString>("after");
        // "--" is neither of the two states. With no device found it turns into waiting without
        // resetting anything, unlike the row "unplugged".
        QTest::newRow("first tick, no device") << "--"
                                               << "" << false << Waiting;
        QTest::newRow("first tick, device") << "--"
                                            << "CID-4L" << false << Connected;
        QTest::newRow("still connected") << Connected << "CID-4L" << false << Connected;
        // The only combination that clears the log: the label said connected and the model is now
        // empty.
        QTest::newRow("unplugged") << Connected << "" << true << Waiting;
        QTest::newRow("still waiting") << Waiting << "" << false << Waiting;
        QTest::newRow("plugged in") << Waiting << "CID-4L" << false << Connected;
    }
    void connectionStates() {
        QFETCH(QString, before);
        QFETCH(QString, model);
        QFETCH(bool, reset);
        QFETCH(QString, after);
        TForm1& form = m_fixture->form();
        // Two calls and an error give the grid, the counter and the panel contents that a reset
        // would visibly remove.
        m_fixture->deliverCall("SN", "1", "5", "t");
        m_fixture->deliverCall("SN", "2", "6", "t");
        m_fixture->raiseError(QStringLiteral("earlier error"));
        const QString panelBefore = form.Memo2->text();
        // Sets the previous state that the tick will compare with.
        form.Label9->setCaption(before);
        m_fixture->device().setModel(model);
        m_fixture->device().setSerial(QStringLiteral("SN-42"));
        // Drops what was recorded so far, so that the list below holds only the questions asked by
        // this tick.
        m_fixture->device().clearCalls();

        m_fixture->tick();

        QCOMPARE(form.Label9->caption(), after);
        QCOMPARE(form.Label24->caption(), model.isEmpty() ? QString() : "Cihaz modeli: " + model);
        QCOMPARE(form.Label25->caption(),
                 model.isEmpty() ? QString() : QStringLiteral("Seri no: SN-42"));
        // An empty model means there is no device, so the serial is not asked for and both labels
        // are emptied.
        const QStringList asked =
            model.isEmpty() ? QStringList{"getParameter(devicemodel)"}
                            : QStringList{"getParameter(devicemodel)", "getParameter(serial)"};
        QCOMPARE(m_fixture->device().calls(), asked);
        QCOMPARE(form.GridView1->rowCount(), reset ? 0 : 2);
        QCOMPARE(form.Label5->caption(), reset ? QStringLiteral("0") : QStringLiteral("2"));
        QCOMPARE(form.Memo2->text(), reset ? form.tempMemo->text() : panelBefore);
    }

    void modelAndSerialTexts_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("label24");
        QTest::addColumn<QString>("label25");
        // An empty serial keeps its prefix on the label, whereas an empty model clears the whole
        // caption.
        QTest::newRow("empty serial") << "CID"
                                      << ""
                                      << "Cihaz modeli: CID"
                                      << "Seri no: ";
        // Six Cyrillic letters give six question marks, and the numero sign gives one. The Turkish
        // letters are in the code page and stay.
        QTest::newRow("outside the code page") << "Модель ğ"
                                               << "№5ş"
                                               << "Cihaz modeli: ?????? ğ"
                                               << "Seri no: ?5ş";
        QTest::newRow("markup") << "<b>M</b>"
                                << "<i>1"
                                << "Cihaz modeli: <b>M</b>"
                                << "Seri no: <i>1";
    }
    void modelAndSerialTexts() {
        QFETCH(QString, model);
        QFETCH(QString, serial);
        QFETCH(QString, label24);
        QFETCH(QString, label25);
        TForm1& form = m_fixture->form();
        m_fixture->device().setModel(model);
        m_fixture->device().setSerial(serial);
        m_fixture->tick();
        QCOMPARE(form.Label24->caption(), label24);
        QCOMPARE(form.Label25->caption(), label25);
        // Plain text format is what keeps tags in a device's answer from being interpreted by the
        // label.
        QCOMPARE(form.Label24->textFormat(), Qt::PlainText);
    }

    void unplugAndReplug() {
        TForm1& form = m_fixture->form();
        TestControl& device = m_fixture->device();
        device.setModel("CID");
        m_fixture->tick();
        // Fills the grid, the counter and the meters, so that the unplugging below shows which of
        // them are cleared.
        for (int i = 0; i < 3; ++i)
            m_fixture->deliverCall("SN", "1", QString::number(i), "t");
        m_fixture->deliverSignal({"3", "4", "5", "6", "0", "0", "0", "0"});

        device.setModel("");
        m_fixture->tick();
        QCOMPARE(form.GridView1->rowCount(), 0);
        QCOMPARE(form.Label5->caption(), QStringLiteral("0"));
        QCOMPARE(form.Label9->caption(), Waiting);
        QCOMPARE(form.Label24->caption(), QString());
        QCOMPARE(form.Label25->caption(), QString());
        // The meters keep the last levels received.
        QCOMPARE(meterPositions(form), (QStringList{"3", "4", "5", "6"}));

        // Further ticks without the device reset nothing more.
        m_fixture->raiseError(QStringLiteral("later"));
        // Taken after the reset and the new error. The label now says waiting, so the next tick
        // sees no change from connected and must leave the error in place.
        const QString panel = form.Memo2->text();
        m_fixture->tick();
        QCOMPARE(form.Memo2->text(), panel);

        device.setModel("CID");
        m_fixture->tick();
        QCOMPARE(form.Label9->caption(), Connected);
        m_fixture->deliverCall("SN", "1", "9", "t");
        // Row 0 and number 1: both the grid and the counter started afresh after the unplugging.
        QCOMPARE(form.GridView1->cellText(2, 0), QStringLiteral("1"));
    }

    void parameterFailures() {
        TForm1& form = m_fixture->form();
        TestControl& device = m_fixture->device();
        device.setModel("CID");
        device.setSerial("S1");
        // A first good poll brings the labels to known values, which the failing polls must then
        // leave alone.
        m_fixture->tick();
        m_fixture->deliverCall("SN", "1", "5", "t");

        // "devicemodel" failing changes nothing.
        device.setModel("");
        // The model is also empty here. If the failed answer were used all the same, it would look
        // like an unplugged device and clear the grid.
        device.failGetParameter("devicemodel", QStringLiteral("model unreadable"));
        m_fixture->tick();
        QCOMPARE(form.Label9->caption(), Connected);
        QCOMPARE(form.Label24->caption(), QStringLiteral("Cihaz modeli: CID"));
        QCOMPARE(form.GridView1->rowCount(), 1);
        QCOMPARE(lastPanelMessage(form), QStringLiteral("model unreadable"));

        // "serial" failing leaves Label24 set and the rest as it was.
        device.succeed();
        device.setModel("NEW");
        device.failGetParameter("serial");
        // Set to waiting by hand to show the order inside a poll: the model label is written
        // first, then the serial is read, and the state changes only after that. With the serial
        // failing, it must stay at waiting.
        form.Label9->setCaption(Waiting);
        m_fixture->tick();
        QCOMPARE(form.Label24->caption(), QStringLiteral("Cihaz modeli: NEW"));
        QCOMPARE(form.Label25->caption(), QStringLiteral("Seri no: S1"));
        QCOMPARE(form.Label9->caption(), Waiting);
        QCOMPARE(lastPanelMessage(form), QStringLiteral("Belirtilmemiş hata"));
    }

    void signalLevels_data() {
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<QStringList>("positions");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("error");
        // The levels delivered before each row's own. A row with an error expects them unchanged
        // on all four meters.
        const QStringList idle{"1", "1", "1", "1"};
        QTest::newRow("plain levels")
            << QStringList{"3", "0", "30", "17"} << QStringList{"3", "0", "30", "17"}
            << QStringList{"3", "0", "30", "17"} << QString();
        // Leading zeros and a plus sign are accepted, and the captions show the number, not the
        // text received: "007" becomes "7".
        QTest::newRow("leading zero and sign")
            << QStringList{"007", "+5", "0", "0"} << QStringList{"7", "5", "0", "0"}
            << QStringList{"7", "5", "0", "0"} << QString();
        // Levels outside the range of the bar are not errors. They are kept and shown as they
        // came.
        QTest::newRow("out of range")
            << QStringList{"0", "0", "45", "-3"} << QStringList{"0", "0", "45", "-3"}
            << QStringList{"0", "0", "45", "-3"} << QString();
        QTest::newRow("leading blank")
            << QStringList{"0", "0", "0", " 7"} << QStringList{"0", "0", "0", "7"}
            << QStringList{"0", "0", "0", "7"} << QString();
        // A blank in front is accepted but one behind is not, and the message quotes the text with
        // its blank.
        QTest::newRow("trailing blank") << QStringList{"0", "0", "0", "7 "} << idle << idle
                                        << "'7 ' is not a valid integer value";
        // The first level is a good 3, yet the first meter is expected to stay at 1. All four
        // texts must be converted before any meter is set, or a bad level would leave a
        // half-updated display.
        QTest::newRow("letters") << QStringList{"3", "abc", "4", "5"} << idle << idle
                                 << "'abc' is not a valid integer value";
        QTest::newRow("empty") << QStringList{"", "2", "3", "4"} << idle << idle
                               << "'' is not a valid integer value";
    }
    void signalLevels() {
        QFETCH(QStringList, levels);
        QFETCH(QStringList, positions);
        QFETCH(QStringList, captions);
        QFETCH(QString, error);
        TForm1& form = m_fixture->form();
        // Gives the meters a known value other than 0, so that "unchanged" can be told from "set
        // to zero".
        m_fixture->deliverSignal({"1", "1", "1", "1", "0", "0", "0", "0"});
        const QString panelBefore = form.Memo2->text();

        // Level5 to Level8 are never read.
        m_fixture->deliverSignal(levels + QStringList{"junk", "", "<b>", "x"});

        QCOMPARE(meterPositions(form), positions);
        QCOMPARE(levelCaptions(form), captions);
        if (error.isEmpty())
            QCOMPARE(form.Memo2->text(), panelBefore);
        else
            QCOMPARE(lastPanelMessage(form), error);
    }

    // Found by fuzzing: a level holding thousands of line breaks makes an error line of as many
    // rows. The panel's trimming ran once more, nested, for every row it deleted, until the stack
    // ran out (and every run laid out the whole text again on the way).
    void levelOfThousandsOfLines() {
        TForm1& form = m_fixture->form();
        int depth = 0;
        int deepest = 0;
        // Keeps the form's own handler, since the next line replaces it. The wrapper calls it, so
        // the trimming still works as usual while it is being measured.
        const auto trimming = form.Memo2->OnChange;
        form.Memo2->OnChange = [&](QObject* sender) {
            // depth rises before the handler runs and falls after it, so a change raised from
            // inside the trimming is seen as depth 2.
            deepest = std::max(deepest, ++depth);
            trimming(sender);
            --depth;
        };

        m_fixture->deliverSignal(
            {"1", QStringLiteral("7\n").repeated(5000), "3", "4", "0", "0", "0", "0"});

        // Nothing was delivered earlier, so the meters are still at 0; the good levels beside the
        // bad one are not shown either.
        QCOMPARE(meterPositions(form), (QStringList{"0", "0", "0", "0"}));
        // The bad level ends with a line break, so the closing quote starts a line of its own.
        // What stays of the thousands of lines is the last "7" and the rest of the message.
        QCOMPARE(form.Memo2->text(), QStringLiteral("7\r\n' is not a valid integer value\r\n"));
        QCOMPARE(form.Memo2->lineCount(), 2);
        // The change that appended the line, and the first deletion's change inside it.
        QCOMPARE(deepest, 2);
    }

    // A message of 100 KB wraps into more than a thousand rows. The trimming deleted them one by
    // one, and each deletion laid out the rest of the message again: half a minute of the GUI
    // thread. Now the rows go in as few edits as it takes, whatever their number.
    void longMessageTrimmedInOneEdit_data() {
        QTest::addColumn<QString>("level");
        // 34000 times three characters make 102000 in a single line, which becomes many rows only
        // by wrapping. The other row reaches thousands of rows by real line breaks.
        QTest::newRow("one long line") << QStringLiteral("ab ").repeated(34000);
        QTest::newRow("thousands of lines") << QStringLiteral("7\n").repeated(5000);
    }
    void longMessageTrimmedInOneEdit() {
        QFETCH(QString, level);
        TForm1& form = m_fixture->form();
        int deletions = 0;
        // The signal passes the position and the numbers of characters removed and added. Only
        // edits that remove something are counted, so appending the message does not count.
        connect(form.Memo2->document(), &QTextDocument::contentsChange, this,
                [&](int, int removed, int) { deletions += removed > 0; });
        m_fixture->deliverSignal({level, "1", "1", "1", "0", "0", "0", "0"});
        QCOMPARE(form.Memo2->lineCount(), 2);
        QVERIFY(form.Memo2->text().endsWith(QStringLiteral("' is not a valid integer value\r\n")));
        // Two deletions at most, for thousands of rows as well. Trimming row by row would go far
        // beyond that.
        QVERIFY2(deletions <= 2, qPrintable(QString::number(deletions)));
    }

    void meterDrawsOutOfRangeValues() {
        TForm1& form = m_fixture->form();
        // Starts from 12, so that the 30 and the 0 below must come from the second delivery.
        m_fixture->deliverSignal({"12", "12", "12", "12", "0", "0", "0", "0"});
        m_fixture->deliverSignal({"45", "-3", "12", "12", "0", "0", "0", "0"});
        // value() is limited to the range 0 to 30 that the bar draws, so 45 shows as full and -3
        // as empty.
        QCOMPARE(form.ProgressBar1->value(), 30);
        QCOMPARE(form.ProgressBar2->value(), 0);
    }

    // The levels change five times a second: the meters and their values are drawn in one paint
    // of the window, and the group boxes around them (frames and captions) are not drawn at all
    // and not laid out.
    void levelChangeRepaintsOnlyTheMeters() {
        TForm1& form = m_fixture->form();
        form.show();
        // A window that is not yet exposed gets no paint events, and the counts would stay at 0.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        EventCounter paints(QEvent::Paint);
        // The window gets an UpdateRequest when its pending repaints are to be carried out, so one
        // such event means that all changes were drawn together.
        EventCounter windowPaints(QEvent::UpdateRequest);
        EventCounter layouts(QEvent::LayoutRequest);
        const QList<QWidget*> boxes = {form.GroupBox4, form.tek, form.GroupBox2};
        // Label1 stands in for the four level captions, which are set in the same way.
        const QList<QWidget*> meters = {form.ProgressBar1, form.ProgressBar2, form.ProgressBar3,
                                        form.ProgressBar4, form.Label1};
        for (QWidget* control : boxes + meters) {
            paints.watch(control);
            layouts.watch(control);
        }
        windowPaints.watch(&form);
        // Lets the events left over from showing the window pass before the counters are zeroed,
        // so that only the signal's own effects are counted.
        QCoreApplication::processEvents();
        paints.reset();
        windowPaints.reset();
        layouts.reset();

        // Each level differs from the 0 the meters start with, so each meter really has something
        // to redraw. An unchanged one might not be painted at all.
        m_fixture->deliverSignal({"30", "12", "5", "7", "0", "0", "0", "0"});
        QCoreApplication::processEvents();

        QCOMPARE(windowPaints.count(&form), 1);
        // Exactly one paint each: none would mean a stale meter, and two would mean that the
        // change was drawn in steps.
        for (QWidget* meter : meters)
            QVERIFY2(paints.count(meter) == 1, qPrintable(meter->objectName()));
        // A box would be painted again if a meter or label inside it let its background through,
        // or if a new caption changed the layout.
        for (QWidget* box : boxes) {
            QVERIFY2(paints.count(box) == 0, qPrintable(box->objectName()));
            // Nor is a layout asked of them, which would be one more event to post and deliver.
            QVERIFY2(layouts.count(box) == 0, qPrintable(box->objectName()));
        }
    }

private:
    std::unique_ptr<MainWindowFixture> m_fixture;
};

// The form is made of widgets, so this test needs the application object that QTEST_MAIN creates,
// and a platform to show windows on.
QTEST_MAIN(DeviceStatusTest)
#include "tst_devicestatus.moc"
