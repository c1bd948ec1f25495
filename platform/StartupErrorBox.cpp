#include "platform/StartupErrorBox.h"

#include "platform/VisibleText.h"

namespace application {

QString startupErrorBoxText(const QString& outsideText) {
    // The box is read out too.
    const QString message = withVisibleNul(outsideText);
    qsizetype end = std::min(message.size(), BoxCharacters);
    qsizetype lineBreak = -1;
    for (qsizetype line = 0; line < BoxLines; ++line) {
        lineBreak = message.indexOf(u'\n', lineBreak + 1);
        if (lineBreak < 0)
            break;
    }
    // More lines than a box shows: cut before the line break that ends the last of them.
    if (lineBreak >= 0 && lineBreak + 1 < message.size())
        end = std::min(end, lineBreak);
    // A surrogate pair stays whole.
    if (end < message.size() && end > 0 && message[end - 1].isHighSurrogate())
        --end;
    if (end == message.size())
        return message;
    return message.left(end) +
           QStringLiteral("…\n\n(İletinin tamamı standart hata çıktısında: %1 karakter.)")
               .arg(message.size());
}

std::unique_ptr<QMessageBox> startupErrorBox(const QString& title, const QString& message) {
    auto box =
        std::make_unique<QMessageBox>(QMessageBox::Critical, title, QString(), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setText(startupErrorBoxText(message));
    return box;
}

} // namespace application
