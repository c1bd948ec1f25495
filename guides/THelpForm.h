#pragma once

#include <QWidget>

// The help window "Yardım".
class THelpForm : public QWidget {
    Q_OBJECT
public:
    explicit THelpForm(QWidget* parent = nullptr);
};

extern THelpForm* HelpForm;
