#pragma once
// The splash window: shown and painted at once when the program starts, before
// the main window is built, and destroyed as soon as the main window exists
// (also when building it fails).
//
// A borderless window without system buttons, centred on the screen, with a
// client area of 504 x 590 pixels: a white panel with a lowered bevel holding
// the program's picture (`ProgramIcon`, filling the panel with 20-pixel
// margins, stretched proportionally and centred) and below it the label
// `Label1` (bold, large, centred, word-wrapped) that reads the application's
// title in the colour of the picture's centre pixel.

#include <QImage>
#include <QWidget>

class QLabel;

namespace app {

class TSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 504;
    static constexpr int kClientHeight = 590;
    static constexpr int kPictureMargin = 20;

    explicit TSplash(QWidget *parent = nullptr);

    // The program's splash picture as stored among the program's resources.
    static QImage SplashPicture();
    // The colour of the centre pixel of `picture` (column width / 2, row
    // height / 2); black for an empty picture.
    static QColor CentreColour(const QImage &picture);

    // Shows the window centred on the primary screen and paints it at once.
    void ShowNow();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FitPicture();

    QImage FPicture;
    QLabel *FProgramIcon;
    QLabel *FLabel1;
};

} // namespace app
