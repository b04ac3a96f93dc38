/*
 * Turns messages into single lines starting with a level word and sends them to spdlog and to
 * registered callbacks. Write escapes and shortens the text, copies the logger pointer and
 * callbacks under the mutex, then logs without holding it. Init, Shutdown and SetConsole each
 * build a new logger and swap it in; a Write already under way keeps the old one alive through its
 * shared_ptr. Before any of them has run, the first accepted Write creates a logger.
 */
#include "platform/device/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    Log::Level minLevel = Log::Level::Debug;
    bool console = true;
    // Ids count up from 1 and are not handed out again on removal, so a stale id cannot remove a
    // newer sink.
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextSinkId = 1;
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: static destructors may still log
    return *state;
}

std::shared_ptr<spdlog::logger> MakeLogger(const std::optional<std::string>& filePath, bool withConsole = true) {
    std::vector<spdlog::sink_ptr> sinks;
    if (withConsole) {
        auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        // Only the message is printed, since Write already puts the level in the line; the outer
        // marks bound the coloured part.
        console->set_pattern("%^%v%$");
        sinks.push_back(console);
    }
    if (filePath) {
        // Truncate: a rerun must give the same file, not an appended one.
        auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(*filePath, true);
        file->set_pattern("%v");
        sinks.push_back(file);
    }
    auto logger = std::make_shared<spdlog::logger>("looproom", sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::trace);
    // Flushing at every level gets each line out at once, so an abrupt exit does not lose buffered
    // ones.
    logger->flush_on(spdlog::level::trace);
    return logger;
}

spdlog::level::level_enum ToSpd(Log::Level level) {
    switch (level) {
        case Log::Level::Debug: return spdlog::level::debug;
        case Log::Level::Info: return spdlog::level::info;
        case Log::Level::Warning: return spdlog::level::warn;
        case Log::Level::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "DEBUG";
        case LogLevel::Info: return "INFO";
        case LogLevel::Warning: return "WARNING";
        case LogLevel::Error: return "ERROR";
    }
    return "INFO";
}

void Log::Init(const std::optional<std::string>& filePath) {
    auto& s = State();
    std::shared_ptr<spdlog::logger> logger;
    try {
        logger = MakeLogger(filePath, s.console);
    } catch (const spdlog::spdlog_ex& e) {
        // The console is on here even if SetConsole turned it off, so the error is seen somewhere.
        logger = MakeLogger(std::nullopt);
        logger->log(spdlog::level::err, fmt::format("ERROR Cannot open log file {}: {}", *filePath, e.what()));
    }
    std::lock_guard lock(s.mutex);
    s.logger = std::move(logger);
}

void Log::Shutdown() {
    auto& s = State();
    auto logger = MakeLogger(std::nullopt, s.console);
    std::lock_guard lock(s.mutex);
    s.logger = std::move(logger);
}

void Log::SetConsole(bool enabled) {
    auto logger = MakeLogger(std::nullopt, enabled);
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.console = enabled;
    s.logger = std::move(logger);  // a log file open before is closed: Init opens one again
}

void Log::SetLevel(Level level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.minLevel = level;
}

// The size limit counts escaped output, not input: a newline costs two bytes and \x1f four. The
// closing note about cut bytes comes on top of the limit.
std::string Log::SafeText(std::string_view message) {
    std::string out;
    out.reserve(std::min(message.size(), kMaxMessageBytes) + 16);
    size_t i = 0;
    for (; i < message.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(message[i]);
        // Room for four characters and a terminator; the zero fill ends the two-byte escapes.
        char escaped[5] = {};
        if (c == '\n') std::memcpy(escaped, "\\n", 2);
        else if (c == '\r') std::memcpy(escaped, "\\r", 2);
        else if (c == '\t') std::memcpy(escaped, "\\t", 2);
        else if (c < 0x20 || c == 0x7f) std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
        const size_t width = escaped[0] ? std::strlen(escaped) : 1;
        // Checking the whole width means an escape is never split, and i stays on the first byte
        // not written.
        if (out.size() + width > kMaxMessageBytes) break;
        if (escaped[0]) out += escaped;
        else out += static_cast<char>(c);
    }
    if (i < message.size()) {
        // Never end inside a UTF-8 sequence: drop a last sequence that is not complete.
        size_t lead = out.size();
        while (lead > 0 && (static_cast<unsigned char>(out[lead - 1]) & 0xC0) == 0x80) --lead;
        size_t keep = out.size();
        if (lead > 0) {
            const unsigned char b = static_cast<unsigned char>(out[lead - 1]);
            // The lead byte tells how long the sequence should be. If the cut falls after the
            // first byte of a two-byte character, one of two is there, so keep drops it.
            const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (out.size() - (lead - 1) < need) keep = lead - 1;
        }
        // Counts input not reached plus the bytes dropped: with a limit of 10, nine letters, a
        // two-byte character and one letter leave 12 - 10 + 1 = 3.
        const size_t left = message.size() - i + (out.size() - keep);
        out.resize(keep);
        out += fmt::format("... ({} more bytes)", left);
    }
    return out;
}

void Log::Write(Level level, std::string_view rawMessage) {
    const std::string message = SafeText(rawMessage);
    auto& s = State();
    std::shared_ptr<spdlog::logger> logger;
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (level < s.minLevel) return;
        if (!s.logger) s.logger = MakeLogger(std::nullopt, s.console);
        logger = s.logger;
        sinks.reserve(s.sinks.size());
        // Copies let a sink log or add and remove sinks without deadlock. A sink removed meanwhile
        // may still get this message.
        for (auto& entry : s.sinks) sinks.push_back(entry.second);
    }
    std::string line;
    line.reserve(message.size() + 8);
    line += ToString(level);
    line += ' ';
    line += message;
    logger->log(ToSpd(level), line);
    // Sinks run on the calling thread and get the escaped text without the level word.
    for (auto& sink : sinks) sink(level, message);
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextSinkId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace engine
