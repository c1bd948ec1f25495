#include "platform/DesignScale.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QtTest>

class DesignScaleTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { designscale::setFactor(1.0); }
    void scalesDesignValues_data();
    void scalesDesignValues();
    void substitutesFacesWithoutAMetricMatch_data();
    void substitutesFacesWithoutAMetricMatch();
    void positiveHeightIsTheCellHeight();
    void scalesByTheTextHeightOfTheFaceUsed_data();
    void scalesByTheTextHeightOfTheFaceUsed();
};

void DesignScaleTest::scalesDesignValues_data() {
    QTest::addColumn<double>("factor");
    QTest::addColumn<QRect>("design");
    QTest::addColumn<QRect>("onScreen");
    QTest::newRow("design scale") << 1.0 << QRect(2, 186, 553, 56) << QRect(2, 186, 553, 56);
    // Edges are scaled, so a control keeps touching its neighbour: 2 + 553 = 555 -> 467.
    QTest::newRow("96 ppi screen")
        << 96.0 / 114 << QRect(2, 186, 553, 56) << QRect(2, 157, 465, 47);
    QTest::newRow("larger, rounded")
        << 1.25 << QRect(331, 242, 224, 144) << QRect(414, 303, 280, 180);
}

void DesignScaleTest::scalesDesignValues() {
    QFETCH(double, factor);
    QFETCH(QRect, design);
    QFETCH(QRect, onScreen);
    designscale::setFactor(factor);
    QCOMPARE(designscale::factor(), factor);
    QCOMPARE(designscale::scaled(design), onScreen);
    QCOMPARE(designscale::scaled(design).right() + 1,
             designscale::scaled(design.x() + design.width()));
    QCOMPARE(designscale::scaled(design.x()), onScreen.x());
}

void DesignScaleTest::substitutesFacesWithoutAMetricMatch_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << -11 << 0 << "Liberation Sans" << 11;
    QTest::newRow("Default") << "Default" << -13 << 0 << "Liberation Sans" << 13;
    QTest::newRow("Arial") << "Arial" << -11 << 0 << "Liberation Sans" << 11;
    QTest::newRow("Arial Narrow") << "Arial Narrow" << -16 << 0 << "Liberation Sans Narrow" << 16;
    QTest::newRow("Arial Narrow italic")
        << "Arial Narrow" << -24 << int(designscale::Italic) << "Liberation Sans Narrow" << 24;
}

void DesignScaleTest::substitutesFacesWithoutAMetricMatch() {
    QFETCH(QString, face);
    QFETCH(int, height);
    QFETCH(int, style);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    designscale::setFactor(1.0);
    const QFont font = designscale::designFont(face, height, style);
    const QFontInfo info(font);
    QCOMPARE(info.family(), family);
    QCOMPARE(info.pixelSize(), pixels);
    QCOMPARE(info.italic(), bool(style & designscale::Italic));
}

void DesignScaleTest::positiveHeightIsTheCellHeight() {
    designscale::setFactor(1.0);
    const QFont font = designscale::designFont(QStringLiteral("Arial"), 20);
    QVERIFY(font.pixelSize() < 20);
    QVERIFY(qAbs(QFontMetrics(font).height() - 20) <= 1);
}

void DesignScaleTest::scalesByTheTextHeightOfTheFaceUsed_data() {
    QTest::addColumn<double>("dotsPerInch");
    QTest::addColumn<int>("windowFontPixels");
    QTest::newRow("design screen") << 114.0 << 11;
    QTest::newRow("96 ppi") << 96.0 << 9;
    QTest::newRow("144 ppi") << 144.0 << 14;
    QTest::newRow("192 ppi") << 192.0 << 19;
}

void DesignScaleTest::scalesByTheTextHeightOfTheFaceUsed() {
    QFETCH(double, dotsPerInch);
    QFETCH(int, windowFontPixels);
    // The window font follows the screen's pixels per inch; everything else follows the text
    // height it has in the face that stands in for "MS Sans Serif", so the design's 13-pixel text
    // height becomes exactly the height the text takes.
    const QFont font = designscale::windowFontFor(dotsPerInch);
    QCOMPARE(font.pixelSize(), windowFontPixels);
    designscale::setFactor(designscale::factorFor(dotsPerInch));
    QCOMPARE(designscale::scaled(designscale::DesignTextHeight), QFontMetrics(font).height());
}

QTEST_MAIN(DesignScaleTest)
#include "tst_platform_designscale.moc"
