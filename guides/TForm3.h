#pragma once

#include <QWidget>

// The recommended settings "Önerilen ayar".
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
};

extern TForm3* Form3;
