#pragma once

#include <QString>

// The main window's own texts, exactly as the user reads them.
namespace texts {

inline const QString ApplicationTitle = QStringLiteral("Caller ID Test");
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

// What a screen reader announces for the controls: accessible names and descriptions. A named
// label is announced with its caption after the name ("Çağrı sayısı: 3").
inline const QString StatusName = QStringLiteral("Bağlantı durumu");
inline const QString StatusDescription = QStringLiteral("Cihazın bağlı olup olmadığı");
inline const QString ModelName = QStringLiteral("Cihaz modeli");
inline const QString ModelDescription = QStringLiteral("Bağlı cihazın bildirdiği model");
inline const QString SerialName = QStringLiteral("Seri no");
inline const QString SerialDescription = QStringLiteral("Bağlı cihazın seri numarası");
inline const QString CallCountName = QStringLiteral("Çağrı sayısı");
inline const QString CallCountDescription =
    QStringLiteral("Liste son silindiğinden beri gelen çağrıların sayısı");
inline QString meterName(int line) {
    return QStringLiteral("Telefon %1 sinyal seviyesi").arg(line);
}
inline const QString MeterDescription = QStringLiteral(
    "0 ile 30 arası; ahize yerindeyken 0 ile 2 arası, çalarken ve konuşurken yükselir");
inline QString levelName(int line) {
    return QStringLiteral("Telefon %1 sinyal değeri").arg(line);
}
inline const QString LevelDescription = QStringLiteral("Sinyal seviyesi sayı olarak");
inline const QString GridName = QStringLiteral("Gelen çağrılar");
inline const QString GridDescription =
    QStringLiteral("Son altı çağrı: hat no, arayan numara, saat, cihaz seri no ve çağrı sıra no");
inline const QString PanelName = QStringLiteral("Mesajlar");
inline const QString PanelDescription = QStringLiteral("Hata ve bilgi mesajları; son iki satır");

} // namespace texts
