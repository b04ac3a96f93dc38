#include "platform/device/Log.h"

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
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextSinkId = 1;
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: static destructors may still log
    return *state;
}

std::shared_ptr<spdlog::logger> MakeLogger(const std::optional<std::string>& filePath) {
    std::vector<spdlog::sink_ptr> sinks;
    auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    console->set_pattern("%^%v%$");
    sinks.push_back(console);
    if (filePath) {
        // Truncate: a rerun must give the same file, not an appended one.
        auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(*filePath, true);
        file->set_pattern("%v");
        sinks.push_back(file);
    }
    auto logger = std::make_shared<spdlog::logger>("looproom", sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::trace);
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
        logger = MakeLogger(filePath);
    } catch (const spdlog::spdlog_ex& e) {
        logger = MakeLogger(std::nullopt);
        logger->log(spdlog::level::err, fmt::format("ERROR Cannot open log file {}: {}", *filePath, e.what()));
    }
    std::lock_guard lock(s.mutex);
    s.logger = std::move(logger);
}

void Log::Shutdown() {
    auto logger = MakeLogger(std::nullopt);
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.logger = std::move(logger);
}

void Log::SetLevel(Level level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.minLevel = level;
}

void Log::Write(Level level, std::string_view message) {
    auto& s = State();
    std::shared_ptr<spdlog::logger> logger;
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (level < s.minLevel) return;
        if (!s.logger) s.logger = MakeLogger(std::nullopt);
        logger = s.logger;
        sinks.reserve(s.sinks.size());
        for (auto& entry : s.sinks) sinks.push_back(entry.second);
    }
    std::string line;
    line.reserve(message.size() + 8);
    line += ToString(level);
    line += ' ';
    line += message;
    logger->log(ToSpd(level), line);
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
