#include "gui/ui/Images.h"

#include "core/browsers/BrowserModel.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <utility>

// A resource file compiled into a static library is only linked when referenced.
static void initSweeporaResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(sweepora);
        return true;
    }();
    (void)done;
}

namespace sweepora::gui {

namespace {

// Bundles keep their icon as .icns, which Qt cannot read; a bundle built for this platform
// may carry a PNG or SVG beside it.
QString readableBundleImage(const QString& bundle)
{
    QDir resources(bundle + QStringLiteral("/Contents/Resources"));
    if (!resources.exists())
        return {};
    const QStringList images =
        resources.entryList({QStringLiteral("*.png"), QStringLiteral("*.svg")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : images)
        if (name.contains(QStringLiteral("icon"), Qt::CaseInsensitive))
            return resources.filePath(name);
    return images.isEmpty() ? QString() : resources.filePath(images.first());
}

QIcon lookUpIconForFile(const std::string& bundlePath, const std::string& drawn)
{
    const QString bundle = QString::fromStdString(bundlePath);
    const QString image = readableBundleImage(bundle);
    if (!image.isEmpty()) {
        QIcon icon(image);
        if (!icon.availableSizes().isEmpty() || !icon.pixmap(32).isNull())
            return icon;
    }
    if (QIcon icon = imageNamed(drawn); !icon.isNull())
        return icon;
    return genericApplicationIcon();
}

// A drawn image, or the generic application icon where the program has none of that name (an
// entry of the browser registry whose icon was not drawn).
QIcon drawnOrGeneric(const std::string& name)
{
    QIcon icon = imageNamed(name);
    return icon.isNull() ? genericApplicationIcon() : icon;
}

} // namespace

QIcon imageNamed(const std::string& name)
{
    initSweeporaResources();
    // Every table reload asks again; the compiled-in images never change.
    static std::map<std::string, QIcon> cache;
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    const QString path = QStringLiteral(":/images/%1.svg").arg(QString::fromStdString(name));
    QIcon icon = QFileInfo::exists(path) ? QIcon(path) : QIcon();
    cache.emplace(name, icon);
    return icon;
}

QIcon genericApplicationIcon()
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    return themed.isNull() ? imageNamed("app-generic") : themed;
}

QIcon iconForFile(const std::string& bundlePath, const std::string& drawn)
{
    // Main thread only, like every widget; a bundle's icon is looked up once per run.
    static std::map<std::pair<std::string, std::string>, QIcon> cache;
    const auto key = std::make_pair(bundlePath, drawn);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    QIcon icon = lookUpIconForFile(bundlePath, drawn);
    cache.emplace(key, icon);
    return icon;
}

QIcon iconFor(const ImageRef& image)
{
    return image.kind == ImageRef::Kind::BundleIcon ? iconForFile(image.name, image.drawn) : drawnOrGeneric(image.name);
}

QIcon iconForRunningBrowser(const RunningBrowserEntry& entry)
{
    const Browser* browser = entry.browser;
    if (!entry.iconBrowser.empty())
        return iconForFile(entry.iconBrowser, browser ? browser->icon : "");
    if (!browser)
        return genericApplicationIcon();
    const BrowserLayout& linux = layoutOf(*browser, Layout::LinuxHome);
    std::vector<const char*> names = linux.commands;
    names.insert(names.end(), linux.flatpaks.begin(), linux.flatpaks.end());
    for (const char* name : names)
        if (QIcon::hasThemeIcon(QString::fromLatin1(name)))
            return QIcon::fromTheme(QString::fromLatin1(name));
    return drawnOrGeneric(browser->icon);
}

} // namespace sweepora::gui
