#pragma once
// The few plain lines the system writes to the system log.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sweepora {

class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void log(std::string_view line) = 0;
};

// syslog(3) with the ident "Sweepora".
class SyslogLog final : public SystemLog {
public:
    SyslogLog();
    void log(std::string_view line) override;
};

// Keeps every line, for tests; optionally echoes each line to standard error.
class CapturingLog final : public SystemLog {
public:
    explicit CapturingLog(bool echoToStderr = false) : echo_(echoToStderr) {}
    void log(std::string_view line) override;
    [[nodiscard]] std::vector<std::string> lines() const;
    [[nodiscard]] std::size_t count(std::string_view line) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    bool echo_;
};

// Writes each line to two logs.
class TeeLog final : public SystemLog {
public:
    TeeLog(SystemLog& a, SystemLog& b) : a_(a), b_(b) {}
    void log(std::string_view line) override { a_.log(line); b_.log(line); }

private:
    SystemLog& a_;
    SystemLog& b_;
};

} // namespace sweepora
