#include "editor/field_edit.h"

#include <QApplication>
#include <QFontInfo>
#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace editor {

QColor FontStrColour(const QString &fontStr) {
    const QStringList parts = fontStr.split(QLatin1Char(','));
    if (parts.size() < 4)
        return {};
    QString name = parts[3].trimmed();
    if (name.startsWith(QLatin1Char('$'))) {
        // $00BBGGRR: blue, green and red bytes
        bool ok = false;
        const uint bgr = name.mid(1).toUInt(&ok, 16);
        return ok ? QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff)) : QColor();
    }
    if (name.startsWith(QLatin1String("cl"), Qt::CaseInsensitive))
        name = name.mid(2);
    return QColor::fromString(name.toLower());
}

void ApplyFontStr(QWidget *widget, const QString &fontStr) {
    if (!widget || fontStr.trimmed().isEmpty())
        return;
    const QStringList parts = fontStr.split(QLatin1Char(','));
    if (parts.size() >= 3) {
        const QString styles = parts[2].toUpper();
        QFont f = widget->font();
        f.setBold(styles.contains(QLatin1Char('B')));
        f.setItalic(styles.contains(QLatin1Char('I')));
        f.setUnderline(styles.contains(QLatin1Char('U')));
        f.setStrikeOut(styles.contains(QLatin1Char('S')));
        widget->setFont(f);
    }
    const QColor colour = FontStrColour(fontStr);
    if (colour.isValid())
        SetTextColour(widget, colour);
}

void SetTextColour(QWidget *widget, const QColor &colour) {
    const QPalette style = QApplication::palette(widget);
    QPalette pal = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, role, colour.isValid() ? colour : style.color(group, role));
    widget->setPalette(pal);
}

void SetBackground(QWidget *widget, const QColor &colour) {
    const QPalette style = QApplication::palette(widget);
    QPalette pal = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(group, role, colour.isValid() ? colour : style.color(group, role));
    widget->setPalette(pal);
    widget->setAutoFillBackground(colour.isValid());
}

void ShrinkFontByOnePixel(QWidget *widget) {
    QFont f = widget->font();
    const int pixels = QFontInfo(f).pixelSize();
    if (pixels > 1)
        f.setPixelSize(pixels - 1);
    widget->setFont(f);
}

} // namespace editor
