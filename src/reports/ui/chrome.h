#pragma once
// The report window: one HTML text shown in an embedded browser, with zoom,
// save, send by e-mail, print and PDF export. It lives in a sub-window of the
// main window's QMdiArea (or stands alone when no area is given).
//
// The page never leaves the report: a link to another address does nothing in
// the window, a link that asks for a new window and a mail link go to the
// user's own programs, and there is no context menu. The window keeps the HTML
// it was given, so Save and Send work even when the browser fails to show it.

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QAction;
class QFileDialog;
class QKeyEvent;
class QLabel;
class QMdiArea;
class QPrinter;
class QProcess;
class QWebEngineView;

namespace reports {

class TReportPage;

class TChrome : public QMainWindow {
    Q_OBJECT
public:
    explicit TChrome(QWidget *parent = nullptr);
    ~TChrome() override;

    // With a caption, the window of that caption (FindSelf) is reused; without
    // one, or when none is found, a new window is made in `area` (a top-level
    // window when `area` is null). The window is shown and loads `html`.
    static TChrome *Browse(QMdiArea *area, const QString &html, const QString &caption);
    // The last report window in `area` whose caption equals `caption`, letter case ignored.
    static TChrome *FindSelf(QMdiArea *area, const QString &caption);

    // Puts a new window into a sub-window of `area` (nothing without an area).
    void PlaceIn(QMdiArea *area);
    // Sets the caption (when not empty), shows the window and loads `html`.
    void Navigate(const QString &html, const QString &caption);
    // Keeps `html` as the window's text and shows it (Refresh).
    void LoadHTML(const QString &html);
    // Writes the text to a new private temporary file and loads it; with no
    // text, reloads the address the browser shows. Raises ERavError when the
    // temporary file cannot be written.
    void Refresh();
    // The text as UTF-8 with byte-order mark; raises EFileError.
    void SaveToHTML(const QString &fileName) const;
    // Writes the page as PDF on A4 portrait. The file is written when the
    // browser delivers the pages: PdfExported reports the end. A page that
    // is not shown (still loading, or the browser failed) raises ERavError.
    void ExportPdf(const QString &fileName);
    // Prints the shown page on `printer` (kept until PrintFinished).
    void Print(std::unique_ptr<QPrinter> printer);
    // Closes the window; afterwards CloseNotified asks the main window to go on closing.
    Q_INVOKABLE void CloseAndNotify();

    Q_INVOKABLE QString HTML() const { return FHTML; }
    // The address the browser shows; setting it loads that address.
    QUrl URL() const;
    void SetURL(const QUrl &url);
    // The temporary file of the load in progress; empty when none.
    QString TempFile() const { return FTempFile; }
    bool Loading() const { return FLoading; }
    // The page was shown completely by the last load.
    Q_INVOKABLE bool Shown() const { return FShown; }
    QWebEngineView *View() const { return FView; }
    QString StatusText() const;

    // The browser's zoom steps (factors); the zoom commands move between them.
    static const QList<double> &ZoomSteps();

    // How the window asks for a file name (true: accepted, the file in
    // dialog.selectedFiles()) and how it shows a warning. Tests replace them;
    // an empty function restores the dialog or message box.
    using TSaveDialogRunner = std::function<bool(QFileDialog &dialog)>;
    using TMessageShower = std::function<void(QWidget *window, const QString &text)>;
    static void SetSaveDialogRunner(TSaveDialogRunner runner);
    static void SetMessageShower(TMessageShower shower);

signals:
    // A load ended; `ok` false when the page could not be shown.
    void LoadFinished(bool ok);
    void PdfExported(const QString &fileName, bool ok);
    void PrintFinished(bool ok);
    // The window closed through CloseAndNotify.
    void CloseNotified();
    // The mail program was started (program and its arguments).
    void MailHandedOver(const QString &program, const QStringList &arguments);

protected:
    // Attachments of the mail about to be sent (the saved report first); set
    // `cancel` to send nothing.
    virtual void BeforeSendMail(QStringList &attachments, bool &cancel);
    virtual void AfterSave() {}
    // Sets up the proposed file name of the save dialog from the window caption.
    virtual void PrepareSaveDialog(QFileDialog &dialog);

    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateActions();
    // The enabled command whose key `event` is; null when none.
    QAction *ActionForKey(const QKeyEvent *event) const;
    QAction *NewAction(const char *name, const QString &caption, const QString &hint, const QString &icon,
                       const QList<QKeySequence> &keys);
    void SetStatus(const QString &text);
    void DeleteTempFile();
    void ShowWarning(const QString &text);
    bool RunSaveDialog(QFileDialog &dialog);
    // The save dialog and SaveToHTML; the chosen file, or empty when cancelled or failed.
    QString SaveWithDialog();
    void ZoomBy(int steps);

    void OnLoadStarted();
    void OnLoadFinished(bool ok);
    void OnRenderProcessTerminated(int status, int exitCode);

    void DoSave();
    void DoSend();
    void DoPrint();
    void DoExportPdf();

    QWebEngineView *FView = nullptr;
    TReportPage *FPage = nullptr;
    QLabel *FStatus = nullptr;
    std::unique_ptr<QPrinter> FPrinter;
    QPointer<QProcess> FMailProcess;

    QString FHTML;
    QString FTempFile;
    bool FLoading = false;
    bool FShown = false;
    bool FBrowserFailed = false;
    bool FNotifyMainForm = false;
    bool FClosing = false;
    // The last key press that ran a command (see event()).
    quint64 FLastKeyTime = 0;
    int FLastKey = 0;
    Qt::KeyboardModifiers FLastKeyModifiers;

public:
    QAction *aResetZoom = nullptr;
    QAction *aZoomIn = nullptr;
    QAction *aZoomOut = nullptr;
    QAction *aSave = nullptr;
    QAction *aSend = nullptr;
    QAction *aPrint = nullptr;
    QAction *aRefresh = nullptr;
    QAction *aExportPdf = nullptr;
};

// The window of the measurement sheet: every mail also carries the data file.
class TChromeMeasurements : public TChrome {
    Q_OBJECT
public:
    using TChrome::TChrome;
    QString AttachDxt;

protected:
    void BeforeSendMail(QStringList &attachments, bool &cancel) override;
};

// The proposal of the save dialog: `caption` with its extension (the text
// after the last ".") replaced by `extension` (".html"), or `extension`
// added when it has none; a "/" (no part of a file name here) becomes "-".
QString ProposedFileName(const QString &caption, const QString &extension);

// A new file in the user's private temporary folder of the report windows
// (a folder of mode 0700 under QDir::tempPath() + "/ZAN_RAVEditor/"), mode
// 0600, named by a fresh GUID in braces + ".html", holding `bytes`. Raises
// ERavError naming the folder or the file.
QString WritePrivateTempFile(const QByteArray &bytes);
// The private folder itself (made on first use).
QString PrivateTempFolder();

} // namespace reports
