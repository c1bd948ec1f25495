#pragma once

#include <QWidget>

class OuterGeometry;
class QLabel;
class QStatusBar;
class StretchedPicture;

// The connection guide "Cihaz Bağlantısı": a picture of how the two-line and the four-line device
// are wired, placed anew at the left top of the screen each time it is shown or its picture is
// clicked. Closing it only hides it.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    StretchedPicture* Image3;
    QStatusBar* StatusBar1;

    void FormShow(QObject* Sender);
    void Image3Click(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar Key);

    // The placement with width, for a primary display of the given height.
    void placeWithWidth(int screenHeight);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    OuterGeometry* m_outer;
    QLabel* m_simplePanel;
};

extern TForm2* Form2;
