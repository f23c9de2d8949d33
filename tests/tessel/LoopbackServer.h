#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace tessel::testing
{
// A small HTTP server on 127.0.0.1 and a free port, run by the test itself.
// It serves one connection at a time and can also misbehave on purpose.
class LoopbackServer
{
public:
    enum class Mode
    {
        respond, // answer from the table of paths
        trickle, // send headers, then a few body bytes every 20 ms forever
        silent,  // read the request and never answer
        tlsProbe // look at the first bytes for a TLS handshake, then hang up
    };

    friend void PrintTo (Mode m, std::ostream* os)
    {
        const char* names[] = { "respond", "trickle", "silent", "tlsProbe" };
        *os << names[static_cast<int> (m)];
    }

    struct Response
    {
        int status = 200;
        std::string body;
        std::string extraHeaders;
    };

    LoopbackServer();
    ~LoopbackServer();

    int getPort() const { return port; }
    juce::String getUrl (const juce::String& path = "/versions.json", const juce::String& scheme = "http") const;

    void setMode (Mode newMode);
    void setResponse (const std::string& path, Response response);

    int getRequestCount() const { return requestCount.load(); }
    bool sawTlsHandshake() const { return tlsHandshakeSeen.load(); }
    size_t getBytesTrickled() const { return bytesTrickled.load(); }

    // Waits until the client has closed a connection that the server was
    // still feeding or holding open.
    bool waitForClientToHangUp (int timeoutMs);
    bool waitForRequests (int count, int timeoutMs);

    // A loopback port nobody listens on, for refused connections.
    static int findClosedPort();

private:
    void serve();
    void handle (int connection);
    std::string readRequest (int connection);

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{ false };
    std::atomic<Mode> mode{ Mode::respond };
    std::atomic<int> requestCount{ 0 };
    std::atomic<bool> tlsHandshakeSeen{ false };
    std::atomic<size_t> bytesTrickled{ 0 };

    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, Response> responses;
    int hangUps = 0;

    std::thread thread;
};
} // namespace tessel::testing
