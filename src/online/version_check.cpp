/*
 * Builds the data service's addresses from a stored or compiled-in base URL, then fetches and
 * reads the version document. ServiceURL checks the base before any request is made, and
 * ReadVersionDocument turns a received body into a result. TVersionCheck runs one asynchronous
 * GET. Start sets up the reply and a single-shot timer, OnReadyRead collects the body up to a
 * limit, OnTimeout and the size limit abort the reply, and OnFinished sorts out how it ended.
 * Every ending goes through Release, which tears down the reply, timer and manager, and then
 * Report, which emits Finished from a queued call tagged with FGeneration.
 */
#include "online/version_check.h"

#include "core/program.h"
#include "data_service_config.h"
#include "xml/xml_document.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

namespace online {

QString DefaultDataServiceURL() { return QStringLiteral(RAV_DATA_SERVICE_URL); }

// A stored value that is blank or only whitespace counts as unset and gives the compiled-in base.
QString DataServiceBaseURL() {
    const QSettings settings(QStringLiteral("ZAN"), QStringLiteral("RAV Editor 2"));
    const QString stored = settings.value(QStringLiteral("DataService/BaseURL")).toString().trimmed();
    return stored.isEmpty() ? DefaultDataServiceURL() : stored;
}

QUrl ServiceURL(const QString &base, const QString &path) {
    const QString text = base.trimmed();
    const QUrl url(text, QUrl::StrictMode);
    // Messages show the address without user info, so a password in the setting is not echoed; an
    // unparsable text is shown as typed.
    const QString shown = url.isValid() ? url.toString(QUrl::RemoveUserInfo) : text;
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        throw EOnlineError(QStringLiteral("The data service address \"%1\" is not an absolute URL").arg(shown));
    const QString scheme = url.scheme();
    if (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 &&
        scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        throw EOnlineError(QStringLiteral("The data service address \"%1\" is neither an https nor an http URL").arg(shown));
    if (!url.userInfo().isEmpty())
        throw EOnlineError(
            QStringLiteral("The data service address \"%1\" must not carry a user name or password").arg(shown));
    if (!text.endsWith(QLatin1Char('/')) || url.hasQuery() || url.hasFragment())
        throw EOnlineError(QStringLiteral("The data service address \"%1\" does not end with \"/\"").arg(shown));
    // Schemes are compared and sent in lower case, whatever the setting holds.
    QUrl result(text + path, QUrl::StrictMode);
    result.setScheme(scheme.toLower());
    return result;
}

// Never throws for a bad body: a parse error becomes vcoDocumentError carrying the parser's
// message.
TVersionCheckResult ReadVersionDocument(const QByteArray &body, const QString &url, const QString &running) {
    TVersionCheckResult result;
    result.URL = url;
    result.Running = running;
    xml::Document doc;
    try {
        doc = xml::Document::parseText(body, url);
    } catch (const ERavError &e) {
        result.Outcome = TVersionCheckOutcome::vcoDocumentError;
        result.Message = e.Message();
        return result;
    }
    // Only the first element of that name under the root is read.
    const xml::Node product = doc.root().firstChildElement(kProductElement);
    if (!product) {
        result.Outcome = TVersionCheckOutcome::vcoDocumentError;
        result.Message = QStringLiteral("The version document \"%1\" has no \"%2\" element under its root \"%3\"")
                             .arg(url, QLatin1String(kProductElement), doc.root().name());
        return result;
    }
    result.Published = product.attribute("version");
    // Compared character by character: any difference, an older version or
    // another letter case included, is announced.
    if (result.Published == running) {
        result.Outcome = TVersionCheckOutcome::vcoLatest;
        result.Message = kLatestVersionMessage;
    } else {
        result.Outcome = TVersionCheckOutcome::vcoAvailable;
        result.Message = kVersionAvailableMessage.arg(result.Published);
    }
    return result;
}

namespace {

// The certificates of a PEM file, to trust beside the system's.
QList<QSslCertificate> ReadCAFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EOnlineError(QStringLiteral("Cannot read the CA file \"%1\": %2").arg(path, file.errorString()));
    // The size is checked before reading, so an oversized file is refused without being loaded.
    constexpr qint64 kMaxCAFileBytes = 16 * 1024 * 1024;
    if (file.size() > kMaxCAFileBytes)
        throw EOnlineError(QStringLiteral("The CA file \"%1\" is larger than 16 MiB").arg(path));
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty())
        throw EOnlineError(QStringLiteral("The CA file \"%1\" holds no PEM certificate").arg(path));
    return certificates;
}

// Whether the reply ended without an HTTP answer (or with one cut off): no
// connection, name resolution, TLS, proxy or transport error. An answer with a
// status, whatever it is, is read as the version document.
bool IsTransportFailure(const QNetworkReply &reply) {
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError)
        return false;
    // No status attribute means no HTTP answer arrived at all, whatever the error code.
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return true;
    // Connection (1-99) and proxy (101-199) errors; content, protocol and
    // server errors (201-499) come with a status and a body.
    return error < QNetworkReply::ContentAccessDenied;
}

// Example: 30000 gives "30", and 1500 gives "1.5".
QString SecondsText(int ms) { return QString::number(ms / 1000.0, 'g', 6); }

} // namespace

TVersionCheck::TVersionCheck(QObject *parent) : QObject(parent) {}

TVersionCheck::~TVersionCheck() { Release(); }

void TVersionCheck::Start(const TVersionCheckOptions &options) {
    // This is the only case in which Start is not followed by Finished.
    if (FRunning)
        throw EOnlineError(QStringLiteral("A version check is already running"));
    // Set before any setup, so that a Fail from the catch below reaches a Report that still sees a
    // running check.
    FRunning = true;
    // A report queued by an earlier, cancelled request carries the old number and is dropped.
    ++FGeneration;
    FTimedOut = false;
    FTooLarge = false;
    FBody.clear();
    FResult = TVersionCheckResult();
    FResult.Running = options.RunningVersion.isEmpty() ? program::ProgramVersion() : options.RunningVersion;
    FMaxBody = options.MaxBodyBytes;
    // A zero or negative time-out falls back to kDefaultTimeoutMs.
    FTimeoutMs = options.TimeoutMs > 0 ? options.TimeoutMs : kDefaultTimeoutMs;

    const QString base = options.BaseURL ? *options.BaseURL : DataServiceBaseURL();
    QUrl url;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const QUrl given(base.trimmed());
    // Set before validation so a refused base is reported as given; it is replaced by the
    // document's full address once the base is accepted.
    FResult.URL = given.isValid() ? given.toString(QUrl::RemoveUserInfo) : base;   // never a password
    try {
        url = VersionDocumentURL(base);
        FResult.URL = url.toString();
        if (!options.CAFile.isEmpty()) {
            // Adding to the default list would switch off the system store's
            // loading on demand: name the system's certificates explicitly.
            tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + ReadCAFile(options.CAFile));
        }
    } catch (const ERavError &e) {
        // Setup failures also end through the queued Report, so Finished comes after Start has
        // returned.
        Fail(TVersionCheckOutcome::vcoSetupError, e.Message());
        return;
    }

    QNetworkRequest request(url);
    // Because redirects are not followed, a 3xx answer has a status, and its body goes to
    // ReadVersionDocument like any other answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The cache is neither read nor filled, and cookies and stored credentials stay unused, so
    // each check asks the server afresh.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("%1/%2").arg(program::ProductTitle(), FResult.Running));
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        request.setSslConfiguration(tls);

    FNetwork = std::make_unique<QNetworkAccessManager>();
    FNetwork->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // With HSTS off, an http base stays http and is not upgraded from a stored policy.
    FNetwork->setStrictTransportSecurityEnabled(false);
    FReply = FNetwork->get(request);
    connect(FReply, &QNetworkReply::readyRead, this, &TVersionCheck::OnReadyRead);
    connect(FReply, &QNetworkReply::finished, this, &TVersionCheck::OnFinished);

    // The timer bounds the whole request, not the gap between reads.
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &TVersionCheck::OnTimeout);
    FTimer->start(FTimeoutMs);
}

void TVersionCheck::Cancel() {
    // Clearing FRunning also drops a report that is already queued.
    Release();
    FRunning = false;
}

void TVersionCheck::OnReadyRead() {
    if (!FReply || FTooLarge)
        return;
    // Reads at most one byte past the limit, which is enough to detect it. With a limit of 1048576
    // and 1048000 bytes held, at most 577 more are read, and 1048577 in all marks the body as too
    // large.
    FBody += FReply->read(FMaxBody + 1 - FBody.size());
    if (FBody.size() > FMaxBody) {
        FTooLarge = true;
        FReply->abort();   // finished() follows, with the flag set
    }
}

void TVersionCheck::OnTimeout() {
    if (!FReply)
        return;
    // The flag is set before abort because the finished signal that follows is classified by it.
    FTimedOut = true;
    FReply->abort();
}

void TVersionCheck::OnFinished() {
    // Ignores a finished signal that arrives after Release or Cancel.
    if (!FReply || !FRunning)
        return;
    // The flags are tested first because an aborted reply carries OperationCanceledError, which
    // IsTransportFailure would report as a lost connection.
    if (FTooLarge) {
        Fail(TVersionCheckOutcome::vcoDocumentError,
             QStringLiteral("The version document \"%1\" is larger than %2 bytes").arg(FResult.URL).arg(FMaxBody));
    } else if (FTimedOut) {
        Fail(TVersionCheckOutcome::vcoConnectionError,
             kConnectionMessage +
                 QStringLiteral("The server did not answer within %1 seconds").arg(SecondsText(FTimeoutMs)));
    } else if (IsTransportFailure(*FReply)) {
        Fail(TVersionCheckOutcome::vcoConnectionError, kConnectionMessage + FReply->errorString());
    } else {
        // Bytes can still sit in the reply's buffer when finished arrives without a last
        // readyRead.
        FBody += FReply->read(FMaxBody + 1 - FBody.size());   // what arrived with the end
        if (FBody.size() > FMaxBody) {
            Fail(TVersionCheckOutcome::vcoDocumentError,
                 QStringLiteral("The version document \"%1\" is larger than %2 bytes").arg(FResult.URL).arg(FMaxBody));
        } else {
            TVersionCheckResult result = ReadVersionDocument(FBody, FResult.URL, FResult.Running);
            Release();
            Report(result);
        }
    }
}

void TVersionCheck::Fail(TVersionCheckOutcome outcome, const QString &message) {
    // Starts from FResult, so the URL and the running version are kept.
    TVersionCheckResult result = FResult;
    result.Outcome = outcome;
    result.Published.clear();
    result.Message = message;
    Release();
    Report(result);
}

// Finished() always comes from the event loop, after the caller's Start() and
// outside the reply's own signals.
void TVersionCheck::Report(const TVersionCheckResult &result) {
    QTimer::singleShot(0, this, [this, result, generation = FGeneration]() {
        // Cancel clears FRunning and a later Start changes FGeneration, so either way a stale
        // report is dropped.
        if (!FRunning || generation != FGeneration)
            return;
        // Cleared before emitting, so a slot connected to Finished may call Start again.
        FRunning = false;
        emit Finished(result);
    });
}

void TVersionCheck::Release() {
    if (FTimer) {
        FTimer->stop();
        // deleteLater rather than delete, because Release runs inside the timer's or the reply's
        // own signal handlers (timeout, abort, finished, Fail).
        FTimer->deleteLater();
        FTimer = nullptr;
    }
    if (FReply) {
        // Disconnected before abort, which emits finished, so OnFinished is not entered again from
        // here.
        FReply->disconnect(this);
        FReply->abort();
        FReply->deleteLater();
        FReply = nullptr;
    }
    if (FNetwork) {
        // The reply is deleted later and must not outlive its manager.
        FNetwork.release()->deleteLater();
    }
}

TVersionCheckResult CheckVersion(const TVersionCheckOptions &options) {
    TVersionCheck check;
    TVersionCheckResult result;
    QEventLoop loop;
    // Connected before Start. Because Report is queued, Finished cannot arrive before loop.exec()
    // runs, so the quit is never missed.
    QObject::connect(&check, &TVersionCheck::Finished, &loop, [&](const TVersionCheckResult &r) {
        result = r;
        loop.quit();
    });
    // A new check is not running, so Start does not raise here.
    check.Start(options);
    loop.exec();
    return result;
}

} // namespace online
