#include "PeerLog.h"

#include <sstream>
#include <utility>

PeerLog::PeerLog(Write write, Clock::duration window) : write(std::move(write)), window(window) {}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): who, then what, as a log line
void PeerLog::add(std::string const& address, std::string const& line)
{
    std::lock_guard<std::mutex> lock(mutex);
    const Clock::time_point now = Clock::now();
    auto found = windows.find(address);
    if (found != windows.end() && now - found->second.start < window) {
        ++found->second.unwritten;
        return;
    }
    if (found != windows.end())
        writeCount(address, found->second);
    windows[address] = Window{now, 0};
    write(line);
}

void PeerLog::flush()
{
    std::lock_guard<std::mutex> lock(mutex);
    const Clock::time_point now = Clock::now();
    for (auto entry = windows.begin(); entry != windows.end();) {
        if (now - entry->second.start < window) {
            ++entry;
            continue;
        }
        writeCount(entry->first, entry->second);
        entry = windows.erase(entry);
    }
}

void PeerLog::writeCount(std::string const& address, Window const& passed)
{
    if (passed.unwritten == 0)
        return;
    std::ostringstream line;
    line << address << ": " << passed.unwritten << " more connections refused or dropped within "
         << std::chrono::duration<double>(window).count() << " s, not logged one by one";
    write(line.str());
}
