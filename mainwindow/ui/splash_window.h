#pragma once
/** @file splash_window.h The splash window "Form_Splash": the program's picture with its version, shown
 *  while the main window is being built and released once the main window is up. */
#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;

class TForm_Splash : public QWidget {
    Q_OBJECT
public:
    /** Builds the window and its picture (FormCreate); nothing is shown.
     *  @param mainWindow the window a click on the picture puts back to its default placement, not owned */
    explicit TForm_Splash(QWidget *mainWindow);

    /** Returns the splash picture with the version drawn on it, as the window shows it. */
    QImage Picture() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void SlpashImageClick();

    QPointer<QWidget> MainWindow;
    QLabel *ImageLabel = nullptr; ///< holds the one copy of the picture while the splash lives
};

/** The splash window while it exists. */
extern QPointer<TForm_Splash> SplashForm;

/** The size of the firm's splash picture, in pixels. */
inline constexpr int SplashPictureWidth = 480;
inline constexpr int SplashPictureHeight = 300;
/** Returns the firm's splash picture, drawn by code (without the version). */
QImage DrawSplashPicture();
/** Draws the version text onto a splash picture: bold, a light halo, centred near the bottom. */
void DrawSplashVersion(QImage &picture, const QString &version);

/** Creates the splash window, sizes it to its picture, centres it on the screen and shows it; any failure
 *  leaves the program without a splash. */
void ShowSplashWindow(QWidget &mainWindow);
/** Closes and releases the splash window. @return true when one was shown */
bool ReleaseSplashWindow();
