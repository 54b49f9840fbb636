/*
 * Hands lines to syslog, or keeps them in memory under a mutex so that several threads can log and
 * read.
 */
#include "core/system/SystemLog.h"

#include <syslog.h>

#include <algorithm>
#include <cstdio>

namespace sweepora {

SyslogLog::SyslogLog()
{
    openlog("Sweepora", LOG_PID, LOG_USER);
}

void SyslogLog::log(std::string_view line)
{
    const std::string text(line);
    // The fixed "%s" keeps a percent sign in the line from being read as a format; the copy
    // supplies the terminating null that a string_view may lack.
    syslog(LOG_NOTICE, "%s", text.c_str());
}

void CapturingLog::log(std::string_view line)
{
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
    if (echo_)
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

std::vector<std::string> CapturingLog::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

std::size_t CapturingLog::count(std::string_view line) const
{
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

} // namespace sweepora
