/*
 * Holds a record's option groups as "name=field order" texts, each paired with its activation
 * field, and a process-wide list of standard strut drives. A TModerns entry is stored as one text
 * and split at its first "=" on every query, so Name, FieldOrderText and FieldNames all derive
 * from it, and each indexed accessor goes through Item's bounds check. The strut-drive list sits
 * behind one mutex and is filled only while empty, so the first definitions that carry struts
 * decide its content.
 */
#include "record/option_groups.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "fields/custom_zan_record.h"
#include "fields/zan_dat_field.h"

#include <mutex>

// ---------------------------------------------------------------- TModerns

int TModerns::AddModern(const QString &text, TZanDatField *activation) {
    FItems.push_back({text, activation});
    // The new entry is last, so a third entry returns 2.
    return Count() - 1;
}

const TModerns::TEntry &TModerns::Item(int index) const {
    // Any index outside 0..Count()-1, negatives included, raises instead of reading past the
    // vector.
    if (index < 0 || index >= Count())
        throw ERavError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[static_cast<size_t>(index)];
}

const QString &TModerns::Text(int index) const { return Item(index).Text; }

QString TModerns::Name(int index) const {
    const QString &text = Item(index).Text;
    // Only the first "=" splits: "a=b=c" gives name "a", and a text without "=" is all name.
    const int eq = text.indexOf('=');
    return eq < 0 ? text : text.left(eq);
}

QString TModerns::FieldOrderText(int index) const {
    const QString &text = Item(index).Text;
    const int eq = text.indexOf('=');
    return eq < 0 ? QString() : text.mid(eq + 1);
}

QStringList TModerns::FieldNames(int index) const {
    QStringList names;
    // Example: "x=A, ,B" gives A and B; an empty field order splits into one empty part, which is
    // dropped.
    for (const QString &part : FieldOrderText(index).split(','))
        if (const QString name = part.trimmed(); !name.isEmpty())
            names << name;
    return names;
}

TZanDatField *TModerns::Activation(int index) const { return Item(index).Activation; }

int TModerns::IndexOfName(const QString &name) const {
    // When names differ only in case, the lowest index wins.
    for (int i = 0; i < Count(); ++i)
        if (Name(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TModerns::BuildFromDefinitions(const TFieldDefinitions &definitions, TCustomZanRecord &record) {
    // Look every activation field up first so that a bad definition leaves the list as it was.
    std::vector<TEntry> added;
    added.reserve(definitions.Moderns().size());
    for (const TOptionGroupDef &group : definitions.Moderns())
        added.push_back({group.Name.toLower() + '=' + group.FieldOrderText, record.GetDatField(group.Activation)});
    FItems.insert(FItems.end(), added.begin(), added.end());
}

// ---------------------------------------------------------------- strut drives

TStandardStrutDrive TStandardStrutDrive::Create(const xml::Node &element) {
    TStandardStrutDrive drive;
    drive.Name = element.attribute("name");
    const QString values = element.attribute("values");
    const QStringList parts = values.split(',');
    // An empty "values" splits into one part and fails here.
    if (parts.size() < 4)
        throw EFieldError(
            QStringLiteral("Strut \"%1\": \"values\" needs four numbers, found \"%2\"").arg(drive.Name, values));
    double *const targets[4] = {&drive.ST1, &drive.ST2, &drive.ST3, &drive.ST4};
    for (int i = 0; i < 4; ++i)
        if (!textformat::ParseInvariantFloat(parts[i].trimmed(), *targets[i]))
            throw EFieldError(QStringLiteral("Strut \"%1\": \"%2\" is not a number").arg(drive.Name, parts[i].trimmed()));
    return drive;
}

TStandardStrutDrive TStandardStrutDrive::FromDefinition(const TStrutDef &def) {
    return {def.Name, def.Values[0], def.Values[1], def.Values[2], def.Values[3]};
}

bool TStandardStrutDrives::EnsureFrom(const TFieldDefinitions &definitions) {
    if (!FItems.empty())
        return false;
    for (const TStrutDef &def : definitions.Struts())
        FItems.push_back(TStandardStrutDrive::FromDefinition(def));
    // Definitions without struts leave the list empty, so a later call can still fill it.
    return !FItems.empty();
}

namespace {

std::mutex gStrutMutex;

TStandardStrutDrives &GlobalStrutDrives() {
    static TStandardStrutDrives drives;
    return drives;
}

} // namespace

const std::vector<TStandardStrutDrive> &StandardStrutDrives() {
    std::lock_guard lock(gStrutMutex);
    return GlobalStrutDrives().Items();
}

void EnsureStrutDrives(const TFieldDefinitions &definitions) {
    std::lock_guard lock(gStrutMutex);
    GlobalStrutDrives().EnsureFrom(definitions);
}
