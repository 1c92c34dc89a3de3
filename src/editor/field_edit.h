#pragma once
// The data editor's field controls: the panel that holds one field's parts
// (TDatFieldEdit), and their looks: the font description of a field's label,
// text colours (obsolete grey, the change mark) and the background of a
// control with a notice.

#include <QColor>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace editor {

// The panel of one field control ("Edit_<field>"): from left to right the
// caption (a right-aligned label, or the menu button in its place), the
// control and an optional browse button. A check box carries its caption
// itself: its box stands where the other panels' controls begin.
//
// The caption column has one width for every panel of a box column
// (`SetCaptionWidth`), so that the controls of a column line up; a panel
// tells the width its caption needs (`CaptionWidthNeeded`: the label's text,
// the menu button's bold caption, the check box's caption), which is never
// cut. A memo takes the width of its box and shows no label (its box carries
// the caption).
class TDatFieldEdit : public QWidget {
    Q_OBJECT
public:
    TDatFieldEdit(const QString &name, QWidget *parent = nullptr);

    // Puts the parts into the panel (any but the control may be nullptr); the
    // panel becomes their parent.
    void SetParts(QLabel *label, QToolButton *menuButton, QWidget *control, QToolButton *button);

    QLabel *EditLabel() const { return FLabel; }
    QToolButton *MenuButton() const { return FMenuButton; }
    QWidget *Control() const { return FControl; }
    QToolButton *Button() const { return FButton; }

    // With a menu button: the button when `visible`, the label when not;
    // without one the label stays.
    void MenuButtonVisible(bool visible);
    bool MenuButtonShown() const { return FMenuShown; }

    // The caption column's width this panel needs, in pixels.
    int CaptionWidthNeeded() const;
    // The caption column's width: the label's and the menu button's width, or
    // a check box's caption place.
    void SetCaptionWidth(int width);
    int CaptionWidth() const { return FCaptionWidth; }
    // The space between the caption and the control (half an average character).
    int Gap() const;

private:
    QHBoxLayout *FLayout = nullptr;
    QLabel *FLabel = nullptr;
    QToolButton *FMenuButton = nullptr;
    QWidget *FControl = nullptr;
    QToolButton *FButton = nullptr;
    bool FMenuShown = false;
    int FCaptionWidth = 0;
};

// The style and colour of a font description "name,size,styles,colour" (styles
// letters B, I, U, S; colour a name such as "clBlue" or "$00BBGGRR"); name and
// size are left to the widget's own font. An empty description changes nothing.
void ApplyFontStr(QWidget *widget, const QString &fontStr);
// The colour a font description names; invalid when it names none.
QColor FontStrColour(const QString &fontStr);
// The widget's text colour; an invalid colour goes back to the style's own.
void SetTextColour(QWidget *widget, const QColor &colour);
// The widget's background; an invalid colour goes back to the style's own.
void SetBackground(QWidget *widget, const QColor &colour);
// The widget's font one pixel smaller.
void ShrinkFontByOnePixel(QWidget *widget);

} // namespace editor
