#include "app_test_support.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <stdexcept>

namespace apptest {

namespace {

// Set at load time, before main() and before any QSettings exists: Qt takes
// the configuration folder once per process.
struct TConfigHome {
    QTemporaryDir Dir;
    TConfigHome() {
        if (!Dir.isValid())
            throw std::runtime_error("no temporary folder for XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Dir.path()));
        // the per-user desktop files (file association) go to a folder of their own
        qputenv("XDG_DATA_HOME", QFile::encodeName(Dir.path() + QStringLiteral("/data")));
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};

TConfigHome &Home() {
    static TConfigHome home;
    return home;
}

[[maybe_unused]] const bool gHomeReady = (Home(), true);

} // namespace

QString ConfigHome() { return Home().Dir.path(); }

QString DataHome() { return Home().Dir.path() + QStringLiteral("/data"); }

std::unique_ptr<QSettings> StoreFromText(const QByteArray &text) {
    static int counter = 0;
    const QString path = ConfigHome() + QStringLiteral("/case-%1.conf").arg(++counter);
    WriteFile(path, text);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QByteArray FileText(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteFile(const QString &path, const QByteArray &text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace apptest
