// The single-instance link: the macro reading, the server against well-behaved
// and hostile clients, and the start-up decision between serving and handing
// off, in one process and across processes started together.

#include "online/hand_off.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace handoff;

namespace {

// Runs the event loop until `done` holds or `ms` pass; returns `done()`.
bool SpinUntil(const std::function<bool()> &done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

// Runs `work` on another thread (blocking socket calls there) while this
// thread's event loop serves.
void RunBeside(const std::function<void()> &work) {
    std::atomic<bool> finished = false;
    std::thread worker([&] {
        work();
        finished = true;
    });
    SpinUntil([&] { return finished.load(); }, 30000);
    worker.join();
}

// What a raw client saw: the bytes answered before the connection ended.
struct TExchange {
    bool Connected = false;
    QByteArray Reply;
    bool ClosedByServer = false;
};

// Sends `payload` (in pieces, to look like a slow or flooding client) and
// reads until the server closes or `waitMs` pass. Runs on a worker thread.
TExchange RawExchange(const QString &name, const QByteArray &payload, int waitMs) {
    TExchange ex;
    QLocalSocket socket;
    socket.connectToServer(name);
    ex.Connected = socket.waitForConnected(2000);
    if (!ex.Connected)
        return ex;
    for (qsizetype at = 0; at < payload.size() && socket.state() == QLocalSocket::ConnectedState; at += 65536) {
        socket.write(payload.mid(at, 65536));
        socket.waitForBytesWritten(200);
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitMs) {
        if (socket.state() != QLocalSocket::ConnectedState) {
            ex.ClosedByServer = true;
            break;
        }
        socket.waitForReadyRead(50);
        ex.Reply += socket.readAll();
    }
    ex.Reply += socket.readAll();
    return ex;
}

// A socket file nobody listens on, as a crashed instance leaves it.
void MakeStaleSocket(const QString &path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    ASSERT_LT(static_cast<size_t>(encoded.size()), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    ::close(fd);
}

// Records what a server asked for.
struct TRecorder {
    QStringList Files;
    int Activations = 0;
    QStringList Drops;
    QStringList Events;  // "open:<file>", "drop", in order

    void Attach(THandOffServer &server) {
        QObject::connect(&server, &THandOffServer::OpenRequested, [this](const QString &f) {
            Files.append(f);
            Events.append(QStringLiteral("open:") + f);
        });
        QObject::connect(&server, &THandOffServer::ActivateRequested, [this] { ++Activations; });
        QObject::connect(&server, &THandOffServer::ConnectionDropped, [this](const QString &why) {
            Drops.append(why);
            Events.append(QStringLiteral("drop"));
        });
    }
};

class HandOffServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FName = FDir.path() + QStringLiteral("/raveditor");
        ASSERT_TRUE(FServer.Listen(FName)) << FServer.Error().toStdString();
        FRecorder.Attach(FServer);
    }

    QTemporaryDir FDir;
    QString FName;
    THandOffServer FServer;
    TRecorder FRecorder;
};

} // namespace

// ---------------------------------------------------------------- reading a macro

TEST(HandOffMacro, ScanAndFiles) {
    struct TCase {
        const char *Label;
        QByteArray Received;
        bool Complete;
        QStringList Files;
    };
    const TCase cases[] = {
        {"several lines, LF", "Open=/a.dxt\nSelect=/b.dxt\n\n", true, {"/a.dxt", "/b.dxt"}},
        {"CR LF", "Open=/a.dxt\r\nSelect=/b.dxt\r\n\r\n", true, {"/a.dxt", "/b.dxt"}},
        {"letter case of the keys", "oPEN=/a.dxt\nSELECT=/b.dxt\nselect=/c.dxt\n\n", true,
         {"/a.dxt", "/b.dxt", "/c.dxt"}},
        {"the order of the lines is kept", "Select=/z.dxt\nOpen=/y.dxt\n\n", true, {"/z.dxt", "/y.dxt"}},
        {"no empty line yet", "Open=/a.dxt\nSelect=/b.dxt\n", false, {"/a.dxt", "/b.dxt"}},
        {"an unfinished line", "Open=/a.d", false, {}},
        {"only the first macro counts", "Open=/a.dxt\n\nOpen=/b.dxt\n\n", true, {"/a.dxt"}},
        {"the empty line alone", "\n", true, {}},
        {"CR LF alone", "\r\n", true, {}},
        {"other lines are ignored", "junk\nOpenx=/c\n Open=/d\nOpen/e\nFile=/f\n[Open=/g]\n\n", true, {}},
        {"spaces and UTF-8 in the path", "Open=/home/u/My Boats/\xc3\x81rgo.dxt\n\n", true,
         {QStringLiteral("/home/u/My Boats/\u00c1rgo.dxt")}},
        {"bytes that are not UTF-8", "\xff\xfe\x01\nOpen=/a.dxt\n\n", true, {"/a.dxt"}},
        {"a key with nothing after it", "Select=\n\n", true, {""}},
        {"a key inside the value is not another file", "Open=/x/Select=/y\n\n", true, {"/x/Select=/y"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Label);
        const TMacroScan scan = ScanMacro(c.Received);
        EXPECT_EQ(scan.Complete, c.Complete);
        EXPECT_EQ(FilesOfMacro(scan.Lines), c.Files);
    }
}

TEST(HandOffMacro, LaunchMacroNamesTheAbsolutePath) {
    EXPECT_EQ(MacroForFile(QString()), QStringList());
    EXPECT_EQ(MacroForFile(QStringLiteral("/data/boat.dxt")), QStringList{QStringLiteral("Select=/data/boat.dxt")});
    // a relative name resolves against the folder the launch started in
    EXPECT_EQ(MacroForFile(QStringLiteral("sub/boat.dxt")),
              QStringList{QStringLiteral("Select=") + QDir::currentPath() + QStringLiteral("/sub/boat.dxt")});
}

TEST(HandOffMacro, DefaultNameLiesInTheRuntimeFolder) {
    QTemporaryDir runtime;  // made private to the user, as the runtime folder must be
    ASSERT_TRUE(runtime.isValid());
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString name = DefaultServerName();
    qputenv("XDG_RUNTIME_DIR", saved);
    EXPECT_EQ(name, runtime.path() + QStringLiteral("/raveditor"));
}

// ---------------------------------------------------------------- the server

TEST_F(HandOffServerTest, MacroOfSeveralLinesIsAnsweredAndOpenedInOrder) {
    TExchange ex;
    RunBeside([&] { ex = RawExchange(FName, "Open=/a.dxt\r\njunk\r\nselect=/b.dxt\r\nOPEN=/c.dxt\r\n\r\n", 3000); });
    EXPECT_TRUE(ex.Connected);
    EXPECT_EQ(ex.Reply, QByteArray("OK\n"));
    EXPECT_TRUE(ex.ClosedByServer);
    EXPECT_EQ(FRecorder.Files, (QStringList{"/a.dxt", "/b.dxt", "/c.dxt"}));
    EXPECT_EQ(FRecorder.Activations, 1);
    EXPECT_TRUE(FRecorder.Drops.isEmpty());
}

TEST_F(HandOffServerTest, EmptyMacroOnlyBringsToFront) {
    bool ok = false;
    QString error;
    RunBeside([&] { ok = SendMacro(FName, MacroForFile(QString()), 5000, &error); });
    EXPECT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(FRecorder.Activations, 1);
    EXPECT_TRUE(FRecorder.Files.isEmpty());
}

TEST_F(HandOffServerTest, MacroArrivingByteByByteIsAssembled) {
    const QByteArray macro = "Select=/slow/boat.dxt\r\n\r\n";
    TExchange ex;
    RunBeside([&] {
        QLocalSocket socket;
        socket.connectToServer(FName);
        ex.Connected = socket.waitForConnected(2000);
        for (char c : macro) {
            socket.write(&c, 1);
            socket.waitForBytesWritten(200);
            QThread::msleep(2);
        }
        while (socket.waitForReadyRead(2000))
            ex.Reply += socket.readAll();
    });
    EXPECT_EQ(ex.Reply, QByteArray("OK\n"));
    EXPECT_EQ(FRecorder.Files, QStringList{"/slow/boat.dxt"});
}

TEST_F(HandOffServerTest, TenMegabytesAreDroppedAndTheServerStaysUp) {
    QByteArray flood;
    while (flood.size() < 10 * 1024 * 1024)
        flood += "Open=/flood/boat.dxt\n";  // never the empty line
    TExchange ex;
    RunBeside([&] { ex = RawExchange(FName, flood, 3000); });
    EXPECT_TRUE(ex.Connected);
    EXPECT_TRUE(ex.Reply.isEmpty());
    EXPECT_TRUE(ex.ClosedByServer);
    ASSERT_EQ(FRecorder.Drops.size(), 1);
    EXPECT_TRUE(FRecorder.Drops[0].contains(QStringLiteral("bytes"))) << FRecorder.Drops[0].toStdString();
    EXPECT_TRUE(FRecorder.Files.isEmpty());
    EXPECT_EQ(FRecorder.Activations, 0);

    // the next launch is served as usual
    bool ok = false;
    RunBeside([&] { ok = SendMacro(FName, {QStringLiteral("Select=/after.dxt")}, 5000); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(FRecorder.Files, QStringList{"/after.dxt"});
    EXPECT_TRUE(SpinUntil([&] { return FServer.OpenConnections() == 0; }, 2000));
}

TEST_F(HandOffServerTest, MacroJustUnderTheLimitIsServed) {
    QByteArray macro = "Open=/a.dxt\n";
    const QByteArray filler = "x-comment line\n";
    while (macro.size() + filler.size() + 1 <= MaxMacroBytes)
        macro += filler;
    macro += "\n";
    ASSERT_LE(macro.size(), MaxMacroBytes);
    TExchange ex;
    RunBeside([&] { ex = RawExchange(FName, macro, 3000); });
    EXPECT_EQ(ex.Reply, QByteArray("OK\n"));
    EXPECT_EQ(FRecorder.Files, QStringList{"/a.dxt"});
}

TEST_F(HandOffServerTest, SilentClientIsDroppedWithoutHoldingUpOthers) {
    FServer.SetIdleTimeout(800);
    TExchange silent;
    bool otherOk = false;
    std::atomic<int> finished = 0;
    std::thread silentClient([&] {
        silent = RawExchange(FName, "Open=/never.dxt\n", 4000);  // no empty line, then silence
        ++finished;
    });
    std::thread otherClient([&] {
        QThread::msleep(100);
        otherOk = SendMacro(FName, {QStringLiteral("Select=/other.dxt")}, 5000);
        ++finished;
    });
    SpinUntil([&] { return finished == 2; }, 15000);
    silentClient.join();
    otherClient.join();

    EXPECT_TRUE(otherOk);
    EXPECT_TRUE(silent.Connected);
    EXPECT_TRUE(silent.Reply.isEmpty());
    EXPECT_TRUE(silent.ClosedByServer);
    // the other launch was served while the silent one still hung on
    EXPECT_EQ(FRecorder.Events, (QStringList{"open:/other.dxt", "drop"}));
    EXPECT_EQ(FRecorder.Files, QStringList{"/other.dxt"});
}

TEST_F(HandOffServerTest, ThreeClientsAtOnceAreAllServed) {
    const QStringList files{"/one.dxt", "/two.dxt", "/three.dxt"};
    std::atomic<int> ok = 0, finished = 0;
    std::vector<std::thread> clients;
    for (const QString &file : files)
        clients.emplace_back([&, file] {
            if (SendMacro(FName, MacroForFile(file), 5000))
                ++ok;
            ++finished;
        });
    SpinUntil([&] { return finished == 3; }, 15000);
    for (auto &t : clients)
        t.join();
    EXPECT_EQ(ok, 3);
    QStringList got = FRecorder.Files;
    got.sort();
    QStringList want = files;
    want.sort();
    EXPECT_EQ(got, want);
    EXPECT_EQ(FRecorder.Activations, 3);
}

TEST_F(HandOffServerTest, SocketIsPrivateToTheUser) {
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(FName).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & (S_IRWXG | S_IRWXO), 0u) << std::oct << st.st_mode;
    EXPECT_EQ(st.st_uid, ::getuid());
}

TEST(HandOffClient, NoServerGivesAnErrorQuickly) {
    QTemporaryDir dir;
    QString error;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(SendMacro(dir.path() + QStringLiteral("/raveditor"), {QStringLiteral("Select=/a.dxt")}, 5000,
                           &error));
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_TRUE(error.contains(QStringLiteral("raveditor"))) << error.toStdString();
}

TEST(HandOffClient, LineBreakInsideALineIsRefused) {
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(SendMacro(dir.path() + QStringLiteral("/raveditor"),
                           {QStringLiteral("Select=/a\n\nOpen=/etc/passwd")}, 5000, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("line break"))) << error.toStdString();
}

// ---------------------------------------------------------------- start-up

class HandOffStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FName = FDir.path() + QStringLiteral("/raveditor");
    }
    QTemporaryDir FDir;
    QString FName;
};

TEST_F(HandOffStartTest, FirstLaunchServes) {
    TStartDecision d = HandOffOrServe(QStringLiteral("/a.dxt"), FName, 2000);
    ASSERT_EQ(d.Role, TStartRole::srServe) << d.Message.toStdString();
    ASSERT_TRUE(d.Server);
    TRecorder rec;
    rec.Attach(*d.Server);
    bool ok = false;
    RunBeside([&] { ok = SendMacro(FName, {QStringLiteral("Select=/b.dxt")}, 5000); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(rec.Files, QStringList{"/b.dxt"});
}

TEST_F(HandOffStartTest, StaleSocketIsReplaced) {
    MakeStaleSocket(FName);
    ASSERT_TRUE(QFileInfo::exists(FName));
    TStartDecision d = HandOffOrServe(QStringLiteral("/a.dxt"), FName, 2000);
    ASSERT_EQ(d.Role, TStartRole::srServe) << d.Message.toStdString();
    TRecorder rec;
    rec.Attach(*d.Server);
    bool ok = false;
    RunBeside([&] { ok = SendMacro(FName, {QStringLiteral("Open=/b.dxt")}, 5000); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(rec.Files, QStringList{"/b.dxt"});
}

TEST_F(HandOffStartTest, FileThatIsNotASocketIsLeftAlone) {
    QFile other(FName);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone's data");
    other.close();
    TStartDecision d = HandOffOrServe(QStringLiteral("/a.dxt"), FName, 2000);
    EXPECT_EQ(d.Role, TStartRole::srAlone);
    EXPECT_TRUE(d.Message.contains(FName)) << d.Message.toStdString();
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("someone's data"));
}

TEST_F(HandOffStartTest, SecondLaunchHandsOffAndTheFirstServerStaysUp) {
    TStartDecision first = HandOffOrServe(QString(), FName, 2000);
    ASSERT_EQ(first.Role, TStartRole::srServe) << first.Message.toStdString();
    TRecorder rec;
    rec.Attach(*first.Server);

    TStartRole secondRole = TStartRole::srAlone;
    bool secondHasServer = true;
    RunBeside([&] {
        TStartDecision second = HandOffOrServe(QStringLiteral("/boats/second.dxt"), FName, 5000);
        secondRole = second.Role;
        secondHasServer = second.Server != nullptr;
    });
    EXPECT_EQ(secondRole, TStartRole::srHandedOff);
    EXPECT_FALSE(secondHasServer);
    EXPECT_EQ(rec.Files, QStringList{"/boats/second.dxt"});

    // the first instance is still the one listening
    bool ok = false;
    RunBeside([&] { ok = SendMacro(FName, {QStringLiteral("Select=/boats/third.dxt")}, 5000); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(rec.Files, (QStringList{"/boats/second.dxt", "/boats/third.dxt"}));
}

TEST_F(HandOffStartTest, HungInstanceLeavesTheLaunchToRunAlone) {
    // A server that accepts but never answers: this thread does not run its loop.
    THandOffServer hung;
    ASSERT_TRUE(hung.Listen(FName));
    QElapsedTimer clock;
    clock.start();
    TStartDecision d = HandOffOrServe(QStringLiteral("/a.dxt"), FName, 500);
    EXPECT_EQ(d.Role, TStartRole::srAlone);
    EXPECT_FALSE(d.Message.isEmpty());
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(QFileInfo::exists(FName));  // the live server's socket is not removed
}

// Launches started together, as separate processes: one serves and receives
// every other launch's file.
TEST_F(HandOffStartTest, ThreeLaunchesAtOnceEndInOneInstanceWithEveryFile) {
    MakeStaleSocket(FName);  // and a crash left its socket behind
    const QStringList files{"/boats/one.dxt", "/boats/two.dxt", "/boats/three.dxt"};
    std::vector<std::unique_ptr<QProcess>> launches;
    for (const QString &file : files) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({QStringLiteral("--handoff-child"), FName, file, QString::number(files.size())});
        launches.push_back(std::move(p));
    }
    for (auto &p : launches)
        p->start();
    QStringList outputs;
    for (auto &p : launches) {
        ASSERT_TRUE(p->waitForFinished(30000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        outputs.append(QString::fromUtf8(p->readAllStandardOutput()).trimmed());
    }
    int served = 0, handedOff = 0;
    QStringList got;
    for (const QString &out : outputs) {
        if (out.startsWith(QStringLiteral("served:"))) {
            ++served;
            got = out.mid(7).split(QLatin1Char('|'));
        } else if (out == QStringLiteral("handed-off")) {
            ++handedOff;
        }
    }
    EXPECT_EQ(served, 1) << outputs.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(handedOff, 2) << outputs.join(QStringLiteral(" / ")).toStdString();
    got.sort();
    QStringList want = files;
    want.sort();
    EXPECT_EQ(got, want);
}

// ---------------------------------------------------------------- main

namespace {

// One launch of the cross-process test: serve until `expected` files are
// held (its own included), or hand off; prints what happened.
int RunLaunch(const QString &name, const QString &file, int expected) {
    TStartDecision d = HandOffOrServe(file, name, 5000);
    if (d.Role == TStartRole::srHandedOff) {
        std::cout << "handed-off" << std::endl;
        return 0;
    }
    if (d.Role == TStartRole::srAlone) {
        std::cout << "alone: " << d.Message.toStdString() << std::endl;
        return 3;
    }
    QStringList held{file};
    QObject::connect(d.Server.get(), &THandOffServer::OpenRequested, [&](const QString &f) {
        held.append(f);
        if (held.size() >= expected)
            QCoreApplication::quit();
    });
    QTimer::singleShot(20000, [] { QCoreApplication::quit(); });
    if (held.size() < expected)
        QCoreApplication::exec();
    std::cout << "served:" << held.join(QLatin1Char('|')).toStdString() << std::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--handoff-child")
        return RunLaunch(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
