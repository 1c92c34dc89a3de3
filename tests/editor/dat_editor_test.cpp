// The data editor's pages compared with the editor plan, control by control:
// the window is built offscreen for example records (and for records turned
// into super yacht and multihull certificates) and every field control, found
// by its objectName, must have the plan's kind, label, text, visibility,
// enabled state, menu button and grid position.

#include "editor/dat_editor.h"

#include "core/text_format.h"
#include "editor/field_edit.h"
#include "editor/my_check_box.h"
#include "editor/number_edit.h"
#include "editor/quill_combo_box.h"
#include "editor/wheel_guard.h"
#include "record/dat_record.h"

#include "../qt_printers.h"
#include "plan_checks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>

#include <algorithm>
#include <map>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace editor;
using namespace editortest;

namespace {

struct TEditorCase {
    const char *File;
    const char *Override;     // certificate type set before the window is made; nullptr keeps the file's
    const char *PageShown;    // a page that must be a tab; nullptr for none
    const char *PageHidden;   // a page that must not be a tab; nullptr for none
};

void PrintTo(const TEditorCase &c, std::ostream *os) {
    *os << c.File << (c.Override ? std::string(" as ") + c.Override : std::string());
}

const TEditorCase kCases[] = {
    {"Aurora.dxt", nullptr, "tsGeneral", nullptr},
    {"Osprey_2019.dxt", nullptr, "tsGeneral", nullptr},
    {"Kittiwake.dxt", nullptr, "tsGeneral", nullptr},
    {"Aurora.dxt", "SYIN", "tsSYRA", "tsMultihull"},
    {"Aurora.dxt", "MUIN", "tsMultihull", "tsSYRA"},
    {"Aurora.dxt", "ORC", nullptr, "tsSYRA"},
};

class DatEditorPages : public ::testing::TestWithParam<TEditorCase> {};

TEST_P(DatEditorPages, WindowShowsThePlanControlByControl) {
    const TEditorCase &param = GetParam();
    TZanDatRecord record;
    record.LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/") + QLatin1String(param.File));
    if (param.Override)
        record.Field_Override->SetAsString(QLatin1String(param.Override));

    TCustomDatEditor window(record);
    window.resize(1200, 800);
    window.show();
    const form::TEditorPlan &plan = window.Plan();

    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tbCtrl"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->usesScrollButtons());

    // The tabs are the plan's shown pages in plan order, with the plan's captions.
    QStringList expectedTabs, expectedCaptions;
    for (const form::TPlanPage &p : plan.Pages)
        if (p.Visible) {
            expectedTabs << p.Name;
            expectedCaptions << p.Caption;
        }
    ASSERT_EQ(plan.Pages.size(), 9u);
    EXPECT_EQ(TabNames(tabs), expectedTabs);
    for (int i = 0; i < tabs->count() && i < expectedCaptions.size(); ++i)
        EXPECT_EQ(tabs->tabText(i), expectedCaptions[i]);
    if (param.PageShown) {
        EXPECT_TRUE(TabNames(tabs).contains(QLatin1String(param.PageShown))) << param.PageShown;
    }
    if (param.PageHidden) {
        EXPECT_FALSE(TabNames(tabs).contains(QLatin1String(param.PageHidden))) << param.PageHidden;
    }

    const int checked = ExpectWindowShowsPlan(window, record);
    EXPECT_GT(checked, 100);   // the example records make every page's controls

    // a super yacht's empty sail areas show their defaults in italics
    if (param.Override && QLatin1String(param.Override) == QLatin1String("SYIN")) {
        int italic = 0;
        for (const form::TPlanPage &page : plan.Pages)
            for (const form::TPlanBox &box : page.Boxes)
                for (const form::TPlanControl &c : box.Controls)
                    italic += c.Italic ? 1 : 0;
        EXPECT_GT(italic, 0);
    }

    // Rows as shown: controls of one row stand at one height and the rows of a
    // box follow at one pitch, an empty row (a gap) keeping its place.
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        const form::TPlanPage *page = plan.FindPage(tabs->widget(i)->objectName());
        ASSERT_NE(page, nullptr);
        for (const form::TPlanBox &box : page->Boxes) {
            if (!box.Visible)
                continue;
            std::map<int, int> rowCenter;   // row -> vertical centre in the box
            bool uniform = true;
            for (const form::TPlanControl &c : box.Controls) {
                if (c.IsGap || !c.Visible)
                    continue;
                if (c.Kind == form::TControlKind::ckMemo)
                    uniform = false;   // a memo is several lines high
                auto *w = tabs->widget(i)->findChild<QWidget *>(c.ControlName);
                ASSERT_NE(w, nullptr);
                const int y = w->mapTo(tabs->widget(i), w->rect().center()).y();
                const auto [it, added] = rowCenter.emplace(c.Row, y);
                if (!added) {
                    EXPECT_NEAR(it->second, y, 2) << c.ControlName.toStdString() << " row " << c.Row;
                }
            }
            if (!uniform || rowCenter.size() < 2)
                continue;
            const auto first = *rowCenter.begin();
            const auto last = *rowCenter.rbegin();
            const double pitch = double(last.second - first.second) / (last.first - first.first);
            for (const auto &[row, y] : rowCenter)
                EXPECT_NEAR(y, first.second + (row - first.first) * pitch, 3)
                    << page->Name.toStdString() << " / " << box.Caption.toStdString() << " row " << row;
        }
    }

    // Optionally look at the pages: RAV_EDITOR_GRAB_DIR=DIR writes one PNG per tab.
    const QString grabDir = qEnvironmentVariable("RAV_EDITOR_GRAB_DIR");
    if (!grabDir.isEmpty()) {
        QDir().mkpath(grabDir);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            window.grab().save(grabDir + QLatin1Char('/') + QString::fromLatin1(param.File).section('.', 0, 0) + '-' +
                               (param.Override ? QLatin1String(param.Override) + '-' : QString()) +
                               tabs->widget(i)->objectName() + QStringLiteral(".png"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, DatEditorPages, ::testing::ValuesIn(kCases));

// Refresh follows a changed record: a page the certificate type brings is
// shown and goes again, and the value a control shows follows the record.
TEST(DatEditorRefresh, PagesAndValuesFollowTheRecord) {
    TZanDatRecord record;
    record.LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/Aurora.dxt"));
    TCustomDatEditor window(record);
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tbCtrl"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(window.PageWidget(QStringLiteral("tsGeneral")));
    const QString original = record.Field_Override->AsString();
    ASSERT_FALSE(TabNames(tabs).contains(QStringLiteral("tsMultihull")));

    record.Field_Override->SetAsString(QStringLiteral("MUCL"));
    window.LoadRow();
    EXPECT_TRUE(TabNames(tabs).contains(QStringLiteral("tsMultihull")));
    EXPECT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("tsGeneral"));   // the page shown stays

    record.Field_Override->SetAsString(original);
    window.LoadRow();
    EXPECT_FALSE(TabNames(tabs).contains(QStringLiteral("tsMultihull")));

    const form::TPlanControl *yacht = window.Plan().Find(QStringLiteral("YachtName"));
    ASSERT_NE(yacht, nullptr);
    record.FindDatField("YachtName")->SetAsString(QStringLiteral("Renamed"));
    window.LoadRow();
    auto *edit = window.findChild<TDecimalLineEdit *>(yacht->ControlName);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Renamed"));
}

// The change mark: a field whose row value differs from the accepted row has
// a green caption and bold text, and loses both when changed back.
TEST(DatEditorRefresh, ChangeMarkFollowsTheAcceptedRow) {
    TZanDatRecord record;
    record.LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/Aurora.dxt"));
    TCustomDatEditor window(record);
    window.show();

    const form::TPlanControl *yacht = window.Plan().Find(QStringLiteral("YachtName"));
    ASSERT_NE(yacht, nullptr);
    auto *label = window.findChild<QLabel *>(yacht->LabelName);
    auto *edit = window.findChild<TDecimalLineEdit *>(yacht->ControlName);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(edit, nullptr);
    const QColor plain = label->palette().color(QPalette::WindowText);
    EXPECT_FALSE(edit->font().bold());

    const QString original = edit->text();
    edit->setText(QStringLiteral("Renamed"));
    edit->Commit();
    EXPECT_TRUE(window.Plan().Find(QStringLiteral("YachtName"))->Changed);
    EXPECT_TRUE(edit->font().bold());
    EXPECT_NE(label->palette().color(QPalette::WindowText), plain);
    EXPECT_TRUE(window.RowModified());

    edit->setText(original);
    edit->Commit();
    EXPECT_FALSE(edit->font().bold());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), plain);
    EXPECT_FALSE(window.RowModified());
}

// Ctrl+PageDown and Ctrl+PageUp, pressed in a field control, move through the
// tabs and wrap around at either end.
TEST(DatEditorKeys, CtrlPageKeysWrapAroundTheTabs) {
    TZanDatRecord record;
    record.LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/Aurora.dxt"));
    TCustomDatEditor window(record);
    window.show();
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tbCtrl"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_GT(tabs->count(), 2);
    auto pressIn = [&](int key) {
        // the key goes to a control of the page shown, as the user's typing would
        QWidget *page = tabs->currentWidget();
        QWidget *target = page->findChild<TDecimalLineEdit *>();
        if (!target)
            target = page;
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(target, &press);
    };
    tabs->setCurrentIndex(0);
    pressIn(Qt::Key_PageUp);
    EXPECT_EQ(tabs->currentIndex(), tabs->count() - 1);
    pressIn(Qt::Key_PageDown);
    EXPECT_EQ(tabs->currentIndex(), 0);
    pressIn(Qt::Key_PageDown);
    EXPECT_EQ(tabs->currentIndex(), 1);
    pressIn(Qt::Key_PageUp);
    EXPECT_EQ(tabs->currentIndex(), 0);

    // a date edit steps its value with PageUp: with Ctrl the tab changes and the date stays
    auto *date = tabs->currentWidget()->findChild<QDateEdit *>();
    ASSERT_NE(date, nullptr);
    const QDate before = date->date();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageUp, Qt::ControlModifier);
    QApplication::sendEvent(date, &press);
    EXPECT_EQ(tabs->currentIndex(), tabs->count() - 1);
    EXPECT_EQ(date->date(), before);
}

// Values that move, hide and re-caption controls: after each change and
// Refresh the window again shows the plan control by control (propeller boxes
// re-laid out, installation boxes and the strut caption following PI).
TEST(DatEditorRefresh, WindowFollowsPropellerAndInstallation) {
    TZanDatRecord record;
    record.LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/Aurora.dxt"));
    TCustomDatEditor window(record);
    window.resize(1200, 800);
    window.show();
    struct TStep {
        const char *Propeller;
        const char *Installation;
    };
    const TStep steps[] = {{"0", "1"}, {"9", "1"}, {"2", "2"}, {"3", "1"}, {"10", "3"}, {"", ""}, {"1", "2"}};
    for (const TStep &step : steps) {
        SCOPED_TRACE(std::string("Propeller ") + step.Propeller + ", PI " + step.Installation);
        for (const auto &[name, value] : {std::pair{"Propeller", step.Propeller}, std::pair{"PI", step.Installation}}) {
            TZanDatField *field = record.FindDatField(name);
            ASSERT_NE(field, nullptr) << name;
            if (*value)
                field->SetAsString(QLatin1String(value));
            else
                field->Clear();   // empty: no propeller
        }
        window.LoadRow();
        EXPECT_GT(ExpectWindowShowsPlan(window, record), 100);
    }

    // strut dimensions of no standard drive: the strut box's caption loses the drive's name
    const form::TPlanBox *strut = nullptr;
    for (const form::TPlanBox &b : window.Plan().FindPage(QStringLiteral("tsPropeller"))->Boxes)
        if (b.Installation == 2)
            strut = &b;
    ASSERT_NE(strut, nullptr);
    const QString before = strut->Caption;
    TZanDatField *st1 = record.FindDatField("sdST1");
    ASSERT_NE(st1, nullptr);
    st1->SetAsFloat(0.999);
    window.LoadRow();
    EXPECT_NE(strut->Caption, before);
    EXPECT_GT(ExpectWindowShowsPlan(window, record), 100);
}

// ------------------------------------------------------------------ arrangement

// The editor of an example record, at its preferred size, one page shown at a time.
class DatEditorLayout : public ::testing::Test {
protected:
    void Open(const char *file, const char *override = nullptr) {
        Record.LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/") + QLatin1String(file));
        if (override)
            Record.Field_Override->SetAsString(QLatin1String(override));
        Window = std::make_unique<TCustomDatEditor>(Record);
        Window->resize(Window->PreferredSize());
        Window->show();
        QCoreApplication::processEvents();
    }
    QScrollArea *Show(const char *page) {
        QScrollArea *area = Window->PageWidget(QLatin1String(page));
        EXPECT_NE(area, nullptr) << page;
        if (!area)
            return nullptr;
        EXPECT_GE(Window->Tabs()->indexOf(area), 0) << page << " is not a tab";
        Window->Tabs()->setCurrentWidget(area);
        QCoreApplication::processEvents();
        return area;
    }
    QGroupBox *Box(QScrollArea *area, const char *caption) const {
        for (QGroupBox *g : area->findChildren<QGroupBox *>())
            if (g->title() == QLatin1String(caption))
                return g;
        ADD_FAILURE() << "no box " << caption;
        return nullptr;
    }
    // A box's place on its page (empty when it is not shown).
    QRect At(QScrollArea *area, const char *caption) const {
        QGroupBox *g = Box(area, caption);
        if (!g || !g->isVisibleTo(area))
            return {};
        return QRect(g->mapTo(area->widget(), QPoint(0, 0)), g->size());
    }
    int Scaled(int pixels) const { return pixels * Window->logicalDpiX() / 96; }

    TZanDatRecord Record;
    std::unique_ptr<TCustomDatEditor> Window;
};

// General: Certificate at the left, Owner, Yacht and Hull at its top and of
// one height, the rig measurements below them from the Certificate's left to
// the Yacht's right, the rig details and the mizzen rig below at one width,
// the foretriangles below Hull right of the rig measurements; Address and
// Comments inside Owner. The window's preferred size shows the page whole
// and follows the mizzen box.
TEST_F(DatEditorLayout, GeneralPageArrangement) {
    Open("Aurora.dxt");
    QScrollArea *page = Show("tsGeneral");
    ASSERT_NE(page, nullptr);
    const QRect cert = At(page, "Certificate"), owner = At(page, "Owner"), yacht = At(page, "Yacht"),
                hull = At(page, "Hull"), rig = At(page, "Rig measurements"), details = At(page, "Rig details"),
                ft = At(page, "Flying headsail foretriangles");
    for (const QRect &r : {cert, owner, yacht, hull, rig, details, ft})
        ASSERT_FALSE(r.isEmpty());
    // in a row at the Certificate's top, in this order
    EXPECT_EQ(owner.top(), cert.top());
    EXPECT_EQ(yacht.top(), cert.top());
    EXPECT_EQ(hull.top(), cert.top());
    EXPECT_GT(owner.left(), cert.right());
    EXPECT_GT(yacht.left(), owner.right());
    EXPECT_GT(hull.left(), yacht.right());
    // Owner, Yacht and Hull as high as the tallest of them
    EXPECT_EQ(yacht.height(), owner.height());
    EXPECT_EQ(hull.height(), owner.height());
    for (const char *caption : {"Owner", "Yacht", "Hull"})
        EXPECT_GE(owner.height(), Box(page, caption)->sizeHint().height()) << caption;
    // below them, spanning from the Certificate's left to the Yacht's right
    EXPECT_GT(rig.top(), std::max({cert.bottom(), owner.bottom(), yacht.bottom(), hull.bottom()}));
    EXPECT_EQ(rig.left(), cert.left());
    EXPECT_EQ(rig.right(), yacht.right());
    EXPECT_GT(details.top(), rig.bottom());
    EXPECT_EQ(details.left(), cert.left());
    // the foretriangles below Hull, right of the rig measurements
    EXPECT_GT(ft.top(), hull.bottom());
    EXPECT_EQ(ft.left(), hull.left());
    EXPECT_GT(ft.left(), rig.right());
    // Address above Comments, both inside Owner and their memos as wide as the box lets them
    QGroupBox *address = Box(page, "Address");
    QGroupBox *comments = Box(page, "Comments");
    ASSERT_TRUE(address && comments);
    EXPECT_TRUE(Box(page, "Owner")->isAncestorOf(address));
    EXPECT_TRUE(Box(page, "Owner")->isAncestorOf(comments));
    EXPECT_LT(At(page, "Address").bottom(), At(page, "Comments").top());
    for (const char *memoName : {"Control_Address", "Control_Comments"}) {
        auto *memo = page->findChild<QPlainTextEdit *>(QLatin1String(memoName));
        ASSERT_NE(memo, nullptr) << memoName;
        EXPECT_GE(memo->width(), memo->fontMetrics().averageCharWidth() * 25) << memoName;
        EXPECT_GE(memo->width(), owner.width() * 3 / 4) << memoName;
    }

    // the preferred size shows the page without scrolling, and is far narrower
    // than the boxes one above the other in two columns were
    EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(page->verticalScrollBar()->maximum(), 0);
    EXPECT_LE(Window->PreferredSize().width(), Scaled(1400));

    // the mizzen rig below the rig details at their width; the preferred size follows
    QSignalSpy fit(Window.get(), &TCustomDatEditor::PreferredSizeChanged);
    const QSize without = Window->PreferredSize();
    QAction *mizzen = Window->ShowActions().value(0);
    ASSERT_NE(mizzen, nullptr);
    ASSERT_FALSE(mizzen->isChecked());
    mizzen->trigger();
    EXPECT_EQ(fit.count(), 1);
    const QSize with = Window->PreferredSize();
    EXPECT_GT(with.height(), without.height());
    Window->resize(with);
    QCoreApplication::processEvents();
    const QRect details2 = At(page, "Rig details"), mizzenBox = At(page, "Mizzen rig");
    ASSERT_FALSE(mizzenBox.isEmpty());
    EXPECT_GT(mizzenBox.top(), details2.bottom());
    EXPECT_EQ(mizzenBox.left(), details2.left());
    EXPECT_EQ(mizzenBox.width(), details2.width());
    EXPECT_EQ(page->verticalScrollBar()->maximum(), 0);
    mizzen->trigger();
    EXPECT_EQ(fit.count(), 2);
    EXPECT_EQ(Window->PreferredSize(), without);
}

// Centerboard and DSS side by side 4 pixels apart; the canting keel with the
// bilgeboards below; the rating office's memos beside its Miscellaneous box.
TEST_F(DatEditorLayout, SideBySideAndStackedBoxes) {
    Open("Albatross.dxt");
    QScrollArea *cb = Show("tsCenterboard");
    ASSERT_NE(cb, nullptr);
    const QRect board = At(cb, "Centerboard"), dss = At(cb, "Dynamic stability system");
    ASSERT_FALSE(board.isEmpty());
    ASSERT_FALSE(dss.isEmpty());
    EXPECT_EQ(dss.top(), board.top());
    EXPECT_EQ(dss.left() - board.right() - 1, Scaled(4));

    QScrollArea *cant = Show("tsCanting");
    ASSERT_NE(cant, nullptr);
    const QRect keel = At(cant, "Canting keel"), bilge = At(cant, "Bilgeboards / double keel");
    ASSERT_FALSE(keel.isEmpty());
    ASSERT_FALSE(bilge.isEmpty());
    EXPECT_GT(bilge.top(), keel.bottom());
    EXPECT_EQ(bilge.left(), keel.left());

    Window->ShowActions().value(3)->trigger();   // the rating office page
    QScrollArea *ro = Show("tsRoAdmin");
    ASSERT_NE(ro, nullptr);
    const QRect misc = At(ro, "Miscellaneous"), second = At(ro, "Secondary Address"),
                comments = At(ro, "Additional comments");
    EXPECT_EQ(second.top(), misc.top());
    EXPECT_GT(second.left(), misc.right());
    EXPECT_GT(comments.left(), second.right());
    auto *secondary = ro->findChild<QPlainTextEdit *>(QStringLiteral("Control_SecAddress"));
    auto *additional = ro->findChild<QPlainTextEdit *>(QStringLiteral("Control_SYComment"));
    ASSERT_TRUE(secondary && additional);
    EXPECT_EQ(secondary->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(secondary->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(secondary->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(additional->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(additional->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // the super yacht page: Miscellaneous scrolls sideways when the page is narrower
    QScrollArea *sy = Show("tsSYRA");
    ASSERT_NE(sy, nullptr);
    QGroupBox *syMisc = nullptr;
    for (QGroupBox *g : sy->findChildren<QGroupBox *>())
        if (g->title() == QLatin1String("Miscellaneous"))
            syMisc = g;
    ASSERT_NE(syMisc, nullptr);
    QScrollArea *sideways = nullptr;
    for (QWidget *p = syMisc->parentWidget(); p && p != sy && !sideways; p = p->parentWidget())
        sideways = qobject_cast<QScrollArea *>(p);
    ASSERT_NE(sideways, nullptr);
    EXPECT_EQ(sideways->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(sideways->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // it asks the page for no width of its own, and is high enough for the box and its scroll bar
    EXPECT_LT(sideways->minimumSizeHint().width(), syMisc->sizeHint().width() / 2);
    EXPECT_GE(sideways->height(), syMisc->sizeHint().height() + sideways->horizontalScrollBar()->sizeHint().height());
    sideways->setFixedWidth(syMisc->width() / 2);
    QCoreApplication::processEvents();
    EXPECT_GT(sideways->horizontalScrollBar()->maximum(), 0);
    QGroupBox *picture = Box(sy, "Certificate boat picture");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), picture->height());
}

// Flotation: Freeboards at the top left, the stability calculation right of
// it, the club box below Freeboards at its width, and the inclining test's
// panels inside the "Inclining test" box; the inventory below it.
TEST_F(DatEditorLayout, FlotationPanelsInsideTheIncliningTest) {
    Open("Aurora.dxt", "CLUB");
    QScrollArea *page = Show("tsIncTest");
    ASSERT_NE(page, nullptr);
    const QRect freeboards = At(page, "Freeboards"), stability = At(page, "Stability calculation"),
                club = At(page, "Club-only details"), test = At(page, "Inclining test"),
                current = At(page, "Current"), inventory = At(page, "Measurement inventory");
    for (const QRect &r : {freeboards, stability, club, test, current, inventory})
        ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(stability.top(), freeboards.top());
    EXPECT_EQ(stability.left() - freeboards.right() - 1, Scaled(4));
    EXPECT_GT(club.top(), freeboards.bottom());
    EXPECT_EQ(club.left(), freeboards.left());
    EXPECT_EQ(club.width(), freeboards.width());
    QGroupBox *testBox = Box(page, "Inclining test");
    for (const char *panel : {"Current", "Statistical (1989)", "Pre-1989"})
        EXPECT_TRUE(testBox->isAncestorOf(Box(page, panel))) << panel;
    EXPECT_TRUE(test.contains(current));
    EXPECT_GT(current.height(), 2 * Window->findChild<QWidget *>(QStringLiteral("Control_W1"))->height());
    EXPECT_GT(inventory.top(), test.bottom());
}

// Every field control is a panel "Edit_<field>" (a second control of a field
// "Edit1_<field>") holding its parts; within a box column the controls start
// at one left edge and no caption is cut.
TEST_F(DatEditorLayout, PanelsAlignTheirControlsAndNeverCutACaption) {
    Open("Aurora.dxt", "SYIN");
    for (const char *name : {"Edit_ClubDsp", "Edit1_ClubDsp"}) {
        auto *panel = Window->findChild<TDatFieldEdit *>(QLatin1String(name));
        ASSERT_NE(panel, nullptr) << name;
        EXPECT_EQ(panel->Control()->objectName(), QString::fromLatin1(name).replace(QStringLiteral("Edit"), QStringLiteral("Control")));
    }
    const form::TEditorPlan &plan = Window->Plan();
    int compared = 0;
    for (const form::TPlanPage &p : plan.Pages) {
        if (!p.Visible)
            continue;
        QScrollArea *area = Show(p.Name.toLatin1().constData());
        ASSERT_NE(area, nullptr);
        for (const form::TPlanBox &box : p.Boxes) {
            std::map<int, int> left;   // column -> the controls' left edge
            for (const form::TPlanControl &c : box.Controls) {
                if (c.IsGap || !c.Visible || !box.Visible || c.Kind == form::TControlKind::ckMemo)
                    continue;
                const std::string where = p.Name.toStdString() + " / " + c.Name.toStdString();
                auto *panel = area->findChild<TDatFieldEdit *>(c.Name);
                ASSERT_NE(panel, nullptr) << where;
                QWidget *control = panel->Control();
                ASSERT_NE(control, nullptr) << where;
                // a check box's box stands where the other controls begin
                int x = control->mapTo(panel->parentWidget(), QPoint(0, 0)).x();
                if (auto *check = qobject_cast<QCheckBox *>(control)) {
                    QStyleOptionButton option;
                    option.initFrom(check);
                    x += check->width() - check->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, check) - 2;
                }
                const auto [it, added] = left.emplace(c.Column, x);
                if (!added) {
                    EXPECT_NEAR(x, it->second, 1) << where;
                    ++compared;
                }
                if (QLabel *label = panel->EditLabel(); label && label->isVisible()) {
                    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << where;
                    if (c.LabelWidth > 0) {
                        EXPECT_GE(label->width(), Scaled(c.LabelWidth)) << where;
                    }
                }
                if (QToolButton *menu = panel->MenuButton(); menu && menu->isVisible()) {
                    EXPECT_GE(menu->width(), menu->sizeHint().width()) << where;
                }
            }
        }
    }
    EXPECT_GT(compared, 50);
}

// A text edit shows the start of a long value and the whole in its tooltip;
// a number edit shows its whole value ("64500.00" is not "4500.00").
TEST_F(DatEditorLayout, LongTextsShowTheirStartAndNumbersAreNeverCut) {
    Record.LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/Aurora.dxt"));
    const QString mail = QStringLiteral("the.owner.with.a.very.long.address@harbour-office.example.com");
    Record.FindDatField("OEMail")->SetAsString(mail);
    Record.FindDatField("PLM")->SetAsFloat(64500);
    Window = std::make_unique<TCustomDatEditor>(Record);
    Window->resize(Window->PreferredSize());
    Window->show();

    Show("tsGeneral");
    const form::TPlanControl *oemail = Window->Plan().Find(QStringLiteral("OEMail"));
    ASSERT_NE(oemail, nullptr);
    auto *edit = Window->findChild<TDecimalLineEdit *>(oemail->ControlName);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), mail);
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_LT(edit->width(), edit->fontMetrics().horizontalAdvance(mail));
    EXPECT_TRUE(edit->toolTip().startsWith(mail)) << edit->toolTip().toStdString();
    EXPECT_TRUE(edit->toolTip().contains(oemail->Hint)) << edit->toolTip().toStdString();
    // a short value: the hint alone
    const form::TPlanControl *yacht = Window->Plan().Find(QStringLiteral("YachtName"));
    ASSERT_NE(yacht, nullptr);
    EXPECT_EQ(Window->findChild<QWidget *>(yacht->ControlName)->toolTip(), yacht->Hint);

    // every number edit of every page shows its value whole, bold (the change mark) as well
    int numbers = 0;
    for (const form::TPlanPage &p : Window->Plan().Pages) {
        if (!p.Visible)
            continue;
        QScrollArea *area = Show(p.Name.toLatin1().constData());
        ASSERT_NE(area, nullptr);
        for (const form::TPlanBox &box : p.Boxes)
            for (const form::TPlanControl &c : box.Controls) {
                if (c.IsGap || c.Kind != form::TControlKind::ckEdit || !c.Def ||
                    (c.Def->FieldType != TZanFieldType::ftR8 && c.Def->FieldType != TZanFieldType::ftI4))
                    continue;
                auto *number = area->findChild<TDecimalLineEdit *>(c.ControlName);
                ASSERT_NE(number, nullptr) << c.ControlName.toStdString();
                if (number->text().isEmpty())
                    continue;
                // the text's place: the style's contents rectangle less the two pixels QLineEdit keeps each side
                QStyleOptionFrame option;
                option.initFrom(number);
                option.lineWidth = number->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, number);
                const int place = number->style()->subElementRect(QStyle::SE_LineEditContents, &option, number).width() - 4;
                QFont bold = number->font();
                bold.setBold(true);
                EXPECT_GE(place, QFontMetrics(bold).horizontalAdvance(number->text()))
                    << c.ControlName.toStdString() << " \"" << number->text().toStdString() << "\"";
                ++numbers;
            }
    }
    EXPECT_GT(numbers, 30);
    const form::TPlanControl *plm = Window->Plan().Find(QStringLiteral("PLM"));
    ASSERT_NE(plm, nullptr);
    EXPECT_EQ(Window->findChild<TDecimalLineEdit *>(plm->ControlName)->text(), QStringLiteral("64500.00"));

    // a display label shows its longest text whole
    Window->DataSet().Edit();
    Window->DataSet().FieldByName("SPN").SetAsInteger(1);
    Window->DataSet().Post();
    Window->Refresh();
    QScrollArea *sails = Show("tsSailsInv");
    ASSERT_NE(sails, nullptr);
    auto *spn = sails->findChild<QLabel *>(Window->Plan().Find(QStringLiteral("SPN"))->ControlName);
    ASSERT_NE(spn, nullptr);
    ASSERT_EQ(spn->text(), QStringLiteral("Asymmetric on center line"));
    QCoreApplication::processEvents();
    EXPECT_GE(spn->contentsRect().width(), spn->fontMetrics().horizontalAdvance(spn->text()));
}

} // namespace
