// The data editor's pages compared with the editor plan, control by control:
// the window is built offscreen for example records (and for records turned
// into super yacht and multihull certificates) and every field control, found
// by its objectName, must have the plan's kind, label, text, visibility,
// enabled state, menu button and grid position.

#include "editor/dat_editor.h"

#include "core/text_format.h"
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

} // namespace
