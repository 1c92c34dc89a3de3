#pragma once
// TDecimalLineEdit: the one-line edit of a field. It keeps the text last
// committed; typing changes only the control until it commits:
//   - Enter/Return, Tab (leaving the control) or any other loss of focus
//     commits: Committed(text) when the text differs from the last committed
//     one, and CommitRequested on Enter/Return in any case (the editor moves on);
//   - Escape puts the last committed text back and selects it;
//   - Undo (Ctrl+Z) while the text differs from the last committed one does
//     the same; otherwise the key is left to the window (its own undo).
// A value shown starts at its first character; a text longer than the
// control has it whole in the tooltip, above the hint. A number edit
// (`SetFitToText`) grows to show its whole value.
// For floating-point fields a typed "." or "," becomes the user's decimal
// separator. Characters the field does not accept are refused with a beep and
// not inserted; text pasted with the keyboard is filtered the same way.

#include "dataset/dataset_types.h"

#include <QLineEdit>

namespace editor {

class TDecimalLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDecimalLineEdit(QWidget *parent = nullptr);

    // "." and "," typed become the user's decimal separator.
    bool FloatField() const { return FFloat; }
    void SetFloatField(bool on) { FFloat = on; }
    // The characters accepted (the field's; an empty set accepts everything).
    void SetValidChars(const TColumnValidChars &chars) { FValidChars = chars; }
    bool Accepts(QChar c) const;

    // Shows a value: the text and the last committed text both become `text`;
    // its start is shown.
    void ShowText(const QString &text);

    // The tooltip's hint (the tooltip is the hint, or the whole text above it
    // while the text is wider than the control).
    void SetHint(const QString &hint);
    const QString &Hint() const { return FHint; }
    // The text is wider than its place in the control.
    bool TextCut() const;
    // The control's width that shows `text` whole (in bold type as well).
    int WidthFor(const QString &text) const;
    // With `on` the control is `baseWidth` wide, or wider for a value that needs it.
    void SetFitToText(bool on, int baseWidth);
    const QString &CommittedText() const { return FCommitted; }
    // Typing not committed yet.
    bool Uncommitted() const { return text() != FCommitted; }
    // Commits now (as leaving the control does).
    void Commit();
    // Puts the last committed text back.
    void Restore();

    // The separator typed "." and "," become: the user's (QLocale::system())
    // unless set; a null character goes back to the user's.
    QChar DecimalSeparator() const;
    void SetDecimalSeparator(QChar separator) { FSeparator = separator; }

signals:
    void Committed(const QString &text);
    // Enter or Return was pressed (after the commit).
    void CommitRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateToolTip();

    // The text with "." and "," made decimal separators; false when a character is refused.
    bool Filter(QString &text) const;

    QString FCommitted;
    TColumnValidChars FValidChars;
    QChar FSeparator;
    bool FFloat = false;
    QString FHint;
    bool FFit = false;
    int FBaseWidth = 0;
};

} // namespace editor
