#pragma once
// The message list window: a heading and a read-only list of lines (the
// validation messages, the differences of two data files), with a link that
// saves the lines to a text file and a Close button. Its kind picks the icon
// and the sound played when it is shown.

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace app {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

class TMemoForm : public QDialog {
    Q_OBJECT
public:
    explicit TMemoForm(QWidget *parent = nullptr);

    TMsgDlgType Kind() const { return FKind; }
    void SetKind(TMsgDlgType kind);
    QString Heading() const;
    void SetHeading(const QString &text);
    // The lines of the text area (a line holding carriage returns or line
    // feeds shows as several lines).
    QStringList Lines() const;
    void SetLines(const QStringList &lines);
    void SetText(const QString &text);

    // Writes the lines to `fileName` as UTF-8, one line each; raises EFileError.
    void SaveMessagesTo(const QString &fileName) const;
    // "Save Messages": the save dialog, then SaveMessagesTo.
    void SaveMessages();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TMsgDlgType FKind = TMsgDlgType::mtInformation;
    QLabel *FIcon;
    QLabel *FHeading;
    QPlainTextEdit *FText;
    QLabel *FSaveLink;
    QPushButton *FClose;
};

} // namespace app
