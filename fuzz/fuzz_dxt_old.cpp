// Fuzzer of the reading of data files of older data versions: every input
// takes the way through the two migration stylesheets.
//
// The bytes are a data file whose INPUT start tag gets a version below the
// current one: a version the file itself gives is kept when it is already
// below (so the fuzzer still chooses among the older versions), any other is
// replaced by 2019. Bytes without an INPUT start tag are taken as the content
// of one and wrapped in <ZAN><INPUT version="2019"> ... </INPUT></ZAN>.

#include "fuzz_support.h"

#include "core/text_format.h"

namespace {

const QByteArray kOldVersion = QByteArrayLiteral("2019");

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':';
}

// The version value the start tag in [begin, end) gives, or null when none.
bool FindVersion(const QByteArray &text, qsizetype begin, qsizetype end, qsizetype &valueBegin,
                 qsizetype &valueEnd) {
    for (qsizetype at = text.indexOf("version", begin); at >= 0 && at < end; at = text.indexOf("version", at + 1)) {
        if (at == 0 || IsNameChar(text[at - 1]))
            continue;
        qsizetype i = at + 7;
        while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        if (i >= end || text[i] != '=')
            continue;
        ++i;
        while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        if (i >= end || (text[i] != '"' && text[i] != '\''))
            continue;
        const char quote = text[i];
        const qsizetype close = text.indexOf(quote, i + 1);
        if (close < 0 || close > end)
            return false;
        valueBegin = i + 1;
        valueEnd = close;
        return true;
    }
    return false;
}

QByteArray WithOldVersion(QByteArray text) {
    qsizetype tag = text.indexOf("<INPUT");
    while (tag >= 0 && tag + 6 < text.size() && IsNameChar(text[tag + 6]))
        tag = text.indexOf("<INPUT", tag + 1);
    if (tag < 0)
        return QByteArrayLiteral("<ZAN><INPUT version=\"") + kOldVersion + QByteArrayLiteral("\">") + text +
               QByteArrayLiteral("</INPUT></ZAN>");
    qsizetype tagEnd = text.indexOf('>', tag);
    if (tagEnd < 0)
        tagEnd = text.size();
    qsizetype vb = 0, ve = 0;
    if (FindVersion(text, tag + 6, tagEnd, vb, ve)) {
        double v = 0;
        const QString value = QString::fromUtf8(text.mid(vb, ve - vb));
        if (textformat::ParseInvariantFloat(value.trimmed(), v) && v < 2026)
            return text;
        text.replace(vb, ve - vb, kOldVersion);
        return text;
    }
    text.insert(tag + 6, QByteArrayLiteral(" version=\"") + kOldVersion + QByteArrayLiteral("\""));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzzsupport::Initialise();
    fuzzsupport::Record();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzzsupport::LoadAndSaveDxt(WithOldVersion(fuzzsupport::Bytes(data, size)), QStringLiteral("fuzz_old.dxt"));
    return 0;
}
