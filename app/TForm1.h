#pragma once

#include "monitor/ShownCall.h"

#include <QMainWindow>

#include <QString>

#include <array>
#include <functional>

class Exception;
class OuterGeometry;
class QAction;
class QGroupBox;
class TLabel;
class QMenu;
class QMenuBar;
class QTimer;
class TApplicationEvents;
class TCoolTrayIcon;
class TGridView;
class TMemo;
class TOrvex;
class TProgressBar;

// The main window "Cihaz Test": the call log grid, the message panel, the device status and the
// signal meters, the menus and the tray icon. Its handlers live with the subsystem that owns them:
// the call log and device status handlers in monitor/, the rest in app/.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    QTimer* Timer1;
    TApplicationEvents* ApplicationEvents1;
    QMenu* PopupMenu1;
    QAction* Listeyisil1;
    QTimer* Timer2;
    TCoolTrayIcon* TrayIcon1;
    QAction* ki1;
    QGroupBox* GroupBox4;
    TMemo* Memo2;
    QGroupBox* tek;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label6;
    TLabel* Label7;
    TLabel* Label8;
    TLabel* Label15;
    TProgressBar* ProgressBar1;
    TProgressBar* ProgressBar2;
    TProgressBar* ProgressBar3;
    TProgressBar* ProgressBar4;
    TMemo* tempMemo;
    QGroupBox* GroupBox2;
    TLabel* Label9;
    TLabel* Label22;
    TLabel* Label5;
    TLabel* Label24;
    TLabel* Label25;
    TOrvex* Orvex1;
    TGridView* GridView1;
    QMenuBar* MainMenu1;
    QAction* BalantKlavuzu1;
    QAction* Yardm1;
    QAction* Ayar1;

    void Orvex1CallerID(QObject* ASender, const QString& DeviceID, const QString& Line,
                        const QString& PhoneNumber, const QString& DateTime,
                        const QString& OtherText);
    void Orvex1SignalA(QObject* ASender, const QString& Level1, const QString& Level2,
                       const QString& Level3, const QString& Level4, const QString& Level5,
                       const QString& Level6, const QString& Level7, const QString& Level8);
    void Timer1Timer(QObject* Sender);
    void ApplicationEvents1Exception(QObject* Sender, const Exception& E);
    void Listeyisil1Click(QObject* Sender);
    void Timer2Timer(QObject* Sender);
    void Memo2Change(QObject* Sender);
    void FormShow(QObject* Sender);
    void ki1Click(QObject* Sender);
    void BalantKlavuzu1Click(QObject* Sender);
    void Yardm1Click(QObject* Sender);
    void Ayar1Click(QObject* Sender);

    // Replaces the panel's whole text by tempMemo's (the panel's default text).
    void restorePanelDefaultText();
    // Clears the grid, restores the panel, sets the call counter to 0 and Label5 to "0".
    void resetCallLog();
    // Sets the call counter to 0 and Label5 to "0"; the grid is left as it is.
    void zeroCallCounter();
    // Opens the tone's device and makes the call balloon's icon and window before the first call,
    // so that a call costs its tone and its balloon and nothing more.
    void prepareCallNotice();

    // Told of each call once Orvex1CallerID has shown it, in the same event (the call history).
    std::function<void(const ShownCall&)> onCallShown;
    // Told of the device's model and serial on every Timer1 tick (empty while it is away).
    std::function<void(const QString& model, const QString& serial)> onDeviceShown;
    // Told of the four levels once the meters show them.
    std::function<void(const std::array<int, 4>& levels)> onLevelsShown;
    // Told once, right after the window's first frame, before the tray icon docks and the device
    // starts (the call history opens here).
    std::function<void()> onFirstFrame;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void createComponents();
    void bindHandlers();
    void nameComponents();
    void startAfterFirstFrame();

    OuterGeometry* m_outer;
    bool m_shownOnce = false;
    // Memo2Change is trimming the panel; its own deletions bring it back, nested.
    bool m_trimmingPanel = false;
};

extern TForm1* Form1;
