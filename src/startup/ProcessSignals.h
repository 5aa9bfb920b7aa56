#pragma once

#include <QList>
#include <QObject>

class QSocketNotifier;

// Delivers POSIX signals to the GUI thread as a Qt signal. A signal handler
// may do almost nothing safely, so it only writes the signal's number into a
// pipe; a socket notifier on the other end reads it in the event loop, and
// so also inside the nested waits of a running program.
//
// One instance at a time: the handlers reach the pipe through a global.
// Destroying it gives the watched signals their default action back.
class ProcessSignals : public QObject {
    Q_OBJECT

public:
    explicit ProcessSignals(QObject* parent = nullptr);
    ~ProcessSignals() override;
    ProcessSignals(const ProcessSignals&) = delete;
    ProcessSignals& operator=(const ProcessSignals&) = delete;

    // Starts catching `signalNumber`; false when the pipe or the handler
    // could not be set up or the signal was ignored when the program
    // started, and the signal then keeps its old action.
    bool watch(int signalNumber);

    // Whether `signalNumber` is ignored now, as whoever started the program
    // may have set it.
    static bool isIgnored(int signalNumber);

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    QList<int> m_watched;
};
