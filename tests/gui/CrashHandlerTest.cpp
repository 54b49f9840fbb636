// The crash handler: a fatal signal or an uncaught exception in a child process leaves a
// short report in the state folder, and the process still dies of its real cause.

#include "gui/app/CrashHandler.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <stdexcept>

using namespace sweepora::gui;

namespace {

// Runs crash() in a child with XDG_STATE_HOME set to state; returns its wait status.
template <class Crash>
int inChild(const QString& state, Crash crash)
{
    // The crash happens in a forked copy, so the test process survives to read the wait status and
    // the report.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("XDG_STATE_HOME", state.toLocal8Bit().constData(), 1);
        // The handler starts after the variable is set, so it finds the temporary folder whether
        // it reads the variable now or at the crash.
        CrashHandler::start();
        // If crash() returns, the child leaves with code 0 and the callers' WIFSIGNALED check
        // fails; _exit also skips the exit handlers inherited from the parent.
        crash();
        ::_exit(0);
    }
    // Zero reads as a normal exit, so a failed waitpid cannot pass for a death by signal.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// Returns an empty string for no report and also for two or more, so a crash reported twice fails
// the callers' text checks.
QString onlyReport(const QString& state)
{
    const QStringList reports = QDir(state + "/sweepora").entryList({"crash-*.txt"}, QDir::Files);
    if (reports.size() != 1)
        return {};
    QFile file(state + "/sweepora/" + reports.front());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Thrown where nothing catches it (the test framework would catch it anywhere else).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wterminate"
void throwUncaught() noexcept
{
    throw std::runtime_error("the disk went away");
}
#pragma GCC diagnostic pop

} // namespace

// Each crash case gets a fresh state folder, checks how the child died and then reads the single
// report it left.
class CrashHandlerTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs fatalSignals() once for each row added here.
    void fatalSignals_data()
    {
        QTest::addColumn<int>("sig");
        QTest::addColumn<QString>("name");
        QTest::newRow("segv") << SIGSEGV << "SIGSEGV";
        QTest::newRow("abrt") << SIGABRT << "SIGABRT";
        QTest::newRow("bus") << SIGBUS << "SIGBUS";
        QTest::newRow("fpe") << SIGFPE << "SIGFPE";
        QTest::newRow("ill") << SIGILL << "SIGILL";
    }

    void fatalSignals()
    {
        QFETCH(int, sig);
        QFETCH(QString, name);
        QTemporaryDir state;
        const int status = inChild(state.path(), [sig] { ::raise(sig); });
        QVERIFY(WIFSIGNALED(status));
        // The parent must see the original signal, so the handler may not end the child with a
        // plain exit or with another signal.
        QCOMPARE(WTERMSIG(status), sig);
        const QString report = onlyReport(state.path());
        QVERIFY2(report.startsWith("Sweepora crash report\n"), qPrintable(report));
        QVERIFY(report.contains("reason: fatal signal " + QString::number(sig) + " (" + name + ")\n"));
        QVERIFY(report.contains("backtrace:\n"));
        QVERIFY(report.contains(QRegularExpression("time: \\d{8}-\\d{6} UTC\n")));
    }

    void uncaughtException()
    {
        QTemporaryDir state;
        const int status = inChild(state.path(), [] { throwUncaught(); });
        QVERIFY(WIFSIGNALED(status));
        // An uncaught exception ends in std::terminate, which aborts. SIGABRT is itself a handled
        // signal, so the same crash passes the handler twice and must still be reported once, with
        // the exception as its reason.
        QCOMPARE(WTERMSIG(status), SIGABRT);
        const QString report = onlyReport(state.path());
        QVERIFY2(report.contains("reason: uncaught exception"), qPrintable(report));
        QVERIFY(report.contains("the disk went away"));
        QVERIFY2(!report.contains("fatal signal"), "one report per crash");
    }

    void reportFolderFollowsXdgStateHome()
    {
        qputenv("XDG_STATE_HOME", "/tmp/state-home");
        QCOMPARE(QString::fromStdString(CrashHandler::reportFolder()), QString("/tmp/state-home/sweepora"));
        // A relative path is not accepted, and the folder falls back to .local/state in the home.
        qputenv("XDG_STATE_HOME", "relative");
        QCOMPARE(QString::fromStdString(CrashHandler::reportFolder()),
                 QDir::homePath() + "/.local/state/sweepora");
        qunsetenv("XDG_STATE_HOME");
    }
};

// No application object is made, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(CrashHandlerTest)
#include "CrashHandlerTest.moc"
