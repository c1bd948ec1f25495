#pragma once

#include <QWidget>

// The connection guide "Cihaz Bağlantısı".
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
};

extern TForm2* Form2;
