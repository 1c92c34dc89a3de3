/*
 * Shows an about dialog whose five lines of text sit centred in a read-only, frameless memo above
 * an OK button. Build fills FLines, lays out the widgets, sizes the memo and then starts an
 * asynchronous host lookup. When the answer arrives, OnLookedUp rewrites the address line, marks
 * the dialog resolved, redraws through ShowLines and emits AddressLookedUp. The destructor cancels
 * a lookup still pending, which is tracked by FLookupId being at least zero.
 */
#include "app/about_box.h"

#include "core/program.h"

#include <QDialogButtonBox>
#include <QHostAddress>
#include <QHostInfo>
#include <QPushButton>
#include <QSysInfo>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>

namespace app {

namespace {

// Index of the "IP address " line, the fifth entry of FLines as Build creates it.
constexpr int kAddressLine = 4;

// Returns empty on a lookup error. Otherwise it prefers the first IPv4 address, falls back to the
// first address of any protocol, and returns empty when there is none.
QString AddressOf(const QHostInfo &info) {
    if (info.error() != QHostInfo::NoError)
        return QString();
    const QList<QHostAddress> addresses = info.addresses();
    for (const QHostAddress &a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    return addresses.isEmpty() ? QString() : addresses.first().toString();
}

} // namespace

// The local host name is cut to at most 255 characters before it is looked up.
TfAboutBox::TfAboutBox(QWidget *parent) : QDialog(parent) { Build(QHostInfo::localHostName().left(255)); }

TfAboutBox::TfAboutBox(QWidget *parent, const QString &hostName) : QDialog(parent) { Build(hostName); }

TfAboutBox::~TfAboutBox() {
    if (FLookupId >= 0)
        QHostInfo::abortHostLookup(FLookupId);
}

void TfAboutBox::Build(const QString &hostName) {
    setObjectName(QStringLiteral("fAboutBox"));
    setWindowTitle(program::ProductTitle());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // fresh facts about the machine; the user does not change while the program runs
    QString computer = QSysInfo::machineHostName();
    if (computer.isEmpty())
        computer = QStringLiteral("?");
    // "?" stands in for an empty user name, as it does for an empty computer name above.
    const QString user = program::SysInfo().UserName.isEmpty() ? QStringLiteral("?") : program::SysInfo().UserName;
    FLines = {program::ProductTitle(),
              QStringLiteral("Version ") + program::ProgramVersion(),
              QStringLiteral("%1 (%2)").arg(computer, user),
              QString::number(QThread::idealThreadCount()) + QStringLiteral(" CPU cores"),
              QStringLiteral("IP address ")};

    FMemo = new QTextEdit(this);
    FMemo->setObjectName(QStringLiteral("Memo"));
    FMemo->setReadOnly(true);
    FMemo->setFrameShape(QFrame::NoFrame);
    FMemo->setFocusPolicy(Qt::NoFocus);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = FMemo->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    pal.setColor(QPalette::Text, QColor(0, 0, 128));   // navy
    FMemo->setPalette(pal);
    QFont font = FMemo->font();
    font.setPointSizeF(font.pointSizeF() * 1.35);
    FMemo->setFont(font);

    FOk = new QPushButton(QStringLiteral("OK"), this);
    FOk->setObjectName(QStringLiteral("OKButton"));
    FOk->setDefault(true);
    FOk->setAutoDefault(true);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FMemo, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOk);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    ShowLines();
    const QFontMetrics fm(font);
    // The width is at least that of the longest possible IPv4 line, so the memo needs no resize
    // when the address fills in. Height is one line more than the line count, plus 16 pixels.
    int width = fm.horizontalAdvance(QStringLiteral("IP address 255.255.255.255"));
    for (const QString &line : std::as_const(FLines))
        width = std::max(width, fm.horizontalAdvance(line));
    FMemo->setMinimumSize(width + 48, fm.lineSpacing() * (static_cast<int>(FLines.size()) + 1) + 16);
    FOk->setFocus();

    // With nothing to look up, the dialog counts as resolved at once and the address line stays
    // "IP address " with no address after it.
    if (hostName.isEmpty()) {
        FResolved = true;
        return;
    }
    // The returned id lets the destructor abort the lookup. Because this dialog is the context
    // object, the answer is delivered to OnLookedUp.
    FLookupId = QHostInfo::lookupHost(hostName, this, &TfAboutBox::OnLookedUp);
}

void TfAboutBox::ShowLines() {
    FMemo->setPlainText(FLines.join('\n'));
    QTextCursor cursor(FMemo->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);
}

// The id is cleared first so the destructor does not try to abort a lookup that has already
// answered.
void TfAboutBox::OnLookedUp(const QHostInfo &info) {
    FLookupId = -1;
    FLines[kAddressLine] = QStringLiteral("IP address ") + AddressOf(info);
    FResolved = true;
    ShowLines();
    emit AddressLookedUp();
}

QStringList TfAboutBox::Lines() const { return FLines; }

} // namespace app
