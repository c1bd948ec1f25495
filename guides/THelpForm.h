#pragma once

#include <QWidget>

class OuterGeometry;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The help window "Yardım": a short text on the caller-number service and on reading the signal
// meters, with a link to the connection guide. Centred on the screen at its first showing, where
// it was afterwards. Closing it only hides it.
class THelpForm : public QWidget {
    Q_OBJECT
public:
    explicit THelpForm(QWidget* parent = nullptr);
    ~THelpForm() override;

    QGroupBox* GroupBox1;
    QPlainTextEdit* Memo1;
    QLabel* Label1;
    QPushButton* Button1;

    void Button1Click(QObject* Sender);
    void Label1Click(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;

private:
    OuterGeometry* m_outer;
    bool m_centred = false;
};

extern THelpForm* HelpForm;
