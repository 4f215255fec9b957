/*
 * Keeps one process-wide log state behind a mutex and sends each line to stdout, an optional file
 * and the registered sinks, in that order. LogCapture is such a sink, with its own lock so that
 * its lines can be read while other threads log.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <fstream>
#include <map>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    bool toStdout = true;
    std::ofstream file;
};

LogState& state() {
    // Built on first use, so logging works even from static initialisers.
    static LogState s;
    return s;
}

} // namespace

void Log::write(std::string_view line) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.toStdout) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (s.file.is_open()) {
        s.file << line << '\n';
        s.file.flush();
    }
    // The lock is held while sinks run, so a sink must not call Log itself. In return, no other
    // thread is still running a sink once removeSink() has returned, which ~LogCapture() relies
    // on.
    for (auto& [id, sink] : s.sinks)
        sink(line);
}

int Log::addSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::setStdout(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.toStdout = on;
}

bool Log::setFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The old file is closed first, so a failed open leaves no file log.
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

LogCapture::LogCapture() {
    id_ = Log::addSink([this](std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    });
}

LogCapture::~LogCapture() {
    Log::removeSink(id_);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::hasLine(std::string_view line) const {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
        if (l == line) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace engine
