#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A small HTTP server on 127.0.0.1 for fetch tests. Each path has a canned
// answer, sent in parts with a pause between them; after the last part the
// connection is closed unless the answer stalls. Unknown paths get a 404.
// It runs on the test's own thread, so it answers while the fetch blocks in
// its event loop.
class TestHttpServer : public QObject {
public:
    struct Answer {
        QList<QByteArray> parts;
        int pauseMs = 0;
        bool stall = false; // keep the connection open after the last part
    };

    QHash<QByteArray, Answer> answers;
    QList<QByteArray> requestLines; // "GET /path HTTP/1.1", in order of arrival

    TestHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
    }

    bool Listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 Port() const { return m_server.serverPort(); }
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(Port()); }

    static QByteArray Response(int status, const QByteArray& reason, const QByteArray& body,
                               const QByteArray& extraHeaders = {})
    {
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
               "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }
    void Serve(const QByteArray& path, const QByteArray& response)
    {
        answers[path] = Answer{{response}};
    }
    // The head at once, then the body one byte every `pauseMs`.
    static Answer Trickle(const QByteArray& head, const QByteArray& body, int pauseMs)
    {
        Answer answer{{head}, pauseMs};
        for (char byte : body)
            answer.parts << QByteArray(1, byte);
        return answer;
    }
    // A body in the chunked transfer coding, one chunk per piece.
    static QByteArray Chunked(const QList<QByteArray>& pieces)
    {
        QByteArray body;
        for (const QByteArray& piece : pieces)
            body += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        return body + "0\r\n\r\n";
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
        buffer.clear();
        requestLines << requestLine;
        const QByteArray path = requestLine.split(' ').value(1);
        const Answer answer =
            answers.value(path, Answer{{Response(404, "Not Found", "<html>not here</html>")}});
        send(socket, answer, 0);
    }

    void send(QPointer<QTcpSocket> socket, const Answer& answer, int part)
    {
        if (!socket)
            return;
        socket->write(answer.parts.value(part));
        if (part + 1 < answer.parts.size()) {
            QTimer::singleShot(answer.pauseMs, this,
                               [this, socket, answer, part] { send(socket, answer, part + 1); });
        } else if (!answer.stall) {
            socket->disconnectFromHost();
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
