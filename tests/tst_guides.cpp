// The connection guide, the recommended settings and the help window: where they go, how they
// close, and the help text.
#include "guides/StretchedPicture.h"
#include "guides/TForm2.h"
#include "guides/TForm3.h"
#include "guides/THelpForm.h"
#include "platform/DesignScale.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

int screenHeight() {
    return QGuiApplication::primaryScreen()->geometry().height();
}

// Where the guide goes on the primary screen of this test run.
QRect guidePlace() {
    const int height = screenHeight() - 200;
    return {10, 10, height * 130 / 100, height};
}

// Moves and resizes a window by its outer measures, as the user does by dragging it.
void drag(QWidget& window, const QRect& outer) {
    const QRect inner = window.geometry();
    const QRect frame = window.frameGeometry();
    window.move(outer.topLeft());
    window.resize(outer.width() - (frame.width() - inner.width()),
                  outer.height() - (frame.height() - inner.height()));
}

// What a menu command does with a window.
void showFromMenu(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

class TestGuides : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void guidePlacement_data();
    void guidePlacement();
    void guideShownFromHidden();
    void pictureDecodedWhenFirstShown_data();
    void pictureDecodedWhenFirstShown();
    void guideShownAgainStaysWhereMoved();
    void clickOnGuidePicturePlacesItBack_data();
    void clickOnGuidePicturePlacesItBack();
    void settingsKeepWidthUserGave_data();
    void settingsKeepWidthUserGave();
    void typedCharacter_data();
    void typedCharacter();
    void closingOnlyHides_data();
    void closingOnlyHides();
    void helpLink_data();
    void helpLink();
    void helpComesBackWhereItWas();
    void helpText();
    void enterPressesTheFocusedButton();

private:
    QWidget& pictureWindow(const QString& name) const;

    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm3> m_form3;
    std::unique_ptr<THelpForm> m_help;
};

void TestGuides::initTestCase() {
    designscale::setFactor(1.0);
}

void TestGuides::init() {
    m_form2 = std::make_unique<TForm2>();
    m_form3 = std::make_unique<TForm3>();
    m_help = std::make_unique<THelpForm>();
    Form2 = m_form2.get();
    Form3 = m_form3.get();
    HelpForm = m_help.get();
}

void TestGuides::cleanup() {
    HelpForm = nullptr;
    Form3 = nullptr;
    Form2 = nullptr;
    m_help.reset();
    m_form3.reset();
    m_form2.reset();
}

QWidget& TestGuides::pictureWindow(const QString& name) const {
    if (name == u"guide")
        return *m_form2;
    return *m_form3;
}

void TestGuides::guidePlacement_data() {
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("width");
    QTest::newRow("1080 high") << 1080 << 880 << 1144;
    QTest::newRow("1024 high") << 1024 << 824 << 1071;
    QTest::newRow("768 high") << 768 << 568 << 738;
    QTest::newRow("portrait 1080 x 1920, past the right edge") << 1920 << 1720 << 2236;
}

void TestGuides::guidePlacement() {
    QFETCH(int, screen);
    QFETCH(int, height);
    QFETCH(int, width);
    showFromMenu(*Form2);
    Form2->placeWithWidth(screen);
    QCOMPARE(Form2->frameGeometry(), QRect(10, 10, width, height));
}

void TestGuides::guideShownFromHidden() {
    showFromMenu(*Form2);
    QVERIFY(Form2->isVisible());
    QCOMPARE(Form2->frameGeometry(), guidePlace());
}

void TestGuides::pictureDecodedWhenFirstShown_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("guide") << "guide";
    QTest::newRow("settings") << "settings";
}

void TestGuides::pictureDecodedWhenFirstShown() {
    QFETCH(QString, window);
    const StretchedPicture& picture = window == u"guide" ? *Form2->Image3 : *Form3->w_ayar;
    QVERIFY(picture.image().isNull());
    QWidget& form = pictureWindow(window);
    showFromMenu(form);
    QVERIFY(!picture.image().isNull());
    const qint64 decoded = picture.image().cacheKey();
    form.close();
    showFromMenu(form);
    QCOMPARE(picture.image().cacheKey(), decoded);
}

void TestGuides::guideShownAgainStaysWhereMoved() {
    showFromMenu(*Form2);
    const QRect moved(200, 150, 640, 480);
    drag(*Form2, moved);
    showFromMenu(*Form2);
    QCOMPARE(Form2->frameGeometry(), moved);
}

void TestGuides::clickOnGuidePicturePlacesItBack_data() {
    QTest::addColumn<QRect>("dragged");
    QTest::newRow("moved") << QRect(300, 200, guidePlace().width(), guidePlace().height());
    QTest::newRow("resized") << QRect(10, 10, 500, 300);
    QTest::newRow("moved and resized") << QRect(120, 90, 700, 350);
}

void TestGuides::clickOnGuidePicturePlacesItBack() {
    QFETCH(QRect, dragged);
    showFromMenu(*Form2);
    drag(*Form2, dragged);
    QCOMPARE(Form2->frameGeometry(), dragged);
    QTest::mouseClick(Form2->Image3, Qt::LeftButton);
    QCOMPARE(Form2->frameGeometry(), guidePlace());
}

void TestGuides::settingsKeepWidthUserGave_data() {
    QTest::addColumn<bool>("shownAgain");
    QTest::newRow("click on the picture") << false;
    QTest::newRow("closed and shown again") << true;
}

void TestGuides::settingsKeepWidthUserGave() {
    QFETCH(bool, shownAgain);
    showFromMenu(*Form3);
    QCOMPARE(Form3->frameGeometry().topLeft(), QPoint(10, 10));
    QCOMPARE(Form3->frameGeometry().height(), screenHeight() - 200);
    drag(*Form3, QRect(150, 100, 1200, 300));
    if (shownAgain) {
        Form3->close();
        showFromMenu(*Form3);
    } else {
        QTest::mouseClick(Form3->w_ayar, Qt::LeftButton);
    }
    QCOMPARE(Form3->frameGeometry(), QRect(10, 10, 1200, screenHeight() - 200));
}

void TestGuides::typedCharacter_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("hides");
    QTest::newRow("Esc in the guide") << "guide" << int(Qt::Key_Escape) << true;
    QTest::newRow("Esc in the settings") << "settings" << int(Qt::Key_Escape) << true;
    QTest::newRow("a letter in the guide") << "guide" << int(Qt::Key_A) << false;
    QTest::newRow("Enter in the settings") << "settings" << int(Qt::Key_Return) << false;
}

void TestGuides::typedCharacter() {
    QFETCH(QString, window);
    QFETCH(int, key);
    QFETCH(bool, hides);
    QWidget& form = pictureWindow(window);
    showFromMenu(form);
    const QRect moved(300, 250, 600, 400);
    drag(form, moved);
    QTest::keyClick(&form, Qt::Key(key));
    QCOMPARE(form.isVisible(), !hides);
    if (!hides) {
        QCOMPARE(form.frameGeometry(), moved);
        return;
    }
    showFromMenu(form);
    QCOMPARE(form.frameGeometry().topLeft(), QPoint(10, 10));
    QCOMPARE(form.frameGeometry().height(), screenHeight() - 200);
}

void TestGuides::closingOnlyHides_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("guide") << "guide";
    QTest::newRow("settings") << "settings";
    QTest::newRow("help") << "help";
}

void TestGuides::closingOnlyHides() {
    QFETCH(QString, window);
    QWidget& form = window == u"help" ? *HelpForm : pictureWindow(window);
    showFromMenu(form);
    QPointer<QWidget> alive(&form);
    QVERIFY(form.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive);
    QVERIFY(!form.isVisible());
}

void TestGuides::helpLink_data() {
    QTest::addColumn<bool>("guideOpen");
    QTest::newRow("guide hidden") << false;
    QTest::newRow("guide open and moved") << true;
}

void TestGuides::helpLink() {
    QFETCH(bool, guideOpen);
    const QRect moved(250, 120, 700, 500);
    if (guideOpen) {
        showFromMenu(*Form2);
        drag(*Form2, moved);
    }
    showFromMenu(*HelpForm);
    QVERIFY(QTest::qWaitForWindowActive(HelpForm));
    QTest::mouseClick(HelpForm->Label1, Qt::LeftButton);
    QVERIFY(!HelpForm->isVisible());
    QVERIFY(Form2->isVisible());
    QCOMPARE(Form2->frameGeometry(), guideOpen ? moved : guidePlace());
    QVERIFY(QTest::qWaitForWindowActive(Form2));
}

void TestGuides::helpComesBackWhereItWas() {
    showFromMenu(*HelpForm);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = HelpForm->frameGeometry().size();
    QCOMPARE(HelpForm->size(), QSize(617, 425));
    QCOMPARE(HelpForm->frameGeometry().topLeft(),
             QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2));
    HelpForm->move(40, 30);
    QTest::mouseClick(HelpForm->Button1, Qt::LeftButton);
    QVERIFY(!HelpForm->isVisible());
    showFromMenu(*HelpForm);
    QCOMPARE(HelpForm->frameGeometry().topLeft(), QPoint(40, 30));
}

void TestGuides::helpText() {
    // Every blank counts; the quote marks in lines 1 and 3 belong to the text.
    const QByteArray expected =
        "Cihazın çalışabilmesi için, telefon hattında \"arayan numarayı gösterme özelliği\" açık "
        "olmalıdır.\n"
        "Hat üzerine bağlanan telefon makinesi ekranında arayan numara görünüyorsa,\n"
        "\"numara gösterme özelliği\"  açıktır.   \n"
        "Bu özellik, kapalıysa, telefon idaresinden açtırılmalıdır.\n"
        "\n"
        "Telefon kapalı ve zil çalmıyorsa, sinyal göstergeleri en fazla 0..2 civarında olmalı.  \n"
        "Sinyal sürekli ve yüksek ise, sorun var. \n"
        "Fakat, zil çalarken veya konuşma esnasında sinyal göstergelerinin yükselmesi normal.\n"
        "\n"
        "Sinyal sürekli ve yüksek ise, İnternet hattında, ADSL Siplitter kullanılmamış  veya ters "
        "\n"
        "bağlanmış olabilir.\n"
        "\n"
        "Lütfen bağlantı kılavuzunu inceleyiniz.";
    QCOMPARE(HelpForm->Memo1->document()->blockCount(), 13);
    QCOMPARE(HelpForm->Memo1->toPlainText().toUtf8(), expected);
    QVERIFY(HelpForm->Memo1->isReadOnly());
}

void TestGuides::enterPressesTheFocusedButton() {
    m_help->show();
    QVERIFY(QTest::qWaitForWindowActive(m_help.get()));
    m_help->Button1->setFocus();
    QTest::keyClick(m_help->Button1, Qt::Key_Return);
    QVERIFY(m_help->isHidden());
}

QTEST_MAIN(TestGuides)
#include "tst_guides.moc"
