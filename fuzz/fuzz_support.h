#pragma once
// What the fuzz harnesses share: the process set-up and, for the data-file
// harnesses, one record per process, loaded again for every input the way the
// editor reloads a window.
//
// A reader may refuse an input with an ERavError (that is the expected answer
// to a damaged file); anything else - a crash, a sanitizer report, another
// exception escaping, a leak, a timeout - is a finding.

#include "core/errors.h"
#include "record/dat_record.h"
#include "xml/xml_document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzzsupport {

inline void Initialise() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    xml::ensureInitialised();
}

// Built on first use and kept for the life of the process (the field
// definitions behind it are cached process-wide anyway).
inline TZanDatRecord &Record() {
    static TZanDatRecord *record = new TZanDatRecord();
    return *record;
}

inline QByteArray Bytes(const std::uint8_t *data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// What the batch tool does with a record that loaded: every rule (with and
// without a length overall from outside), saving it into its document and
// writing that out as the editor's save does, and the unit conversion.
inline void CheckAndSave(TZanDatRecord &r) {
    TZANValidation list;
    r.Validate(list, 0);
    r.Validate(list, 12.5);
    QStringList lines;
    list.Messages(lines);
    try {
        r.SaveToXML();
        (void)r.xmlDat.toBytes();
        r.ConvertUnits();
        r.SaveToXML();
    } catch (const ERavError &) {
    }
}

// Loads `content` as a data file and, when it loads, checks and saves it.
inline void LoadAndSaveDxt(const QByteArray &content, const QString &sourceName) {
    TZanDatRecord &r = Record();
    try {
        r.LoadDatFromBytes(content, sourceName);
    } catch (const ERavError &) {
        return;
    }
    CheckAndSave(r);
}

} // namespace fuzzsupport
