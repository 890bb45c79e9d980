#pragma once

#include <atomic>
#include <thread>
#include <vector>

// A computation server for tests: listens on 127.0.0.1 (an ephemeral port), serves one connection on its
// own thread, reads the client's fixed-size request and plays one behaviour. Every wait is bounded, so
// it ends by itself within a few seconds even if the client never shows up; the destructor joins it.
class LoopbackServer
{
public:
    enum Behaviour {
        FULL_REPLY,                  // acknowledgment 1, all results, the server time
        REJECT,                      // acknowledgment 0
        CLOSE_DURING_RESULTS,        // acknowledgment 1, half of the result bytes, then close
        SILENT_AFTER_ACKNOWLEDGMENT, // acknowledgment 1, then nothing until the client goes away
        RAW_REPLY                    // the given bytes, whatever they are, then close
    };

    static constexpr int REQUEST_SIZE = 32 + 12 + 152;

    // results: the critical lengths of reply 2; serverTime: reply 3.
    LoopbackServer(Behaviour behaviour, std::vector<double> results, double serverTime);
    // A RAW_REPLY server: answers the request with exactly these bytes and closes the connection.
    explicit LoopbackServer(std::vector<unsigned char> rawReply);
    ~LoopbackServer();
    LoopbackServer(LoopbackServer const&) = delete;
    LoopbackServer& operator=(LoopbackServer const&) = delete;

    int getPort() const { return port; }
    // Joins the server thread and returns the request bytes it received (fewer if the client stopped).
    std::vector<unsigned char> finishAndGetRequest();

    // Little-endian bytes of values, built from their bit patterns (independent of the host's order).
    static void appendLittleEndian(std::vector<unsigned char>& bytes, double value);
    static void appendLittleEndian(std::vector<unsigned char>& bytes, int value);

    // A loopback port on which nothing listens (bound, then released).
    static int unusedPort();

private:
    void serve();
    bool readExactly(int descriptor, unsigned char* data, size_t size);
    bool writeAll(int descriptor, unsigned char const* data, size_t size);
    void waitForClientToClose(int descriptor);

    Behaviour behaviour;
    std::vector<double> results;
    double serverTime;
    std::vector<unsigned char> rawReply;
    int listener = -1;
    int port = 0;
    std::vector<unsigned char> request;
    std::thread thread;
};
