// What a screen reader hears of the main window: every control that shows something has a Turkish
// name and description, and a named caption is announced with what it currently shows.
#include "fixtures/MainWindowFixture.h"

#include "guides/TForm2.h"
#include "guides/TForm3.h"
#include "guides/THelpForm.h"
#include "platform/TGridView.h"
#include "platform/TLabel.h"
#include "platform/TMemo.h"
#include "platform/TProgressBar.h"
#include "platform/TrayBalloon.h"

#include <QAccessible>
#include <QGroupBox>
#include <QtTest>

namespace {

QAccessibleInterface* accessibleOf(QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    if (!accessible)
        qFatal("no accessible interface for %s", qPrintable(control->objectName()));
    return accessible;
}

QString announcedName(QWidget* control) {
    return accessibleOf(control)->text(QAccessible::Name);
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_fixture = std::make_unique<MainWindowFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void controlsAreNamedAndDescribed_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("status") << "Label9"
                                << "Bağlantı durumu: --";
        QTest::newRow("model") << "Label24"
                               << "Cihaz modeli: --";
        QTest::newRow("serial") << "Label25"
                                << "Seri no: --";
        QTest::newRow("call counter") << "Label5"
                                      << "Çağrı sayısı: 0";
        for (int line = 1; line <= 4; ++line) {
            const QString meter = QStringLiteral("ProgressBar%1").arg(line);
            const QString level = QStringLiteral("Label%1").arg(line);
            QTest::newRow(qPrintable(QStringLiteral("meter %1").arg(line)))
                << meter << QStringLiteral("Telefon %1 sinyal seviyesi").arg(line);
            QTest::newRow(qPrintable(QStringLiteral("level %1").arg(line)))
                << level << QStringLiteral("Telefon %1 sinyal değeri: -").arg(line);
        }
        QTest::newRow("grid") << "GridView1"
                              << "Gelen çağrılar";
        QTest::newRow("panel") << "Memo2"
                               << "Mesajlar";
    }

    void controlsAreNamedAndDescribed() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        auto* widget = m_fixture->form().findChild<QWidget*>(control);
        QVERIFY(widget);
        QCOMPARE(announcedName(widget), name);
        QVERIFY(!accessibleOf(widget)->text(QAccessible::Description).isEmpty());
    }

    void announcementsFollowWhatTheControlsShow() {
        TForm1& form = m_fixture->form();
        m_fixture->device().setModel(QStringLiteral("CID-4L USB"));
        m_fixture->device().setSerial(QStringLiteral("SN0001"));
        m_fixture->tick();
        m_fixture->deliverCall(QStringLiteral("SN0001"), QStringLiteral("2"),
                               QStringLiteral("02125550101"), QStringLiteral("12:00"));
        m_fixture->deliverSignal({"7", "0", "30", "2", "0", "0", "0", "0"});

        QCOMPARE(announcedName(form.Label9), QStringLiteral("Bağlantı durumu: Cihaz bağlı"));
        // A caption that already says what it is is not prefixed twice.
        QCOMPARE(announcedName(form.Label24), QStringLiteral("Cihaz modeli: CID-4L USB"));
        QCOMPARE(announcedName(form.Label25), QStringLiteral("Seri no: SN0001"));
        QCOMPARE(announcedName(form.Label5), QStringLiteral("Çağrı sayısı: 1"));
        QCOMPARE(announcedName(form.Label3), QStringLiteral("Telefon 3 sinyal değeri: 30"));
        QCOMPARE(accessibleOf(form.ProgressBar1)->text(QAccessible::Value), QStringLiteral("7"));

        // Unplugged: the emptied model and serial captions leave their names alone.
        m_fixture->device().setModel(QString());
        m_fixture->tick();
        QCOMPARE(announcedName(form.Label9),
                 QStringLiteral("Bağlantı durumu: Bağlantı bekleniyor"));
        QCOMPARE(announcedName(form.Label24), QStringLiteral("Cihaz modeli"));
        QCOMPARE(announcedName(form.Label25), QStringLiteral("Seri no"));
    }

    // A NUL in the device's text would end the name on the screen reader's bus; the reader
    // hears all of it, the NUL as its symbol.
    void aNulInDeviceTextIsAnnouncedWhole() {
        TForm1& form = m_fixture->form();
        m_fixture->device().setModel(QStringLiteral("CID") + QChar(u'\0') + QStringLiteral("4L"));
        m_fixture->tick();
        QCOMPARE(announcedName(form.Label24), QStringLiteral("Cihaz modeli: CID\u24004L"));
    }

    void windowsAreAnnouncedAsWindows() {
        TForm2 guide;
        TForm3 settings;
        THelpForm help;
        TrayBalloon balloon;
        for (QWidget* window : std::initializer_list<QWidget*>{&guide, &settings, &help})
            QCOMPARE(accessibleOf(window)->role(), QAccessible::Window);
        QCOMPARE(accessibleOf(&m_fixture->form())->role(), QAccessible::Window);
        QCOMPARE(accessibleOf(&balloon)->role(), QAccessible::Notification);
    }

    void gridColumnsComeInTheOrderShown() {
        TForm1& form = m_fixture->form();
        m_fixture->deliverCall(QStringLiteral("SN0001"), QStringLiteral("2"),
                               QStringLiteral("02125550101"), QStringLiteral("12:00"));
        QAccessibleTableInterface* table = accessibleOf(form.GridView1)->tableInterface();
        QVERIFY(table);
        QStringList headers;
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            headers << table->columnDescription(column);
            cells << table->cellAt(0, column)->text(QAccessible::Name);
        }
        QCOMPARE(headers, (QStringList{"Hat no.", "Arayan numara", "Saat", "Cihaz seri no.",
                                       "Çağrı sıra no"}));
        QCOMPARE(cells, (QStringList{"2", "02125550101", "12:00", "SN0001", "1"}));
    }

    void neverShownMemoIsNotExposed() {
        TForm1& form = m_fixture->form();
        QAccessibleInterface* signalBox = accessibleOf(form.tek);
        QCOMPARE(signalBox->text(QAccessible::Name), QStringLiteral("Sinyaller"));
        QList<QObject*> children;
        for (int i = 0; i < signalBox->childCount(); ++i)
            children.append(signalBox->child(i)->object());
        QVERIFY(!children.contains(form.tempMemo));
        QVERIFY(children.contains(form.Label6));
        QVERIFY(children.contains(form.ProgressBar4));
        QCOMPARE(signalBox->indexOfChild(accessibleOf(form.ProgressBar4)),
                 children.indexOf(form.ProgressBar4));
    }

private:
    std::unique_ptr<MainWindowFixture> m_fixture;
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
