#include "online/hand_off.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>

namespace handoff {

namespace {

// More connections than this at once are refused at once: no launch needs
// them, and each one holds a descriptor and a buffer.
constexpr int MaxConnections = 32;

bool StartsWithKey(const QString &line, QLatin1StringView key) {
    return line.startsWith(key, Qt::CaseInsensitive);
}

bool IsSocketFile(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

QString DefaultServerName() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/raveditor");
}

TMacroScan ScanMacro(const QByteArray &received) {
    TMacroScan scan;
    qsizetype start = 0;
    while (start < received.size()) {
        const qsizetype end = received.indexOf('\n', start);
        if (end < 0)
            break;  // an unfinished line waits for more
        QByteArray line = received.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        start = end + 1;
        if (line.isEmpty()) {
            scan.Complete = true;
            break;
        }
        scan.Lines.append(QString::fromUtf8(line));
    }
    return scan;
}

QStringList FilesOfMacro(const QStringList &lines) {
    static const QLatin1StringView open("Open=");
    static const QLatin1StringView select("Select=");
    QStringList files;
    for (const QString &line : lines) {
        if (StartsWithKey(line, open))
            files.append(line.mid(open.size()));
        if (StartsWithKey(line, select))
            files.append(line.mid(select.size()));
    }
    return files;
}

QStringList MacroForFile(const QString &file) {
    if (file.isEmpty())
        return {};
    return {QStringLiteral("Select=") + QFileInfo(file).absoluteFilePath()};
}

// ---------------------------------------------------------------- server

THandOffServer::THandOffServer(QObject *parent) : QObject(parent), FServer(new QLocalServer(this)) {
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &THandOffServer::OnNewConnection);
}

THandOffServer::~THandOffServer() {
    // The sockets are children of the server object; their state goes with them.
    FConnections.clear();
}

bool THandOffServer::Listen(const QString &name) { return FServer->listen(name); }

bool THandOffServer::AddressInUse() const { return FServer->serverError() == QAbstractSocket::AddressInUseError; }

QString THandOffServer::Error() const { return FServer->errorString(); }

QString THandOffServer::FullServerName() const { return FServer->fullServerName(); }

void THandOffServer::SetIdleTimeout(int milliseconds) { FIdleTimeoutMs = milliseconds; }

void THandOffServer::OnNewConnection() {
    while (QLocalSocket *socket = FServer->nextPendingConnection()) {
        if (static_cast<int>(FConnections.size()) >= MaxConnections) {
            socket->abort();
            socket->deleteLater();
            emit ConnectionDropped(QStringLiteral("too many connections at once"));
            continue;
        }
        // Qt stops reading from the system once this much is buffered, so a
        // client that floods the socket costs no more memory than this.
        socket->setReadBufferSize(MaxMacroBytes + 1);
        TConnection &conn = FConnections[socket];
        conn.Idle = new QTimer(socket);
        conn.Idle->setSingleShot(true);
        connect(conn.Idle, &QTimer::timeout, this, [this, socket] {
            Drop(socket, QStringLiteral("no complete macro within %1 ms").arg(FIdleTimeoutMs));
        });
        conn.Idle->start(FIdleTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            Forget(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void THandOffServer::OnReadyRead(QLocalSocket *socket) {
    auto it = FConnections.find(socket);
    if (it == FConnections.end()) {
        socket->readAll();  // after the answer: anything more is ignored
        return;
    }
    TConnection &conn = it->second;
    conn.Received += socket->read(MaxMacroBytes + 1 - conn.Received.size());
    const TMacroScan scan = ScanMacro(conn.Received);
    if (!scan.Complete) {
        if (conn.Received.size() > MaxMacroBytes)
            Drop(socket, QStringLiteral("more than %1 bytes").arg(MaxMacroBytes));
        return;
    }
    Forget(socket);
    socket->write("OK\n");
    // Handed to the system now, so the answer reaches the launch even when
    // what the signals start keeps this thread busy or ends the program.
    socket->flush();
    socket->disconnectFromServer();
    emit ActivateRequested();
    for (const QString &file : FilesOfMacro(scan.Lines))
        emit OpenRequested(file);
}

void THandOffServer::Forget(QLocalSocket *socket) {
    auto it = FConnections.find(socket);
    if (it == FConnections.end())
        return;
    if (it->second.Idle)
        it->second.Idle->stop();
    FConnections.erase(it);
}

void THandOffServer::Drop(QLocalSocket *socket, const QString &reason) {
    if (FConnections.find(socket) == FConnections.end())
        return;
    Forget(socket);
    socket->abort();
    socket->deleteLater();
    emit ConnectionDropped(reason);
}

// ---------------------------------------------------------------- client

bool SendMacro(const QString &name, const QStringList &lines, int timeoutMs, QString *error) {
    const QDeadlineTimer deadline(timeoutMs);
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QByteArray text;
    for (const QString &line : lines) {
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            return fail(QStringLiteral("A line of the macro holds a line break: \"%1\"").arg(line));
        text += line.toUtf8() + '\n';
    }
    text += '\n';

    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return fail(QStringLiteral("Cannot connect to \"%1\": %2").arg(name, socket.errorString()));
    socket.write(text);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return fail(QStringLiteral("Cannot send to \"%1\": %2").arg(name, socket.errorString()));
    QByteArray reply;
    while (!reply.contains('\n')) {
        const bool more = socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        reply += socket.readAll();
        if (!more && !reply.contains('\n')) {
            if (deadline.hasExpired())
                return fail(QStringLiteral("No answer from \"%1\" within %2 ms").arg(name).arg(timeoutMs));
            return fail(QStringLiteral("\"%1\" closed the connection without an answer").arg(name));
        }
    }
    if (!reply.startsWith("OK\n") && !reply.startsWith("OK\r\n"))
        return fail(QStringLiteral("Unexpected answer from \"%1\": \"%2\"")
                        .arg(name, QString::fromUtf8(reply.left(reply.indexOf('\n'))).trimmed()));
    return true;
}

// ---------------------------------------------------------------- start-up

TStartDecision HandOffOrServe(const QString &file, const QString &name, int timeoutMs) {
    TStartDecision decision;
    auto alone = [&](const QString &why) {
        decision.Role = TStartRole::srAlone;
        decision.Server.reset();
        decision.Message = why;
        return std::move(decision);
    };
    const QStringList macro = MacroForFile(file);
    QDir().mkpath(QFileInfo(name).absolutePath());

    // Launches at the same moment take turns here: whoever holds the lock
    // either finds a live server or becomes it before letting the next one in.
    // A lock left by a dead process is taken over (QLockFile checks the owner).
    QLockFile lock(name + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);  // only a dead owner makes the lock stale
    const bool locked = lock.tryLock(timeoutMs);

    for (int attempt = 0; attempt < 3; ++attempt) {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(timeoutMs)) {
            probe.abort();
            if (locked)
                lock.unlock();
            QString error;
            if (SendMacro(name, macro, timeoutMs, &error)) {
                decision.Role = TStartRole::srHandedOff;
                return decision;
            }
            return alone(QStringLiteral("The running instance did not take the request: %1").arg(error));
        }
        switch (probe.error()) {
        case QLocalSocket::ServerNotFoundError:
            break;  // nobody there
        case QLocalSocket::ConnectionRefusedError:
            // A socket file nobody listens on: left by an instance that ended
            // without cleaning up. Only a socket file is removed.
            if (!IsSocketFile(name))
                return alone(QStringLiteral("\"%1\" exists and is not a socket").arg(name));
            if (!QLocalServer::removeServer(name))
                return alone(QStringLiteral("Cannot remove the stale socket \"%1\"").arg(name));
            break;
        default:
            return alone(QStringLiteral("Cannot connect to \"%1\": %2").arg(name, probe.errorString()));
        }
        auto server = std::make_unique<THandOffServer>();
        if (server->Listen(name)) {
            decision.Role = TStartRole::srServe;
            decision.Server = std::move(server);
            return decision;
        }
        if (!server->AddressInUse())
            return alone(QStringLiteral("Cannot listen at \"%1\": %2").arg(name, server->Error()));
        // Another instance began to listen in between (one that came without
        // the lock): hand off to it.
    }
    return alone(QStringLiteral("Cannot listen at \"%1\" nor reach the instance there").arg(name));
}

} // namespace handoff
