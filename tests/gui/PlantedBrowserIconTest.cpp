// The window's icons of a browser known only by its registry entry: its category row and its
// row in the running-browsers panel show the drawing its entry names, and the generic
// application icon where the program has no such drawing.

#include "core/browsers/ChromiumFamily.h"
#include "gui/ui/Images.h"
#include "support/ScopedBrowser.h"

#include <QImage>
#include <QTest>

using namespace sweepora;
using namespace sweepora::gui;

namespace {

sweepora::Browser plantedBrowser(const char* icon)
{
    return chromiumFamily({
        .categoryName = "Bravado",
        .runningName = "Bravado",
        .executables = {"bravado"},
        .panelName = "Bravado",
        .adultHistoryName = "Bravado Adult History",
        .extensionsHeader = "Bravado Extensions",
        .icon = icon,
        .linux = chromiumLinuxLayout({"bravado"}, {}, {}, {{"$XDG_CONFIG_HOME/bravado", "$XDG_CACHE_HOME/bravado"}}),
    });
}

QImage pixels(const QIcon& icon)
{
    return icon.pixmap(32, 32).toImage();
}

} // namespace

class PlantedBrowserIconTest : public QObject {
    Q_OBJECT

private slots:
    void anEntryWhoseIconWasNotDrawnShowsTheGenericApplicationIcon()
    {
        const test::ScopedBrowser planted(plantedBrowser("app-Bravado"));
        const QImage generic = pixels(genericApplicationIcon());
        QVERIFY(!generic.isNull());
        QVERIFY(imageNamed("app-Bravado").isNull());
        QCOMPARE(pixels(iconFor(ImageRef::resource(planted.entry().icon))), generic);
        QCOMPARE(pixels(iconForRunningBrowser({"Bravado", "", &planted.entry()})), generic);
        // A bundle without an image of its own stands in the same way.
        QCOMPARE(pixels(iconFor(ImageRef::bundleIcon("/nowhere/Bravado.app", planted.entry().icon))), generic);
    }

    void anEntryNamingADrawingShowsIt()
    {
        const test::ScopedBrowser planted(plantedBrowser("app-Chrome"));
        const QImage chrome = pixels(imageNamed("app-Chrome"));
        QVERIFY(chrome != pixels(genericApplicationIcon()));
        QCOMPARE(pixels(iconFor(ImageRef::resource(planted.entry().icon))), chrome);
        QCOMPARE(pixels(iconForRunningBrowser({"Bravado", "", &planted.entry()})), chrome);
        QCOMPARE(pixels(iconFor(ImageRef::bundleIcon("/nowhere/Bravado.app", planted.entry().icon))), chrome);
    }
};

QTEST_MAIN(PlantedBrowserIconTest)
#include "PlantedBrowserIconTest.moc"
