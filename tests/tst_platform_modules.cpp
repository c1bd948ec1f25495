#include "device/lineaudio/FskModem.h"
#include "device/lineaudio/SpandspModule.h"
#include "platform/Exceptions.h"
#include "platform/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <spandsp.h>

// The module loader on the build folder's modules: a module is loaded once and kept, one that is
// not there is a Turkish error, every time the same; and what the program writes out rather than
// load spandsp for agrees with spandsp.
using lineaudio::ClipStandard;

class PlatformModulesTest : public QObject {
    Q_OBJECT

private slots:
    void loadsEachModuleOnceFromTheBuildFolder_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"tone", "spandsp", "sndfile", "alsa", "mqtt", "modem"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void loadsEachModuleOnceFromTheBuildFolder() {
        QFETCH(QString, name);
        const void* first = modules::entry(name);
        QVERIFY(first);
        QCOMPARE(modules::entry(name), first);
    }

    void tellsAMissingModuleInTurkishEveryTime() {
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                modules::entry(QStringLiteral("absent"));
                QFAIL("a module that is not there was loaded");
            } catch (const EControlError& error) {
                QCOMPARE(error.message(), QStringLiteral("program bileşeni libcallerid-absent.so "
                                                         "bulunamadı, program eksik kurulmuş"));
            }
        }
    }

    void looksInTheInstalledFolderFirst() {
        const QStringList places = modules::candidates(QStringLiteral("spandsp"));
        QVERIFY(places.first().endsWith(QStringLiteral("/callerid-test/libcallerid-spandsp.so")));
        QVERIFY(
            places.contains(QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                            QStringLiteral("/../modules/libcallerid-spandsp.so"))));
    }

    void fskModemsAreSpandspsPresets_data() {
        QTest::addColumn<ClipStandard>("standard");
        QTest::addColumn<int>("preset");
        QTest::newRow("V.23") << ClipStandard::EtsiFsk << int(FSK_V23CH1);
        QTest::newRow("Bell 202") << ClipStandard::BellFsk << int(FSK_BELL202);
    }
    void fskModemsAreSpandspsPresets() {
        QFETCH(ClipStandard, standard);
        QFETCH(int, preset);
        const lineaudio::FskModem modem = lineaudio::fskModemFor(standard);
        QCOMPARE(modem.spaceHz, preset_fsk_specs[preset].freq_zero);
        QCOMPARE(modem.markHz, preset_fsk_specs[preset].freq_one);
        QCOMPARE(modem.bitRate, float(preset_fsk_specs[preset].baud_rate) / 100.0f);
    }
};

QTEST_GUILESS_MAIN(PlatformModulesTest)
#include "tst_platform_modules.moc"
