/*
 * Reads and writes the main window's layout in the program's QSettings store, with typed readers
 * that accept both values set in this process and texts read back from the file.
 * ReadWindowSettings reads the values in a fixed order inside the FileView group and stops at the
 * first missing or mistyped one. It then forces the directory panel visible after such a stop and
 * moves a normal window onto a screen with MoveOntoScreen. WriteWindowSettings writes every value
 * back in the form the readers accept.
 */
#include "settings.h"

#include <QMetaType>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace app {

std::unique_ptr<QSettings> OpenSettings() {
    // Named by organisation and application, in the platform's native format.
    return std::make_unique<QSettings>(kOrganisationName, kApplicationName);
}

namespace {

// A whole decimal number in `text` (surrounding blanks allowed), within int.
std::optional<int> IntegerFromText(const QString &text) {
    bool ok = false;
    // toInt fails on overflow as well as on non-digits, so "99999999999" reads as nothing.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Values set in this process come back with their own type until the store
// is read again from its file; values read from the file are texts.
std::optional<qlonglong> IntegerFromVariant(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // An unsigned int may lie above int; ReadInteger checks the range afterwards.
        return v.toLongLong();
    // A value above the int range is refused before it is converted to a signed type.
    case QMetaType::ULongLong:
        if (v.toULongLong() > static_cast<qulonglong>(std::numeric_limits<int>::max()))
            return std::nullopt;
        return v.toLongLong();
    case QMetaType::QString:
        if (const auto i = IntegerFromText(v.toString()))
            return *i;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<int> ReadInteger(const QSettings &settings, const QString &key) {
    if (!settings.contains(key))
        return std::nullopt;
    const auto value = IntegerFromVariant(settings.value(key));
    // Rejects values outside int, such as an unsigned 4000000000.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<bool> ReadBool(const QSettings &settings, const QString &key) {
    if (!settings.contains(key))
        return std::nullopt;
    const QVariant v = settings.value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Integer types and numeric texts: "1" and " 2 " read true, "0" reads false.
    if (const auto i = IntegerFromVariant(v))
        return *i != 0;
    // Texts that are not numbers: "TRUE" or " false " read, anything else gives nothing.
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

std::optional<QString> ReadString(const QSettings &settings, const QString &key) {
    if (!settings.contains(key))
        return std::nullopt;
    const QVariant v = settings.value(key);
    // A hand-edited value with bare commas reads as a list: not one text.
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

QRect MoveOntoScreen(const QRect &window, const QList<QRect> &screens) {
    if (screens.isEmpty() || !window.isValid())
        return window;
    // The caption strip is the top kCaptionHeight pixels, or the whole window when it is lower.
    const QRect caption(window.left(), window.top(), window.width(), std::min(window.height(), kCaptionHeight));
    // A window narrower than kMinReachableWidth counts as reachable only when its full width lies
    // on a screen.
    const int needed = std::min(window.width(), kMinReachableWidth);
    for (const QRect &screen : screens) {
        const QRect on = caption.intersected(screen);
        if (!on.isEmpty() && on.width() >= needed)
            return window;
    }
    // The screen the window overlaps most, else the first one.
    const QRect *target = &screens.front();
    // Starting at zero with a strict comparison, the first screen stays the target when no screen
    // overlaps the window.
    qlonglong best = 0;
    for (const QRect &screen : screens) {
        const QRect on = window.intersected(screen);
        const qlonglong area = on.isEmpty() ? 0 : qlonglong(on.width()) * on.height();
        if (area > best) {
            best = area;
            target = &screen;
        }
    }
    QRect moved = window;
    moved.setWidth(std::min(window.width(), target->width()));
    moved.setHeight(std::min(window.height(), target->height()));
    // Example: an 800x600 window at (-790, 100) on a 1920x1080 screen at (0, 0) shows only 10
    // caption pixels, so it is moved to left clamp(-790, 0, 1120) = 0 and top clamp(100, 0, 480) =
    // 100.
    const int left = std::clamp(window.left(), target->left(), target->left() + target->width() - moved.width());
    const int top = std::clamp(window.top(), target->top(), target->top() + target->height() - moved.height());
    moved.moveTo(left, top);
    return moved;
}

TWindowSettings ReadWindowSettings(QSettings &settings, const QRect &designed, const QList<QRect> &screens) {
    TWindowSettings s;
    // Stored sizes and positions replace parts of this geometry one by one as they read.
    s.Geometry = designed;
    settings.beginGroup(kFileViewGroup);

    // Each step reads one value and applies it; the first that fails ends the
    // reading and leaves the rest at their defaults.
    const auto read = [&]() -> QString {
        const auto visible = ReadBool(settings, kVisibleKey);
        if (!visible)
            return kVisibleKey;
        s.FileViewVisible = *visible;
        const auto selector = ReadBool(settings, kShowDocumentSelectorKey);
        if (!selector)
            return kShowDocumentSelectorKey;
        s.DocSelectorVisible = *selector;
        const auto width = ReadInteger(settings, kWidthKey);
        // Zero is accepted; only a negative width stops the reading.
        if (!width || *width < 0)
            return kWidthKey;
        s.FileViewWidth = *width;
        const auto directory = ReadString(settings, kDirectoryKey);
        if (!directory)
            return kDirectoryKey;
        s.Directory = *directory;
        const auto filter = ReadInteger(settings, kFilterIndexKey);
        if (!filter || *filter < 0 || *filter >= kFileFilterCount)
            return kFilterIndexKey;
        s.FilterIndex = *filter;
        const auto state = ReadInteger(settings, kWindowStateKey);
        // Only 0, 1 and 2 are states; any other number stops the reading here.
        if (!state || *state < 0 || *state > 2)
            return kWindowStateKey;
        // A window never starts minimised: it would be out of reach.
        s.WindowState = *state == 2 ? TWindowState::wsMaximized : TWindowState::wsNormal;
        // A maximised window keeps the designed geometry and reads no stored size or position; a
        // minimised one, now normal, goes on to read them.
        if (s.WindowState != TWindowState::wsNormal)
            return {};
        const auto w = ReadInteger(settings, kMainFormWidthKey);
        if (!w || *w <= 0)
            return kMainFormWidthKey;
        s.Geometry.setWidth(*w);
        const auto h = ReadInteger(settings, kMainFormHeightKey);
        if (!h || *h <= 0)
            return kMainFormHeightKey;
        s.Geometry.setHeight(*h);
        const auto top = ReadInteger(settings, kMainFormTopKey);
        if (!top)
            return kMainFormTopKey;
        s.Geometry.moveTop(*top);
        const auto left = ReadInteger(settings, kMainFormLeftKey);
        if (!left)
            return kMainFormLeftKey;
        s.Geometry.moveLeft(*left);
        return {};
    };
    s.FirstUnreadKey = read();
    settings.endGroup();

    // A failed read shows the directory panel, whatever was read for it.
    if (!s.FirstUnreadKey.isEmpty())
        s.FileViewVisible = true;
    // Runs also when the reading stopped early, so a designed geometry is kept reachable too.
    if (s.WindowState == TWindowState::wsNormal)
        s.Geometry = MoveOntoScreen(s.Geometry, screens);
    return s;
}

void WriteWindowSettings(QSettings &settings, const TWindowSettings &values) {
    settings.beginGroup(kFileViewGroup);
    settings.setValue(kShowDocumentSelectorKey, values.DocSelectorVisible ? 1 : 0);
    settings.setValue(kVisibleKey, values.FileViewVisible ? 1 : 0);
    settings.setValue(kWidthKey, values.FileViewWidth);
    // An unknown folder keeps the stored one; an empty text is stored only
    // when there is none, so the values after it still read next time.
    if (!values.Directory.isEmpty() || !settings.contains(kDirectoryKey))
        settings.setValue(kDirectoryKey, values.Directory);
    settings.setValue(kFilterIndexKey, values.FilterIndex);
    // Stored as its number, matching the 0, 1 or 2 the reader accepts.
    settings.setValue(kWindowStateKey, static_cast<int>(values.WindowState));
    settings.setValue(kMainFormWidthKey, values.Geometry.width());
    settings.setValue(kMainFormHeightKey, values.Geometry.height());
    settings.setValue(kMainFormTopKey, values.Geometry.top());
    settings.setValue(kMainFormLeftKey, values.Geometry.left());
    settings.endGroup();
}

} // namespace app
