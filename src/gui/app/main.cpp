// The desktop application's entry point.

#include <QApplication>
#include <QLabel>

#include <optional>
#include <string>

namespace sweepora::gui {

int runDesktop(int argc, char** argv, const std::string&, const std::optional<std::string>&)
{
    QApplication app(argc, argv);
    QLabel label("Sweepora");
    label.show();
    return app.exec();
}

} // namespace sweepora::gui
