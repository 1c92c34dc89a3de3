#pragma once
// The about window: the program, its version and what a support desk asks
// about the machine (computer and user, processor count, network address).
// The address is looked up in the background; the window shows at once and
// fills the last line in when the answer comes.

#include <QDialog>
#include <QString>
#include <QStringList>

class QHostInfo;
class QPushButton;
class QTextEdit;

namespace app {

class TfAboutBox : public QDialog {
    Q_OBJECT
public:
    // `hostName` is the name whose address the last line shows (the machine's
    // own name unless a test gives another).
    explicit TfAboutBox(QWidget *parent = nullptr);
    TfAboutBox(QWidget *parent, const QString &hostName);
    ~TfAboutBox() override;

    // The five lines as shown.
    QStringList Lines() const;
    // The address lookup has answered (or there was nothing to look up).
    bool AddressResolved() const { return FResolved; }

signals:
    void AddressLookedUp();

private:
    void Build(const QString &hostName);
    void ShowLines();
    void OnLookedUp(const QHostInfo &info);

    QStringList FLines;
    QTextEdit *FMemo = nullptr;
    QPushButton *FOk = nullptr;
    int FLookupId = -1;
    bool FResolved = false;
};

} // namespace app
