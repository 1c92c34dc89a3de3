/*
 * Builds the message list dialog: an icon and a bold heading above a read-only text area, with a
 * "Save Messages" link and a default Close button below. SetHeading and SetText pass their text
 * through textformat::ToLineFeeds, so Lines can split the stored text on '\n' alone. SetKind
 * stores the kind and swaps the icon, and showEvent reads the same kind to beep for warnings and
 * errors before centring the dialog on its owner. Saving runs ChooseFile, then SaveMessagesTo, and
 * shows any ERavError in the error box.
 */
#include "app/memo_form.h"

#include "app/file_dialog.h"
#include "app/messages.h"
#include "core/errors.h"
#include "core/safe_write.h"
#include "core/text_format.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace app {

// When no parent is given, MessageOwner() becomes the parent, which showEvent then uses for
// centring.
TMemoForm::TMemoForm(QWidget *parent) : QDialog(parent ? parent : MessageOwner()) {
    setObjectName(QStringLiteral("MemoForm"));
    setWindowTitle(QStringLiteral("Message"));
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);
    resize(560, 400);

    FIcon = new QLabel(this);
    FIcon->setObjectName(QStringLiteral("MemoIcon"));
    FIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    FHeading = new QLabel(this);
    FHeading->setObjectName(QStringLiteral("MemoLabel"));
    FHeading->setWordWrap(true);
    QFont bold = FHeading->font();
    bold.setBold(true);
    FHeading->setFont(bold);
    FText = new QPlainTextEdit(this);
    FText->setObjectName(QStringLiteral("MemoText"));
    FText->setReadOnly(true);
    FText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    FSaveLink = new QLabel(QStringLiteral("<a href=\"save\">Save Messages</a>"), this);
    FSaveLink->setObjectName(QStringLiteral("SaveMessages"));
    FSaveLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(FSaveLink, &QLabel::linkActivated, this, [this]() { SaveMessages(); });
    FClose = new QPushButton(QStringLiteral("Close"), this);
    FClose->setObjectName(QStringLiteral("CloseButton"));
    FClose->setDefault(true);
    connect(FClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    top->addWidget(FIcon);
    top->addWidget(FHeading, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(FSaveLink);
    bottom->addStretch(1);
    bottom->addWidget(FClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FText, 1);
    layout->addLayout(bottom);
    // Sets the starting icon; it must come after FIcon is created, because SetKind draws on that
    // label.
    SetKind(TMsgDlgType::mtInformation);
}

void TMemoForm::SetKind(TMsgDlgType kind) {
    FKind = kind;
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
    switch (kind) {
    case TMsgDlgType::mtWarning: icon = QStyle::SP_MessageBoxWarning; break;
    case TMsgDlgType::mtError: icon = QStyle::SP_MessageBoxCritical; break;
    case TMsgDlgType::mtConfirmation: icon = QStyle::SP_MessageBoxQuestion; break;
    case TMsgDlgType::mtInformation: icon = QStyle::SP_MessageBoxInformation; break;
    // mtCustom clears and hides the icon label and returns before the pixmap code, so the heading
    // takes the whole top row.
    case TMsgDlgType::mtCustom: FIcon->clear(); FIcon->hide(); return;
    }
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    FIcon->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(size, size));
    FIcon->show();
}

QString TMemoForm::Heading() const { return FHeading->text(); }
void TMemoForm::SetHeading(const QString &text) { FHeading->setText(textformat::ToLineFeeds(text)); }

QStringList TMemoForm::Lines() const {
    const QString text = FText->toPlainText();
    // Empty text gives an empty list, not the single empty line that split would return; "a\nb"
    // gives two lines.
    return text.isEmpty() ? QStringList() : text.split('\n');
}

void TMemoForm::SetLines(const QStringList &lines) { SetText(lines.join('\n')); }

void TMemoForm::SetText(const QString &text) { FText->setPlainText(textformat::ToLineFeeds(text)); }

void TMemoForm::SaveMessagesTo(const QString &fileName) const {
    QString text = FText->toPlainText();
    // A final line feed is added only to non-empty text that lacks one, so an empty list writes an
    // empty file and the last line is never doubled.
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    safewrite::WriteFile(fileName, text.toUtf8());
}

void TMemoForm::SaveMessages() {
    const QString file = ChooseFile(this,
                                    {QStringLiteral("Save Messages to.."), QStringLiteral("Text Files (*.txt)"),
                                     QStringLiteral("txt"), true},
                                    QString());
    // An empty name from the dialog ends the save without writing anything.
    if (file.isEmpty())
        return;
    try {
        SaveMessagesTo(file);
    } catch (const ERavError &e) {
        ErrorReport(e.Message());
    }
}

void TMemoForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The beep happens on every show of a warning or error dialog, not only the first.
    if (FKind == TMsgDlgType::mtWarning || FKind == TMsgDlgType::mtError)
        QApplication::beep();
    if (parentWidget()) {
        // Centres on the owner's top-level frame; a dialog without a parent keeps the position Qt
        // chose.
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - rect().center());
    }
}

} // namespace app
