#pragma once
// The running desktop application's end of the instance channel: it holds the lock, then
// listens on the socket of its root and login, answers every request, and tells when a
// later launch asked for the window. claim() makes a launch either that instance or a
// messenger that hands its arguments to the one already running; a launch that finds the lock
// held never becomes a second instance.

#include <QLocalServer>
#include <QObject>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include "core/system/InstanceChannel.h"

namespace sweepora::gui {

class InstanceServer final : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,               // this process is the instance now, holding the lock and listening
        FirstWithoutSocket,  // the instance, holding the lock, but no socket could be made there
        HandedOff,           // the running instance took the arguments: this launch is done
        NoChannel,           // no private folder for the channel: run without it
        Unreachable,         // another process holds the lock and does not answer
    };

    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Hands "show" with the arguments to a running instance at socketPath, or takes the channel
    // (a socket left by an instance that ended is removed first). A launch that meets an
    // instance still starting asks it again for up to waitMs.
    [[nodiscard]] Claim claim(const std::string& socketPath, const std::vector<std::string>& arguments,
                              int waitMs = 5000);

    [[nodiscard]] bool isListening() const { return server_.isListening(); }

signals:
    // A later launch asked for the window; its arguments.
    void showRequested(const QStringList& arguments);
    // Any request that was answered (the login-item helper only pings).
    void requestAnswered(const QString& verb);

private:
    [[nodiscard]] bool listen(const std::string& socketPath);
    void accept();

    QLocalServer server_;
    std::optional<InstanceLock> lock_;
};

} // namespace sweepora::gui
