#include "startup/UpdatePing.h"

#include "display/MessageBox.h"
#include "platform/Wait.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <QtNetwork/qtnetworkglobal.h>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#ifndef ZIBBO_UPDATE_HOST
#define ZIBBO_UPDATE_HOST ""
#endif

namespace {

// The socket holds at most this much unread data, so a fast server is
// slowed down by TCP instead of filling our memory.
constexpr qint64 ReadBufferBytes = 64 * 1024;
// Status line and headers together, and so the trailers of a chunked reply.
constexpr qsizetype MaxHeadBytes = 64 * 1024;
// A chunk-size line, extensions included.
constexpr qsizetype MaxChunkLineBytes = 4096;
constexpr int MaxRedirects = 50;

bool isFollowedScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Takes one line ending in LF (CRLF or a bare LF) off the front of `buffer`,
// without its line end. False while the line is not complete.
bool takeLine(QByteArray& buffer, QByteArray* line)
{
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0)
        return false;
    *line = buffer.left(end);
    if (line->endsWith('\r'))
        line->chop(1);
    buffer.remove(0, end + 1);
    return true;
}

// One GET with its redirects, over plain sockets: Qt's own HTTP client takes
// a chunk size it cannot read, or a chunked reply cut off by a closed
// connection, for a complete page, and a page must never be replaced by a
// broken one.
class PageFetch {
public:
    PageFetch(QFileDevice& file, const FetchLimits& limits) : m_file(file), m_limits(limits) {}

    int run(const QUrl& url)
    {
        QTimer stall;
        stall.setSingleShot(true);
        QTimer deadline;
        deadline.setSingleShot(true);
        m_stall = &stall;
        QObject::connect(&stall, &QTimer::timeout, [this] { finish(fetchTimedOut); });
        QObject::connect(&deadline, &QTimer::timeout, [this] { finish(fetchTimedOut); });
        deadline.start(m_limits.deadlineMs);
        stall.start(m_limits.stallMs);
        request(url);
        if (m_result > 0)
            m_loop.exec();
        // Ended from outside (the program is asked to end before its window
        // exists), the transfer is cut off: what arrived is not the page.
        if (m_result > 0)
            m_result = fetchNetworkError;
        stall.stop();
        deadline.stop();
        m_stall = nullptr;
        m_sockets.clear();
        return m_result;
    }

private:
    enum class Stage { Head, Length, Chunked, UntilClose };
    enum class ChunkStage { Size, Data, DataEnd, Trailers };

    void finish(int code)
    {
        if (m_result <= 0)
            return;
        m_result = code;
        if (m_socket) {
            m_socket->disconnect();
            m_socket->abort();
        }
        m_loop.quit();
    }

    void request(const QUrl& url)
    {
        if (m_socket) {
            m_socket->disconnect();
            m_socket->abort();
        }
        m_url = url;
        m_in.clear();
        m_stage = Stage::Head;
        const bool secure = url.scheme().toLower() == QLatin1String("https");
        std::unique_ptr<QTcpSocket> socket;
#if QT_CONFIG(ssl)
        if (secure && QSslSocket::supportsSsl())
            socket = std::make_unique<QSslSocket>();
#endif
        if (secure && !socket)
            return finish(fetchNetworkError);
        if (!socket)
            socket = std::make_unique<QTcpSocket>();
        m_socket = socket.get();
        m_sockets.push_back(std::move(socket));
        m_socket->setReadBufferSize(ReadBufferBytes);

        QObject::connect(m_socket, &QAbstractSocket::readyRead, [this] { readable(); });
        QObject::connect(m_socket, &QAbstractSocket::errorOccurred,
                         [this](QAbstractSocket::SocketError error) { socketError(error); });
        QObject::connect(m_socket, &QAbstractSocket::disconnected, [this] { ended(); });

        const QString target = QString::fromLatin1(
            url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment));
        m_request = "GET " + (target.isEmpty() ? QByteArray("/") : target.toLatin1()) +
                    " HTTP/1.1\r\nHost: " +
                    url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() +
                    "\r\nUser-Agent: Mozilla/5.0\r\nAccept: */*\r\n"
                    "Accept-Encoding: identity\r\nConnection: close\r\n\r\n";
        const QString host = url.host();
#if QT_CONFIG(ssl)
        if (secure) {
            auto* ssl = static_cast<QSslSocket*>(m_socket);
            QObject::connect(ssl, &QSslSocket::encrypted, [this] { m_socket->write(m_request); });
            ssl->connectToHostEncrypted(host, quint16(url.port(443)));
            return;
        }
#endif
        QObject::connect(m_socket, &QAbstractSocket::connected,
                         [this] { m_socket->write(m_request); });
        m_socket->connectToHost(host, quint16(url.port(80)));
    }

    void socketError(QAbstractSocket::SocketError error)
    {
        switch (error) {
        case QAbstractSocket::RemoteHostClosedError:
            return ended();
        case QAbstractSocket::ConnectionRefusedError:
            return finish(fetchConnectionRefused);
        case QAbstractSocket::HostNotFoundError:
            return finish(fetchHostNotFound);
        case QAbstractSocket::SocketTimeoutError:
            return finish(fetchTimedOut);
        default:
            return finish(fetchNetworkError);
        }
    }

    void readable()
    {
        if (m_result <= 0)
            return;
        const QByteArray data = m_socket->read(ReadBufferBytes);
        if (data.isEmpty())
            return;
        m_stall->start(m_limits.stallMs);
        m_in += data;
        parse();
        // More may wait in the socket than one read took.
        if (m_result > 0 && m_socket->bytesAvailable() > 0)
            QTimer::singleShot(0, m_socket, [this] { readable(); });
    }

    // The server closed the connection: only a reply that runs until the
    // close is complete now.
    void ended()
    {
        if (m_result <= 0)
            return;
        while (m_result > 0 && m_socket->bytesAvailable() > 0) {
            m_in += m_socket->read(ReadBufferBytes);
            parse();
        }
        if (m_result <= 0)
            return;
        if (m_stage == Stage::UntilClose)
            return finish(fetchOk);
        finish(fetchNetworkError);
    }

    void parse()
    {
        if (m_stage == Stage::Head && !parseHead())
            return;
        if (m_result <= 0)
            return;
        switch (m_stage) {
        case Stage::Head:
            break;
        case Stage::Length: {
            const qint64 take = std::min<qint64>(m_remaining, m_in.size());
            if (!save(m_in.constData(), take))
                return;
            m_in.remove(0, take);
            m_remaining -= take;
            if (m_remaining == 0)
                finish(fetchOk);
            break;
        }
        case Stage::UntilClose:
            if (!save(m_in.constData(), m_in.size()))
                return;
            m_in.clear();
            break;
        case Stage::Chunked:
            parseChunks();
            break;
        }
    }

    // Reads the status line and headers. False while they are incomplete or
    // the fetch has ended (a failure, an empty body or a redirect).
    bool parseHead()
    {
        for (;;) {
            qsizetype end = m_in.indexOf("\r\n\r\n");
            qsizetype skip = 4;
            if (const qsizetype bare = m_in.indexOf("\n\n"); bare >= 0 && (end < 0 || bare < end)) {
                end = bare;
                skip = 2;
            }
            if (end < 0) {
                if (m_in.size() > MaxHeadBytes)
                    finish(fetchNetworkError);
                return false;
            }
            const QList<QByteArray> lines = m_in.left(end).split('\n');
            m_in.remove(0, end + skip);

            const QList<QByteArray> status = lines.first().trimmed().split(' ');
            bool ok = false;
            const int code = status.value(1).toInt(&ok);
            if (!status.first().startsWith("HTTP/1.") || !ok || code < 100 || code > 999) {
                finish(fetchNetworkError);
                return false;
            }
            QList<QPair<QByteArray, QByteArray>> headers;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0) {
                    finish(fetchNetworkError);
                    return false;
                }
                headers.append(
                    {line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
            }
            auto header = [&](const QByteArray& name) {
                QList<QByteArray> values;
                for (const auto& [key, value] : headers)
                    if (key == name)
                        values << value;
                return values;
            };

            if (code < 200) {
                // An interim answer; the real one follows on the same connection.
                if (code == 101) {
                    finish(fetchNetworkError);
                    return false;
                }
                continue;
            }
            if (code >= 300 && code < 400) {
                redirect(code, header("location").value(0));
                return false;
            }
            if (code >= 400) {
                // Bodies of error pages are not the page; they are not read.
                finish(fetchHttpError);
                return false;
            }
            return startBody(code, header("transfer-encoding"), header("content-length"));
        }
    }

    void redirect(int code, const QByteArray& location)
    {
        static constexpr int followed[] = {301, 302, 303, 307, 308};
        if (location.isEmpty() ||
            std::find(std::begin(followed), std::end(followed), code) == std::end(followed))
            return finish(fetchHttpError);
        const QUrl target = m_url.resolved(QUrl::fromEncoded(location));
        if (!target.isValid() || !isFollowedScheme(target))
            return finish(fetchBadRedirect);
        if (target.host().isEmpty() || ++m_redirects > MaxRedirects)
            return finish(fetchNetworkError);
        // The socket that asked for the redirect goes with this call; a new
        // one is opened once control is back in the loop.
        m_socket->disconnect();
        m_socket->abort();
        QTimer::singleShot(0, &m_loop, [this, target] {
            if (m_result > 0)
                request(target);
        });
    }

    bool startBody(int code, const QList<QByteArray>& encodings, const QList<QByteArray>& lengths)
    {
        if (code == 204 || code == 205) {
            finish(fetchOk);
            return false;
        }
        if (!encodings.isEmpty()) {
            // Only the last coding frames the message; without chunked last,
            // the page runs until the server closes the connection.
            const QByteArray last = encodings.last().split(',').last().trimmed().toLower();
            m_stage = last == "chunked" ? Stage::Chunked : Stage::UntilClose;
            m_chunkStage = ChunkStage::Size;
            return true;
        }
        if (!lengths.isEmpty()) {
            const QByteArray length = lengths.first();
            const bool digits =
                !length.isEmpty() && std::all_of(length.begin(), length.end(), [](char c) {
                    return std::isdigit(static_cast<unsigned char>(c));
                });
            bool ok = false;
            const qint64 value = length.toLongLong(&ok);
            ok = ok && digits;
            for (const QByteArray& other : lengths)
                ok = ok && other == length;
            if (!ok) {
                finish(fetchNetworkError);
                return false;
            }
            if (value > m_limits.maxBytes) {
                finish(fetchTooLarge);
                return false;
            }
            m_remaining = value;
            m_stage = Stage::Length;
            if (value == 0) {
                finish(fetchOk);
                return false;
            }
            return true;
        }
        m_stage = Stage::UntilClose;
        return true;
    }

    void parseChunks()
    {
        QByteArray line;
        while (m_result > 0) {
            switch (m_chunkStage) {
            case ChunkStage::Size: {
                if (!takeLine(m_in, &line)) {
                    if (m_in.size() > MaxChunkLineBytes)
                        finish(fetchNetworkError);
                    return;
                }
                // Hex digits, then optional extensions after ';'.
                const qsizetype extensions = line.indexOf(';');
                const QByteArray digits = (extensions < 0 ? line : line.left(extensions)).trimmed();
                bool ok = !digits.isEmpty() && digits.size() <= 16 &&
                          std::all_of(digits.begin(), digits.end(), [](char c) {
                              return std::isxdigit(static_cast<unsigned char>(c));
                          });
                const qint64 size = ok ? digits.toLongLong(&ok, 16) : 0;
                if (!ok || size < 0)
                    return finish(fetchNetworkError);
                if (size > m_limits.maxBytes - m_saved)
                    return finish(fetchTooLarge);
                m_remaining = size;
                m_chunkStage = size == 0 ? ChunkStage::Trailers : ChunkStage::Data;
                break;
            }
            case ChunkStage::Data: {
                const qint64 take = std::min<qint64>(m_remaining, m_in.size());
                if (take == 0)
                    return;
                if (!save(m_in.constData(), take))
                    return;
                m_in.remove(0, take);
                m_remaining -= take;
                if (m_remaining == 0)
                    m_chunkStage = ChunkStage::DataEnd;
                break;
            }
            case ChunkStage::DataEnd:
                if (m_in.isEmpty() || (m_in == "\r"))
                    return;
                if (m_in.startsWith("\r\n"))
                    m_in.remove(0, 2);
                else if (m_in.startsWith('\n'))
                    m_in.remove(0, 1);
                else
                    return finish(fetchNetworkError);
                m_chunkStage = ChunkStage::Size;
                break;
            case ChunkStage::Trailers:
                if (!takeLine(m_in, &line)) {
                    if (m_in.size() > MaxHeadBytes)
                        finish(fetchNetworkError);
                    return;
                }
                if (line.isEmpty())
                    return finish(fetchOk);
                break;
            }
        }
    }

    bool save(const char* data, qint64 size)
    {
        if (m_saved + size > m_limits.maxBytes) {
            finish(fetchTooLarge);
            return false;
        }
        if (m_file.write(data, size) != size) {
            finish(fetchCannotWrite);
            return false;
        }
        m_saved += size;
        return true;
    }

    QFileDevice& m_file;
    const FetchLimits m_limits;
    QEventLoop m_loop;
    QTimer* m_stall = nullptr;
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    QTcpSocket* m_socket = nullptr;
    QUrl m_url;
    QByteArray m_request;
    QByteArray m_in;
    Stage m_stage = Stage::Head;
    ChunkStage m_chunkStage = ChunkStage::Size;
    qint64 m_remaining = 0;
    qint64 m_saved = 0;
    int m_redirects = 0;
    int m_result = 1; // positive while the fetch goes on
};

// A folder below `base`, which must be an absolute path other than the root.
bool isBelow(const QString& folder, const QString& base)
{
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        return false;
    const QString clean = QDir::cleanPath(base);
    return clean != QDir::rootPath() && folder.startsWith(clean + u'/');
}

// Qt puts the cache below the root of the file system when HOME is unset;
// such a folder is no one's, so there is no cache folder then.
QString usableCacheFolder()
{
    const QString folder =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return {};
    const QString home = qEnvironmentVariable("HOME");
    if (isBelow(folder, home) && QFileInfo(home).isDir())
        return folder;
    if (isBelow(folder, qEnvironmentVariable("XDG_CACHE_HOME")))
        return folder;
    return {};
}

} // namespace

UpdatePing UpdatePing::defaultPing()
{
    UpdatePing ping;
    ping.host = QStringLiteral(ZIBBO_UPDATE_HOST);
    ping.folder = usableCacheFolder();
    return ping;
}

QUrl updatePageUrl(const QString& host)
{
    if (host.isEmpty())
        return {};
    return QUrl(QStringLiteral("http://%1/webupdate/update.php").arg(host));
}

int downloadToFile(const QUrl& url, const QString& filePath, const FetchLimits& limits)
{
    // The file is opened before anything is asked of the server, so an
    // unwritable place costs no request.
    const QFileInfo target(filePath);
    if (!QDir().mkpath(target.absolutePath()))
        return fetchCannotWrite;
    if (target.isDir() && !target.isSymLink())
        return fetchCannotWrite;
    QTemporaryFile file(filePath + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return fetchCannotWrite;

    const int result = PageFetch(file, limits).run(url);
    if (result != fetchOk)
        return result; // the temporary file goes with `file`
    if (!file.flush())
        return fetchCannotWrite;
    // rename() replaces the name itself: a link there is replaced, and what
    // it pointed to stays as it was.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(file.fileName()).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), error);
    if (error)
        return fetchCannotWrite;
    file.setAutoRemove(false);
    return fetchOk;
}

void pingUpdateServer(const UpdatePing& ping)
{
    const QUrl url = updatePageUrl(ping.host);
    // Without a folder of its own the page has nowhere to go.
    if (url.isEmpty() || ping.folder.isEmpty() || !QDir::isAbsolutePath(ping.folder))
        return;
    const int result = downloadToFile(url, QDir(ping.folder).filePath(UpdateFileName),
                                      {ping.stallTimeoutMs, ping.deadlineMs});
    // A program asked to end during the fetch has nobody to tell.
    if (result < 0 && !TerminateRequested())
        showMessageBox(QStringLiteral("Error while downloading: ") + QString::number(result));
}

void pingUpdateServer()
{
    pingUpdateServer(UpdatePing::defaultPing());
}
