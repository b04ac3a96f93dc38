// Levelled log lines for the whole game: console (coloured) and, once Init names one, a log file.
// The file gets exactly "LEVEL message" per line, no timestamps, flushed at once, so headless runs
// give byte-identical logs and a crash loses nothing.
//
// Messages quote outside text (remote values, stored names, script lines), so every message is
// made safe on the way in: control characters are written as escapes (\n, \t, \x1b), so one
// message is always one line, and a message longer than kMaxMessageBytes is cut with a note of
// how much was left out. Sinks see the safe form too.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <spdlog/fmt/fmt.h>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

/// "DEBUG", "INFO", "WARNING", "ERROR".
const char* ToString(LogLevel level);

class Log {
public:
    using Level = LogLevel;
    /// Longest message written, in bytes of its safe form; longer ones are cut at a character edge.
    static constexpr size_t kMaxMessageBytes = 2000;
    /// The text a message is written as: control characters escaped, cut past kMaxMessageBytes.
    static std::string SafeText(std::string_view message);
    /// Receives every line (level and the message without the level word), on the logging thread.
    using Sink = std::function<void(Level, std::string_view)>;

    /// Console always; plus `filePath` (truncated) when given. May be called again to switch files.
    static void Init(const std::optional<std::string>& filePath = std::nullopt);
    /// Closes the log file; later lines go to the console only.
    static void Shutdown();

    /// Lines below `level` are dropped everywhere (default: Debug, everything passes).
    static void SetLevel(Level level);
    /// Off: lines go to the sinks and to a file opened by a later Init only (fuzzers write millions).
    static void SetConsole(bool enabled);

    static void Write(Level level, std::string_view message);
    static void Debug(std::string_view message) { Write(Level::Debug, message); }
    static void Info(std::string_view message) { Write(Level::Info, message); }
    static void Warning(std::string_view message) { Write(Level::Warning, message); }
    static void Error(std::string_view message) { Write(Level::Error, message); }

    // fmt-style forms; a lone string is never treated as a format, so game messages stay verbatim.
    template <class A0, class... A>
    static void Debug(fmt::format_string<A0, A...> f, A0&& a0, A&&... a) {
        Write(Level::Debug, fmt::format(f, std::forward<A0>(a0), std::forward<A>(a)...));
    }
    template <class A0, class... A>
    static void Info(fmt::format_string<A0, A...> f, A0&& a0, A&&... a) {
        Write(Level::Info, fmt::format(f, std::forward<A0>(a0), std::forward<A>(a)...));
    }
    template <class A0, class... A>
    static void Warning(fmt::format_string<A0, A...> f, A0&& a0, A&&... a) {
        Write(Level::Warning, fmt::format(f, std::forward<A0>(a0), std::forward<A>(a)...));
    }
    template <class A0, class... A>
    static void Error(fmt::format_string<A0, A...> f, A0&& a0, A&&... a) {
        Write(Level::Error, fmt::format(f, std::forward<A0>(a0), std::forward<A>(a)...));
    }

    /// Test hook: returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

}  // namespace engine
