#pragma once
// TmyCheckBox: the check box of a field. An empty (null) value is shown
// partially checked; a click only ever makes it checked or unchecked, and
// Delete (without modifiers) clears it to empty again. The caption stands to
// the left of the box, right-aligned and word-wrapped, so that it ends next to
// the box like the right-aligned labels of the other fields.
//
// Values are texts: `ValueChecked` ("1" unless set) and `ValueUnchecked` ("0"
// unless set); "true"/"false" are read as checked/unchecked as well, for
// boolean fields.

#include "core/field_value.h"

#include <QCheckBox>

namespace editor {

class TmyCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TmyCheckBox(const QString &caption = QString(), QWidget *parent = nullptr);

    const QString &ValueChecked() const { return FValueChecked; }
    void SetValueChecked(const QString &value) { FValueChecked = value; }
    const QString &ValueUnchecked() const { return FValueUnchecked; }
    void SetValueUnchecked(const QString &value) { FValueUnchecked = value; }
    // A read-only box shows its value and refuses clicks and Delete.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }

    // Shows a value (its text; empty: partially checked; another text: unchecked).
    void ShowValue(const QString &text);
    // Checked value, unchecked value, or an empty value when partially checked.
    TFieldValue Value() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A click or Delete changed the value: the field gets Value().
    void Committed();

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QRect IndicatorRect() const;
    QRect CaptionRect() const;

    QString FValueChecked = QStringLiteral("1");
    QString FValueUnchecked = QStringLiteral("0");
    bool FReadOnly = false;
};

} // namespace editor
