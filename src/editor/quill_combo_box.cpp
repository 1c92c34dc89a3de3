/*
 * A non-editable combo box that maps shown descriptions to stored codes. SetItems fills both
 * lists. ShowValue and ShowIndex either select an entry or append one temporary foreign entry for
 * an unmatched value, and StoredValue maps the current entry back. FForeignIndex marks that extra
 * entry; DropForeign removes it before a new value is shown and when another entry is chosen. User
 * choices reach OnActivated from the activated signal or from keyPressEvent and end in Committed,
 * while a read-only box reverts to FShownValue instead.
 */
#include "editor/quill_combo_box.h"

#include "editor/wheel_guard.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLocale>

namespace editor {

TQuillComboBox::TQuillComboBox(QWidget *parent) : QComboBox(parent) {
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumContentsLength(8);
    // the drop-down list is at least 125 design pixels wide
    view()->setMinimumWidth(125 * logicalDpiX() / 96);
    TWheelGuard::Install(this);
    connect(this, &QComboBox::activated, this, &TQuillComboBox::OnActivated);
}

void TQuillComboBox::SetItems(const QStringList &items, const QStringList &storedItems) {
    // Signals stay blocked while the list is rebuilt; clear() removed any foreign entry, so its
    // index is reset before the last shown value is looked up again in the new lists.
    const QSignalBlocker block(this);
    clear();
    FForeignIndex = -1;
    addItems(items);
    FStoredItems = storedItems;
    ShowValue(FShownValue);
}

QStringList TQuillComboBox::Items() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        if (i != FForeignIndex)
            out << itemText(i);
    return out;
}

int TQuillComboBox::IndexOfValue(const QString &fieldText) const {
    // A case-insensitive text match comes first, and the first equal item wins.
    for (int i = 0; i < FStoredItems.size(); ++i)
        if (FStoredItems[i].compare(fieldText, Qt::CaseInsensitive) == 0)
            return i;
    if (fieldText.trimmed().isEmpty() || FKind == TValueKind::Text)
        return -1;
    bool ok = false;
    // The field text is read in the user's locale and the items in C locale: a German "1,0" reads
    // as 1.0 and matches a stored "1".
    const double value = QLocale().toDouble(fieldText.trimmed(), &ok);
    if (!ok)
        return -1;
    int found = -1;
    for (int i = 0; i < FStoredItems.size(); ++i) {
        bool itemOk = false;
        const double item = QLocale::c().toDouble(FStoredItems[i].trimmed(), &itemOk);
        if (itemOk && item == value)
            found = i; // the last equal item counts
    }
    return found;
}

void TQuillComboBox::DropForeign() {
    if (FForeignIndex < 0)
        return;
    const QSignalBlocker block(this);
    removeItem(FForeignIndex);
    FForeignIndex = -1;
    FForeignValue.clear();
}

void TQuillComboBox::SelectIndex(int index) {
    const QSignalBlocker block(this);
    // An index past the shown entries, which is possible when StoredItems is longer than Items,
    // selects nothing.
    setCurrentIndex(index < count() ? index : -1);
}

void TQuillComboBox::ShowValue(const QString &fieldText) {
    FShownValue = fieldText;
    // Dropped first, so count() covers only the listed entries during the lookup.
    DropForeign();
    const int index = IndexOfValue(fieldText);
    if (index >= 0 && index < count()) {
        SelectIndex(index);
    } else if (!fieldText.isEmpty()) {
        const QSignalBlocker block(this);
        FForeignValue = fieldText;
        addItem(fieldText);
        // The foreign entry is always the last one.
        FForeignIndex = count() - 1;
        setCurrentIndex(FForeignIndex);
    } else {
        SelectIndex(-1);
    }
}

void TQuillComboBox::ShowIndex(int index, const QString &value) {
    // The foreign entry is not "listed": with 3 items plus a foreign one, count() is 4 and only
    // 0–2 count.
    const bool listed = index >= 0 && index < count() - (FForeignIndex >= 0 ? 1 : 0);
    // Keeps the stored code, so a later Escape shows the same entry again through ShowValue.
    FShownValue = listed && index < FStoredItems.size() ? FStoredItems[index] : value;
    DropForeign();
    if (listed) {
        SelectIndex(index);
    } else if (!value.isEmpty()) {
        const QSignalBlocker block(this);
        FForeignValue = value;
        addItem(value);
        FForeignIndex = count() - 1;
        setCurrentIndex(FForeignIndex);
    } else {
        SelectIndex(-1);
    }
}

TFieldValue TQuillComboBox::StoredValue() const {
    if (FForeignIndex >= 0 && currentIndex() == FForeignIndex)
        return TFieldValue::Text(FForeignValue);
    // Compared in upper case. With duplicate descriptions, the first non-foreign one gives the
    // stored value.
    const QString shown = currentIndex() >= 0 ? currentText().toUpper() : QString();
    if (shown.isEmpty())
        return {};
    for (int i = 0; i < count(); ++i) {
        if (i == FForeignIndex || itemText(i).toUpper() != shown)
            continue;
        // An entry past StoredItems stores nothing.
        if (i >= FStoredItems.size())
            return {};
        const QString &stored = FStoredItems[i];
        if (FKind == TValueKind::Float) {
            bool ok = false;
            const double value = QLocale::c().toDouble(stored.trimmed(), &ok);
            // A stored text that does not read as a number gives an empty value.
            return ok ? TFieldValue::Real(value) : TFieldValue();
        }
        return TFieldValue::Text(stored);
    }
    return {};
}

void TQuillComboBox::OnActivated(int index) {
    if (FReadOnly) {
        // Undoes the selection the user just made.
        ShowValue(FShownValue);
        return;
    }
    // Choosing the foreign entry again keeps it.
    if (index != FForeignIndex)
        DropForeign();
    // Tells keyPressEvent that this key's choice has already been announced.
    FActivated = true;
    emit Committed();
}

void TQuillComboBox::keyPressEvent(QKeyEvent *event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_Delete) {
        if (!FReadOnly && currentIndex() >= 0) {
            DropForeign();
            SelectIndex(-1);
            emit Committed();
        }
        event->accept();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        // Works even when read-only.
        ShowValue(FShownValue);
        event->accept();
        return;
    }
    // A typed letter would select an entry, so a read-only box refuses it here.
    if (FReadOnly && !event->text().isEmpty() && event->text().at(0).isPrint()) {
        QApplication::beep();
        event->accept();
        return;
    }
    const int before = currentIndex();
    FActivated = false;
    QComboBox::keyPressEvent(event); // arrows, Home/End and typed letters select an entry
    if (currentIndex() != before && !FActivated) // a selection the base class did not announce
        OnActivated(currentIndex());
}

} // namespace editor
