/*
 * Maps each catalogue value to its names and serves the parsed documents through a process-wide
 * cache guarded by a mutex. Every name derives from the enumeration identifier in kNames: the file
 * name, the embedded resource name and the override name. Get tries the embedded copy once per
 * entry. On every call it then looks for an override next to the executable, and falls back to the
 * plain file there. When the field definitions are replaced it re-reads their version. Reset
 * clears the cache so the next Get starts over.
 */
#include "resources/resource_catalogue.h"

#include "core/program.h"
#include "core/text_format.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

// Kept at file scope, outside namespace resources, because Q_INIT_RESOURCE declares and calls a
// global function.
static void InitEmbeddedResources() { Q_INIT_RESOURCE(resources); }

namespace resources {

namespace {

// The order must match TZANXMLResourceEnum exactly, because the value's integer indexes this
// table; an extra name fails to compile, and a missing one would leave a null pointer at the end.
const char *const kNames[kXMLResourceCount] = {
    "xsl_Certificate_ZAN", "xsl_Certificate_SY",    "xsl_Certificate_MU",  "xml_DatFields",
    "xml_Control",         "xsl_BoatDrawing",       "xsl_ClubPrint",       "xsl_Output",
    "xsl_PolarPlot",       "xsl_HXTOut",            "xsl_PrintDxt",        "xsl_StabCert",
    "xsl_PrintSails",      "xsl_TargetSpeeds",      "xsl_DSVOut",          "xsl_IRCOut",
    "xsl_IRCOut_csv",      "xsl_SYDrawing",         "xsl_IRCXLS_Mappings", "xml_SYAppFields",
    "xsl_IRC2ZAN",         "xsl_MHDrawing",         "xsl_PostProcessOutput", "xsl_SVGSpeedGuide",
    "xsl_VPPReport",       "xsl_InventoryMigrate",  "xsl_Expedition",      "xsl_Certificate_2023",
    "xsl_DataFieldsMigrate", "xsl_JCACertificate",  "xsl_Certificate_2024", "xsl_SVGSpeedGuide_2024",
    "xsl_LightCertificate", "xsl_Certificate_2025", "xsl_SVGSpeedGuide_2025", "xsl_ClubPrint_2025",
};

} // namespace

QString EnumName(TZANXMLResourceEnum value) {
    const int i = static_cast<int>(value);
    // Any value outside 0..kXMLResourceCount-1 gives an empty string.
    return (i >= 0 && i < kXMLResourceCount) ? QString::fromLatin1(kNames[i]) : QString();
}

QString FileName(TZANXMLResourceEnum value) {
    const QString n = EnumName(value);
    // "xsl_IRCOut_csv" gives "IRCOut_csv.xsl": the prefix before the underscore becomes the
    // extension.
    return n.mid(4) + '.' + n.left(3);
}

QString ResourceName(TZANXMLResourceEnum value) {
    const QString f = FileName(value);
    // "IRCOut_csv.xsl" gives "IRCOUT_CSV"; the last dot is used, so underscores and earlier dots
    // stay.
    return f.left(f.lastIndexOf('.')).toUpper();
}

QString OverrideFileName(TZANXMLResourceEnum value) {
    const QString f = FileName(value);
    const int dot = f.lastIndexOf('.');
    // "Certificate_2025.xsl" gives "Certificate_20251.xsl".
    return f.left(dot) + '1' + f.mid(dot);
}

} // namespace resources

double ReadDefinitionsVersion(const xml::Document &doc) {
    const QString text = doc.root().attribute("version").trimmed();
    // "NaN" in any case, and a missing or blank attribute, give 0; so does a value that parses but
    // is not finite.
    if (text.isEmpty() || text.compare(QLatin1String("NaN"), Qt::CaseInsensitive) == 0)
        return 0;
    double v = 0;
    if (!textformat::ParseInvariantFloat(text, v) || !std::isfinite(v))
        return 0;
    return v;
}

TResourceDM &TResourceDM::Instance() {
    // A function-local static: the constructor runs once, on the first call, and C++ makes that
    // initialisation thread-safe.
    static TResourceDM instance;
    return instance;
}

// Only the file names are filled here; no document is read until Get asks for it.
TResourceDM::TResourceDM() {
    InitEmbeddedResources();
    for (int i = 0; i < kXMLResourceCount; ++i)
        FEntries[static_cast<size_t>(i)].Filename = resources::FileName(static_cast<TZANXMLResourceEnum>(i));
}

void TResourceDM::LoadEmbedded(int index) {
    auto &entry = FEntries[static_cast<size_t>(index)];
    // Marked as tried before opening. A missing resource, or one whose parse throws, is therefore
    // not tried again until Reset or the removal of an override, and later Gets go to the file
    // next to the executable.
    FEmbeddedTried[static_cast<size_t>(index)] = true;
    QFile f(QStringLiteral(":/documents/") + resources::ResourceName(static_cast<TZANXMLResourceEnum>(index)));
    if (!f.open(QIODevice::ReadOnly))
        return; // not embedded: Get looks next to the executable
    entry.document = std::make_shared<const xml::Document>(
        xml::Document::parseText(f.readAll(), QStringLiteral("embedded ") + entry.Filename));
}

TXmlDocumentPtr TResourceDM::Get(TZANXMLResourceEnum value) {
    // The mutex is recursive because DefinitionsVersion holds it while calling Get.
    std::lock_guard lock(FMutex);
    const int index = static_cast<int>(value);
    if (index < 0 || index >= kXMLResourceCount)
        throw ERavError(QStringLiteral("Unknown embedded document %1").arg(index));
    auto &entry = FEntries[static_cast<size_t>(index)];
    if (!FEmbeddedTried[static_cast<size_t>(index)])
        LoadEmbedded(index);

    const QString folder = program::ExecutableFolder();
    const QString overridePath = folder + resources::OverrideFileName(value);
    bool changed = false;
    if (QFileInfo::exists(overridePath)) {
        // The override always wins; it is read again on every request, and
        // parsed again only when its text changed.
        QFile f(overridePath);
        if (!f.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("Cannot open \"%1\": %2").arg(overridePath, f.errorString()));
        QByteArray bytes = f.readAll();
        // A null overrideBytes means "no override was read", so an entry that so far held the
        // embedded document is always replaced by the override.
        if (!entry.document || entry.overrideBytes.isNull() || bytes != entry.overrideBytes) {
            entry.document = std::make_shared<const xml::Document>(xml::Document::parseText(bytes, overridePath));
            entry.overrideBytes = std::move(bytes);
            // An empty override file may read as a null array; "" marks it as read, so that the
            // else branch below can still detect its removal.
            if (entry.overrideBytes.isNull())
                entry.overrideBytes = QByteArray("");
            changed = true;
        }
    } else if (!entry.overrideBytes.isNull()) {
        // The override is gone: back to the embedded document, or the plain
        // file next to the executable when there is none.
        entry.document.reset();
        entry.overrideBytes = QByteArray();
        // After an override goes away, the embedded document is tried again even if it was tried
        // before.
        LoadEmbedded(index);
        changed = true;
    }
    // The plain file next to the executable is the last resort, and EFileError follows when it is
    // missing too.
    if (!entry.document) {
        const QString path = folder + entry.Filename;
        if (!QFileInfo::exists(path))
            throw EFileError(QStringLiteral("file \"%1\" not found").arg(path));
        entry.document = std::make_shared<const xml::Document>(xml::Document::parseFile(path));
        changed = true;
    }

    // The version is refreshed only for the field definitions, and only when their document was
    // replaced or the version was never read.
    if (value == TZANXMLResourceEnum::xml_DatFields && (changed || !FVersionRead)) {
        FDefinitionsVersion = ReadDefinitionsVersion(*entry.document);
        FVersionRead = true;
    }
    return entry.document;
}

double TResourceDM::DefinitionsVersion() {
    std::lock_guard lock(FMutex);
    // Through Get, so that an override placed, changed or removed since is seen.
    Get(TZANXMLResourceEnum::xml_DatFields);
    return FDefinitionsVersion;
}

QString TResourceDM::ResourceBase64(const QString &resourceName) const {
    // The mutex is not taken, and the name is the raw resource name, not a catalogue value. A
    // resource that exists but is empty also gives an empty string.
    QFile f(QStringLiteral(":/documents/") + resourceName);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll().toBase64());
}

void TResourceDM::Reset() {
    std::lock_guard lock(FMutex);
    for (int i = 0; i < kXMLResourceCount; ++i) {
        auto &e = FEntries[static_cast<size_t>(i)];
        // The file names are kept; the documents, the override bytes, the tried flags and the
        // version are cleared.
        e.document.reset();
        e.overrideBytes = QByteArray();
        FEmbeddedTried[static_cast<size_t>(i)] = false;
    }
    FVersionRead = false;
    FDefinitionsVersion = 0;
}
