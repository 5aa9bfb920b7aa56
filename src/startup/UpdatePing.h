#pragma once

#include <QString>

class QUrl;

// Result of fetching the update page: 0 on success, otherwise one negative
// code per kind of failure, shown as "Error while downloading: <code>".
//
// | code | failure                                                              |
// |------|----------------------------------------------------------------------|
// |  -1  | connection refused: nothing listens at the server's address and port |
// |  -2  | the server's host name was not found                                 |
// |  -3  | timeout: no data for 30 seconds, or the fetch took 60 seconds in all |
// |  -4  | the server answered with an HTTP error status (404, 500, ...)        |
// |  -5  | the server redirected to an address that is neither http nor https   |
// |  -6  | download.htm could not be written (folder not creatable, disk full)  |
// |  -7  | any other network failure (connection reset, broken reply, ...)      |
// |  -8  | the page is larger than 1 MB                                         |
enum UpdateFetchResult : int {
    fetchOk = 0,
    fetchConnectionRefused = -1,
    fetchHostNotFound = -2,
    fetchTimedOut = -3,
    fetchHttpError = -4,
    fetchBadRedirect = -5,
    fetchCannotWrite = -6,
    fetchNetworkError = -7,
    fetchTooLarge = -8,
};

inline constexpr int UpdateStallTimeoutMs = 30000;
inline constexpr int UpdateDeadlineMs = 60000;
inline constexpr qint64 UpdateMaxBytes = 1024 * 1024;
inline const QString UpdateFileName = QStringLiteral("download.htm");

// Bounds of one fetch: it gives up after `stallMs` without any data, after
// `deadlineMs` in all, and when the page grows beyond `maxBytes`.
struct FetchLimits {
    int stallMs = UpdateStallTimeoutMs;
    int deadlineMs = UpdateDeadlineMs;
    qint64 maxBytes = UpdateMaxBytes;
};

// Where and how the update page is fetched. The defaults come from the build
// (the update host) and the user's cache folder; tests point them elsewhere.
struct UpdatePing {
    QString host;   // host name, optionally with ":port"; empty: nothing is fetched
    QString folder; // receives download.htm; empty or relative: nothing is fetched
    int stallTimeoutMs = UpdateStallTimeoutMs;
    int deadlineMs = UpdateDeadlineMs;

    // The folder is left empty when the user has no usable cache folder
    // (HOME unset, relative, missing or the root of the file system).
    static UpdatePing defaultPing();
};

// "http://<host>/webupdate/update.php"; an empty URL for an empty host.
QUrl updatePageUrl(const QString& host);

// The download service: fetches `url` with HTTP/1.1 GET into `filePath`,
// creating its folder, and blocks until the transfer ends. The reply is
// streamed through a small buffer into a temporary file that replaces
// `filePath` itself (never the target of a link there) only when the whole
// page arrived intact, so a failure leaves an earlier copy alone. Redirects
// are followed to http and https addresses only. Returns fetchOk or a
// negative UpdateFetchResult.
int downloadToFile(const QUrl& url, const QString& filePath, const FetchLimits& limits = {});

// Fetches the update page into download.htm before any window exists. A
// failure shows the one message box with its code; nothing else changes, and
// the page is never read.
void pingUpdateServer(const UpdatePing& ping);
void pingUpdateServer();
