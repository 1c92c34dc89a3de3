/*
 * A one-line edit that keeps field text apart from the committed value. FCommitted holds the text
 * last shown or committed; Commit emits Committed only when the text differs from it, and Restore
 * puts it back. Key handling routes Enter, Escape, Undo and Redo through that pair, and runs typed
 * and pasted characters through Filter before inserting them. The tooltip and, with fit-to-text
 * on, the fixed width are recomputed from the text through TextCut and WidthFor whenever the text,
 * hint or size changes.
 */
#include "editor/number_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace editor {

TDecimalLineEdit::TDecimalLineEdit(QWidget *parent) : QLineEdit(parent) {
    // textChanged fires for setText as well as for typing, so the tooltip follows both.
    connect(this, &QLineEdit::textChanged, this, [this] { UpdateToolTip(); });
}

QChar TDecimalLineEdit::DecimalSeparator() const {
    if (!FSeparator.isNull())
        return FSeparator;
    const QString separator = QLocale::system().decimalPoint();
    // An empty locale separator falls back to '.'.
    return separator.isEmpty() ? QLatin1Char('.') : separator.at(0);
}

bool TDecimalLineEdit::Accepts(QChar c) const {
    // A character past the set's size is refused unless the set is empty; with a 128-bit set, 'é'
    // (233) is refused.
    return FValidChars.none() || (c.unicode() < FValidChars.size() && FValidChars.test(c.unicode()));
}

bool TDecimalLineEdit::Filter(QString &text) const {
    const QChar separator = DecimalSeparator();
    // Each "." or "," is replaced in place before the check, so the separator itself must be
    // accepted. The loop stops at the first refused character, and callers then insert nothing.
    for (QChar &c : text) {
        if (FFloat && (c == QLatin1Char('.') || c == QLatin1Char(',')))
            c = separator;
        if (!Accepts(c))
            return false;
    }
    return true;
}

void TDecimalLineEdit::ShowText(const QString &text) {
    // Set before setText, so Uncommitted() is false as soon as the text is shown.
    FCommitted = text;
    setText(text);
    if (FFit)
        setFixedWidth(std::max(FBaseWidth, WidthFor(text)));
    setCursorPosition(0);   // the start of a long text
    UpdateToolTip();
}

void TDecimalLineEdit::SetHint(const QString &hint) {
    FHint = hint;
    UpdateToolTip();
}

int TDecimalLineEdit::WidthFor(const QString &text) const {
    QFont bold = font();
    bold.setBold(true);
    // The wider of the normal and bold runs, so the width still holds if the font turns bold.
    const int textWidth = std::max(fontMetrics().horizontalAdvance(text), QFontMetrics(bold).horizontalAdvance(text));
    // what QLineEdit keeps around its text: the margins, two pixels each side, the cursor
    const QMargins margins = textMargins() + contentsMargins();
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QSize contents(textWidth + margins.left() + margins.right() + 2 * 2 + 1, fontMetrics().height());
    // The style adds its frame around the contents size.
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, this).width();
}

bool TDecimalLineEdit::TextCut() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect place = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                            .marginsRemoved(textMargins());
    // The 2 px that QLineEdit keeps on each side are taken off the place.
    return fontMetrics().horizontalAdvance(text()) > place.width() - 2 * 2;
}

void TDecimalLineEdit::SetFitToText(bool on, int baseWidth) {
    FFit = on;
    FBaseWidth = baseWidth;
    setFixedWidth(on ? std::max(baseWidth, WidthFor(text())) : baseWidth);
}

void TDecimalLineEdit::UpdateToolTip() {
    // A cut text with hint "Max 10" gives "text\nMax 10"; an uncut text gives the hint alone,
    // which may be empty.
    const QString tip = TextCut() ? (FHint.isEmpty() ? text() : text() + QLatin1Char('\n') + FHint) : FHint;
    if (toolTip() != tip)
        setToolTip(tip);
}

void TDecimalLineEdit::resizeEvent(QResizeEvent *event) {
    QLineEdit::resizeEvent(event);
    UpdateToolTip();
}

void TDecimalLineEdit::Commit() {
    // Leaving an untouched control therefore emits nothing.
    if (text() == FCommitted)
        return;
    FCommitted = text();
    emit Committed(FCommitted);
}

void TDecimalLineEdit::Restore() {
    setText(FCommitted);
    selectAll();
}

bool TDecimalLineEdit::event(QEvent *event) {
    // Returning true in both cases keeps QLineEdit from claiming Undo/Redo for itself; accepting
    // makes the key arrive here as a KeyPress.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            // Undo here only while typing is uncommitted; otherwise the window's undo gets the key.
            if (Uncommitted())
                event->accept();
            else
                event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TDecimalLineEdit::keyPressEvent(QKeyEvent *event) {
    // QLineEdit's own undo history is not used: Undo jumps straight back to the committed text.
    if (event->matches(QKeySequence::Undo)) {
        if (Uncommitted())
            Restore();
        else
            event->ignore();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        event->ignore();
        return;
    }
    // A paste is inserted only when Filter accepts every character, and is refused whole with a
    // beep otherwise. The event is accepted in every case, so the base class never pastes.
    if (event->matches(QKeySequence::Paste)) {
        QString pasted = QApplication::clipboard()->text();
        if (!isReadOnly() && !pasted.isEmpty()) {
            if (Filter(pasted))
                insert(pasted);
            else
                QApplication::beep();
        }
        event->accept();
        return;
    }
    // AltGr (group switch) types characters as well
    const bool plain =
        (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier | Qt::GroupSwitchModifier)) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Commit runs first; CommitRequested follows even when the text was unchanged.
        Commit();
        emit CommitRequested();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (Uncommitted()) {
            Restore();
            event->accept();
        } else {
            // Ignored, so Escape reaches the parent, for example a dialog.
            event->ignore();
        }
        return;
    default:
        break;
    }
    QString typed = event->text();
    // Non-printable keys such as Backspace or arrows go to the base class below.
    if (plain && !typed.isEmpty() && typed.at(0).isPrint()) {
        if (isReadOnly()) {
            // The base class handles printable keys when read-only and does not insert them.
            QLineEdit::keyPressEvent(event);
            return;
        }
        if (!Filter(typed)) {
            QApplication::beep();
            event->accept();
            return;
        }
        // insert replaces any selection. In a float field whose separator is ".", a typed ","
        // arrives here as ".".
        insert(typed);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDecimalLineEdit::focusOutEvent(QFocusEvent *event) {
    // The base class runs first, then the commit.
    QLineEdit::focusOutEvent(event);
    // A popup (the context menu) takes the focus without leaving the control.
    if (event->reason() != Qt::PopupFocusReason)
        Commit();
}

} // namespace editor
