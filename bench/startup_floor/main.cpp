// The floor of the start-up benchmark: the least a Qt Widgets program does to
// put a window on screen. Shows an empty QMainWindow and closes it once it has
// been painted.

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

namespace {

class TFirstPaint : public QObject {
public:
    explicit TFirstPaint(QMainWindow *window) : FWindow(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == FWindow && !FDone) {
            FDone = true;
            QTimer::singleShot(0, FWindow, &QMainWindow::close);
        }
        return false;
    }

private:
    QMainWindow *FWindow;
    bool FDone = false;
};

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    TFirstPaint watcher(&window);
    application.installEventFilter(&watcher);
    window.show();
    return application.exec();
}
