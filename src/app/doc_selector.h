#pragma once
// The document selector: one check-style button per open data-file window on a
// single row (DocSelector) inside a horizontal scroller (PgScroll) along the
// bottom of the main window. Buttons do not wrap; what does not fit is reached
// with the scroller's arrow buttons. Pressing a button presses it alone and
// brings its window to the front.

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>

class QButtonGroup;
class QHBoxLayout;
class QScrollArea;
class QToolButton;

namespace app {

// A row of widgets wider than its room, scrolled by two arrow buttons that show
// only while something is clipped.
class TPageScroller : public QWidget {
    Q_OBJECT
public:
    explicit TPageScroller(QWidget *content, QWidget *parent = nullptr);
    // Scrolls so that `child` (a widget of the content) is fully visible.
    void EnsureVisible(QWidget *child);
    void UpdateArrows();
    QToolButton *LeftArrow() const { return FLeft; }
    QToolButton *RightArrow() const { return FRight; }
    int ScrollPosition() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ScrollBy(int dx);

    QScrollArea *FArea;
    QToolButton *FLeft;
    QToolButton *FRight;
};

class TDocSelector : public QWidget {
    Q_OBJECT
public:
    explicit TDocSelector(QWidget *parent = nullptr);

    // A button for the window `key`; clicking it emits Activated(key).
    QToolButton *AddButton(QWidget *key);
    void RemoveButton(QWidget *key);
    QToolButton *Button(QWidget *key) const;
    int Count() const { return static_cast<int>(FButtons.size()); }
    // Sets caption, hint and the modified mark of `key`'s button.
    void SetTexts(QWidget *key, const QString &caption, const QString &hint, bool modified);
    // Presses `key`'s button alone (none for nullptr) and scrolls it into view.
    void Press(QWidget *key);
    void SetScroller(TPageScroller *scroller) { FScroller = scroller; }

signals:
    void Activated(QWidget *key);

private:
    QHBoxLayout *FLayout;
    QButtonGroup *FGroup;
    std::map<QWidget *, QToolButton *> FButtons;
    QPointer<TPageScroller> FScroller;
    QIcon FModifiedIcon;
    QIcon FSavedIcon;
};

} // namespace app
