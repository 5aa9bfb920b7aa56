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
// |  -3  | timeout: no data arrived for 30 seconds                              |
// |  -4  | the server answered with an HTTP error status (404, 500, ...)        |
// |  -5  | the server redirected to an address that is neither http nor https   |
// |  -6  | download.htm could not be written (folder not creatable, disk full)  |
// |  -7  | any other network failure (connection reset, too many redirects, ...)|
enum UpdateFetchResult : int {
    fetchOk = 0,
    fetchConnectionRefused = -1,
    fetchHostNotFound = -2,
    fetchTimedOut = -3,
    fetchHttpError = -4,
    fetchBadRedirect = -5,
    fetchCannotWrite = -6,
    fetchNetworkError = -7,
};

inline constexpr int UpdateStallTimeoutMs = 30000;
inline const QString UpdateFileName = QStringLiteral("download.htm");

// Where and how the update page is fetched. The defaults come from the build
// (the update host) and the user's cache folder; tests point them elsewhere.
struct UpdatePing {
    QString host;   // host name, optionally with ":port"; empty: nothing is fetched
    QString folder; // receives download.htm
    int stallTimeoutMs = UpdateStallTimeoutMs;

    static UpdatePing Default();
};

// "http://<host>/webupdate/update.php"; an empty URL for an empty host.
QUrl UpdatePageUrl(const QString& host);

// The download service: fetches `url` with HTTP GET into `filePath`, creating
// its folder, and blocks until the transfer ends. The reply goes to a
// temporary file that replaces `filePath` only when the whole page arrived,
// so a failure leaves an earlier copy alone. Redirects are followed to http
// and https addresses only. Gives up after `stallTimeoutMs` without progress.
// Returns fetchOk or a negative UpdateFetchResult.
int DownloadToFile(const QUrl& url, const QString& filePath,
                   int stallTimeoutMs = UpdateStallTimeoutMs);

// Fetches the update page into download.htm before any window exists. A
// failure shows the one message box with its code; nothing else changes, and
// the page is never read.
void PingUpdateServer(const UpdatePing& ping);
void PingUpdateServer();
