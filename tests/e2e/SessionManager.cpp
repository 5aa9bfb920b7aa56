// A desktop session manager reduced to what the end-to-end tests need: it
// speaks the X session management protocol (XSMP) over a local socket only,
// welcomes every client that connects, and on a line of its standard input
// asks them all:
//   save   to save their data (a checkpoint, as a desktop's "save session")
//   die    to end (the last step of a logout)
// Its standard output tells the test what happens, a line each:
//   <network ids>       first: the value for SESSION_MANAGER
//   registered          a client has registered
//   save-done <0|1>     a client has answered a save, successfully or not
//   closed              a client has closed its connection
// It ends when its standard input does.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

// Not in the public headers, but exported, and what desktop session
// managers call: no listening on TCP, whose port would be open to the
// network.
extern "C" int _IceTransNoListen(const char* protocol);

namespace {

std::vector<IceConn> connections;
std::vector<SmsConn> clients;

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

Bool acceptAnyHost(char* /*hostName*/)
{
    return True;
}

Status registerClient(SmsConn client, SmPointer, char* previousId)
{
    std::free(previousId);
    char* id = SmsGenerateClientID(client);
    if (!id)
        return 0;
    SmsRegisterClientReply(client, id);
    std::free(id);
    clients.push_back(client);
    say("registered");
    return 1;
}

void saveYourselfDone(SmsConn client, SmPointer, Bool success)
{
    SmsSaveComplete(client);
    say(success ? "save-done 1" : "save-done 0");
}

void closeConnection(SmsConn client, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    std::erase(clients, client);
    SmsCleanUp(client);
    say("closed");
}

void setProperties(SmsConn, SmPointer, int count, SmProp** properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn client, SmPointer)
{
    SmsReturnProperties(client, 0, nullptr);
}

void interactRequest(SmsConn client, SmPointer, int)
{
    SmsInteract(client);
}

void interactDone(SmsConn, SmPointer, Bool) {}
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void saveYourselfPhase2Request(SmsConn client, SmPointer)
{
    SmsSaveYourselfPhase2(client);
}

Status newClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**)
{
    *callbacks = {};
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    return 1;
}

void command(const std::string& line)
{
    for (SmsConn client : clients) {
        if (line == "save")
            SmsSaveYourself(client, SmSaveGlobal, False, SmInteractStyleNone, False);
        else if (line == "die")
            SmsDie(client);
    }
}

} // namespace

// The library's own handler ends the whole process when a client goes
// away; this one leaves it to the loop below to drop the connection.
void ignoreIoError(IceConn) {}

int main()
{
    IceSetIOErrorHandler(ignoreIoError);
    char error[256] = {};
    if (!SmsInitialize("zibbo-tests", "1.0", newClient, nullptr, acceptAnyHost, sizeof error,
                       error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    _IceTransNoListen("tcp");
    int listenCount = 0;
    IceListenObj* listens = nullptr;
    if (!IceListenForConnections(&listenCount, &listens, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    for (int i = 0; i < listenCount; ++i)
        IceSetHostBasedAuthProc(listens[i], acceptAnyHost);
    char* composed = IceComposeNetworkIdList(listenCount, listens);
    const std::string ids = composed;
    std::free(composed);
    say(ids.c_str());

    std::string input;
    for (;;) {
        // The connections polled this round: one accepted below has no
        // entry in fds until the next round.
        const std::vector<IceConn> watched = connections;
        std::vector<pollfd> fds{{0, POLLIN, 0}};
        for (int i = 0; i < listenCount; ++i)
            fds.push_back({IceGetListenConnectionNumber(listens[i]), POLLIN, 0});
        for (IceConn connection : watched)
            fds.push_back({IceConnectionNumber(connection), POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;

        if (fds[0].revents) {
            char buffer[256];
            const ssize_t count = read(0, buffer, sizeof buffer);
            if (count <= 0)
                break;
            input.append(buffer, static_cast<size_t>(count));
            for (size_t end; (end = input.find('\n')) != std::string::npos;) {
                command(input.substr(0, end));
                input.erase(0, end + 1);
            }
        }
        for (int i = 0; i < listenCount; ++i) {
            if (!fds[1 + i].revents)
                continue;
            IceAcceptStatus status;
            if (IceConn connection = IceAcceptConnection(listens[i], &status))
                connections.push_back(connection);
        }
        for (size_t i = 0; i < watched.size(); ++i) {
            if (!fds[1 + listenCount + i].revents)
                continue;
            const IceProcessMessagesStatus status =
                IceProcessMessages(watched[i], nullptr, nullptr);
            if (status == IceProcessMessagesSuccess)
                continue;
            std::erase(connections, watched[i]);
            // A connection that was closed has been freed already.
            if (status == IceProcessMessagesIOError) {
                IceSetShutdownNegotiation(watched[i], False);
                IceCloseConnection(watched[i]);
            }
        }
    }
    IceFreeListenObjs(listenCount, listens);
    // The listening sockets stay in the file system unless removed:
    // "unix/host:/tmp/.ICE-unix/<pid>"; abstract ones ("...:@...") leave
    // nothing behind.
    for (size_t start = 0; start < ids.size();) {
        size_t end = ids.find(',', start);
        if (end == std::string::npos)
            end = ids.size();
        const std::string id = ids.substr(start, end - start);
        const size_t colon = id.find(':');
        if (colon != std::string::npos && colon + 1 < id.size() && id[colon + 1] == '/')
            unlink(id.c_str() + colon + 1);
        start = end + 1;
    }
    return 0;
}
