#pragma once
// TQuillComboBox: a drop-down list that shows descriptions while the field
// stores codes. `Items` are the texts shown, `StoredItems` the values stored,
// in the same order.
//
// Showing a value (ShowValue): the value is looked up in StoredItems without
// regard to case; when that fails and the field is numeric, the value read as
// a number in the user's locale is compared with each stored item read as a
// number with a decimal point, and the last equal item is taken (so "1.0" shows
// the description of "1"). A value found in neither way and not empty is shown
// as itself and kept until the user picks an entry; an empty value selects
// nothing.
//
// Writing (StoredValue): the first entry of Items equal to the shown text
// (compared in upper case) whose index exists in StoredItems gives the stored
// value, read as a number with a decimal point for floating-point fields; no
// entry gives an empty value. A value shown as itself is stored as it was.
//
// Editing: choosing an entry (mouse or keyboard) commits at once (Committed);
// Delete clears the value and commits; Escape shows the last value shown by
// ShowValue again. Typing selects the entry whose description starts with the
// typed letters. The mouse wheel never changes the value (TWheelGuard).

#include "core/field_value.h"

#include <QComboBox>
#include <QStringList>

namespace editor {

class TQuillComboBox : public QComboBox {
    Q_OBJECT
public:
    // How the field's values compare and are stored.
    enum class TValueKind { Text, Integer, Float };

    explicit TQuillComboBox(QWidget *parent = nullptr);

    // Items shown and values stored, same order (a shorter StoredItems leaves
    // the last items without a value: choosing them stores nothing).
    void SetItems(const QStringList &items, const QStringList &storedItems);
    QStringList Items() const;
    const QStringList &StoredItems() const { return FStoredItems; }
    TValueKind ValueKind() const { return FKind; }
    void SetValueKind(TValueKind kind) { FKind = kind; }
    // A read-only combo shows its value and refuses every change.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }

    // Shows the field's value as its text (the field's own text in the user's locale).
    void ShowValue(const QString &fieldText);
    // Shows entry `index`; with none (-1), `value` as itself (nothing when it is empty).
    void ShowIndex(int index, const QString &value);
    // The value to store for what is shown (see the top of this header).
    TFieldValue StoredValue() const;
    // The value shown is not in the list and is shown as itself.
    bool ShowsForeignValue() const { return FForeignIndex >= 0; }
    // The index in Items that ShowValue's lookup finds for a value (-1: none).
    int IndexOfValue(const QString &fieldText) const;

signals:
    // The user chose an entry or cleared the value: the field gets StoredValue().
    void Committed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SelectIndex(int index);
    void DropForeign();
    void OnActivated(int index);

    QStringList FStoredItems;
    QString FShownValue;     // the value ShowValue was given last
    QString FForeignValue;   // the value shown as itself
    int FForeignIndex = -1;  // its entry (the last one) while it is shown
    TValueKind FKind = TValueKind::Text;
    bool FReadOnly = false;
    bool FActivated = false; // a choice was announced during the key being handled
};

} // namespace editor
