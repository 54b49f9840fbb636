#include "gui/app/CrashHandler.h"

#include "core/volume/UserFolders.h"

#include <execinfo.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <typeinfo>
#include <vector>

namespace sweepora::gui {

namespace {

// Everything the signal handler needs is prepared before any crash: it may only make
// async-signal-safe calls (open, write, close, time, getpid, backtrace_symbols_fd after a
// first backtrace has loaded its library).
char g_folder[4096];
std::size_t g_folderLength = 0;
volatile sig_atomic_t g_reported = 0;
char g_altStack[64 * 1024];

constexpr int fatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

struct Buffer {
    char data[512];
    std::size_t length = 0;
    void add(const char* text)
    {
        while (*text && length + 1 < sizeof data)
            data[length++] = *text++;
        data[length] = '\0';
    }
    void addNumber(unsigned long long value, int minDigits = 1)
    {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value && n < 24);
        while (n < minDigits && n < 24)
            digits[n++] = '0';
        while (n > 0 && length + 1 < sizeof data)
            data[length++] = digits[--n];
        data[length] = '\0';
    }
};

void writeAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

// "YYYYMMDD-HHMMSS" in UTC, computed by hand: gmtime is not async-signal-safe.
void addTimestamp(Buffer& out, std::time_t now)
{
    long long days = now / 86400;
    long long seconds = now % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (H. Hinnant's algorithm).
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long year = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    if (month <= 2)
        ++year;
    out.addNumber(static_cast<unsigned long long>(year), 4);
    out.addNumber(static_cast<unsigned long long>(month), 2);
    out.addNumber(static_cast<unsigned long long>(day), 2);
    out.add("-");
    out.addNumber(static_cast<unsigned long long>(seconds / 3600), 2);
    out.addNumber(static_cast<unsigned long long>(seconds / 60 % 60), 2);
    out.addNumber(static_cast<unsigned long long>(seconds % 60), 2);
}

// Opens a new report file; -1 when there is no folder or it cannot be written.
int openReport(std::time_t now)
{
    if (g_folderLength == 0)
        return -1;
    Buffer path;
    path.add(g_folder);
    path.add("/crash-");
    addTimestamp(path, now);
    const std::size_t stem = path.length;
    path.add(".txt");
    int fd = ::open(path.data, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        path.length = stem;
        path.add("-");
        path.addNumber(static_cast<unsigned long long>(::getpid()));
        path.add(".txt");
        fd = ::open(path.data, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    return fd;
}

void writeHeader(int fd, std::time_t now)
{
    Buffer head;
    head.add("Sweepora crash report\ntime: ");
    addTimestamp(head, now);
    head.add(" UTC\npid: ");
    head.addNumber(static_cast<unsigned long long>(::getpid()));
    head.add("\n");
    writeAll(fd, head.data, head.length);
}

void writeBacktrace(int fd)
{
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    writeText(fd, "backtrace:\n");
    ::backtrace_symbols_fd(frames, count, fd);
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "signal";
    }
}

// The first crash of the process opens its report and writes the header; a second one (a
// fault inside the handler) gets -1 and writes nothing.
int beginReport()
{
    if (g_reported)
        return -1;
    g_reported = 1;
    const std::time_t now = ::time(nullptr);
    const int fd = openReport(now);
    if (fd >= 0)
        writeHeader(fd, now);
    return fd;
}

void onFatalSignal(int sig)
{
    const int fd = beginReport();
    if (fd >= 0) {
        Buffer line;
        line.add("reason: fatal signal ");
        line.addNumber(static_cast<unsigned long long>(sig));
        line.add(" (");
        line.add(signalName(sig));
        line.add(")\n");
        writeAll(fd, line.data, line.length);
        writeBacktrace(fd);
        ::close(fd);
    }
    // Die of the same signal, so the parent and any core dump see the real cause.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void onTerminate()
{
    const int fd = beginReport();
    if (fd >= 0) {
        writeText(fd, "reason: uncaught exception");
        if (std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& e) {
                writeText(fd, " ");
                writeText(fd, typeid(e).name());
                writeText(fd, ": ");
                writeText(fd, e.what());
            } catch (...) {
                writeText(fd, " of an unknown type");
            }
        }
        writeText(fd, "\n");
        writeBacktrace(fd);
        ::close(fd);
    }
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
}



} // namespace

std::string CrashHandler::reportFolder()
{
    const std::string base = xdgBaseFolder("XDG_STATE_HOME", ".local/state");
    return base + "/sweepora";
}

std::string CrashHandler::start()
{
    static bool started = false;
    if (started)
        return std::string(g_folder, g_folderLength);
    started = true;

    const std::string folder = reportFolder();
    if (folder.size() < sizeof g_folder - 64 && folder.front() == '/' && makeFolders(folder)) {
        std::memcpy(g_folder, folder.c_str(), folder.size() + 1);
        g_folderLength = folder.size();
    }
    // The first backtrace loads the unwinder; later ones in the handler allocate nothing.
    void* warm[4];
    (void)::backtrace(warm, 4);

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    ::sigaltstack(&stack, nullptr);  // a stack overflow still gets a report

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int sig : fatalSignals)
        ::sigaction(sig, &action, nullptr);
    std::set_terminate(onTerminate);
    return std::string(g_folder, g_folderLength);
}

} // namespace sweepora::gui
