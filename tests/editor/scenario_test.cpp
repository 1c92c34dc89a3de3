// The data editor driven as a user drives it, from a table of scenarios: every
// JSON file of tests/data/editor/ (or of the folder named by the environment
// variable RAV_EDITOR_SCENARIOS) is one test case. The runner makes a main
// window, opens the scenario's file through it, and carries out the steps on
// the real widgets, found by their objectName.
//
// Scenario file:
//   {"open": FILE, "files": [FILE...], "links": {NAME: TARGET}, "openError": TEXT,
//    "steps": [STEP...]}
//   - "open": the data file to open (.dxt, .dat, .OD); null or "" opens a new
//     document. "files" names further files the scenario needs. Paths are
//     relative to the scenario file. Before anything runs, the open file and
//     the further files are copied into a temporary folder (under their own
//     names), the document is opened from there, and every later path (saveAs,
//     files, noFiles) is relative to that folder: the repository is never
//     written. "links" makes symbolic links in that folder (a link into a
//     folder that does not exist is a file that cannot be written, even for
//     the superuser).
//   - "openError": the open must fail: no window opens, and the error box
//     names the file and contains TEXT (e.g. "Error loading data file").
//
// Steps (one key each, plus the options named):
//   {"page": "tsPropeller"}          select that tab (it must be a tab)
//   {"type": CONTROL, "text": T}     focus, select all, type T (empty: delete), Tab;
//                                    "then": K presses K instead of Tab ("Return",
//                                    "Escape"; "" for nothing: the typing stays
//                                    uncommitted in the control)
//   {"choose": CONTROL, "item": D}   pick the entry D from the combo's list by mouse
//   {"click": CONTROL}               mouse click in the middle of the control
//   {"key": CONTROL, "keys": K}      the key sequence K ("Delete", "Ctrl+PgUp")
//                                    pressed in the focused control
//   {"menu": MENUBUTTON, "item": E}  the entry E of the menu button's menu
//   {"undo": n}, {"redo": n}         the Undo / Redo command n times
//   {"save": true}                   the Save command
//   {"saveAs": FILE}                 the Save As command; the dialog answered with FILE
//   {"revert": true}                 the Revert command, its question answered Yes
//   {"close": "yes"|"no"|"cancel"}   close the window, "Save Changes?" answered
//                                    so (with "saveAs": FILE for the name a new
//                                    document asks for)
//   {"expect": {...}}                see below
// CONTROL is an objectName inside the document window ("Control_PRD",
// "MenuButton_TL", "tbCtrl"); a field panel's name "Edit<n>_<field>" stands
// for its control "Control<n>_<field>". A control is typed into, chosen from
// or clicked only while it is on the selected page, shown and enabled, as a
// user could. Any step may carry "answer": "yes"|"no"|"cancel" for a question
// the step brings up (default yes); boxes with OK alone are acknowledged. An
// error box (critical icon) fails the step unless the step says
// "error": TEXT, and then one must come up containing TEXT.
//
// Expectations (all optional):
//   "modified": bool        the document's modified state
//   "visible": [CONTROL]    shown whenever its page is shown
//   "hidden": [CONTROL]     not shown even when its page is
//   "enabled" / "disabled": [CONTROL]
//   "values": {FIELD: TEXT or null}
//                           the field's text as written in the document's data
//                           file on disk (the file it was last saved to): the
//                           value attribute of the field's FIELD element of the
//                           record, exactly as the record's writer puts it
//                           ("12.346", "1", "2025-04-12T00:00:00.000Z"); null
//                           when the element has no value or an empty one. The
//                           file must load as a data file (TZanDatRecord::LoadDat).
//   "files" / "noFiles": [FILE]   exist / do not exist in the temporary folder
//   "pages": [PAGE]         exactly these tabs, in this order
//   "currentPage": PAGE     the selected tab
//   "texts": {CONTROL: T}   what the control shows (edit, combo description,
//                           check box "1"/"0"/"", label)
//   "marked" / "unmarked": [CONTROL]
//                           the change mark: the control's text is bold, or
//                           the field's label (the check box's own caption, the
//                           menu button in the label's place) is bold or in a
//                           colour of its own (not its box's, not grey)
//   "positions": {CONTROL: [column, row]}
//                           where the control sits in its box as shown: the
//                           rank of its pair's left edge (its label's, or its
//                           own for a check box) among those, and of its top
//                           among the tops, of the box's shown controls
//                           (its page must be the selected one)
//   "focus": CONTROL        the control that has the keyboard focus
//   "messages": [TEXT]      boxes shown so far contained these texts
//   "closed": bool          the document's window is gone (or still open)
// A failed step fails the test naming the scenario file and the step index
// (0-based) and stops the scenario.

#include "app/main_window.h"
#include "app/settings.h"
#include "editor/dat_editor.h"
#include "editor/document_editor.h"
#include "record/dat_record.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>

#include <memory>
#include <optional>

namespace {

QString ScenarioFolder() {
    const QString dir = qEnvironmentVariable("RAV_EDITOR_SCENARIOS");
    return dir.isEmpty() ? QStringLiteral(RAV_TEST_DATA_DIR "/editor") : dir;
}

std::vector<std::string> ScenarioFiles() {
    std::vector<std::string> files;
    const QDir dir(ScenarioFolder());
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        files.push_back(info.absoluteFilePath().toStdString());
    return files;
}

void Pump(int ms) {
    QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    } while (!deadline.hasExpired());
}

bool WaitFor(const std::function<bool()> &done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

QString Plain(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

// What a control shows, as the expectation "texts" compares it.
QString ShownText(QWidget *w) {
    if (auto *check = qobject_cast<QCheckBox *>(w)) {
        switch (check->checkState()) {
        case Qt::Checked: return QStringLiteral("1");
        case Qt::Unchecked: return QStringLiteral("0");
        default: return QString();
        }
    }
    if (auto *date = qobject_cast<QDateEdit *>(w))
        return date->date() == date->minimumDate() ? QString() : date->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        return memo->toPlainText();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<QToolButton *>(w))
        return button->text();
    return QString();
}

// The value attributes of the record's own FIELD elements (INPUT/FIELD) of a
// data file; a field without value attribute maps to a null string.
std::optional<QHash<QString, QString>> FileFieldTexts(const QString &path, QString *error) {
    try {
        TZanDatRecord record;
        record.LoadDat(path);
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    QHash<QString, QString> texts;
    QXmlStreamReader xml(&file);
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // ZAN (1) / INPUT (2) / FIELD (3): the record's fields, not those of its tables
            if (depth == 3 && xml.name() == QLatin1String("FIELD")) {
                const auto attributes = xml.attributes();
                const QString name = attributes.value(QLatin1String("fieldname")).toString();
                texts.insert(name, attributes.hasAttribute(QLatin1String("value"))
                                       ? attributes.value(QLatin1String("value")).toString()
                                       : QString());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (xml.hasError()) {
        *error = xml.errorString();
        return std::nullopt;
    }
    return texts;
}

QString JsonText(const QJsonValue &v) {
    if (v.isString())
        return v.toString();
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}

class TScenarioRun {
public:
    explicit TScenarioRun(const QString &scenarioFile) : FScenarioFile(scenarioFile) {
        FTimer.setInterval(15);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { AnswerModal(); });
    }
    ~TScenarioRun() { TearDown(); }

    void Run();

private:
    // Failure of the step under way (empty: none so far).
    QString FFailure;
    void Fail(const QString &text) {
        if (FFailure.isEmpty())
            FFailure = text;
    }

    bool Load();
    bool Open();
    void Step(const QJsonObject &step);
    void StepActions(const QJsonObject &step);
    void Expect(const QJsonObject &expect);
    void TearDown();

    QString Path(const QString &relative) const {
        return QDir::isAbsolutePath(relative) ? relative : FDir.filePath(relative);
    }
    QWidget *Root() const;
    editor::TCustomDatEditor *Editor() const;
    QWidget *Find(const QString &name);
    QScrollArea *PageOf(QWidget *w) const;
    // The change mark of a control: its label's font, the check box's own, or the control's is bold.
    bool Marked(QWidget *w);
    // Column and row of a shown control in its box; nullopt (and a failure) when it cannot tell.
    std::optional<std::pair<int, int>> Position(QWidget *w, const QString &name);
    // The control is on the selected page, shown and enabled, so a user can use it.
    bool Usable(QWidget *w, const QString &name);
    QAction *Command(const char *name);
    void Trigger(const char *name);
    void AnswerModal();

    QString FScenarioFile;
    QJsonObject FScenario;
    QTemporaryDir FDir;
    std::unique_ptr<app::TRAVEditorMainForm> FForm;
    QPointer<QMdiSubWindow> FSub;
    QPointer<editor::TDocumentEditor> FDoc;
    QString FDocFile;             // the document's file, kept after the window closed

    // The answers for what the current step brings up.
    QString FAnswer = QStringLiteral("yes");
    QString FChooseFile;          // for a save dialog; empty: cancel it
    QStringList FMessages;        // every box shown: "caption: text"
    QStringList FDialogs;         // every file dialog: its title
    QStringList FErrors;          // error boxes of the current step
    QTimer FTimer;
    QPointer<QWidget> FAnswered;
};

bool TScenarioRun::Load() {
    QFile file(FScenarioFile);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("cannot read: ") + file.errorString());
        return false;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) {
        Fail(QStringLiteral("not a JSON object: ") + error.errorString());
        return false;
    }
    FScenario = doc.object();
    if (!FDir.isValid()) {
        Fail(QStringLiteral("no temporary folder"));
        return false;
    }
    const QDir scenarioDir = QFileInfo(FScenarioFile).absoluteDir();
    QStringList sources;
    const QJsonValue open = FScenario.value(QLatin1String("open"));
    if (open.isString() && !open.toString().isEmpty())
        sources << open.toString();
    for (const QJsonValue &v : FScenario.value(QLatin1String("files")).toArray())
        sources << v.toString();
    for (const QString &source : sources) {
        const QString from = scenarioDir.absoluteFilePath(source);
        const QString to = FDir.filePath(QFileInfo(source).fileName());
        QFile::remove(to);
        if (!QFile::copy(from, to)) {
            Fail(QStringLiteral("cannot copy %1 to the temporary folder").arg(from));
            return false;
        }
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    }
    const QJsonObject links = FScenario.value(QLatin1String("links")).toObject();
    for (auto it = links.begin(); it != links.end(); ++it)
        if (!QFile::link(it.value().toString(), FDir.filePath(it.key()))) {
            Fail(QStringLiteral("cannot make the link %1").arg(it.key()));
            return false;
        }
    return true;
}

QWidget *TScenarioRun::Root() const { return FSub ? FSub->widget() : nullptr; }

editor::TCustomDatEditor *TScenarioRun::Editor() const {
    QWidget *root = Root();
    if (!root)
        return nullptr;
    if (auto *e = qobject_cast<editor::TCustomDatEditor *>(root))
        return e;
    return root->findChild<editor::TCustomDatEditor *>();
}

QWidget *TScenarioRun::Find(const QString &name) {
    QWidget *root = Root();
    if (!root) {
        Fail(QStringLiteral("no document window"));
        return nullptr;
    }
    auto lookUp = [root](const QString &n) {
        QList<QWidget *> found = root->findChildren<QWidget *>(n);
        if (root->objectName() == n)
            found.prepend(root);
        return found;
    };
    // a field's panel ("Edit_<field>", "Edit1_<field>") stands for its control
    static const QRegularExpression panel(QStringLiteral("^Edit(\\d*)_(.+)$"));
    QList<QWidget *> found;
    if (const auto m = panel.match(name); m.hasMatch())
        found = lookUp(QStringLiteral("Control%1_%2").arg(m.captured(1), m.captured(2)));
    else
        found = lookUp(name);
    if (found.isEmpty()) {
        Fail(QStringLiteral("no control %1").arg(name));
        return nullptr;
    }
    if (found.size() > 1) {
        Fail(QStringLiteral("%1 controls named %2").arg(found.size()).arg(name));
        return nullptr;
    }
    return found.first();
}

QScrollArea *TScenarioRun::PageOf(QWidget *w) const {
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p); area && area->objectName().startsWith(QLatin1String("ts")))
            return area;
    return nullptr;
}

bool TScenarioRun::Marked(QWidget *w) {
    // a caption in a colour of its own (not its box's text colour, not the grey of an obsolete field)
    const auto coloured = [](const QWidget *caption, QPalette::ColorRole role) {
        const QColor own = caption->palette().color(role);
        const QWidget *box = caption->parentWidget();
        return box && own != box->palette().color(QPalette::WindowText) && own.hsvSaturation() > 0;
    };
    if (w->font().bold())
        return true;
    if (qobject_cast<QCheckBox *>(w))
        return coloured(w, QPalette::WindowText) || coloured(w, QPalette::ButtonText);
    static const QRegularExpression control(QStringLiteral("^Control(\\d*_.+)$"));
    const auto m = control.match(w->objectName());
    if (!m.hasMatch())
        return false;
    QWidget *root = Root();
    auto *label = root ? root->findChild<QLabel *>(QStringLiteral("Label") + m.captured(1)) : nullptr;
    auto *menu = root ? root->findChild<QToolButton *>(QStringLiteral("MenuButton") + m.captured(1)) : nullptr;
    return (label && (label->font().bold() || coloured(label, QPalette::WindowText))) ||
           (menu && menu->isVisibleTo(w->parentWidget()) && menu->font().bold());
}

std::optional<std::pair<int, int>> TScenarioRun::Position(QWidget *w, const QString &name) {
    QScrollArea *page = PageOf(w);
    auto *editor = Editor();
    if (!page || !editor || editor->Tabs()->currentWidget() != page) {
        Fail(QStringLiteral("%1: select its page before asking for positions").arg(name));
        return std::nullopt;
    }
    if (!w->isVisible()) {
        Fail(QStringLiteral("%1 is not shown").arg(name));
        return std::nullopt;
    }
    QWidget *box = w->parentWidget();
    for (QWidget *p = box; p && p != page; p = p->parentWidget())
        if (qobject_cast<QGroupBox *>(p)) {
            box = p;
            break;
        }
    std::vector<int> lefts, tops;
    const auto add = [](std::vector<int> &list, int v) {
        for (int x : list)
            if (std::abs(x - v) <= 2)
                return;
        list.push_back(v);
    };
    const auto rank = [](const std::vector<int> &list, int v) {
        int r = 0;
        for (int x : list)
            if (x < v - 2)
                ++r;
        return r;
    };
    // a pair starts at its label (or the menu button in its place); a check box carries its caption
    const auto pairAt = [box](QWidget *c) {
        QPoint at = c->mapTo(box, QPoint(0, 0));
        const QString suffix = c->objectName().mid(int(qstrlen("Control")));
        for (const QString &prefix : {QStringLiteral("Label"), QStringLiteral("MenuButton")})
            if (auto *caption = box->findChild<QWidget *>(prefix + suffix); caption && caption->isVisible())
                at.setX(std::min(at.x(), caption->mapTo(box, QPoint(0, 0)).x()));
        return at;
    };
    for (QWidget *c : box->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^Control\\d*_")))) {
        if (!c->isVisible())
            continue;
        const QPoint at = pairAt(c);
        add(lefts, at.x());
        add(tops, at.y());
    }
    const QPoint at = pairAt(w);
    return std::make_pair(rank(lefts, at.x()), rank(tops, at.y()));
}

bool TScenarioRun::Usable(QWidget *w, const QString &name) {
    if (!w)
        return false;
    if (QScrollArea *page = PageOf(w)) {
        auto *editor = Editor();
        if (editor && editor->Tabs()->currentWidget() != page) {
            Fail(QStringLiteral("%1 is on %2, which is not the selected page").arg(name, page->objectName()));
            return false;
        }
    }
    if (!w->isVisible()) {
        Fail(QStringLiteral("%1 is not shown").arg(name));
        return false;
    }
    if (!w->isEnabled()) {
        Fail(QStringLiteral("%1 is disabled").arg(name));
        return false;
    }
    return true;
}

QAction *TScenarioRun::Command(const char *name) {
    auto *action = FForm->findChild<QAction *>(QString::fromLatin1(name));
    if (!action)
        Fail(QStringLiteral("the main window has no command %1").arg(QLatin1String(name)));
    return action;
}

void TScenarioRun::Trigger(const char *name) {
    FForm->UpdateActions();
    QAction *action = Command(name);
    if (!action)
        return;
    if (!action->isEnabled()) {
        Fail(QStringLiteral("the command %1 is disabled").arg(QLatin1String(name)));
        return;
    }
    action->trigger();
    Pump(20);
}

// Answers the box or dialog that is up: questions as the step says, OK boxes
// acknowledged, a save dialog with the step's file (or cancelled).
void TScenarioRun::AnswerModal() {
    QWidget *w = QApplication::activeModalWidget();
    if (!w || !w->isVisible() || w == FAnswered)
        return;
    FAnswered = w;
    if (auto *box = qobject_cast<QMessageBox *>(w)) {
        FMessages << box->windowTitle() + QStringLiteral(": ") + box->text();
        if (box->icon() == QMessageBox::Critical)
            FErrors << box->text();
        QMessageBox::StandardButton button = QMessageBox::Ok;
        if (box->button(QMessageBox::Yes)) {
            if (FAnswer == QLatin1String("no"))
                button = QMessageBox::No;
            else if (FAnswer == QLatin1String("cancel"))
                button = box->button(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
            else
                button = QMessageBox::Yes;
        }
        if (QAbstractButton *b = box->button(button))
            QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
        return;
    }
    if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
        FDialogs << dialog->windowTitle();
        if (FChooseFile.isEmpty()) {
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            return;
        }
        for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>())
            view->clearSelection();
        dialog->selectFile(FChooseFile);
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(FChooseFile);
        FChooseFile.clear();   // a second dialog in the same step is cancelled
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return;
    }
    FMessages << QStringLiteral("unexpected window %1 \"%2\"")
                     .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
    if (auto *dialog = qobject_cast<QDialog *>(w))
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
}

bool TScenarioRun::Open() {
    FForm = std::make_unique<app::TRAVEditorMainForm>();
    FForm->resize(1280, 900);
    FForm->show();
    FForm->activateWindow();
    if (!QTest::qWaitForWindowExposed(FForm.get()))
        Fail(QStringLiteral("the main window is not shown"));
    Pump(10);
    const QJsonValue open = FScenario.value(QLatin1String("open"));
    const QString file = open.isString() && !open.toString().isEmpty()
                             ? FDir.filePath(QFileInfo(open.toString()).fileName())
                             : QString();
    const int before = FForm->MdiArea()->subWindowList().size();
    const int boxesBefore = FMessages.size();
    const bool opened = FForm->OpenDatReported(file);
    Pump(50);
    const QJsonValue openError = FScenario.value(QLatin1String("openError"));
    if (openError.isString()) {
        if (opened)
            Fail(QStringLiteral("the file opened; expected \"%1\"").arg(openError.toString()));
        if (FForm->MdiArea()->subWindowList().size() != before)
            Fail(QStringLiteral("a window opened for the file"));
        const QStringList shown = FMessages.mid(boxesBefore);
        const QString name = QFileInfo(file).fileName();
        bool named = false;
        for (const QString &m : shown)
            named = named || (m.contains(openError.toString()) && m.contains(name));
        if (!named)
            Fail(QStringLiteral("no box with \"%1\" naming %2; boxes: %3")
                     .arg(openError.toString(), name, shown.join(QStringLiteral(" | "))));
        return false;
    }
    if (!opened) {
        Fail(QStringLiteral("the file did not open: %1").arg(FMessages.join(QStringLiteral(" | "))));
        return false;
    }
    if (!WaitFor([&] { return FForm->MdiArea()->activeSubWindow() != nullptr; })) {
        Fail(QStringLiteral("no document window"));
        return false;
    }
    FSub = FForm->MdiArea()->activeSubWindow();
    FDoc = qobject_cast<editor::TDocumentEditor *>(FSub->widget());
    if (!FDoc) {
        Fail(QStringLiteral("the window is no document editor"));
        return false;
    }
    FSub->showMaximized();
    FDocFile = FDoc->DatFile();
    Pump(20);
    return true;
}

void TScenarioRun::Step(const QJsonObject &step) {
    FAnswer = step.value(QLatin1String("answer")).toString(QStringLiteral("yes"));
    FChooseFile.clear();
    FErrors.clear();
    StepActions(step);
    const QString error = step.value(QLatin1String("error")).toString();
    if (error.isEmpty() && !FErrors.isEmpty())
        Fail(QStringLiteral("error box: %1").arg(FErrors.join(QStringLiteral(" | "))));
    else if (!error.isEmpty() && !FErrors.join(QLatin1Char('\n')).contains(error))
        Fail(QStringLiteral("no error box said \"%1\"").arg(error));
}

void TScenarioRun::StepActions(const QJsonObject &step) {
    // back in the main window after a box or dialog, as the window manager does it
    if (FForm && QApplication::activeWindow() != FForm.get()) {
        FForm->activateWindow();
        WaitFor([&] { return QApplication::activeWindow() == FForm.get(); }, 1000);
    }
    auto *editor = Editor();
    if (!FDoc && !step.contains(QLatin1String("expect"))) {
        Fail(QStringLiteral("the document window is closed"));
        return;
    }
    if (step.contains(QLatin1String("page"))) {
        const QString name = step.value(QLatin1String("page")).toString();
        if (!editor) {
            Fail(QStringLiteral("no data editor"));
            return;
        }
        QTabWidget *tabs = editor->Tabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->objectName() == name) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                if (tabs->currentIndex() != i)
                    tabs->setCurrentIndex(i);   // a tab scrolled out of the strip
                Pump(10);
                return;
            }
        Fail(QStringLiteral("%1 is not a tab").arg(name));
    } else if (step.contains(QLatin1String("type"))) {
        const QString name = step.value(QLatin1String("type")).toString();
        QWidget *w = Find(name);
        if (!Usable(w, name))
            return;
        QWidget *target = w;
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
            target = spin->findChild<QLineEdit *>();
        else if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
            target = combo->lineEdit();
        w->setFocus(Qt::MouseFocusReason);
        Pump(5);
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        const QString text = step.value(QLatin1String("text")).toString();
        if (text.isEmpty())
            QTest::keyClick(target, Qt::Key_Delete);
        else
            QTest::keyClicks(target, text);
        const QKeySequence then =
            QKeySequence::fromString(step.value(QLatin1String("then")).toString(QStringLiteral("Tab")));
        for (int i = 0; i < then.count(); ++i)
            QTest::keyClick(target, then[i].key(), then[i].keyboardModifiers());
        Pump(20);
    } else if (step.contains(QLatin1String("choose"))) {
        const QString name = step.value(QLatin1String("choose")).toString();
        QWidget *w = Find(name);
        auto *combo = qobject_cast<QComboBox *>(w);
        if (w && !combo) {
            Fail(QStringLiteral("%1 is not a list").arg(name));
            return;
        }
        if (!Usable(w, name))
            return;
        const QString item = step.value(QLatin1String("item")).toString();
        const int index = combo->findText(item, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (index < 0) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            Fail(QStringLiteral("%1 has no entry \"%2\" (%3)").arg(name, item, items.join(QStringLiteral(", "))));
            return;
        }
        combo->setFocus(Qt::MouseFocusReason);
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        if (!WaitFor([&] { return view->isVisible(); }, 2000)) {
            Fail(QStringLiteral("the list of %1 did not open").arg(name));
            return;
        }
        const QModelIndex entry = view->model()->index(index, combo->modelColumn(), view->rootIndex());
        view->scrollTo(entry);
        Pump(10);
        const QPoint at = view->visualRect(entry).center();
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        WaitFor([&] { return !view->isVisible(); }, 2000);
        Pump(20);
        if (combo->currentIndex() != index)
            Fail(QStringLiteral("%1 shows \"%2\" after choosing \"%3\"").arg(name, combo->currentText(), item));
    } else if (step.contains(QLatin1String("click"))) {
        const QString name = step.value(QLatin1String("click")).toString();
        QWidget *w = Find(name);
        if (!Usable(w, name))
            return;
        w->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        Pump(20);
    } else if (step.contains(QLatin1String("key"))) {
        const QString name = step.value(QLatin1String("key")).toString();
        QWidget *w = Find(name);
        if (!Usable(w, name))
            return;
        const QKeySequence keys = QKeySequence::fromString(step.value(QLatin1String("keys")).toString());
        if (keys.isEmpty()) {
            Fail(QStringLiteral("no keys"));
            return;
        }
        w->setFocus(Qt::OtherFocusReason);
        Pump(5);
        for (int i = 0; i < keys.count(); ++i) {
            const QKeyCombination k = keys[i];
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k.key(),
                            k.keyboardModifiers());
        }
        Pump(20);
    } else if (step.contains(QLatin1String("menu"))) {
        const QString name = step.value(QLatin1String("menu")).toString();
        auto *button = qobject_cast<QToolButton *>(Find(name));
        if (!button) {
            Fail(QStringLiteral("%1 is no menu button").arg(name));
            return;
        }
        if (!Usable(button, name))
            return;
        const QString item = step.value(QLatin1String("item")).toString();
        QMenu *menu = button->menu();
        QAction *chosen = nullptr;
        QStringList entries;
        for (QAction *a : menu ? menu->actions() : QList<QAction *>{}) {
            entries << Plain(a->text());
            if (Plain(a->text()) == item)
                chosen = a;
        }
        if (!chosen) {
            Fail(QStringLiteral("%1 has no entry \"%2\" (%3)").arg(name, item, entries.join(QStringLiteral(", "))));
            return;
        }
        if (!chosen->isEnabled()) {
            Fail(QStringLiteral("the entry \"%1\" is disabled").arg(item));
            return;
        }
        QTimer::singleShot(50, menu, [menu, chosen] {
            chosen->trigger();
            menu->close();
        });
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        WaitFor([&] { return !menu->isVisible(); }, 2000);
        Pump(20);
    } else if (step.contains(QLatin1String("undo")) || step.contains(QLatin1String("redo"))) {
        const bool undo = step.contains(QLatin1String("undo"));
        const int n = step.value(QLatin1String(undo ? "undo" : "redo")).toInt(1);
        for (int i = 0; i < n && FFailure.isEmpty(); ++i)
            Trigger(undo ? "aUndo" : "aRedo");
    } else if (step.contains(QLatin1String("save"))) {
        FChooseFile = Path(step.value(QLatin1String("saveAs")).toString());
        if (!step.contains(QLatin1String("saveAs")))
            FChooseFile.clear();
        Trigger("aSave");
    } else if (step.contains(QLatin1String("saveAs")) && !step.contains(QLatin1String("close"))) {
        FChooseFile = Path(step.value(QLatin1String("saveAs")).toString());
        Trigger("aSaveAs");
    } else if (step.contains(QLatin1String("revert"))) {
        Trigger("aRevert");
    } else if (step.contains(QLatin1String("close"))) {
        FAnswer = step.value(QLatin1String("close")).toString();
        if (step.contains(QLatin1String("saveAs")))
            FChooseFile = Path(step.value(QLatin1String("saveAs")).toString());
        FSub->close();
        Pump(50);
    } else if (step.contains(QLatin1String("expect"))) {
        Expect(step.value(QLatin1String("expect")).toObject());
    } else {
        Fail(QStringLiteral("unknown step"));
    }
    if (FDoc)
        FDocFile = FDoc->DatFile();
}

void TScenarioRun::Expect(const QJsonObject &expect) {
    auto names = [&](const char *key) {
        QStringList list;
        for (const QJsonValue &v : expect.value(QLatin1String(key)).toArray())
            list << v.toString();
        return list;
    };
    if (expect.contains(QLatin1String("closed"))) {
        const bool closed = FSub.isNull() || !FSub->isVisible();
        if (closed != expect.value(QLatin1String("closed")).toBool())
            Fail(closed ? QStringLiteral("the window closed") : QStringLiteral("the window is still open"));
    }
    if (expect.contains(QLatin1String("modified"))) {
        if (!FDoc)
            Fail(QStringLiteral("no document to be modified"));
        else if (FDoc->Modified() != expect.value(QLatin1String("modified")).toBool())
            Fail(QStringLiteral("modified is %1").arg(FDoc->Modified() ? "true" : "false"));
    }
    for (const QString &name : names("visible"))
        if (QWidget *w = Find(name)) {
            QScrollArea *page = PageOf(w);
            if (!(page ? w->isVisibleTo(page) : w->isVisible()))
                Fail(QStringLiteral("%1 is hidden").arg(name));
        }
    for (const QString &name : names("hidden"))
        if (QWidget *w = Find(name)) {
            QScrollArea *page = PageOf(w);
            if (page ? w->isVisibleTo(page) : w->isVisible())
                Fail(QStringLiteral("%1 is shown").arg(name));
        }
    for (const QString &name : names("enabled"))
        if (QWidget *w = Find(name); w && !w->isEnabled())
            Fail(QStringLiteral("%1 is disabled").arg(name));
    for (const QString &name : names("disabled"))
        if (QWidget *w = Find(name); w && w->isEnabled())
            Fail(QStringLiteral("%1 is enabled").arg(name));
    if (expect.contains(QLatin1String("focus"))) {
        const QString name = expect.value(QLatin1String("focus")).toString();
        QWidget *w = Find(name);
        QWidget *focus = QApplication::focusWidget();
        if (w && !(focus == w || (focus && w->isAncestorOf(focus))))
            Fail(QStringLiteral("the focus is on %1, not on %2")
                     .arg(focus ? focus->objectName() : QStringLiteral("nothing"), name));
    }
    for (const QString &name : names("marked"))
        if (QWidget *w = Find(name); w && !Marked(w))
            Fail(QStringLiteral("%1 has no change mark").arg(name));
    for (const QString &name : names("unmarked"))
        if (QWidget *w = Find(name); w && Marked(w))
            Fail(QStringLiteral("%1 has the change mark").arg(name));
    const QJsonObject positions = expect.value(QLatin1String("positions")).toObject();
    for (auto it = positions.begin(); it != positions.end(); ++it) {
        QWidget *w = Find(it.key());
        if (!w)
            continue;
        const QJsonArray want = it.value().toArray();
        if (const auto at = Position(w, it.key());
            at && (at->first != want.at(0).toInt() || at->second != want.at(1).toInt()))
            Fail(QStringLiteral("%1 is at column %2, row %3; expected column %4, row %5")
                     .arg(it.key())
                     .arg(at->first)
                     .arg(at->second)
                     .arg(want.at(0).toInt())
                     .arg(want.at(1).toInt()));
    }
    const QJsonObject texts = expect.value(QLatin1String("texts")).toObject();
    for (auto it = texts.begin(); it != texts.end(); ++it)
        if (QWidget *w = Find(it.key()); w && ShownText(w) != it.value().toString())
            Fail(QStringLiteral("%1 shows \"%2\", expected \"%3\"").arg(it.key(), ShownText(w), it.value().toString()));
    if (expect.contains(QLatin1String("pages")) || expect.contains(QLatin1String("currentPage"))) {
        auto *editor = Editor();
        if (!editor) {
            Fail(QStringLiteral("no data editor"));
        } else {
            QStringList tabs;
            for (int i = 0; i < editor->Tabs()->count(); ++i)
                tabs << editor->Tabs()->widget(i)->objectName();
            if (expect.contains(QLatin1String("pages")) && tabs != names("pages"))
                Fail(QStringLiteral("the tabs are %1").arg(tabs.join(QStringLiteral(", "))));
            const QString current = editor->Tabs()->currentWidget() ? editor->Tabs()->currentWidget()->objectName()
                                                                     : QString();
            if (expect.contains(QLatin1String("currentPage")) &&
                current != expect.value(QLatin1String("currentPage")).toString())
                Fail(QStringLiteral("the selected tab is %1").arg(current));
        }
    }
    for (const QString &name : names("files"))
        if (!QFileInfo::exists(Path(name)))
            Fail(QStringLiteral("%1 does not exist").arg(name));
    for (const QString &name : names("noFiles"))
        if (QFileInfo::exists(Path(name)))
            Fail(QStringLiteral("%1 exists").arg(name));
    for (const QString &text : names("messages")) {
        bool seen = false;
        for (const QString &m : FMessages)
            seen = seen || m.contains(text);
        if (!seen)
            Fail(QStringLiteral("no box said \"%1\"; boxes: %2").arg(text, FMessages.join(QStringLiteral(" | "))));
    }
    const QJsonObject values = expect.value(QLatin1String("values")).toObject();
    if (!values.isEmpty()) {
        QString error;
        const auto fields = FileFieldTexts(FDocFile, &error);
        if (!fields) {
            Fail(QStringLiteral("%1 does not load: %2").arg(FDocFile, error));
            return;
        }
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (!fields->contains(it.key())) {
                Fail(QStringLiteral("%1 has no field %2").arg(QFileInfo(FDocFile).fileName(), it.key()));
                continue;
            }
            const QString inFile = fields->value(it.key());
            const bool wantNull = it.value().isNull();
            if (wantNull ? !inFile.isEmpty() : inFile != it.value().toString())
                Fail(QStringLiteral("%1 is \"%2\" in %3, expected %4")
                         .arg(it.key(), inFile.isNull() ? QStringLiteral("(none)") : inFile,
                              QFileInfo(FDocFile).fileName(), wantNull ? QStringLiteral("null") : JsonText(it.value())));
        }
    }
}

void TScenarioRun::Run() {
    FTimer.start();
    if (!Load()) {
        ADD_FAILURE() << FScenarioFile.toStdString() << ": " << FFailure.toStdString();
        return;
    }
    const bool opened = Open();
    if (!FFailure.isEmpty()) {
        ADD_FAILURE() << FScenarioFile.toStdString() << ": open: " << FFailure.toStdString();
        return;
    }
    if (!opened)
        return;   // the expected open failure
    const QJsonArray steps = FScenario.value(QLatin1String("steps")).toArray();
    for (int i = 0; i < steps.size(); ++i) {
        Step(steps[i].toObject());
        if (!FFailure.isEmpty()) {
            ADD_FAILURE() << FScenarioFile.toStdString() << ": step " << i << " "
                          << QJsonDocument(steps[i].toObject()).toJson(QJsonDocument::Compact).toStdString() << ": "
                          << FFailure.toStdString() << "\n  boxes: " << FMessages.join(QStringLiteral(" | ")).toStdString();
            return;
        }
    }
}

void TScenarioRun::TearDown() {
    if (!FForm)
        return;
    // whatever the scenario left: closed without saving
    FAnswer = QStringLiteral("no");
    FChooseFile.clear();
    for (QMdiSubWindow *sub : FForm->MdiArea()->subWindowList())
        sub->close();
    Pump(20);
    FForm->close();
    Pump(20);
    FTimer.stop();
    FForm.reset();
    Pump(10);
}

class EditorScenario : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        auto settings = app::OpenSettings();
        settings->clear();
        settings->sync();
    }
};

TEST_P(EditorScenario, Runs) {
    TScenarioRun run(QString::fromStdString(GetParam()));
    run.Run();
}

INSTANTIATE_TEST_SUITE_P(Scenarios, EditorScenario, ::testing::ValuesIn(ScenarioFiles()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string name = QFileInfo(QString::fromStdString(info.param)).completeBaseName().toStdString();
                             for (char &c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A folder without scenarios (a mistyped RAV_EDITOR_SCENARIOS) fails instead
// of passing with nothing run.
TEST(EditorScenarioFolder, HoldsScenarios) {
    EXPECT_FALSE(ScenarioFiles().empty()) << "no *.json in " << ScenarioFolder().toStdString();
}

} // namespace
