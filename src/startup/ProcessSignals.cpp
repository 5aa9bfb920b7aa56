#include "startup/ProcessSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's ends; -1 while no instance exists. A lock-free atomic is one of
// the few things a signal handler may read.
std::atomic<int> pipeWriteEnd{-1};
int pipeReadEnd = -1;

extern "C" void writeSignalToPipe(int signalNumber)
{
    const int savedErrno = errno;
    const int fd = pipeWriteEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        // A full pipe drops the byte: the reader has plenty of them waiting.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

ProcessSignals::ProcessSignals(QObject* parent) : QObject(parent)
{
    Q_ASSERT(pipeReadEnd < 0);
    int ends[2];
    // Non-blocking on both ends: the handler must never wait, and the reader
    // drains until the pipe is empty. Close-on-exec keeps it out of children.
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    pipeReadEnd = ends[0];
    pipeWriteEnd.store(ends[1]);
    m_notifier = new QSocketNotifier(pipeReadEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ProcessSignals::readPipe);
}

ProcessSignals::~ProcessSignals()
{
    for (int signalNumber : std::as_const(m_watched))
        std::signal(signalNumber, SIG_DFL);
    if (pipeReadEnd < 0)
        return;
    ::close(pipeWriteEnd.exchange(-1));
    ::close(pipeReadEnd);
    pipeReadEnd = -1;
}

bool ProcessSignals::isIgnored(int signalNumber)
{
    struct sigaction current {};
    return ::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

bool ProcessSignals::watch(int signalNumber)
{
    // A signal ignored by whoever started us (nohup, a background job of a
    // script) stays ignored, as that starter meant.
    if (!m_notifier || isIgnored(signalNumber))
        return false;
    struct sigaction action {};
    action.sa_handler = writeSignalToPipe;
    sigemptyset(&action.sa_mask);
    // Restarted system calls spare every other part of the program from
    // seeing EINTR because of us.
    action.sa_flags = SA_RESTART;
    if (::sigaction(signalNumber, &action, nullptr) != 0)
        return false;
    m_watched.append(signalNumber);
    return true;
}

void ProcessSignals::readPipe()
{
    unsigned char bytes[64];
    ssize_t count;
    while ((count = ::read(pipeReadEnd, bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(bytes[i]);
    }
}
