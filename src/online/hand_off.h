#pragma once
// The single-instance link. The first instance of the program listens on a
// local socket that only its user can reach; a later launch hands its file to
// that instance and ends.
//
// The conversation: one macro per connection, as UTF-8 lines ended by LF or
// CR LF, the macro ended by an empty line. The server then answers "OK\n" and
// closes the connection. A line starting with "Open=" or "Select=" (letter case
// ignored) names a file to open, the rest of the line being the path; other
// lines are ignored. A macro of the empty line alone asks the instance to come
// to the front.
//
// The server never waits: a connection that sends more than MaxMacroBytes
// before its empty line, or has not finished its macro within the idle
// time-out after it connected, is dropped without an answer. Only the socket's
// user can connect (the socket file is private to the user).

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace handoff {

constexpr qsizetype MaxMacroBytes = 64 * 1024;
constexpr int DefaultIdleTimeoutMs = 5000;
constexpr int DefaultReplyTimeoutMs = 5000;

// QStandardPaths::RuntimeLocation + "/raveditor".
QString DefaultServerName();

// What has arrived on one connection so far: the lines before the first empty
// line, and whether that empty line has come (then the macro is complete and
// anything after it is ignored). Lines end with LF; a CR before the LF is
// dropped. Bytes that are not UTF-8 decode to replacement characters.
struct TMacroScan {
    bool Complete = false;
    QStringList Lines;
};
TMacroScan ScanMacro(const QByteArray &received);

// The files a macro names, in the order of its lines.
QStringList FilesOfMacro(const QStringList &lines);

// The macro a launch sends: "Select=" + the absolute path of `file`, or no line
// at all (only the ending empty line) when `file` is empty.
QStringList MacroForFile(const QString &file);

class THandOffServer : public QObject {
    Q_OBJECT
public:
    explicit THandOffServer(QObject *parent = nullptr);
    ~THandOffServer() override;

    // Listens at `name` (a path) with the socket private to the user. Returns
    // false when that fails; Error() then says why. With that option Qt makes
    // the socket in a private folder and renames it to `name`, which would
    // replace the socket of a live server there: call it only when no server
    // answers at `name`, as HandOffOrServe does under its lock.
    bool Listen(const QString &name);
    bool AddressInUse() const;
    QString Error() const;
    QString FullServerName() const;

    // The time a connection has to deliver its macro (DefaultIdleTimeoutMs
    // unless set; tests shorten it).
    void SetIdleTimeout(int milliseconds);
    int OpenConnections() const { return static_cast<int>(FConnections.size()); }

signals:
    // A complete macro arrived: first ActivateRequested, then OpenRequested
    // for each file it names, in order. Emitted after the answer was sent.
    void ActivateRequested();
    void OpenRequested(const QString &path);
    // A connection was dropped without an answer (too much data, too slow,
    // or too many connections at once).
    void ConnectionDropped(const QString &reason);

private:
    struct TConnection {
        QByteArray Received;
        QTimer *Idle = nullptr;
    };

    void OnNewConnection();
    void OnReadyRead(QLocalSocket *socket);
    void Drop(QLocalSocket *socket, const QString &reason);
    void Forget(QLocalSocket *socket);

    QLocalServer *FServer;
    int FIdleTimeoutMs = DefaultIdleTimeoutMs;
    std::map<QLocalSocket *, TConnection> FConnections;
};

// Sends one macro to the server at `name` and waits at most `timeoutMs` in all
// for its "OK". Blocks the calling thread (a launch that hands off has no
// window yet). Returns false with `error` set when no "OK" came.
bool SendMacro(const QString &name, const QStringList &lines, int timeoutMs, QString *error = nullptr);

// What a launch does at start-up.
enum class TStartRole {
    srServe,      // this is the first instance: Server listens, go on
    srHandedOff,  // a running instance took the file: exit with code 0
    srAlone,      // no link could be made either way (Message says why): go on without one
};

struct TStartDecision {
    TStartRole Role = TStartRole::srAlone;
    std::unique_ptr<THandOffServer> Server;  // set for srServe
    QString Message;                          // set for srAlone
};

// Decides at start-up between serving and handing off `file` (an absolute
// path, or empty for none). Launches at the same moment take turns through a
// lock file next to the socket, so exactly one of them serves and the others
// hand their files to it. A socket file nobody listens on (left by a crash) is
// removed only after a connection to it was refused; a live server is never
// removed.
TStartDecision HandOffOrServe(const QString &file, const QString &name = DefaultServerName(),
                              int timeoutMs = DefaultReplyTimeoutMs);

} // namespace handoff
