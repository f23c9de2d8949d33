#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace module_host
{
// An HTTP server on 127.0.0.1 that answers every request for the update feed
// slowly: it waits before the headers and sends the body in small pieces, so
// a client may be cancelled at any point of a fetch.
class SlowFeedServer
{
public:
    explicit SlowFeedServer (std::string bodyToServe);
    ~SlowFeedServer();

    std::string url () const;
    int requests () const noexcept { return requestCount.load(); }

private:
    void serve ();
    void answer (int connection);
    bool pause (int milliseconds) const;

    const std::string body;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{ false };
    std::atomic<int> requestCount{ 0 };
    std::thread thread;
};
} // namespace module_host
