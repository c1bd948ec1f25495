#include "app/TForm1.h"

#include "app/MainWindowTexts.h"
#include "device/ControlRegistry.h"
#include "device/TOrvex.h"
#include "monitor/CallCounter.h"
#include "platform/AccessibilityReader.h"
#include "platform/DesignScale.h"
#include "platform/DesktopStyle.h"
#include "platform/DispatchGuard.h"
#include "platform/FirstFrame.h"
#include "platform/GroupBoxAccessible.h"
#include "platform/IconName.h"
#include "platform/IconRead.h"
#include "platform/OuterGeometry.h"
#include "platform/TApplicationEvents.h"
#include "platform/TCoolTrayIcon.h"
#include "platform/TGridView.h"
#include "platform/TLabel.h"
#include "platform/TMemo.h"
#include "platform/TProgressBar.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>

#include <array>
#include <optional>
#include <utility>

TForm1* Form1 = nullptr;

namespace {

using designscale::designFont;
using designscale::Italic;

// Places a control at its design bounds, scaled to the screen.
void place(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(designscale::scaled(QRect(left, top, width, height)));
}

// A label given its own font before its caption, so that an autosized one measures its text once,
// in the face it shows it in.
TLabel* makeLabel(QWidget* parent, const QString& caption, int left, int top, int width, int height,
                  bool autoSize = true, const std::optional<QFont>& font = std::nullopt) {
    auto* label = new TLabel(QString(), parent, autoSize);
    if (font)
        label->setFont(*font);
    place(label, left, top, width, height);
    label->setCaption(caption);
    if (!autoSize)
        // Of a fixed size, a label's new text asks no layout of the box around it (the level
        // values change five times a second).
        label->setFixedSize(label->size());
    return label;
}

TProgressBar* makeMeter(QWidget* parent, int top) {
    auto* meter = new TProgressBar(parent);
    meter->setRange(0, 30);
    meter->setPosition(0);
    place(meter, 86, top, 91, 13);
    return meter;
}

void describe(QWidget* control, const QString& name, const QString& description) {
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}

// Names and descriptions in Turkish, so that a screen reader announces what each control shows.
void describeForScreenReaders(TForm1& form) {
    describe(form.Label9, texts::StatusName, texts::StatusDescription);
    describe(form.Label24, texts::ModelName, texts::ModelDescription);
    describe(form.Label25, texts::SerialName, texts::SerialDescription);
    describe(form.Label5, texts::CallCountName, texts::CallCountDescription);
    const std::array<TProgressBar*, 4> meters = {form.ProgressBar1, form.ProgressBar2,
                                                 form.ProgressBar3, form.ProgressBar4};
    const std::array<TLabel*, 4> levels = {form.Label1, form.Label2, form.Label3, form.Label4};
    for (std::size_t i = 0; i < meters.size(); ++i) {
        const int line = int(i) + 1;
        describe(meters[i], texts::meterName(line), texts::MeterDescription);
        describe(levels[i], texts::levelName(line), texts::LevelDescription);
    }
    describe(form.GridView1, texts::GridName, texts::GridDescription);
    describe(form.Memo2, texts::PanelName, texts::PanelDescription);
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
    , m_outer(new OuterGeometry(*this)) {
    DesktopStyle::install();
    GroupBoxAccessible::install();
    // A burst of device events waits while a screen reader reads the window.
    AccessibilityReader::install();
    CallerIdControl::setSliceHold(&AccessibilityReader::holdMilliseconds);
    setWindowTitle(texts::Caption);
    // The taskbar shows the application's title, the title bar the window's caption.
    iconname::set(*this, texts::ApplicationTitle);
    setFont(designscale::windowFont());
    // The icon's images are read on a thread while the controls are built; the tray icon takes
    // the window's icon.
    IconRead icon(QStringLiteral(":/resources/window-icon.ico"));
    createControls();
    setWindowIcon(icon.icon());
    createComponents();
    bindHandlers();
    nameComponents();
    describeForScreenReaders(*this);
    Form1 = this;
}

TForm1::~TForm1() {
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::createControls() {
    // The window keeps the size of its content: the client area is GroupBox4's size.
    GroupBox4 = new QGroupBox(this);
    GroupBox4->setFont(designFont(QStringLiteral("Arial"), -11));
    GroupBox4->setFixedSize(designscale::scaled(QSize(557, 388)));
    setCentralWidget(GroupBox4);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The aligned controls take GroupBox4's client area (2, 16 to 555, 386) from the top: the grid
    // and the panel across the full width, then the status box at the left and the signal box at
    // the right.
    Memo2 = new TMemo(GroupBox4);
    place(Memo2, 2, 186, 553, 56);
    Memo2->setFont(designFont(QStringLiteral("Arial Narrow"), -16));
    Memo2->setReadOnly(true);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo2->setText(texts::PanelStartText);

    tek = new QGroupBox(texts::SignalsCaption, GroupBox4);
    place(tek, 331, 242, 224, 144);

    Label1 = makeLabel(tek, QStringLiteral("-"), 182, 40, 25, 13, false);
    Label2 = makeLabel(tek, QStringLiteral("-"), 182, 64, 25, 13, false);
    Label3 = makeLabel(tek, QStringLiteral("-"), 182, 88, 25, 13, false);
    Label4 = makeLabel(tek, QStringLiteral("-"), 182, 112, 25, 13, false);
    const QFont lineFont = designFont(QStringLiteral("Default"), -13);
    Label6 = makeLabel(tek, texts::Telefon1, 18, 38, 56, 16, true, lineFont);
    Label7 = makeLabel(tek, texts::Telefon2, 18, 62, 56, 16, true, lineFont);
    Label8 = makeLabel(tek, texts::Telefon3, 18, 86, 56, 16, true, lineFont);
    Label15 = makeLabel(tek, texts::Telefon4, 18, 110, 56, 16, true, lineFont);

    ProgressBar1 = makeMeter(tek, 40);
    ProgressBar2 = makeMeter(tek, 64);
    ProgressBar3 = makeMeter(tek, 88);
    ProgressBar4 = makeMeter(tek, 112);
    // The meters and their values change five times a second. Filled with their own background
    // (the window's colour, as beneath them) they are opaque, so that a change repaints only them
    // and not the signal box behind them, whose caption costs a text layout at every paint.
    for (QWidget* control :
         std::initializer_list<QWidget*>{ProgressBar1, ProgressBar2, ProgressBar3, ProgressBar4,
                                         Label1, Label2, Label3, Label4})
        control->setAutoFillBackground(true);

    tempMemo = new TMemo(tek);
    place(tempMemo, 124, 13, 45, 17);
    tempMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    tempMemo->setText(texts::PanelDefaultText);
    tempMemo->hide();

    GroupBox2 = new QGroupBox(texts::StatusCaption, GroupBox4);
    place(GroupBox2, 2, 242, 319, 144);
    GroupBox2->setFont(designFont(QStringLiteral("Arial"), -11));

    const QFont large = designFont(QStringLiteral("Arial Narrow"), -24, Italic);
    const QFont small = designFont(QStringLiteral("Arial Narrow"), -13, Italic);
    Label9 = makeLabel(GroupBox2, QStringLiteral("--"), 14, 53, 14, 29, true, large);
    Label22 = makeLabel(GroupBox2, texts::CallCountCaption, 14, 19, 119, 29, true, large);
    Label5 = makeLabel(GroupBox2, QStringLiteral("0"), 153, 20, 11, 29, true, large);
    Label24 = makeLabel(GroupBox2, QStringLiteral("--"), 14, 89, 8, 16, true, small);
    Label25 = makeLabel(GroupBox2, QStringLiteral("--"), 14, 111, 8, 16, true, small);

    Orvex1 = new TOrvex(GroupBox2, controls::OrvexClassId);
    place(Orvex1, 280, 80, 26, 26);

    GridView1 = new TGridView(GroupBox4);
    place(GridView1, 2, 16, 553, 170);
    GridView1->setFont(designFont(QStringLiteral("Arial"), -11));
    GridView1->addColumn({texts::ColumnTime, 148, 2});
    GridView1->addColumn({texts::ColumnDeviceSerial, 131, 3});
    GridView1->addColumn({texts::ColumnCallNumber, 90, 4});
    GridView1->addColumn({texts::ColumnLine, 73, 0});
    GridView1->addColumn({texts::ColumnCallerNumber, 100, 1});

    // Tab order within GroupBox4: the panel, the signal box, the status box, the grid.
    setTabOrder(Memo2, tek);
    setTabOrder(tek, GroupBox2);
    setTabOrder(GroupBox2, GridView1);
}

void TForm1::nameComponents() {
    const std::initializer_list<std::pair<QObject*, const char*>> names = {
        {this, "Form1"},
        {Timer1, "Timer1"},
        {ApplicationEvents1, "ApplicationEvents1"},
        {PopupMenu1, "PopupMenu1"},
        {Listeyisil1, "Listeyisil1"},
        {Timer2, "Timer2"},
        {TrayIcon1, "TrayIcon1"},
        {ki1, "ki1"},
        {GroupBox4, "GroupBox4"},
        {Memo2, "Memo2"},
        {tek, "tek"},
        {Label1, "Label1"},
        {Label2, "Label2"},
        {Label3, "Label3"},
        {Label4, "Label4"},
        {Label6, "Label6"},
        {Label7, "Label7"},
        {Label8, "Label8"},
        {Label15, "Label15"},
        {ProgressBar1, "ProgressBar1"},
        {ProgressBar2, "ProgressBar2"},
        {ProgressBar3, "ProgressBar3"},
        {ProgressBar4, "ProgressBar4"},
        {tempMemo, "tempMemo"},
        {GroupBox2, "GroupBox2"},
        {Label9, "Label9"},
        {Label22, "Label22"},
        {Label5, "Label5"},
        {Label24, "Label24"},
        {Label25, "Label25"},
        {Orvex1, "Orvex1"},
        {GridView1, "GridView1"},
        {MainMenu1, "MainMenu1"},
        {BalantKlavuzu1, "BalantKlavuzu1"},
        {Yardm1, "Yardm1"},
        {Ayar1, "Ayar1"},
    };
    for (const auto& [component, name] : names)
        component->setObjectName(QLatin1String(name));
}

void TForm1::createComponents() {
    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    Timer1->start();

    ApplicationEvents1 = new TApplicationEvents(this);

    PopupMenu1 = new QMenu(this);
    Listeyisil1 = PopupMenu1->addAction(texts::ClearList);
    ki1 = PopupMenu1->addAction(texts::Exit);

    Timer2 = new QTimer(this);
    Timer2->setInterval(50);
    Timer2->start();

    TrayIcon1 = new TCoolTrayIcon(this);
    TrayIcon1->setIcon(windowIcon());
    TrayIcon1->setPopupMenu(PopupMenu1);

    MainMenu1 = menuBar();
    BalantKlavuzu1 = MainMenu1->addAction(texts::ConnectionGuide);
    Ayar1 = MainMenu1->addAction(texts::Settings);
    Yardm1 = MainMenu1->addAction(texts::Help);
    // The menu bar in the face and size of every popup menu, not in the window's font.
    MainMenu1->setFont(QApplication::font(PopupMenu1));
    // F10 reaches the menu bar, as Alt does.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        MainMenu1->setFocus(Qt::MenuBarFocusReason);
        MainMenu1->setActiveAction(MainMenu1->actions().constFirst());
    });

    // Only the status labels open the popup menu; no other control and not the window itself.
    // They take the keyboard focus, so that the keyboard reaches the menu too.
    for (TLabel* label : {Label9, Label24, Label25}) {
        label->setFocusPolicy(Qt::StrongFocus);
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QWidget::customContextMenuRequested, this,
                [this, label](const QPoint& pos) { PopupMenu1->popup(label->mapToGlobal(pos)); });
    }
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TForm1::bindHandlers() {
    const auto bind = [this](auto* source, auto signal, void (TForm1::*handler)(QObject*)) {
        connect(source, signal, this,
                [this, source, handler] { dispatch::guarded([&] { (this->*handler)(source); }); });
    };
    bind(Timer1, &QTimer::timeout, &TForm1::Timer1Timer);
    bind(Timer2, &QTimer::timeout, &TForm1::Timer2Timer);
    bind(Listeyisil1, &QAction::triggered, &TForm1::Listeyisil1Click);
    bind(ki1, &QAction::triggered, &TForm1::ki1Click);
    bind(BalantKlavuzu1, &QAction::triggered, &TForm1::BalantKlavuzu1Click);
    bind(Ayar1, &QAction::triggered, &TForm1::Ayar1Click);
    bind(Yardm1, &QAction::triggered, &TForm1::Yardm1Click);

    ApplicationEvents1->OnException = [this](QObject* sender, const Exception& error) {
        ApplicationEvents1Exception(sender, error);
    };
    Memo2->OnChange = [this](QObject* sender) { Memo2Change(sender); };

    Orvex1->setOnCallerID([this](QObject* sender, const QString& deviceId, const QString& line,
                                 const QString& number, const QString& dateTime,
                                 const QString& otherText) {
        const QDateTime received = QDateTime::currentDateTime();
        Orvex1CallerID(sender, deviceId, line, number, dateTime, otherText);
        if (onCallShown)
            onCallShown({received, deviceId, line, number, dateTime, otherText, CallCounter});
    });
    Orvex1->setOnSignalA(
        [this](QObject* sender, const QString& l1, const QString& l2, const QString& l3,
               const QString& l4, const QString& l5, const QString& l6, const QString& l7,
               const QString& l8) { Orvex1SignalA(sender, l1, l2, l3, l4, l5, l6, l7, l8); });
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // De-minimising is not a new showing.
    if (event->spontaneous())
        return;
    if (m_shownOnce) {
        dispatch::guarded([this] { FormShow(this); });
    } else {
        m_shownOnce = true;
        // The first frame shows the window as built; the rest of the start follows it.
        firstframe::afterFirstFrame(*this, [this] { startAfterFirstFrame(); });
        // Now that the native window exists, the older X11 property can be written too.
        iconname::set(*this, texts::ApplicationTitle);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            m_outer->centreOn(screen->geometry());
    }
    raise();
    activateWindow();
}

// In this order, so that no call arrives before the history and the tray icon can take it.
void TForm1::startAfterFirstFrame() {
    if (onFirstFrame)
        dispatch::guarded(onFirstFrame);
    TrayIcon1->setIconVisible(true);
    dispatch::guarded([this] { FormShow(this); });
    // After whatever the start has queued: nothing of it waits for the sound device.
    QTimer::singleShot(0, this, [this] { dispatch::guarded([this] { prepareCallNotice(); }); });
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Whatever resized the window (a tiling window manager, another program), it goes back to the
    // size of its content, once this resize has been taken in.
    if (event->size() != minimumSize())
        QTimer::singleShot(0, this, [this] { resize(minimumSize()); });
}
