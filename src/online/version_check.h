#pragma once
// The version check against the rating authority's data service, and the
// service's addresses.
//
// The service is addressed through one base URL ending with "/"; its paths are
// appended without further separators: base + "Version.xml" is the version
// document, base + "MeasurementForm" the blank measurement input form. The
// version document's root (of any name) holds one child element per product;
// ours is "RAVEDITOR", its attribute "version" the published version.
//
// The request never blocks the caller: TVersionCheck runs it on the event loop
// and reports once through Finished(). CheckVersion() wraps that in a local
// event loop for the command line. Every request ends: a server that does not
// answer within the time-out fails like a lost connection.
//
// The HTTP client follows no redirect, sends no credentials or cookies, checks
// the server's certificate against the system's store (plus an optional extra
// CA file) and stops reading a body larger than kMaxVersionDocumentBytes.

#include "core/errors.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace online {

// A base URL or a CA file that cannot be used; the message names it.
class EOnlineError : public ERavError {
public:
    using ERavError::ERavError;
};

// Texts the user sees (line breaks as carriage returns).
inline const QString kConnectionMessage = QStringLiteral(
    "It was not possible to connect to the ZAN server. It is possible that there is no Internet connectivity.\r"
    "Error message was: \r");
inline const QString kVersionAvailableMessage =
    QStringLiteral("Version \"%1\" is available. Please visit Tidewell website to download it.");
inline const QString kLatestVersionMessage = QStringLiteral("You already have the latest version of the product");

inline const QString kVersionDocumentName = QStringLiteral("Version.xml");
inline const QString kMeasurementFormName = QStringLiteral("MeasurementForm");
// The element of this program in the version document.
inline constexpr const char *kProductElement = "RAVEDITOR";

constexpr int kDefaultTimeoutMs = 30000;
constexpr qint64 kMaxVersionDocumentBytes = 1024 * 1024;

// The base URL compiled into the program (the build's RAV_DATA_SERVICE_URL).
QString DefaultDataServiceURL();
// The base URL in use: the setting DataService/BaseURL of the program's
// settings when it holds a text, else the compiled-in one.
QString DataServiceBaseURL();
// base + `path` after checking the base: an absolute http or https URL (the
// scheme in any letter case) with a host, ending with "/", without user name
// or password. Raises EOnlineError naming the base otherwise.
QUrl ServiceURL(const QString &base, const QString &path);
inline QUrl VersionDocumentURL(const QString &base) { return ServiceURL(base, kVersionDocumentName); }
inline QUrl MeasurementFormURL(const QString &base) { return ServiceURL(base, kMeasurementFormName); }

enum class TVersionCheckOutcome {
    vcoLatest,           // the published version is the running one
    vcoAvailable,        // another version is published (older ones too)
    vcoConnectionError,  // no answer: transport, TLS or time-out
    vcoDocumentError,    // an answer that is no usable version document
    vcoSetupError,       // a base URL or CA file that cannot be used
};

struct TVersionCheckResult {
    TVersionCheckOutcome Outcome = TVersionCheckOutcome::vcoSetupError;
    QString URL;        // the version document's address (the base as given when it was refused)
    QString Running;    // the running program's version
    QString Published;  // the published version; empty unless the document was read
    QString Message;    // what to tell the user, line breaks as carriage returns

    bool Failed() const {
        return Outcome != TVersionCheckOutcome::vcoLatest && Outcome != TVersionCheckOutcome::vcoAvailable;
    }
    bool Available() const { return Outcome == TVersionCheckOutcome::vcoAvailable; }
};

// Reads a version document that arrived from `url` and compares its version
// with `running`, exactly (letter case counts). A body that is not XML or a
// root without a "RAVEDITOR" child gives vcoDocumentError with a message naming
// the URL; a "RAVEDITOR" without "version" publishes "".
TVersionCheckResult ReadVersionDocument(const QByteArray &body, const QString &url, const QString &running);

struct TVersionCheckOptions {
    std::optional<QString> BaseURL;  // unset: DataServiceBaseURL()
    QString CAFile;            // PEM certificates trusted beside the system's; empty: none
    int TimeoutMs = kDefaultTimeoutMs;  // for the whole request
    QString RunningVersion;    // empty: ProgramVersion
    qint64 MaxBodyBytes = kMaxVersionDocumentBytes;
};

// One version request at a time, on the calling thread's event loop.
class TVersionCheck : public QObject {
    Q_OBJECT
public:
    explicit TVersionCheck(QObject *parent = nullptr);
    ~TVersionCheck() override;

    // Starts a request; Finished() follows exactly once, never from inside
    // Start() (so also for a base URL that cannot be used). Raises EOnlineError
    // when a request is already running.
    void Start(const TVersionCheckOptions &options);
    bool IsRunning() const { return FRunning; }
    // Cancels a running request without Finished().
    void Cancel();

signals:
    void Finished(const online::TVersionCheckResult &result);

private:
    void Fail(TVersionCheckOutcome outcome, const QString &message);
    void Report(const TVersionCheckResult &result);
    void OnReadyRead();
    void OnFinished();
    void OnTimeout();
    void Release();

    std::unique_ptr<QNetworkAccessManager> FNetwork;
    QNetworkReply *FReply = nullptr;
    QTimer *FTimer = nullptr;
    TVersionCheckResult FResult;
    QByteArray FBody;
    qint64 FMaxBody = kMaxVersionDocumentBytes;
    int FTimeoutMs = kDefaultTimeoutMs;
    bool FRunning = false;
    quint64 FGeneration = 0;   // which Start() a pending report belongs to
    bool FTimedOut = false;
    bool FTooLarge = false;
};

// The check, waiting for its end in a local event loop (the command line).
// Needs a QCoreApplication.
TVersionCheckResult CheckVersion(const TVersionCheckOptions &options);

} // namespace online
