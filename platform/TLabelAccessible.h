#pragma once

#include <QAccessibleWidget>

class TLabel;

// What a screen reader hears of a TLabel. Qt reads a named label's accessible name in place of its
// text, so a caption that carries a value ("3", "Cihaz bağlı") would go unheard once the label is
// named. Here the name comes first and the caption after it, unless the caption already begins with
// the name ("Cihaz modeli: X" under the name "Cihaz modeli"); an unnamed label is its caption.
class TLabelAccessible : public QAccessibleWidget {
public:
    explicit TLabelAccessible(TLabel* label);

    QString text(QAccessible::Text t) const override;

    // Makes Qt use this interface for every TLabel; installing again changes nothing.
    static void install();
};
