#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

// The log lines of connections that were refused or dropped before they were served, at most one per
// peer address per window (a minute in the server): the first line of a window is written at once, later
// ones are only counted, and the count is written when the window has passed. A peer that connects
// thousands of times a minute then costs the log two lines a minute instead of a line per connection.
// Safe to use from several threads.
class PeerLog
{
public:
    using Clock = std::chrono::steady_clock;
    // Writes one whole line.
    using Write = std::function<void(std::string const&)>;

    PeerLog(Write write, Clock::duration window);

    // The line of one connection from address: written when it is the first of its window.
    void add(std::string const& address, std::string const& line);
    // Writes the counts of the windows that have passed and forgets those peers.
    void flush();

private:
    struct Window
    {
        Clock::time_point start;
        long long unwritten = 0;
    };

    void writeCount(std::string const& address, Window const& window);

    Write write;
    Clock::duration window;
    std::mutex mutex;
    std::map<std::string, Window> windows;
};
