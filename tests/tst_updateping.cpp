#include "fakes/FakeDisplayModes.h"
#include "fakes/TestHttpServer.h"
#include "startup/UpdatePing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

const QString title = QStringLiteral("Тимбрик - Виконавець \"Зіббо\"");
const QByteArray page = "/webupdate/update.php";
const QByteArray body = "<html><body>version 7</body></html>";

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class UpdatePingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void successWritesTheReplyAndShowsNothing();
    void existingCopyIsReplaced();
    void redirectToHttpIsFollowed();
    void failureShowsOneBoxWithItsCode_data();
    void failureShowsOneBoxWithItsCode();
    void progressKeepsTheFetchAlive();
    void emptyHostFetchesNothing();
    void buildDefaultsUseTheCacheFolder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    QString m_copy;
};

void UpdatePingTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("zibbo-tests"));
    QGuiApplication::setApplicationDisplayName(title);
}

void UpdatePingTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Not there yet: the fetch creates it.
    m_folder = m_dir->filePath(QStringLiteral("cache/zibbo"));
    m_copy = QDir(m_folder).filePath(QStringLiteral("download.htm"));
}

void UpdatePingTest::successWritesTheReplyAndShowsNothing()
{
    TestHttpServer server;
    QVERIFY(server.Listen());
    server.Serve(page, TestHttpServer::Response(200, "OK", body));
    MessageBoxCapture boxes;

    PingUpdateServer({server.Host(), m_folder});

    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(server.requestLines, QList<QByteArray>{"GET /webupdate/update.php HTTP/1.1"});
    QCOMPARE(readAll(m_copy), body);
    // The temporary file was renamed into place, not left beside it.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{"download.htm"});
}

void UpdatePingTest::existingCopyIsReplaced()
{
    writeFile(m_copy, QByteArray(4096, 'x'));
    TestHttpServer server;
    QVERIFY(server.Listen());
    server.Serve(page, TestHttpServer::Response(200, "OK", body));
    MessageBoxCapture boxes;

    PingUpdateServer({server.Host(), m_folder});

    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(readAll(m_copy), body);
}

void UpdatePingTest::redirectToHttpIsFollowed()
{
    TestHttpServer server;
    QVERIFY(server.Listen());
    server.Serve(
        page, TestHttpServer::Response(302, "Found", "moved", "Location: /webupdate/v2.htm\r\n"));
    server.Serve("/webupdate/v2.htm", TestHttpServer::Response(200, "OK", body));
    MessageBoxCapture boxes;

    PingUpdateServer({server.Host(), m_folder});

    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(server.requestLines.size(), 2);
    QCOMPARE(readAll(m_copy), body);
}

void UpdatePingTest::failureShowsOneBoxWithItsCode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("requests");
    QTest::newRow("nothing listening") << "closed" << int(fetchConnectionRefused) << 0;
    QTest::newRow("host not found") << "unknown host" << int(fetchHostNotFound) << 0;
    QTest::newRow("404") << "404" << int(fetchHttpError) << 1;
    QTest::newRow("500") << "500" << int(fetchHttpError) << 1;
    QTest::newRow("redirect to ftp is not followed") << "ftp" << int(fetchBadRedirect) << 1;
    QTest::newRow("stalled after the headers") << "stall" << int(fetchTimedOut) << 1;
    QTest::newRow("connection dropped mid-page") << "drop" << int(fetchNetworkError) << 1;
    QTest::newRow("cache folder cannot be made") << "unwritable" << int(fetchCannotWrite) << 0;
}

void UpdatePingTest::failureShowsOneBoxWithItsCode()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    QFETCH(int, requests);

    TestHttpServer server;
    QVERIFY(server.Listen());
    UpdatePing ping{server.Host(), m_folder, 300};
    if (kind == "closed") {
        const quint16 port = closedPort();
        QVERIFY(port != 0);
        ping.host = QStringLiteral("127.0.0.1:%1").arg(port);
    } else if (kind == "unknown host") {
        // .invalid never resolves; the resolver may take its time to say so.
        ping.host = QStringLiteral("zibbo-update.invalid");
        ping.stallTimeoutMs = 20000;
    } else if (kind == "404") {
        // No answer for the page: the server says 404.
    } else if (kind == "500") {
        server.Serve(page, TestHttpServer::Response(500, "Internal Server Error", "oops"));
    } else if (kind == "ftp") {
        server.Serve(page, TestHttpServer::Response(301, "Moved Permanently", "",
                                                    "Location: ftp://127.0.0.1/update.php\r\n"));
    } else if (kind == "stall") {
        server.answers[page] = {{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<html>"}, 0, true};
    } else if (kind == "drop") {
        server.answers[page] = {{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<html>"}};
    } else if (kind == "unwritable") {
        // A regular file where a folder must be: creation fails even for root.
        writeFile(m_dir->filePath("cache"), "a file");
    }
    // A copy from an earlier run survives a failure.
    if (kind != "unwritable")
        writeFile(m_copy, "earlier copy");
    MessageBoxCapture boxes;

    PingUpdateServer(ping);

    QCOMPARE(boxes.boxes.size(), 1);
    const CapturedBox& box = boxes.boxes.first();
    QCOMPARE(box.caption, title);
    QCOMPARE(box.icon, MessageIcon::None);
    QCOMPARE(box.text, QStringLiteral("Error while downloading: %1").arg(code));
    QVERIFY(code < 0);
    QCOMPARE(server.requestLines.size(), requests);
    if (kind != "unwritable") {
        QCOMPARE(readAll(m_copy), QByteArray("earlier copy"));
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{"download.htm"});
    }
}

void UpdatePingTest::progressKeepsTheFetchAlive()
{
    // Eight chunks 60 ms apart take longer than the 400 ms limit in all, but
    // each one resets it.
    TestHttpServer server;
    QVERIFY(server.Listen());
    const QByteArray part = "<p>part</p>";
    TestHttpServer::Answer answer;
    answer.parts << "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(part.size() * 8) +
                        "\r\nConnection: close\r\n\r\n";
    for (int i = 0; i < 8; ++i)
        answer.parts << part;
    answer.pauseMs = 60;
    server.answers[page] = answer;
    MessageBoxCapture boxes;

    QElapsedTimer elapsed;
    elapsed.start();
    PingUpdateServer({server.Host(), m_folder, 400});

    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(readAll(m_copy), part.repeated(8));
    QVERIFY(elapsed.elapsed() >= 400);
}

void UpdatePingTest::emptyHostFetchesNothing()
{
    MessageBoxCapture boxes;
    PingUpdateServer({QString(), m_folder});
    QVERIFY(boxes.boxes.isEmpty());
    QVERIFY(!QFileInfo::exists(m_folder));
    QVERIFY(UpdatePageUrl(QString()).isEmpty());
}

void UpdatePingTest::buildDefaultsUseTheCacheFolder()
{
    const UpdatePing ping = UpdatePing::Default();
    QCOMPARE(ping.folder, QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    QCOMPARE(ping.stallTimeoutMs, 30000);
    QCOMPARE(UpdatePageUrl(QStringLiteral("updates.example.org")),
             QUrl(QStringLiteral("http://updates.example.org/webupdate/update.php")));
    if (!ping.host.isEmpty())
        QSKIP("built with an update host; the default run would fetch from it");
    MessageBoxCapture boxes;
    PingUpdateServer();
    QVERIFY(boxes.boxes.isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(ping.folder).filePath(QStringLiteral("download.htm"))));
}

QTEST_MAIN(UpdatePingTest)
#include "tst_updateping.moc"
