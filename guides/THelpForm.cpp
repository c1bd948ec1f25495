#include "guides/THelpForm.h"

#include "guides/ClickBinding.h"
#include "guides/SecondaryWindows.h"
#include "guides/TForm2.h"
#include "platform/DesignScale.h"
#include "platform/DispatchGuard.h"
#include "platform/OuterGeometry.h"
#include "platform/WindowAccessible.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStringList>

THelpForm* HelpForm = nullptr;

namespace {

// Every blank belongs to the text, the trailing ones included.
QString helpText() {
    // clang-format off
    const QStringList lines{
        QStringLiteral("Cihazın çalışabilmesi için, telefon hattında \"arayan numarayı gösterme özelliği\" açık olmalıdır."),
        QStringLiteral("Hat üzerine bağlanan telefon makinesi ekranında arayan numara görünüyorsa,"),
        QStringLiteral("\"numara gösterme özelliği\"  açıktır.   "),
        QStringLiteral("Bu özellik, kapalıysa, telefon idaresinden açtırılmalıdır."),
        QStringLiteral(""),
        QStringLiteral("Telefon kapalı ve zil çalmıyorsa, sinyal göstergeleri en fazla 0..2 civarında olmalı.  "),
        QStringLiteral("Sinyal sürekli ve yüksek ise, sorun var. "),
        QStringLiteral("Fakat, zil çalarken veya konuşma esnasında sinyal göstergelerinin yükselmesi normal."),
        QStringLiteral(""),
        QStringLiteral("Sinyal sürekli ve yüksek ise, İnternet hattında, ADSL Siplitter kullanılmamış  veya ters "),
        QStringLiteral("bağlanmış olabilir."),
        QStringLiteral(""),
        QStringLiteral("Lütfen bağlantı kılavuzunu inceleyiniz."),
    };
    // clang-format on
    return lines.join(u'\n');
}

} // namespace

THelpForm::THelpForm(QWidget* parent)
    : QWidget(parent)
    , GroupBox1(new QGroupBox(this))
    , Memo1(new QPlainTextEdit(GroupBox1))
    , Label1(new QLabel(QStringLiteral("Bağlantı kılavuzunu göster"), GroupBox1))
    , Button1(new QPushButton(QStringLiteral("Kapat"), GroupBox1))
    , m_outer(new OuterGeometry(*this)) {
    windowaccessible::install();
    using designscale::designFont;
    using designscale::scaled;
    const QString face = QStringLiteral("MS Sans Serif");

    setWindowTitle(QStringLiteral("Yardım"));
    setWindowIcon(QIcon(QStringLiteral(":/resources/application-icon.ico")));
    setFont(designFont(face, -13));
    // Closing hides the window; it lives until the program ends and never keeps it running.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The window takes the size of its content, the group box.
    GroupBox1->setGeometry(scaled(QRect(0, 0, 617, 425)));
    setFixedSize(GroupBox1->size());

    // Reads as plain text on the window: no frame, no typing, and no background of its own, so
    // that the group box shows through whatever shade the style paints it.
    Memo1->setGeometry(scaled(QRect(32, 40, 569, 313)));
    Memo1->setFont(designFont(face, -14));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->viewport()->setAutoFillBackground(false);
    Memo1->setPlainText(helpText());

    Label1->setTextFormat(Qt::PlainText);
    Label1->setFont(designFont(face, -16, designscale::Bold));
    Label1->setCursor(Qt::PointingHandCursor);
    QPalette linkPalette = Label1->palette();
    linkPalette.setColor(QPalette::WindowText, linkPalette.color(QPalette::Link));
    Label1->setPalette(linkPalette);
    Label1->move(scaled(32), scaled(360));
    Label1->adjustSize();

    Button1->setGeometry(scaled(QRect(464, 352, 107, 33)));
    setTabOrder(Memo1, Button1);
    // Enter presses the focused button, as on the desktop the design comes from.
    Button1->setAutoDefault(true);

    bindClick(*Label1, [this] { dispatch::guarded([this] { Label1Click(Label1); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { dispatch::guarded([this] { Button1Click(Button1); }); });
}

THelpForm::~THelpForm() {
    if (HelpForm == this)
        HelpForm = nullptr;
}

void THelpForm::Button1Click(QObject*) {
    hide();
}

void THelpForm::Label1Click(QObject*) {
    secondarywindows::showAndRaise(secondarywindows::connectionGuide());
    hide();
}

void THelpForm::showEvent(QShowEvent* event) {
    // Centred at the first showing only; later showings find it where it was left.
    if (!event->spontaneous() && !m_centred) {
        m_centred = true;
        m_outer->centreOn(QGuiApplication::primaryScreen()->geometry());
    }
    QWidget::showEvent(event);
}
