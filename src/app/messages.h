#pragma once
// The message boxes of the desktop program. Texts use carriage returns as line
// breaks (as the record's messages do); they are shown as line breaks.
//
// Every box is centred on the main window (SetMessageOwner) when there is one,
// else on the active window.

#include <QString>

class QWidget;

namespace app {

inline const QString kConfirmationCaption = QStringLiteral("Confirmation");
inline const QString kInformationCaption = QStringLiteral("Information");
inline const QString kWarningCaption = QStringLiteral("Warning!");

// The window the boxes are centred on (the main window sets itself).
void SetMessageOwner(QWidget *owner);
QWidget *MessageOwner();

// An information box: information icon, OK button.
void InformationBox(const QString &text, const QString &caption = kInformationCaption);
// A warning box: warning icon, OK button, warning sound.
void WarningBox(const QString &text, const QString &caption = kWarningCaption);
// A Yes/No question; true only for Yes (closing the box counts as No).
bool QuestionBox(const QString &text, const QString &caption = kConfirmationCaption, bool yesIsDefault = true);

enum class TSaveChangesAnswer { scYes, scNo, scCancel };
// "Save Changes?" with Yes, No and Cancel (closing the box is Cancel).
TSaveChangesAnswer SaveChangesQuestion(QWidget *parent = nullptr);

// The program's error report: an error box captioned with the program's
// title, the message as raised.
void ErrorReport(const QString &message);

} // namespace app
