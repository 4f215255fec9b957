#pragma once
// The engine log: plain text lines, no level, time or source prefix.
// Lines go to every sink; the default sink is stdout. Safe to call from any thread.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
  public:
    using Sink = std::function<void(std::string_view line)>;

    /// Writes one line to every sink (a trailing newline is not needed and is not added to the text).
    static void write(std::string_view line);

    /// Adds a sink; returns its id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);

    /// Turns the default stdout sink on or off (tests and tools that print their own output turn it off).
    static void setStdout(bool on);

    /// Appends every line to a file as well; an empty path stops it. Returns false if the file can't be
    /// opened.
    static bool setFile(const std::string& path);
};

/// Collects the log lines written while it lives (test capture sink).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view text) const; ///< some line contains the text
    bool hasLine(std::string_view line) const;  ///< some line equals the text
    void clear();

  private:
    int id_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace engine
