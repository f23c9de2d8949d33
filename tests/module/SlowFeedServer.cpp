#include "SlowFeedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace module_host
{
namespace
{
constexpr int headerDelayMs = 120;
constexpr int pieceDelayMs = 40;
constexpr size_t pieceSize = 16;

bool sendAll (int connection, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto sent = ::send (connection, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t (sent);
    }
    return true;
}
} // namespace

SlowFeedServer::SlowFeedServer (std::string bodyToServe) : body (std::move (bodyToServe))
{
    listener = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);

    if (listener < 0 || ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 ||
        ::listen (listener, 8) != 0 || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        throw std::runtime_error ("no loopback listener for the feed server");

    port = ntohs (address.sin_port);
    thread = std::thread ([this] { serve(); });
}

SlowFeedServer::~SlowFeedServer()
{
    stopping = true;
    thread.join();
    ::close (listener);
}

std::string SlowFeedServer::url() const
{
    return "http://127.0.0.1:" + std::to_string (port) + "/versions.json";
}

// Sleeps in short steps; false when the server is stopping.
bool SlowFeedServer::pause (int milliseconds) const
{
    for (int waited = 0; waited < milliseconds && ! stopping.load(); waited += 10)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    return ! stopping.load();
}

void SlowFeedServer::serve()
{
    while (! stopping.load())
    {
        pollfd watch{ listener, POLLIN, 0 };
        if (::poll (&watch, 1, 20) <= 0)
            continue;

        const auto connection = ::accept (listener, nullptr, nullptr);
        if (connection < 0)
            continue;

        answer (connection);
        ::close (connection);
    }
}

void SlowFeedServer::answer (int connection)
{
    // The request ends with an empty line; anything longer is not a client of ours.
    std::string request;
    char buffer[512];
    while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 16384 && ! stopping.load())
    {
        pollfd watch{ connection, POLLIN, 0 };
        if (::poll (&watch, 1, 20) <= 0)
            continue;
        const auto received = ::recv (connection, buffer, sizeof (buffer), 0);
        if (received <= 0)
            return;
        request.append (buffer, size_t (received));
    }

    ++requestCount;

    if (! pause (headerDelayMs))
        return;

    const auto headers =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string (body.size()) +
        "\r\nConnection: close\r\n\r\n";
    if (! sendAll (connection, headers.data(), headers.size()))
        return;

    for (size_t offset = 0; offset < body.size(); offset += pieceSize)
    {
        if (! pause (pieceDelayMs) ||
            ! sendAll (connection, body.data() + offset, std::min (pieceSize, body.size() - offset)))
            return;
    }
}
} // namespace module_host
