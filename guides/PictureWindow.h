#pragma once

#include <QWidget>

class OuterGeometry;
class QStatusBar;
class StretchedPicture;

// A guide window: a picture that fills the window above a status bar. It is placed anew whenever
// it goes from hidden to shown (FormShow) or its picture is clicked, sees every typed character
// before its controls do, and hides on Esc. Closing it only hides it; it never keeps the program
// running.
class PictureWindow : public QWidget {
    Q_OBJECT
public:
    void FormKeyPress(QObject* Sender, QChar Key);

protected:
    PictureWindow(const QString& caption, const QString& iconFile, const QString& pictureFile,
                  int statusBarHeight, QWidget* parent);

    virtual void FormShow(QObject* Sender) = 0;
    virtual void pictureClicked() = 0;

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    StretchedPicture* const m_picture;
    QStatusBar* const m_statusBar;
    OuterGeometry* const m_outer;
};
