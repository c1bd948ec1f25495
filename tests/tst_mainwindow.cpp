// The main window: its layout, menus and message panel.
#include "fixtures/MainWindowFixture.h"

#include "app/MainWindowTexts.h"
#include "device/TOrvex.h"
#include "guides/TForm2.h"
#include "guides/TForm3.h"
#include "platform/DesignScale.h"
#include "platform/DispatchGuard.h"
#include "platform/TGridView.h"
#include "platform/TLabel.h"
#include "platform/TMemo.h"
#include "platform/TProgressBar.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QWindow>
#include <QtTest>

namespace {

// The start text and the restored text share this first line but differ in the second, so the two
// second lines below can't be swapped or merged. They are compared character by character, and the
// double space in DefaultLine2 is part of the expected value.
const QString StartLine1 =
    QStringLiteral("Cihaz ile ilgili başka program çalışıyorsa lütfen sonlandırınız.");
const QString StartLine2 = QStringLiteral("Aynı anda, 1 uygulama cihazla bağlantı kurabilir.");
const QString DefaultLine2 = QStringLiteral("Aynı anda, 1 uygulama cihaza  bağlantı sağlayabilir.");

// The panel's lines with each error line's time stamp replaced by "T".
QStringList panelLines(TMemo* memo) {
    // The hour may have one or two digits here, so the panel rows don't depend on how the hour is
    // padded; errorLineUsesTheLongTimeFormat checks that separately. The pattern also consumes the
    // colon after the seconds, which is why the replacement puts one back: "12:34:56:boom" becomes
    // "T:boom".
    static const QRegularExpression stamp(QStringLiteral("^\\d{1,2}:\\d{2}:\\d{2}:"));
    // A text that ends with a line break yields a last, empty element. The expected lists in
    // panel_data therefore end with "" wherever the last line is terminated.
    QStringList lines = memo->text().split(QStringLiteral("\r\n"));
    // The pattern is anchored at the line start, so a line without a stamp, such as the second
    // half of a message holding a line break, passes through unchanged and can be told from a
    // stamped one.
    for (QString& line : lines)
        line.replace(stamp, QStringLiteral("T:"));
    return lines;
}

} // namespace

// Qt Test calls init and cleanup around each test function and, for data-driven tests, around each
// row. A test therefore starts from a newly built window and may change panel text, focus or calls
// without affecting the next one.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_fixture = std::make_unique<MainWindowFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // A row with a width and height of 0 has its position checked and not its size. The
    // coordinates are relative to the parent named in the second column, so moving a control to
    // another parent needs both columns changed.
    void layout_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("GroupBox4") << "GroupBox4"
                                   << "Form1" << QRect(0, 0, 557, 388);
        QTest::newRow("GridView1") << "GridView1"
                                   << "GroupBox4" << QRect(2, 16, 553, 170);
        QTest::newRow("Memo2") << "Memo2"
                               << "GroupBox4" << QRect(2, 186, 553, 56);
        QTest::newRow("GroupBox2") << "GroupBox2"
                                   << "GroupBox4" << QRect(2, 242, 319, 144);
        QTest::newRow("tek") << "tek"
                             << "GroupBox4" << QRect(331, 242, 224, 144);
        QTest::newRow("ProgressBar1") << "ProgressBar1"
                                      << "tek" << QRect(86, 40, 91, 13);
        QTest::newRow("ProgressBar4") << "ProgressBar4"
                                      << "tek" << QRect(86, 112, 91, 13);
        QTest::newRow("Label1") << "Label1"
                                << "tek" << QRect(182, 40, 25, 13);
        QTest::newRow("Label4") << "Label4"
                                << "tek" << QRect(182, 112, 25, 13);
        QTest::newRow("tempMemo") << "tempMemo"
                                  << "tek" << QRect(124, 13, 45, 17);
        QTest::newRow("Label9") << "Label9"
                                << "GroupBox2" << QRect(14, 53, 0, 0);
        QTest::newRow("Label22") << "Label22"
                                 << "GroupBox2" << QRect(14, 19, 0, 0);
        QTest::newRow("Label5") << "Label5"
                                << "GroupBox2" << QRect(153, 20, 0, 0);
        QTest::newRow("Label24") << "Label24"
                                 << "GroupBox2" << QRect(14, 89, 0, 0);
        QTest::newRow("Label6") << "Label6"
                                << "tek" << QRect(18, 38, 0, 0);
        QTest::newRow("Orvex1") << "Orvex1"
                                << "GroupBox2" << QRect(280, 80, 26, 26);
    }
    // Places and parents as designed; a label that sizes itself to its text is given no size here.
    void layout() {
        QFETCH(QString, control);
        QFETCH(QString, parent);
        QFETCH(QRect, bounds);
        TForm1& form = m_fixture->form();
        QCOMPARE(form.objectName(), QStringLiteral("Form1"));
        // findChild searches the whole tree below the form, so finding the control says nothing
        // about where it hangs. The direct parent is compared separately on the next lines.
        auto* widget = form.findChild<QWidget*>(control);
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        // QRect::isEmpty is true for the rows given as 0 by 0, which compare the top-left corner
        // alone. GroupBox4 is the opposite case: its size is compared and its position is left
        // open. The remaining rows must match in both.
        if (bounds.isEmpty())
            QCOMPARE(widget->pos(), bounds.topLeft());
        else if (control == "GroupBox4")
            QCOMPARE(widget->size(), bounds.size());
        else
            QCOMPARE(widget->geometry(), bounds);
    }

    void captions() {
        TForm1& form = m_fixture->form();
        QCOMPARE(form.windowTitle(), QStringLiteral("Cihaz Test"));
        // The taskbar entry shows the application's title.
        QCOMPARE(form.windowIconText(), QStringLiteral("Caller ID Test"));
        QCOMPARE(form.tek->title(), QStringLiteral("  Sinyaller   "));
        QCOMPARE(form.GroupBox2->title(), QStringLiteral("     Cihaz Modeli - Bağlantı Durumu   "));
        QCOMPARE(form.Label22->caption(), QStringLiteral("Çağrı sayısı : "));
        QCOMPARE(form.Label5->caption(), QStringLiteral("0"));
        for (TLabel* label : {form.Label9, form.Label24, form.Label25})
            QCOMPARE(label->caption(), QStringLiteral("--"));
        for (TLabel* label : {form.Label1, form.Label2, form.Label3, form.Label4})
            QCOMPARE(label->caption(), QStringLiteral("-"));
        QCOMPARE(form.Label6->caption(), QStringLiteral("Telefon 1"));
        QCOMPARE(form.Label15->caption(), QStringLiteral("Telefon 4"));
        for (TProgressBar* meter :
             {form.ProgressBar1, form.ProgressBar2, form.ProgressBar3, form.ProgressBar4}) {
            QCOMPARE(meter->maximum(), 30);
            QCOMPARE(meter->position(), 0);
        }
        // isHidden tells whether the control itself was hidden. isVisible would be false as well
        // for a control whose window has not been shown, and so would prove nothing here.
        QVERIFY(form.tempMemo->isHidden());
        QVERIFY(form.Memo2->isReadOnly());
    }

    void menus() {
        TForm1& form = m_fixture->form();
        QStringList bar;
        for (QAction* action : form.MainMenu1->actions())
            bar << action->text();
        QCOMPARE(bar, (QStringList{"Bağlantı Kılavuzu", "Ayar", "Yardım"}));
        QStringList popup;
        for (QAction* action : form.PopupMenu1->actions())
            popup << action->text();
        QCOMPARE(popup, (QStringList{"Listeyi sil", "Çıkış"}));
        // Only the three status labels open the popup menu.
        for (QWidget* widget : form.findChildren<QWidget*>()) {
            const bool statusLabel =
                widget == form.Label9 || widget == form.Label24 || widget == form.Label25;
            if (widget->contextMenuPolicy() == Qt::CustomContextMenu)
                QVERIFY2(statusLabel, qPrintable(widget->metaObject()->className()));
        }
        for (TLabel* label : {form.Label9, form.Label24, form.Label25})
            QCOMPARE(label->contextMenuPolicy(), Qt::CustomContextMenu);
        // The menu bar and the popup menus alike, whatever the window's own font.
        QCOMPARE(form.MainMenu1->font(), form.PopupMenu1->font());
        // Without this check the comparison above would also pass if the menus had simply taken
        // over the form's font.
        QVERIFY(form.MainMenu1->font() != form.font());
    }

    void sizeIsFixed() {
        TForm1& form = m_fixture->form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QSize before = form.size();
        // QWidget::resize keeps within the widget's minimum and maximum size, so this request
        // tests the limits set on the form. The later resize through windowHandle() acts on the
        // native window instead, which exists only once the form has been shown.
        form.resize(before + QSize(200, 150));
        QCoreApplication::processEvents();
        QCOMPARE(form.size(), before);
        // A window manager that sizes the window past its hints: the size goes back.
        form.windowHandle()->resize(before + QSize(300, 100));
        // Two passes leave room for a resize event and for whatever the form posts in answer to it
        // before the size is compared.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(form.size(), before);
        // The content must have kept its designed size as well, not just the outer window.
        QCOMPARE(form.GroupBox4->size(), QSize(557, 388));
    }

    void statusRowsClearTheFrame_data() {
        QTest::addColumn<double>("dotsPerInch");
        QTest::newRow("96 ppi") << 96.0;
        QTest::newRow("design screen") << 114.0;
        QTest::newRow("144 ppi") << 144.0;
    }

    void statusRowsClearTheFrame() {
        QFETCH(double, dotsPerInch);
        // init has already built a window at the default scale. Resetting first destroys it before
        // the scaled one is built; a plain assignment would construct the new fixture while the
        // old one still existed.
        m_fixture.reset();
        m_fixture = std::make_unique<MainWindowFixture>(designscale::factorFor(dotsPerInch));
        TForm1& form = m_fixture->form();
        // The frame's top line, found where the caption does not reach: the first row at the
        // box's right end that is not the background.
        const auto frameTop = [](QGroupBox* box) {
            QImage picture(box->size(), QImage::Format_RGB32);
            box->render(&picture);
            // The background is sampled in the top row of the same column, 4 pixels in from the
            // right edge. The scan below therefore relies on the frame line lying lower than row
            // 0.
            const QRgb background = picture.pixel(picture.width() - 4, 0);
            for (int y = 0; y < picture.height(); ++y)
                if (picture.pixel(picture.width() - 4, y) != background)
                    return y;
            // With no frame line found, the result is the box's full height. That is more than the
            // top of the first label, so the comparison below fails instead of passing by
            // accident.
            return picture.height();
        };
        QVERIFY2(frameTop(form.GroupBox2) < form.Label22->y(),
                 qPrintable(QString::number(frameTop(form.GroupBox2))));
        QVERIFY2(frameTop(form.tek) < form.Label6->y(),
                 qPrintable(QString::number(frameTop(form.tek))));
    }

    void keyboardReachesTheMenuBar_data() {
        QTest::addColumn<bool>("alt");
        QTest::newRow("F10") << false;
        QTest::newRow("Alt") << true;
    }

    void keyboardReachesTheMenuBar() {
        QFETCH(bool, alt);
        TForm1& form = m_fixture->form();
        TForm3 settings;
        // The menu command reaches the settings window through the global Form3, so it has to
        // point at the local object before Return is pressed. It is set back to null at the end
        // because that object dies with the test.
        Form3 = &settings;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        if (alt) {
            // Alt is pressed and released with no other key in between, which is what moves to the
            // menu bar, unlike an Alt shortcut combined with a letter.
            QTest::keyPress(&form, Qt::Key_Alt, Qt::AltModifier);
            QTest::keyRelease(&form, Qt::Key_Alt);
        } else {
            QTest::keyClick(&form, Qt::Key_F10);
        }
        QCOMPARE(form.MainMenu1->activeAction(), form.BalantKlavuzu1);
        // The item the keyboard is on is highlighted, so that one sees where it went.
        const QImage menuBar = form.MainMenu1->grab().toImage();
        const QRect item = form.MainMenu1->actionGeometry(form.BalantKlavuzu1);
        const QRgb highlight = form.MainMenu1->palette().color(QPalette::Highlight).rgb();
        // The sample lies 3 pixels in from the item's left edge at mid height and must equal the
        // palette's highlight colour exactly. A style that draws the active item with a gradient
        // or a blended colour would fail here.
        QCOMPARE(menuBar.pixel(item.left() + 3, item.center().y()), highlight);
        QTest::keyClick(form.MainMenu1, Qt::Key_Right);
        QCOMPARE(form.MainMenu1->activeAction(), form.Ayar1);
        QTest::keyClick(form.MainMenu1, Qt::Key_Return);
        QVERIFY(settings.isVisible());
        Form3 = nullptr;
    }

    void keyboardOpensTheStatusMenu_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("context-menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }

    void keyboardOpensTheStatusMenu() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TForm1& form = m_fixture->form();
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // A plain label takes no keyboard focus by default, so this also checks that the status
        // label can be focused. Without focus the context-menu key would have nothing to act on.
        form.Label9->setFocus();
        QVERIFY(form.Label9->hasFocus());
        QTest::keyClick(form.Label9, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The menu is still open once keyClick has returned, so it must be opened without
        // blocking; a nested menu loop would hold the test inside keyClick.
        QVERIFY(form.PopupMenu1->isVisible());
        form.PopupMenu1->hide();
    }

    void tabLeavesTheGrid() {
        TForm1& form = m_fixture->form();
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Two calls give the grid two rows, so there are cells that Tab could step through. The
        // focus must leave the grid all the same.
        m_fixture->deliverCall(QStringLiteral("SN1"), QStringLiteral("1"), QStringLiteral("5551"),
                               QStringLiteral("12:00"));
        m_fixture->deliverCall(QStringLiteral("SN1"), QStringLiteral("2"), QStringLiteral("5552"),
                               QStringLiteral("12:01"));
        form.GridView1->setFocus();
        QTest::keyClick(form.GridView1, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != form.GridView1);
    }

    void menuCommandRaisesTheOneWindow() {
        TForm1& form = m_fixture->form();
        TForm2 guide;
        Form2 = &guide;
        form.BalantKlavuzu1Click(form.BalantKlavuzu1);
        QVERIFY(guide.isVisible());
        // The window is moved away from where it first opened, so that a second command that
        // placed it anew would show up as a changed position.
        guide.move(guide.pos() + QPoint(40, 30));
        const QPoint moved = guide.pos();
        form.BalantKlavuzu1Click(form.BalantKlavuzu1);
        QVERIFY(guide.isVisible());
        QCOMPARE(guide.pos(), moved);
        QCOMPARE(QApplication::topLevelWidgets().count(&guide), 1);
        // The loop counts the TForm2 objects among the top-level widgets, hidden ones included, as
        // each successful cast adds 1. A second guide created by the command would make the total
        // 2.
        int guides = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            guides += qobject_cast<TForm2*>(w) != nullptr;
        QCOMPARE(guides, 1);
        Form2 = nullptr;
    }

    void panel_data() {
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("restoreFirst");
        QTest::addColumn<QStringList>("lines");
        // The start text is two sentences and a blank line, each terminated, hence two empty
        // strings at the end. In the rows below, an error is appended and the last two lines stay:
        // from StartLine1, StartLine2, "" and "T:boom", the blank line and the error remain.
        QTest::newRow("start text")
            << QStringList() << false << QStringList{StartLine1, StartLine2, "", ""};
        QTest::newRow("first error")
            << QStringList{"boom"} << false << QStringList{"", "T:boom", ""};
        QTest::newRow("second error")
            << QStringList{"one", "two"} << false << QStringList{"T:one", "T:two", ""};
        QTest::newRow("restore") << QStringList() << true
                                 << QStringList{StartLine1, DefaultLine2, ""};
        // The restored text has no blank line of its own, so the first error after it pushes out
        // StartLine1 alone and DefaultLine2 stays above the error.
        QTest::newRow("restore then error")
            << QStringList{"boom"} << true << QStringList{DefaultLine2, "T:boom", ""};
        // The message takes up two lines by itself and so fills the panel. The next error, in the
        // row below, pushes out the stamped first half and leaves the unstamped second half.
        QTest::newRow("error holding a line break")
            << QStringList{"first half\r\nsecond half"} << false
            << QStringList{"T:first half", "second half", ""};
        QTest::newRow("line break then another error")
            << QStringList{"first half\r\nsecond half", "next"} << false
            << QStringList{"second half", "T:next", ""};
        QTest::newRow("empty message") << QStringList{""} << false << QStringList{"", "T:", ""};
    }
    void panel() {
        QFETCH(QStringList, errors);
        QFETCH(bool, restoreFirst);
        QFETCH(QStringList, lines);
        TForm1& form = m_fixture->form();
        // Restoring comes before the errors are raised, as the rows expect the errors to be added
        // to the restored text.
        if (restoreFirst)
            form.restorePanelDefaultText();
        for (const QString& message : errors)
            m_fixture->raiseError(message);
        QCOMPARE(panelLines(form.Memo2), lines);
    }

    void errorLineUsesTheLongTimeFormat() {
        TForm1& form = m_fixture->form();
        m_fixture->raiseError(QStringLiteral("Invalid argument"));
        const QString last = form.Memo2->text().split(QStringLiteral("\r\n")).at(1);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}:Invalid argument$"))
                     .match(last)
                     .hasMatch(),
                 qPrintable(last));
    }

    void wrappedErrorCountsAsTwoLines() {
        TForm1& form = m_fixture->form();
        // The message is 111 characters long: 40 times "x", a space and 5 times the 14 characters
        // of "wrapped words ". The "x" run marks the first row and the words mark the second, so
        // the checks can tell which row was dropped.
        const QString longMessage = QString(u'x').repeated(40) + QStringLiteral(" ") +
                                    QStringLiteral("wrapped words ").repeated(5);
        m_fixture->raiseError(longMessage);
        // The long line fills the panel's two rows by itself; the next error removes only its
        // first row.
        QCOMPARE(form.Memo2->lineCount(), 2);
        QVERIFY(form.Memo2->text().contains(QStringLiteral("xxxx")));
        m_fixture->raiseError(QStringLiteral("next"));
        QCOMPARE(form.Memo2->lineCount(), 2);
        QVERIFY(!form.Memo2->text().contains(QStringLiteral("xxxx")));
        QVERIFY(form.Memo2->text().contains(QStringLiteral("wrapped words")));
        QVERIFY(form.Memo2->text().endsWith(QStringLiteral(":next\r\n")));
    }

    void abortLeavesThePanel() {
        TForm1& form = m_fixture->form();
        const QString before = form.Memo2->text();
        // EAbort ends an operation silently: guarded must catch it here, or it would escape into
        // the test, and must not write a line for it as it does for errors.
        dispatch::guarded([] { throw EAbort(); });
        QCOMPARE(form.Memo2->text(), before);
    }

private:
    std::unique_ptr<MainWindowFixture> m_fixture;
};

// QTEST_MAIN sets up a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
