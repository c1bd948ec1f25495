#include "platform/FirstFrame.h"

#include <QPaintEvent>
#include <QWidget>
#include <QtTest>

namespace {

// Counts its paints and notes how often the step had run when each paint began.
class PaintProbe : public QWidget {
public:
    int paints = 0;
    int stepsBeforeLastPaint = -1;
    const int* steps = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        stepsBeforeLastPaint = *steps;
    }
};

} // namespace

// The step after a window's first frame: once, after that frame's paint, or without a paint at all.
class FirstFrameTest : public QObject {
    Q_OBJECT
private slots:
    void runsOnceAfterTheFirstPaint();
    void runsForAWindowNeverPainted();
};

void FirstFrameTest::runsOnceAfterTheFirstPaint() {
    int steps = 0;
    PaintProbe window;
    window.steps = &steps;
    firstframe::afterFirstFrame(window, [&steps] { ++steps; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(steps, 1);
    QCOMPARE(window.stepsBeforeLastPaint, 0);
    window.repaint();
    QCoreApplication::processEvents();
    QCOMPARE(window.paints, 2);
    QCOMPARE(steps, 1);
}

void FirstFrameTest::runsForAWindowNeverPainted() {
    int steps = 0;
    QWidget window;
    firstframe::afterFirstFrame(window, [&steps] { ++steps; });
    QCOMPARE(steps, 0);
    QTRY_COMPARE(steps, 1);
}

QTEST_MAIN(FirstFrameTest)
#include "tst_platform_firstframe.moc"
