/*
 * Builds the splash window: a fixed-size frameless panel holding a picture label above the title
 * label, whose text colour is taken from the picture's centre pixel. FPicture keeps the picture at
 * full size, and FitPicture rescales it into the label whenever the window resizes and when
 * ShowNow shows it. ShowNow centres, shows and paints the window at once and processes pending
 * events, so it is on screen before control returns.
 */
#include "app/splash.h"

#include "core/program.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the startup resources are registered from
// this file-level function.
static void InitStartupResources() { Q_INIT_RESOURCE(startup); }

namespace app {

QImage TSplash::SplashPicture() {
    InitStartupResources();
    return QImage(QStringLiteral(":/startup/splash.png"));
}

QColor TSplash::CentreColour(const QImage &picture) {
    if (picture.isNull())
        return QColor(Qt::black);
    // Example: a 400 x 300 picture gives the colour of pixel (200, 150).
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

TSplash::TSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Splash"));
    // Closing only hides the window; its owner decides when it is destroyed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kClientWidth, kClientHeight);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);

    FPicture = SplashPicture();

    FProgramIcon = new QLabel(panel);
    FProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    FProgramIcon->setAlignment(Qt::AlignCenter);
    // The ignored size policy keeps the pixmap from driving the layout: the label takes the room
    // the layout gives, and the picture is scaled to that room.
    FProgramIcon->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    FProgramIcon->setAttribute(Qt::WA_TranslucentBackground);

    FLabel1 = new QLabel(program::ProductTitle(), panel);
    FLabel1->setObjectName(QStringLiteral("Label1"));
    FLabel1->setAlignment(Qt::AlignCenter);
    FLabel1->setWordWrap(true);
    QFont font(QStringLiteral("Tahoma"), 28, QFont::Bold);
    FLabel1->setFont(font);
    QPalette text = FLabel1->palette();
    text.setColor(QPalette::WindowText, CentreColour(FPicture));
    FLabel1->setPalette(text);

    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(kPictureMargin, kPictureMargin, kPictureMargin, kPictureMargin);
    inner->setSpacing(12);
    inner->addWidget(FProgramIcon, 1);
    inner->addWidget(FLabel1, 0, Qt::AlignBottom);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
}

void TSplash::FitPicture() {
    if (FPicture.isNull())
        return;
    const QSize room = FProgramIcon->contentsRect().size();
    if (room.isEmpty())
        return;
    // Scaled in device pixels and tagged with the ratio: at ratio 2 a 400 x 300 room gets an image
    // fitted into 800 x 600, shown at 400 x 300 logical pixels.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        FPicture.scaled(room * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    FProgramIcon->setPixmap(pixmap);
}

void TSplash::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Brings the label's geometry up to date for the new size before the picture is fitted to it.
    layout()->activate();
    FitPicture();
}

void TSplash::ShowNow() {
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    layout()->activate();
    FitPicture();
    // Paints synchronously and runs pending events, so the window appears before the caller goes
    // on.
    repaint();
    QApplication::processEvents();
}

} // namespace app
