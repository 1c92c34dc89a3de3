#pragma once
// Looks of the data editor's field controls: the font description of a
// field's label, text colours (obsolete grey, the change mark) and the
// background of a control with a notice.

#include <QColor>
#include <QString>

class QWidget;

namespace editor {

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
