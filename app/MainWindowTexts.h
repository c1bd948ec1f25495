#pragma once

#include <QString>

// The main window's own texts, exactly as the user reads them.
namespace texts {

inline const QString Caption = QStringLiteral("Cihaz Test");

inline const QString SignalsCaption = QStringLiteral("  Sinyaller   ");
inline const QString StatusCaption = QStringLiteral("     Cihaz Modeli - Bağlantı Durumu   ");
inline const QString CallCountCaption = QStringLiteral("Çağrı sayısı : ");
inline const QString Telefon1 = QStringLiteral("Telefon 1");
inline const QString Telefon2 = QStringLiteral("Telefon 2");
inline const QString Telefon3 = QStringLiteral("Telefon 3");
inline const QString Telefon4 = QStringLiteral("Telefon 4");

inline const QString ColumnTime = QStringLiteral("Saat");
inline const QString ColumnDeviceSerial = QStringLiteral("Cihaz seri no.");
inline const QString ColumnCallNumber = QStringLiteral("Çağrı sıra no");
inline const QString ColumnLine = QStringLiteral("Hat no.");
inline const QString ColumnCallerNumber = QStringLiteral("Arayan numara");

inline const QString ConnectionGuide = QStringLiteral("Bağlantı Kılavuzu");
inline const QString Settings = QStringLiteral("Ayar");
inline const QString Help = QStringLiteral("Yardım");
inline const QString ClearList = QStringLiteral("Listeyi sil");
inline const QString Exit = QStringLiteral("Çıkış");

// The panel starts with two lines and an empty third; its default text (held by tempMemo) differs.
inline const QString PanelStartText =
    QStringLiteral("Cihaz ile ilgili başka program çalışıyorsa lütfen sonlandırınız.\r\n"
                   "Aynı anda, 1 uygulama cihazla bağlantı kurabilir.\r\n"
                   "\r\n");
inline const QString PanelDefaultText =
    QStringLiteral("Cihaz ile ilgili başka program çalışıyorsa lütfen sonlandırınız.\r\n"
                   "Aynı anda, 1 uygulama cihaza  bağlantı sağlayabilir.\r\n");

inline const QString CallBalloonTitle = QStringLiteral("Çağrı: ");

inline const QString ModelPrefix = QStringLiteral("Cihaz modeli: ");
inline const QString SerialPrefix = QStringLiteral("Seri no: ");
inline const QString Connected = QStringLiteral("Cihaz bağlı");
inline const QString WaitingForConnection = QStringLiteral("Bağlantı bekleniyor");

} // namespace texts
