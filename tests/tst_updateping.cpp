/*
 * Tests the routine that fetches the update page from a host and saves it as download.htm in a
 * cache folder. Each test scripts a local TestHttpServer, calls pingUpdateServer with an
 * UpdatePing of host, folder and time limits, then checks three things: the message boxes captured
 * by MessageBoxCapture, the request lines the server saw, and the files left behind. init gives
 * every test a fresh temporary directory whose cache subfolder does not exist yet, so the fetch
 * must create it. EnvironmentScope lets a test change HOME, XDG_CACHE_HOME and the current folder
 * and puts them back. A failure case expects exactly one box carrying a negative code, with the
 * earlier copy left untouched.
 */
#include "fakes/FakeDisplayModes.h"
#include "fakes/TestHttpServer.h"
#include "startup/UpdatePing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// The caption every error box must carry; initTestCase installs it as the application display
// name, so a matching caption shows the box takes its caption from that name.
const QString title = QStringLiteral("Тимбрик - Виконавець \"Зіббо\"");
// Server answers are keyed by this path, and a ping's first request line asks for it.
const QByteArray page = "/webupdate/update.php";
const QByteArray body = "<html><body>version 7</body></html>";

// An unreadable file yields the "<missing>" marker rather than an empty array, so a missing copy
// never equals an expected empty page.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    // The parent folders are made first, since after init even the cache folder does not exist.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    // Listening on port 0 lets the system pick a free port; closing it right after leaves a port
    // that was free a moment ago with nothing on it now. A failed listen returns 0, which the
    // caller rejects.
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// No length is given, so the body ends only at the zero-size chunk; the malformed-chunk cases
// below rely on this.
const QByteArray chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
// Neither length nor chunking, so the body ends only when the server closes the connection.
const QByteArray okHead = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";

QByteArray lengthHead(qint64 length)
{
    // For example, lengthHead(6) gives the status line, "Content-Length: 6" and the blank line,
    // with no body.
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

// Sets environment variables for one test and puts them back afterwards,
// with the current folder and Qt's test mode for standard paths.
class EnvironmentScope {
public:
    EnvironmentScope() : m_folder(QDir::currentPath())
    {
        // Both the value and whether it was set are kept, so a variable that was unset is unset
        // again rather than restored as empty.
        for (const char* name : {"HOME", "XDG_CACHE_HOME"})
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    }
    ~EnvironmentScope()
    {
        for (const auto& [name, value, set] : m_saved) {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
        QDir::setCurrent(m_folder);
        // Test mode goes back on because cacheFolderWithoutHomeComesFromXdg switches it off, and
        // every other test expects it as initTestCase left it.
        QStandardPaths::setTestModeEnabled(true);
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QList<Saved> m_saved;
    QString m_folder;
};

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
    void wellFormedRepliesAreSaved_data();
    void wellFormedRepliesAreSaved();
    void linkInPlaceOfTheCopyIsReplacedNotFollowed_data();
    void linkInPlaceOfTheCopyIsReplacedNotFollowed();
    void noUsableCacheFolderSkipsTheFetch_data();
    void noUsableCacheFolderSkipsTheFetch();
    void cacheFolderWithoutHomeComesFromXdg();
    void emptyHostFetchesNothing();
    void buildDefaultsUseTheCacheFolder();

private:
    // Replaced in init, so each test gets its own directory and the previous one is removed with
    // its object.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    QString m_copy;
};

void UpdatePingTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // The application name becomes the last part of the cache location, which is why
    // cacheFolderWithoutHomeComesFromXdg expects it after the XDG folder.
    QCoreApplication::setApplicationName(QStringLiteral("zibbo-tests"));
    QGuiApplication::setApplicationDisplayName(title);
}

void UpdatePingTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Not there yet: the fetch creates it.
    m_folder = m_dir->filePath(QStringLiteral("cache/zibbo"));
    // The copy every ping replaces on success and must leave alone on failure.
    m_copy = QDir(m_folder).filePath(QStringLiteral("download.htm"));
}

void UpdatePingTest::successWritesTheReplyAndShowsNothing()
{
    TestHttpServer server;
    QVERIFY(server.Listen());
    server.Serve(page, TestHttpServer::Response(200, "OK", body));
    MessageBoxCapture boxes;

    pingUpdateServer({server.Host(), m_folder});

    QVERIFY(boxes.boxes.isEmpty());
    // Exactly one request: a success is not fetched twice.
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

    pingUpdateServer({server.Host(), m_folder});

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

    pingUpdateServer({server.Host(), m_folder});

    QVERIFY(boxes.boxes.isEmpty());
    // Two requests: the original page, then the redirect's target, whose body is what gets saved.
    QCOMPARE(server.requestLines.size(), 2);
    QCOMPARE(readAll(m_copy), body);
}

void UpdatePingTest::failureShowsOneBoxWithItsCode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("requests");
    // The requests column is how many request lines reach the server. Refused connections and
    // unknown hosts never reach it, and the unwritable folder gives 0 too, so the folder is
    // checked before any fetch.
    QTest::newRow("nothing listening") << "closed" << int(fetchConnectionRefused) << 0;
    QTest::newRow("host not found") << "unknown host" << int(fetchHostNotFound) << 0;
    QTest::newRow("404") << "404" << int(fetchHttpError) << 1;
    QTest::newRow("500") << "500" << int(fetchHttpError) << 1;
    QTest::newRow("redirect to ftp is not followed") << "ftp" << int(fetchBadRedirect) << 1;
    QTest::newRow("stalled after the headers") << "stall" << int(fetchTimedOut) << 1;
    QTest::newRow("connection dropped mid-page") << "drop" << int(fetchNetworkError) << 1;
    QTest::newRow("cache folder cannot be made") << "unwritable" << int(fetchCannotWrite) << 0;
    QTest::newRow("a byte every 100 ms past the overall deadline")
        << "trickle" << int(fetchTimedOut) << 1;
    QTest::newRow("announced larger than 1 MB") << "announced" << int(fetchTooLarge) << 1;
    QTest::newRow("1 MB and a byte with its length") << "long" << int(fetchTooLarge) << 1;
    QTest::newRow("1 MB and a byte chunked") << "long chunked" << int(fetchTooLarge) << 1;
    QTest::newRow("1 MB and a byte up to the close") << "long unframed" << int(fetchTooLarge) << 1;
    // 51 requests: the original and fifty redirects followed before the ping gives up.
    QTest::newRow("endless redirects") << "loop" << int(fetchNetworkError) << 51;
    QTest::newRow("chunk size ZZZ") << "ZZZ" << int(fetchNetworkError) << 1;
    QTest::newRow("chunk size ZZZ after a good chunk")
        << "ZZZ later" << int(fetchNetworkError) << 1;
    QTest::newRow("chunk longer than its size") << "overlong chunk" << int(fetchNetworkError) << 1;
    QTest::newRow("chunked reply cut off before its last chunk")
        << "cut chunked" << int(fetchNetworkError) << 1;
}

void UpdatePingTest::failureShowsOneBoxWithItsCode()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    QFETCH(int, requests);

    TestHttpServer server;
    QVERIFY(server.Listen());
    // The third field is the silence limit, 300 ms here, which keeps the stalled case short.
    UpdatePing ping{server.Host(), m_folder, 300};
    if (kind == "closed") {
        const quint16 port = closedPort();
        QVERIFY(port != 0);
        ping.host = QStringLiteral("127.0.0.1:%1").arg(port);
    } else if (kind == "unknown host") {
        // .invalid never resolves; the resolver may take its time to say so.
        ping.host = QStringLiteral("zibbo-update.invalid");
        // The resolver may be slow to answer, so a short silence limit here would report a timeout
        // instead of a missing host.
        ping.stallTimeoutMs = 20000;
    } else if (kind == "404") {
        // No answer for the page: the server says 404.
    } else if (kind == "500") {
        server.Serve(page, TestHttpServer::Response(500, "Internal Server Error", "oops"));
    } else if (kind == "ftp") {
        server.Serve(page, TestHttpServer::Response(301, "Moved Permanently", "",
                                                    "Location: ftp://127.0.0.1/update.php\r\n"));
    } else if (kind == "stall") {
        // The answer holds its parts, the pause between them, and whether the connection stays
        // open. Six of 1000 announced bytes arrive, then the connection is held open, so only the
        // silence limit can end the fetch.
        server.answers[page] = {{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<html>"}, 0, true};
    } else if (kind == "drop") {
        // The same six bytes without holding open: the server closes with 994 bytes still owed, a
        // network error rather than a timeout.
        server.answers[page] = {{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<html>"}};
    } else if (kind == "unwritable") {
        // A regular file where a folder must be: creation fails even for root.
        writeFile(m_dir->filePath("cache"), "a file");
    } else if (kind == "trickle") {
        // Each byte comes well within the stall limit; ten seconds in all.
        server.answers[page] = TestHttpServer::Trickle(lengthHead(100), QByteArray(100, 'x'), 100);
        // One byte per 100 ms never trips the 500 ms silence limit, so only the 1000 ms overall
        // deadline can stop the ten-second trickle.
        ping.stallTimeoutMs = 500;
        ping.deadlineMs = 1000;
    } else if (kind == "announced") {
        // 3LL << 30 announces 3221225472 bytes, but only six are sent and the connection is held
        // open, so the refusal must come from the header alone.
        server.answers[page] = {{lengthHead(3LL << 30) + "<html>"}, 0, true};
    } else if (kind == "long") {
        server.Serve(page, lengthHead(UpdateMaxBytes + 1) + QByteArray(UpdateMaxBytes + 1, 'x'));
    } else if (kind == "long chunked") {
        // Sixteen pieces of 65536 bytes make 1048576, and the final "x" adds one byte, matching
        // the row's "1 MB and a byte".
        const QByteArray piece(64 * 1024, 'x');
        QList<QByteArray> pieces(16, piece);
        pieces << "x";
        server.Serve(page, chunkedHead + TestHttpServer::Chunked(pieces));
    } else if (kind == "long unframed") {
        server.Serve(page, okHead + QByteArray(UpdateMaxBytes + 1, 'x'));
    } else if (kind == "loop") {
        // The page redirects to itself, so following it never ends on its own.
        server.Serve(page, TestHttpServer::Response(302, "Found", "",
                                                    "Location: /webupdate/update.php\r\n"));
    } else if (kind == "ZZZ") {
        server.Serve(page, chunkedHead + "ZZZ\r\n" + body + "\r\n0\r\n\r\n");
    } else if (kind == "ZZZ later") {
        // The first chunk is valid, six bytes of "<html>"; the bad size comes only after data has
        // arrived.
        server.Serve(page, chunkedHead + "6\r\n<html>\r\nZZZ\r\n" + body + "\r\n0\r\n\r\n");
    } else if (kind == "overlong chunk") {
        // Size 3 announces three bytes, but "<html>" is six, so the CRLF expected after three
        // bytes is not there.
        server.Serve(page, chunkedHead + "3\r\n<html>\r\n0\r\n\r\n");
    } else if (kind == "cut chunked") {
        // A valid first chunk, then the reply ends with no zero-size chunk to close it.
        server.Serve(page, chunkedHead + "6\r\n<html>\r\n");
    }
    // A copy from an earlier run survives a failure.
    if (kind != "unwritable")
        writeFile(m_copy, "earlier copy");
    MessageBoxCapture boxes;

    pingUpdateServer(ping);

    QCOMPARE(boxes.boxes.size(), 1);
    const CapturedBox& box = boxes.boxes.first();
    QCOMPARE(box.caption, title);
    QCOMPARE(box.icon, MessageIcon::None);
    QCOMPARE(box.text, QStringLiteral("Error while downloading: %1").arg(code));
    // Fetch codes are negative, so the box text shows a minus sign before the number.
    QVERIFY(code < 0);
    QCOMPARE(server.requestLines.size(), requests);
    if (kind != "unwritable") {
        QCOMPARE(readAll(m_copy), QByteArray("earlier copy"));
        // A failure leaves no temporary file beside the copy.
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
    // "<p>part</p>" is 11 bytes, so the announced length is 88; the reply is complete only after
    // all eight parts.
    answer.parts << "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(part.size() * 8) +
                        "\r\nConnection: close\r\n\r\n";
    for (int i = 0; i < 8; ++i)
        answer.parts << part;
    answer.pauseMs = 60;
    server.answers[page] = answer;
    MessageBoxCapture boxes;

    QElapsedTimer elapsed;
    elapsed.start();
    pingUpdateServer({server.Host(), m_folder, 400});

    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(readAll(m_copy), part.repeated(8));
    // The whole fetch took longer than the 400 ms limit, so it succeeded only because each part
    // reset the timer.
    QVERIFY(elapsed.elapsed() >= 400);
}

void UpdatePingTest::wellFormedRepliesAreSaved_data()
{
    QTest::addColumn<QList<QByteArray>>("parts");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("closes");
    // Exactly the limit is accepted, the counterpart of the one-byte-over cases above.
    const QByteArray full(UpdateMaxBytes, 'x');
    QTest::newRow("exactly 1 MB with its length")
        << QList<QByteArray>{lengthHead(full.size()) + full} << full << false;
    QTest::newRow("exactly 1 MB up to the close")
        << QList<QByteArray>{okHead + full} << full << true;
    // The extension after ";" must be ignored. The second size, hex 1d, is 29, which is body's 35
    // bytes minus the six already sent, and a trailer header follows the zero chunk.
    QTest::newRow("chunked, with an extension and a trailer")
        << QList<QByteArray>{chunkedHead + "6;lang=uk\r\n<html>\r\n1d\r\n" + body.mid(6) +
                             "\r\n0\r\nX-Checked: yes\r\n\r\n"}
        << body << false;
    // Every line of the framing split across separate packets.
    QTest::newRow("chunked, arriving in pieces")
        << QList<QByteArray>{chunkedHead + "6",        "\r",    "\n<htm", "l>\r",
                             "\n1D\r\n" + body.mid(6), "\r\n0", "\r\n",   "\r\n"}
        << body << false;
    // An empty chunked page is still a success and replaces the earlier copy with an empty file.
    QTest::newRow("chunked, empty page")
        << QList<QByteArray>{chunkedHead + "0\r\n\r\n"} << QByteArray() << false;
    QTest::newRow("length split from its body")
        << QList<QByteArray>{lengthHead(body.size()), body.left(10), body.mid(10)} << body << false;
}

void UpdatePingTest::wellFormedRepliesAreSaved()
{
    QFETCH(QList<QByteArray>, parts);
    QFETCH(QByteArray, expected);
    QFETCH(bool, closes);
    writeFile(m_copy, "earlier copy");
    TestHttpServer server;
    QVERIFY(server.Listen());
    // Unless the reply runs up to the close, the connection stays open: the
    // reply must end by its own framing.
    server.answers[page] = {parts, 20, !closes};
    MessageBoxCapture boxes;

    pingUpdateServer({server.Host(), m_folder, 5000});

    // value(0) yields an empty default box when none was shown, so an unexpected box's text
    // appears in the failure message.
    QCOMPARE(boxes.boxes.value(0).text, QString());
    QCOMPARE(readAll(m_copy), expected);
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{"download.htm"});
}

void UpdatePingTest::linkInPlaceOfTheCopyIsReplacedNotFollowed_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("fetchFails");
    QTest::newRow("link to a file") << "file" << false;
    QTest::newRow("link to nowhere") << "nothing" << false;
    QTest::newRow("link to a folder") << "folder" << false;
    QTest::newRow("link to a file, fetch fails") << "file" << true;
}

void UpdatePingTest::linkInPlaceOfTheCopyIsReplacedNotFollowed()
{
    QFETCH(QString, target);
    QFETCH(bool, fetchFails);
    const QString other = m_dir->filePath(QStringLiteral("pupil/notes.txt"));
    QDir().mkpath(QFileInfo(other).absolutePath());
    QDir().mkpath(m_folder);
    if (target == "file")
        writeFile(other, "the pupil's own notes");
    else if (target == "folder")
        QVERIFY(QDir().mkpath(other));
    // The copy's path becomes a symbolic link; for "nothing" its target does not exist.
    QVERIFY(QFile::link(other, m_copy));

    TestHttpServer server;
    QVERIFY(server.Listen());
    if (!fetchFails)
        server.Serve(page, TestHttpServer::Response(200, "OK", body));
    MessageBoxCapture boxes;

    pingUpdateServer({server.Host(), m_folder});

    QCOMPARE(boxes.boxes.size(), fetchFails ? 1 : 0);
    const QFileInfo copy(m_copy);
    if (fetchFails) {
        // A failed fetch leaves the link itself in place, still pointing where it did.
        QVERIFY(copy.isSymLink());
        QCOMPARE(copy.symLinkTarget(), other);
    } else {
        QVERIFY(!copy.isSymLink());
        QVERIFY(copy.isFile());
        QCOMPARE(readAll(m_copy), body);
    }
    // What the link pointed to is as it was.
    if (target == "file")
        QCOMPARE(readAll(other), QByteArray("the pupil's own notes"));
    else if (target == "folder")
        QCOMPARE(QDir(other).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    else
        QVERIFY(!QFileInfo::exists(other));
}

void UpdatePingTest::noUsableCacheFolderSkipsTheFetch_data()
{
    QTest::addColumn<QString>("home");
    QTest::newRow("HOME unset") << QString();
    QTest::newRow("HOME empty") << "";
    QTest::newRow("HOME relative") << "pupil";
    QTest::newRow("HOME the root") << "/";
    // HOME names a folder that was never made. "pupil" does exist as a relative path, so the
    // relative case is rejected for being relative, not for being absent.
    QTest::newRow("HOME missing") << "missing-home";
}

void UpdatePingTest::noUsableCacheFolderSkipsTheFetch()
{
    QFETCH(QString, home);
    EnvironmentScope scope;
    // Relative paths land here, where they can be seen.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QVERIFY(QDir().mkpath(QStringLiteral("pupil")));
    if (home.isNull())
        qunsetenv("HOME");
    else if (home == "missing-home")
        qputenv("HOME", QFile::encodeName(m_dir->filePath(home)));
    else
        qputenv("HOME", QFile::encodeName(home));
    // With XDG_CACHE_HOME unset, HOME alone decides the cache folder.
    qunsetenv("XDG_CACHE_HOME");

    UpdatePing ping = UpdatePing::defaultPing();
    // Checked first, so that a wrong folder is never written to.
    QCOMPARE(ping.folder, QString());
    TestHttpServer server;
    QVERIFY(server.Listen());
    server.Serve(page, TestHttpServer::Response(200, "OK", body));
    ping.host = server.Host();
    MessageBoxCapture boxes;

    pingUpdateServer(ping);

    QCOMPARE(boxes.boxes.size(), 0);
    QCOMPARE(server.requestLines.size(), 0);
    // Nothing was created anywhere, neither under the temporary directory nor inside the relative
    // "pupil" folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{"pupil"});
    QCOMPARE(QDir(m_dir->filePath("pupil"))
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList());
}

void UpdatePingTest::cacheFolderWithoutHomeComesFromXdg()
{
    EnvironmentScope scope;
    // Test mode off, so the cache location comes from XDG_CACHE_HOME as the environment sets it.
    QStandardPaths::setTestModeEnabled(false);
    qunsetenv("HOME");
    const QString cache = m_dir->filePath(QStringLiteral("xdg-cache"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));

    UpdatePing ping = UpdatePing::defaultPing();
    QCOMPARE(ping.folder, cache + QStringLiteral("/zibbo-tests"));
    TestHttpServer server;
    QVERIFY(server.Listen());
    server.Serve(page, TestHttpServer::Response(200, "OK", body));
    ping.host = server.Host();
    MessageBoxCapture boxes;

    pingUpdateServer(ping);

    QCOMPARE(boxes.boxes.size(), 0);
    QCOMPARE(readAll(cache + QStringLiteral("/zibbo-tests/download.htm")), body);
}

void UpdatePingTest::emptyHostFetchesNothing()
{
    MessageBoxCapture boxes;
    pingUpdateServer({QString(), m_folder});
    QVERIFY(boxes.boxes.isEmpty());
    QVERIFY(!QFileInfo::exists(m_folder));
    // An empty host also gives an empty page URL, so there is nothing to request.
    QVERIFY(updatePageUrl(QString()).isEmpty());
}

void UpdatePingTest::buildDefaultsUseTheCacheFolder()
{
    const UpdatePing ping = UpdatePing::defaultPing();
    QCOMPARE(ping.folder, QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    QCOMPARE(ping.stallTimeoutMs, 30000);
    // The URL is the host over plain http with the fixed update path appended.
    QCOMPARE(updatePageUrl(QStringLiteral("updates.example.org")),
             QUrl(QStringLiteral("http://updates.example.org/webupdate/update.php")));
    // defaultPing takes its host from the build; with one set, the argument-free call below would
    // contact a real server.
    if (!ping.host.isEmpty())
        QSKIP("built with an update host; the default run would fetch from it");
    MessageBoxCapture boxes;
    pingUpdateServer();
    QVERIFY(boxes.boxes.isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(ping.folder).filePath(QStringLiteral("download.htm"))));
}

QTEST_MAIN(UpdatePingTest)
#include "tst_updateping.moc"
