/*
 * Shows the program's modal message boxes through one helper, Show, which turns the text's line
 * breaks into line feeds, forces plain text, beeps for warnings and errors and runs the box
 * modally. Each box's parent is the widget set by SetMessageOwner while it lives, else the active
 * window. The public boxes differ only in icon, caption, buttons and which button Enter and Escape
 * pick.
 */
#include "app/messages.h"

#include "core/program.h"
#include "core/text_format.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace app {

namespace {

// A guarded pointer turns null when its widget is destroyed, so Parent then falls back to the
// active window.
QPointer<QWidget> gOwner;

QWidget *Parent() {
    if (gOwner)
        return gOwner;
    return QApplication::activeWindow();
}

int Show(QMessageBox::Icon icon, const QString &caption, const QString &text, QMessageBox::StandardButtons buttons,
         QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton escapeButton,
         QWidget *parent = nullptr) {
    QMessageBox box(icon, caption, textformat::ToLineFeeds(text), buttons, parent ? parent : Parent());
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    // Plain text keeps markup-like characters in a message from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    if (icon == QMessageBox::Warning || icon == QMessageBox::Critical)
        QApplication::beep();
    return box.exec();
}

} // namespace

void SetMessageOwner(QWidget *owner) { gOwner = owner; }
QWidget *MessageOwner() { return gOwner; }

void InformationBox(const QString &text, const QString &caption) {
    Show(QMessageBox::Information, caption, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

void WarningBox(const QString &text, const QString &caption) {
    Show(QMessageBox::Warning, caption, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

bool QuestionBox(const QString &text, const QString &caption, bool yesIsDefault) {
    // Escape is No, so closing the box returns false.
    return Show(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                yesIsDefault ? QMessageBox::Yes : QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

TSaveChangesAnswer SaveChangesQuestion(QWidget *parent) {
    switch (Show(QMessageBox::Question, kConfirmationCaption, QStringLiteral("Save Changes?"),
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::Cancel,
                 parent)) {
    case QMessageBox::Yes: return TSaveChangesAnswer::scYes;
    case QMessageBox::No: return TSaveChangesAnswer::scNo;
    // Any other result, including closing the box through its Cancel escape button, counts as
    // Cancel.
    default: return TSaveChangesAnswer::scCancel;
    }
}

void ErrorReport(const QString &message) {
    Show(QMessageBox::Critical, program::ProductTitle(), message, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace app
