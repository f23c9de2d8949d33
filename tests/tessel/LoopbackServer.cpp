#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace tessel::testing
{
namespace
{
int openLoopbackListener (int& portOut)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);

    if (fd < 0)
        throw std::runtime_error ("socket failed");

    const int yes = 1;
    ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers running side by side do not collide.
    // getsockname reads the choice back below.
    address.sin_port = 0;

    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (fd, 8) != 0)
    {
        ::close (fd);
        throw std::runtime_error ("bind/listen on 127.0.0.1 failed");
    }

    socklen_t length = sizeof (address);
    ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
    portOut = ntohs (address.sin_port);
    return fd;
}

bool waitReadable (int fd, int timeoutMs)
{
    pollfd p{ fd, POLLIN, 0 };
    // A hang-up or error also counts as readable, so true means that recv has something to report,
    // not that data has come.
    return ::poll (&p, 1, timeoutMs) > 0;
}

bool sendAll (int fd, const std::string& data)
{
    size_t sent = 0;

    while (sent < data.size())
    {
        // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE
        // and end the test process. send may take only part of the data, hence the loop.
        const auto n = ::send (fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);

        if (n <= 0)
            return false;

        sent += static_cast<size_t> (n);
    }

    return true;
}

// True once the peer has closed its end (a read returns 0 or fails).
bool peerHasClosed (int fd)
{
    char buffer[256];

    // Unread bytes are thrown away until the end of the stream shows or nothing is pending. EAGAIN
    // means the peer is still connected but quiet.
    for (;;)
    {
        const auto n = ::recv (fd, buffer, sizeof (buffer), MSG_DONTWAIT);

        if (n == 0)
            return true;

        if (n < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK;
    }
}

const char* reasonFor (int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}
} // namespace

// The port is only known once bound, so the members are set here rather than
// in the initialiser list, where the port's own initialiser would reset it.
LoopbackServer::LoopbackServer()
{
    // The listener must exist before the thread starts, since serve polls it at once. Clients
    // connecting before the first accept wait in the listen queue.
    listener = openLoopbackListener (port);
    thread = std::thread ([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    // The thread must have ended before the listener is closed, or it could poll a descriptor
    // number already reused for something else.
    stopping = true;
    thread.join();
    ::close (listener);
}

juce::String LoopbackServer::getUrl (const juce::String& path, const juce::String& scheme) const
{
    return scheme + "://127.0.0.1:" + juce::String (port) + path;
}

void LoopbackServer::setMode (Mode newMode)
{
    mode = newMode;
}

void LoopbackServer::setResponse (const std::string& path, Response response)
{
    const std::lock_guard<std::mutex> lock (mutex);
    responses[path] = std::move (response);
}

bool LoopbackServer::waitForClientToHangUp (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (mutex);
    // hangUps is not reset here, so a hang-up from before the call satisfies the wait. Only the
    // modes that hold a connection open count them.
    return changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return hangUps > 0; });
}

bool LoopbackServer::waitForRequests (int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock (mutex);
    // The count is a running total, not the number since this call. A request is counted before it
    // is answered, so true does not mean the response has gone out.
    return changed.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                             [this, count] { return requestCount.load() >= count; });
}

int LoopbackServer::findClosedPort()
{
    int freePort = 0;
    ::close (openLoopbackListener (freePort));
    return freePort;
}

void LoopbackServer::serve()
{
    while (! stopping)
    {
        if (! waitReadable (listener, 20))
            continue;

        const int connection = ::accept (listener, nullptr, nullptr);

        if (connection >= 0)
        {
            handle (connection);
            ::close (connection);
        }
    }
}

std::string LoopbackServer::readRequest (int connection)
{
    std::string request;
    char buffer[1024];

    // Reads up to the blank line that ends the headers; a body is not waited for. The size limit
    // stops a client that never sends that line.
    while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 65536 && ! stopping)
    {
        if (! waitReadable (connection, 20))
            continue;

        const auto n = ::recv (connection, buffer, sizeof (buffer), 0);

        if (n <= 0)
            break;

        request.append (buffer, static_cast<size_t> (n));
    }

    return request;
}

void LoopbackServer::handle (int connection)
{
    // Read once, so a change of mode takes effect with the next connection, not in the middle of
    // this one.
    const auto currentMode = mode.load();

    if (currentMode == Mode::tlsProbe)
    {
        // A TLS client opens with a handshake record: type 22, version 3.x.
        unsigned char first[3]{};

        if (waitReadable (connection, 5000) && ::recv (connection, first, sizeof (first), MSG_WAITALL) == 3)
            tlsHandshakeSeen = first[0] == 0x16 && first[1] == 0x03;

        return;
    }

    const auto request = readRequest (connection);

    if (request.empty())
        return;

    {
        // Counting under the lock keeps a waiter from testing the old count and then missing the
        // notification before it sleeps.
        const std::lock_guard<std::mutex> lock (mutex);
        ++requestCount;
    }
    changed.notify_all();

    // In "GET /versions.json HTTP/1.1" the path starts at 4 and the next space is at 18, which
    // gives the 14 characters "/versions.json".
    const auto pathStart = request.find (' ') + 1;
    const auto path = request.substr (pathStart, request.find (' ', pathStart) - pathStart);

    if (currentMode == Mode::respond)
    {
        Response response{ 404, "", "" };

        {
            // The response is copied so that the lock is not held while sending to a slow client.
            const std::lock_guard<std::mutex> lock (mutex);
            const auto found = responses.find (path);

            if (found != responses.end())
                response = found->second;
        }

        // extraHeaders goes in as it is, so each header in it must bring its own "\r\n".
        sendAll (connection,
                 "HTTP/1.1 " + std::to_string (response.status) + " " + reasonFor (response.status) +
                     "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string (response.body.size()) +
                     "\r\nConnection: close\r\n" + response.extraHeaders + "\r\n" + response.body);
        return;
    }

    // At 64 bytes every 20 ms, the promised length would take over eight hours, so the client has
    // to give up first.
    if (currentMode == Mode::trickle)
        sendAll (connection, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000000\r\n\r\n");

    // Feed (or just hold) the connection until the client hangs up.
    while (! stopping)
    {
        if (peerHasClosed (connection))
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                ++hangUps;
            }
            changed.notify_all();
            return;
        }

        if (currentMode == Mode::trickle)
        {
            // A failed send goes back to the top, where peerHasClosed decides whether to count a
            // hang-up.
            if (! sendAll (connection, std::string (64, ' ')))
                continue;

            bytesTrickled += 64;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}
} // namespace tessel::testing
