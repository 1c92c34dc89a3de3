// The splash window and the start-up helpers that act on windows: ending as a
// user would, the first paint, and how long hints stay up.

#include "app/splash.h"
#include "app/startup.h"

#include <QCloseEvent>

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until `done` holds or `ms` have passed; true when it held.
template <class F>
bool WaitFor(F done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// ---------------------------------------------------------------- splash

TEST(Splash, IsABorderlessCentredWindowOfTheDesignedClientSize) {
    app::TSplash splash;
    splash.ShowNow();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.size(), QSize(504, 590));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::SplashScreen));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((splash.geometry().center() - screen.center()).manhattanLength(), 2);
}

TEST(Splash, LabelReadsTheTitleInTheColourOfThePicturesCentrePixel) {
    const QImage picture = app::TSplash::SplashPicture();
    ASSERT_FALSE(picture.isNull()) << "the splash picture is missing from the resources";
    const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    EXPECT_EQ(app::TSplash::CentreColour(picture), centre);
    // The picture's centre is opaque, so the label is readable on white.
    EXPECT_EQ(centre.alpha(), 255);
    EXPECT_LT(centre.lightness(), 128) << "too pale to read on the white panel";

    app::TSplash splash;
    auto *label = splash.findChild<QLabel *>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("RAV Editor"));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), centre);
    EXPECT_TRUE(label->font().bold());
    EXPECT_TRUE(label->wordWrap());
    EXPECT_TRUE(label->alignment().testFlag(Qt::AlignHCenter));
    EXPECT_GT(label->font().pointSizeF(), 9);
}

TEST(Splash, ColourOfAChosenCentrePixel) {
    // An odd and an even size: the centre is width div 2, height div 2.
    QImage odd(5, 3, QImage::Format_ARGB32);
    odd.fill(Qt::white);
    odd.setPixelColor(2, 1, QColor(10, 20, 30));
    EXPECT_EQ(app::TSplash::CentreColour(odd), QColor(10, 20, 30));
    QImage even(4, 4, QImage::Format_ARGB32);
    even.fill(Qt::white);
    even.setPixelColor(2, 2, QColor(200, 0, 0));
    EXPECT_EQ(app::TSplash::CentreColour(even), QColor(200, 0, 0));
    EXPECT_EQ(app::TSplash::CentreColour(QImage()), QColor(Qt::black));
}

TEST(Splash, PictureFillsThePanelWithinItsMarginsKeepingItsShape) {
    app::TSplash splash;
    splash.ShowNow();
    auto *icon = splash.findChild<QLabel *>(QStringLiteral("ProgramIcon"));
    auto *label = splash.findChild<QLabel *>(QStringLiteral("Label1"));
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(label, nullptr);
    const QPixmap shown = icon->pixmap();
    ASSERT_FALSE(shown.isNull());
    const QSizeF size = shown.deviceIndependentSize();
    const QImage picture = app::TSplash::SplashPicture();
    // Proportional: the shown picture has the stored one's aspect ratio.
    EXPECT_NEAR(size.width() / size.height(), double(picture.width()) / picture.height(), 0.02);
    // It fills the room in one direction, leaving 20 pixels to the window's sides at least.
    const QRect room = icon->contentsRect();
    EXPECT_TRUE(qAbs(size.width() - room.width()) <= 1 || qAbs(size.height() - room.height()) <= 1);
    const QRect iconInSplash(icon->mapTo(&splash, QPoint()), icon->size());
    EXPECT_GE(iconInSplash.left(), 20);
    EXPECT_LE(iconInSplash.right(), 504 - 20);
    EXPECT_GE(iconInSplash.top(), 20);
    // The label sits below the picture, inside the window.
    const QRect labelInSplash(label->mapTo(&splash, QPoint()), label->size());
    EXPECT_GE(labelInSplash.top(), iconInSplash.bottom());
    EXPECT_LE(labelInSplash.bottom(), 590);
    EXPECT_GE(labelInSplash.height(), label->sizeHint().height());  // not cut
}

// ---------------------------------------------------------------- ending as a user would

// A main window that counts its close requests and may refuse the first ones
// with a question, like a window holding unsaved changes.
class TAskingWindow : public QMainWindow {
public:
    int Refusals = 0;      // how many closes still end in the question
    int CloseRequests = 0;
    QMessageBox::StandardButton LastAnswer = QMessageBox::NoButton;

protected:
    void closeEvent(QCloseEvent *event) override {
        ++CloseRequests;
        if (Refusals > 0) {
            --Refusals;
            LastAnswer = QMessageBox::question(this, QStringLiteral("Confirmation"), QStringLiteral("Save Changes?"),
                                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (LastAnswer == QMessageBox::Cancel) {
                event->ignore();
                return;
            }
        }
        event->accept();
    }
};

TEST(UserClose, DismissesAnOpenMessageBoxThenClosesTheWindow) {
    TAskingWindow window;
    window.show();
    app::TUserClose close(&window);
    bool boxReturned = false;
    bool boxWasOpen = false;
    QTimer::singleShot(0, [&] {
        // The box runs its own loop, as a start-up error report does.
        QMessageBox::critical(&window, QStringLiteral("Error"), QStringLiteral("File \"x\" not Found"));
        boxReturned = true;
    });
    // Started from inside the box's loop, as a signal would arrive.
    QTimer::singleShot(100, [&] {
        boxWasOpen = QApplication::activeModalWidget() != nullptr;
        close.Start();
    });
    EXPECT_TRUE(WaitFor([&] { return !window.isVisible(); }));
    EXPECT_TRUE(boxWasOpen);
    EXPECT_TRUE(boxReturned);
    EXPECT_EQ(window.CloseRequests, 1);
}

TEST(UserClose, AnUnsavedQuestionIsCancelledFirstThenAnsweredNo) {
    TAskingWindow window;
    window.Refusals = 2;
    window.show();
    app::TUserClose close(&window);
    close.Start();
    EXPECT_TRUE(WaitFor([&] { return !window.isVisible(); }));
    // The first round dismissed the question (Cancel, as Escape would); the
    // second answered it with No, so the window closed without saving.
    EXPECT_EQ(window.CloseRequests, 2);
    EXPECT_EQ(window.LastAnswer, QMessageBox::No);
}

// ---------------------------------------------------------------- first paint

TEST(PaintWatcher, WaitsForTheMainWindowAndTheFilesWindow) {
    QMainWindow window;
    auto *area = new QMdiArea(&window);
    window.setCentralWidget(area);
    QPointer<QMdiSubWindow> document;
    const QString file = QStringLiteral("/boats/Aurora.dxt");
    app::TPaintWatcher watcher(&window, file, [&](const QString &name) -> QWidget * {
        return name == file ? document.data() : nullptr;
    });
    int painted = 0;
    QObject::connect(&watcher, &app::TPaintWatcher::Painted, [&] { ++painted; });
    qApp->installEventFilter(&watcher);
    window.show();
    window.repaint();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(painted, 0) << "the file's window is not there yet";

    document = area->addSubWindow(new QLabel(QStringLiteral("Aurora")));
    document->show();
    document->repaint();
    EXPECT_TRUE(WaitFor([&] { return painted > 0; }));
    window.repaint();
    QApplication::processEvents();
    EXPECT_EQ(painted, 1) << "reported once";
    qApp->removeEventFilter(&watcher);
}

TEST(PaintWatcher, AMessageAboutTheFileCountsAsItsWindow) {
    QMainWindow window;
    app::TPaintWatcher watcher(&window, QStringLiteral("/boats/missing.dxt"),
                               [](const QString &) -> QWidget * { return nullptr; });
    bool painted = false;
    QObject::connect(&watcher, &app::TPaintWatcher::Painted, [&] { painted = true; });
    qApp->installEventFilter(&watcher);
    window.show();
    window.repaint();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("File not Found"),
                    QMessageBox::Ok, &window);
    box.show();
    box.repaint();
    EXPECT_TRUE(WaitFor([&] { return painted; }));
    qApp->removeEventFilter(&watcher);
}

TEST(PaintWatcher, WithoutFileTheMainWindowIsEnough) {
    QMainWindow window;
    app::TPaintWatcher watcher(&window, QString(), nullptr);
    bool painted = false;
    QObject::connect(&watcher, &app::TPaintWatcher::Painted, [&] { painted = true; });
    qApp->installEventFilter(&watcher);
    QWidget other;  // another window's paint does not count
    other.show();
    other.repaint();
    QApplication::processEvents();
    EXPECT_FALSE(painted);
    window.show();
    window.repaint();
    EXPECT_TRUE(WaitFor([&] { return painted; }));
    qApp->removeEventFilter(&watcher);
}

// ---------------------------------------------------------------- hints

TEST(ToolTipDuration, HintStaysForTheGivenTime) {
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Save"), &window);
    button->setToolTip(QStringLiteral("Save the active data file"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return window.isActiveWindow(); }));
    QApplication::processEvents();
    // A short time here, so the test sees the hint go (Qt alone would keep it 10 s).
    app::TToolTipDuration hints(400);
    qApp->installEventFilter(&hints);
    const QPoint local(5, 5);
    QHelpEvent help(QEvent::ToolTip, local, button->mapToGlobal(local));
    QApplication::sendEvent(button, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Save the active data file"));
    QElapsedTimer shown;
    shown.start();
    EXPECT_TRUE(WaitFor([] { return !QToolTip::isVisible(); }, 3000)) << "the hint outlived its time";
    EXPECT_GE(shown.elapsed(), 300) << "the hint went before its time";
    qApp->removeEventFilter(&hints);
    EXPECT_EQ(app::TToolTipDuration().Duration(), 10000);
}

} // namespace
