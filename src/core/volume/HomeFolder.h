#pragma once
// The home folder of one login on one volume, resolved once and held open. "Users" and
// "Users/<login>" are resolved the way the volume itself would resolve them: a link on the way is
// followed only inside the volume (an absolute target is read from the volume root, ".." never
// climbs above it), so the home is never a folder outside the root. Everything below the home is
// then reached relative to the held descriptor, so a link swapped in later changes nothing.

#include <memory>
#include <string>

namespace sweepora {

class HomeFolder {
public:
    enum class Status {
        Open,        // fd() is the home folder
        BadLogin,    // empty, ".", "..", or holding "/" or NUL
        NotFound,    // nothing there, or not a folder
        Unreadable,  // there, but it cannot be opened
    };

    // Resolves <root>/Users/<login> inside the root.
    [[nodiscard]] static std::shared_ptr<const HomeFolder> open(const std::string& root, const std::string& login);
    // Opens a Linux home folder named by an absolute path. The folders above it are resolved as
    // the system resolves them (the path worked on is then the real one); the home itself must
    // be a folder, not a link, and not "/". A relative path, or one with "." or "..", is BadLogin.
    [[nodiscard]] static std::shared_ptr<const HomeFolder> openFolder(const std::string& path);

    ~HomeFolder();
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

    [[nodiscard]] Status status() const { return status_; }
    [[nodiscard]] bool isOpen() const { return status_ == Status::Open; }
    // The held descriptor of the home folder; -1 unless open.
    [[nodiscard]] int fd() const { return fd_; }
    // The folder worked on: the root followed by the resolved components, no link among them.
    // Until the home is open: the lexical path <root>/Users/<login>.
    [[nodiscard]] const std::string& path() const { return path_; }
    // The lexical path <root>/Users/<login>, as the user named it.
    [[nodiscard]] const std::string& namedPath() const { return namedPath_; }
    // True when a link had to be followed to reach the home (path() differs from namedPath()).
    [[nodiscard]] bool reachedThroughLink() const { return throughLink_; }
    // A sentence for the user when the home is not open.
    [[nodiscard]] const std::string& problem() const { return problem_; }

    // A login name the home may be built from: not empty, not "." or "..", no "/" and no NUL.
    [[nodiscard]] static bool isPlainLogin(const std::string& login);

private:
    HomeFolder() = default;
    Status status_ = Status::NotFound;
    int fd_ = -1;
    std::string path_;
    std::string namedPath_;
    bool throughLink_ = false;
    std::string problem_;
};

} // namespace sweepora
