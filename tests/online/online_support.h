#pragma once
// A local HTTP(S) server with canned answers for the version check tests, and
// the application and settings folder the tests run in. Nothing here reaches
// beyond the loopback interface.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace onlinetest {

// A core application for the event loop, with the settings in a folder of its
// own (set before anything reads a setting).
inline QTemporaryDir &ConfigFolder() {
    static QTemporaryDir folder;
    return folder;
}

inline void EnsureApplication() {
    if (QCoreApplication::instance())
        return;
    qputenv("XDG_CONFIG_HOME", ConfigFolder().path().toLocal8Bit());
    static int argc = 1;
    static char name[] = "test_online";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Runs the event loop until `done` holds or `ms` have passed; returns `done()`.
inline bool SpinUntil(const std::function<bool()> &done, int ms = 15000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// An HTTP/1.1 answer with the given status and body, closed after the body.
inline QByteArray HttpAnswer(int status, const QByteArray &reason, const QByteArray &body,
                             const QByteArray &contentType = "application/xml",
                             const QByteArray &extraHeaders = QByteArray()) {
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    answer += "Content-Type: " + contentType + "\r\n";
    answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    answer += "Connection: close\r\n" + extraHeaders + "\r\n";
    return answer + body;
}

// One request as the server read it.
struct TRequest {
    QByteArray Method;
    QByteArray Path;
    QByteArray Head;   // request line and headers
};

// Answers each request by its path from a table (404 for a path not in it);
// a silent server reads the request and never answers.
class TCannedServer {
public:
    // Plain HTTP.
    TCannedServer() : FServer(std::make_unique<QTcpServer>()) {}
    // HTTPS with the given certificate and key.
    TCannedServer(const QSslCertificate &certificate, const QSslKey &key) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(tls);
        FServer = std::move(server);
        FScheme = "https";
    }

    bool Listen() {
        EnsureApplication();
        // A TLS server queues a connection only once it is encrypted, after newConnection().
        QObject::connect(FServer.get(), &QTcpServer::pendingConnectionAvailable, FServer.get(), [this]() { Accept(); });
        return FServer->listen(QHostAddress::LocalHost);
    }
    quint16 Port() const { return FServer->serverPort(); }
    QString BaseURL(const QString &folder = QStringLiteral("/")) const {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(FScheme).arg(Port()).arg(folder);
    }

    void Serve(const QByteArray &path, const QByteArray &answer) { FAnswers.insert(path, answer); }
    void SetSilent(bool silent) { FSilent = silent; }
    const QList<TRequest> &Requests() const { return FRequests; }
    void Close() { FServer->close(); }

private:
    void Accept() {
        while (QTcpSocket *socket = FServer->nextPendingConnection()) {
            socket->setParent(FServer.get());
            auto buffer = std::make_shared<QByteArray>();
            auto read = [this, socket, buffer]() {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                TRequest request;
                request.Head = buffer->left(end);
                const QList<QByteArray> line = request.Head.left(request.Head.indexOf("\r\n")).split(' ');
                request.Method = line.value(0);
                request.Path = line.value(1);
                FRequests.append(request);
                buffer->clear();
                if (FSilent)
                    return;
                socket->write(FAnswers.value(request.Path, HttpAnswer(404, "Not Found", "<html><body>Not found<br></body></html>", "text/html")));
                socket->disconnectFromHost();
            };
            QObject::connect(socket, &QTcpSocket::readyRead, socket, read);
            // A TLS socket is handed over once encrypted; the request may
            // have arrived with the handshake already.
            if (socket->bytesAvailable() > 0)
                read();
        }
    }

    std::unique_ptr<QTcpServer> FServer;
    QString FScheme = QStringLiteral("http");
    QHash<QByteArray, QByteArray> FAnswers;
    QList<TRequest> FRequests;
    bool FSilent = false;
};

} // namespace onlinetest
