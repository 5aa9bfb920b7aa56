#include "startup/UpdatePing.h"

#include "platform/Wait.h"
#include "startup/MessageBox.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#ifndef ZIBBO_UPDATE_HOST
#define ZIBBO_UPDATE_HOST ""
#endif

namespace {

bool isFollowedScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

int httpStatus(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

int networkErrorCode(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return fetchConnectionRefused;
    case QNetworkReply::HostNotFoundError:
        return fetchHostNotFound;
    case QNetworkReply::TimeoutError:
        return fetchTimedOut;
    default:
        return fetchNetworkError;
    }
}

// The code of a reply that ended without an abort of our own.
int finishedReplyCode(const QNetworkReply& reply)
{
    const int status = httpStatus(reply);
    if (status >= 300 && status < 400) {
        // A redirect that was not followed. Qt itself refuses schemes other
        // than http and https before asking us, so look at where it pointed.
        const QUrl target =
            reply.url().resolved(QUrl::fromEncoded(reply.rawHeader("Location").trimmed()));
        if (!target.isEmpty() && !isFollowedScheme(target))
            return fetchBadRedirect;
        if (reply.error() == QNetworkReply::NoError)
            return fetchHttpError;
        return networkErrorCode(reply.error());
    }
    if (status >= 400)
        return fetchHttpError;
    if (reply.error() != QNetworkReply::NoError)
        return networkErrorCode(reply.error());
    if (status < 200)
        return fetchNetworkError;
    return fetchOk;
}

} // namespace

UpdatePing UpdatePing::Default()
{
    UpdatePing ping;
    ping.host = QStringLiteral(ZIBBO_UPDATE_HOST);
    ping.folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return ping;
}

QUrl UpdatePageUrl(const QString& host)
{
    if (host.isEmpty())
        return {};
    return QUrl(QStringLiteral("http://%1/webupdate/update.php").arg(host));
}

int DownloadToFile(const QUrl& url, const QString& filePath, int stallTimeoutMs)
{
    // The file is opened before anything is asked of the server, so an
    // unwritable place costs no request.
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return fetchCannotWrite;
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return fetchCannotWrite;

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Every redirect passes through our own check of its scheme.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = manager.get(request);

    int failure = fetchOk;
    auto fail = [&](int code) {
        if (failure == fetchOk)
            failure = code;
        reply->abort();
    };

    QTimer stall;
    stall.setSingleShot(true);
    QObject::connect(&stall, &QTimer::timeout, reply, [&] { fail(fetchTimedOut); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &stall,
                     [&] { stall.start(stallTimeoutMs); });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
        if (isFollowedScheme(target))
            emit reply->redirectAllowed();
        else
            fail(fetchBadRedirect);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        const QByteArray data = reply->readAll();
        // Bodies of error pages are not the page; they are dropped.
        const int status = httpStatus(*reply);
        if (status >= 200 && status < 300 && file.write(data) != data.size())
            fail(fetchCannotWrite);
    });

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    stall.start(stallTimeoutMs);
    if (!reply->isFinished())
        loop.exec();
    stall.stop();
    // Ended from outside (the program is asked to end before its window
    // exists), the transfer is cut off: what arrived is not the page.
    if (!reply->isFinished())
        fail(fetchNetworkError);

    if (failure == fetchOk)
        failure = finishedReplyCode(*reply);
    if (failure == fetchOk && !file.commit())
        failure = fetchCannotWrite;
    // A QSaveFile that is not committed removes its temporary file.
    return failure;
}

void PingUpdateServer(const UpdatePing& ping)
{
    const QUrl url = UpdatePageUrl(ping.host);
    if (url.isEmpty())
        return;
    const int result =
        DownloadToFile(url, QDir(ping.folder).filePath(UpdateFileName), ping.stallTimeoutMs);
    // A program asked to end during the fetch has nobody to tell.
    if (result < 0 && !TerminateRequested())
        ShowMessageBox(QStringLiteral("Error while downloading: ") + QString::number(result));
}

void PingUpdateServer()
{
    PingUpdateServer(UpdatePing::Default());
}
