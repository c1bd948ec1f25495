#pragma once

#include <QLabel>

// A caption that always shows its text as plain text (text from the device must never be read as
// markup) and, with autoSize on, sizes itself to its text. Given the keyboard focus it shows it,
// and the context-menu key or Shift+F10 opens its context menu.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(const QString& caption, QWidget* parent = nullptr, bool autoSize = true);

    void setCaption(const QString& caption);
    QString caption() const { return text(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_autoSize;
};
