// The keep list's panel on the offscreen platform: what it stores is what the command line
// reads, a refused entry says why and changes nothing, the sites with cookies are ticked
// instead of typed; from the main window's footer it opens over the window, and a clean then
// keeps the listed site's cookies while the details panel says so.

#include "DesktopFixture.h"

#include "core/system/SettingsFile.h"
#include "gui/app/AccessWindow.h"
#include "gui/app/QSettingsUserDefaults.h"
#include "gui/ui/KeepListPanel.h"
#include "support/CookieFixtures.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>


using namespace sweepora;
using namespace sweepora::gui;
using sweepora::gui::test::Desktop;

namespace {

// Points at the QTemporaryDir that main() holds on its stack and does not own it. It is null until
// main() sets it, and settingsPath() dereferences it without a check, so call that only from
// inside a running test.
QTemporaryDir* configHome = nullptr;

// On Linux, QSettings keeps the native format under XDG_CONFIG_HOME as
// organisation/application.conf. The two names here must match those init() passes to QSettings,
// or the tests would look at a different file from the one being cleared.
std::string settingsPath()
{
    return configHome->path().toStdString() + "/co.quillmere/Sweepora.conf";
}

// The rows come back in list order, so comparing the result checks the order of the entries as
// well as their presence.
QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Looks a row up by the site stored under Qt::UserRole, because the visible text also carries the
// cookie counts. Returns null when no row has that site.
QListWidgetItem* siteRow(const QListWidget* list, const QString& site)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == site)
            return list->item(i);
    return nullptr;
}

} // namespace

// QtTest runs each private slot as a test of its own, except init(), which it calls before every
// one of them. Q_OBJECT in a .cpp file is why the .moc file is included at the end.
class KeepListPanelTest : public QObject {
    Q_OBJECT
private slots:
    // All tests share one settings file, so a list stored by one would otherwise show up in the
    // next. The sync() makes sure the cleared state is on disk before SettingsFile opens the same
    // path directly.
    void init()
    {
        QSettings("co.quillmere", "Sweepora").clear();
        QSettings("co.quillmere", "Sweepora").sync();
    }

    void storesWhereTheCommandLineReads()
    {
        QSettingsUserDefaults defaults;
        QWidget window;
        // Each site maps to its browsers and their cookie counts. The panel is declared after its
        // parent window, so it is destroyed first and the parent never tries to delete an object
        // on the stack.
        KeepListPanel panel(defaults, {{"example.com", {{"Chrome", 3}, {"Firefox", 1}}},
                                       {"mail.example.com", {{"Chrome", 1}}},
                                       {"127.0.0.1", {{"Firefox", 2}}}},
                            &window);
        QCOMPARE(panel.parentWidget(), &window);
        std::vector<KeepList> told;
        // Records each list the panel reports, so the test can check both how often it was told
        // and what it was told last.
        panel.keepListChanged = [&told](const KeepList& list) { told.push_back(list); };

        // A refused entry shows why and changes nothing.
        panel.field->setText(QStringLiteral("com"));
        Desktop::click(panel.addButton);
        QVERIFY(panel.message->text().contains(QStringLiteral("single label")));
        QCOMPARE(panel.entries->count(), 0);
        QVERIFY(told.empty());

        // Shown, as the user sees it: a shown dialog gives Return to its default button too.
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.field->setFocus();
        // Only the host is kept, in lower case: the scheme and the path are dropped, which leaves
        // example.com.
        panel.field->setText(QStringLiteral("HTTPS://Example.com/inbox"));
        QTest::keyClick(panel.field, Qt::Key_Return);
        QCOMPARE(texts(panel.entries), QStringList{QStringLiteral("example.com")});
        QVERIFY(panel.field->text().isEmpty());
        // One Return adds once: no button of the panel takes it as well.
        QCOMPARE(panel.message->text(), QStringLiteral("Kept: example.com"));
        QVERIFY(panel.isVisible());
        // Read back through a fresh SettingsFile instead of the panel's own defaults, so this
        // shows that the entry reached the file.
        QCOMPARE(SettingsFile(settingsPath()).stringListForKey("KeepList"), std::vector<std::string>{"example.com"});
        QCOMPARE(told.size(), std::size_t{1});

        // The sites with cookies, with their counts; a subdomain is kept through its parent.
        QListWidgetItem* example = siteRow(panel.sites, QStringLiteral("example.com"));
        QVERIFY(example);
        QCOMPARE(example->text(), QStringLiteral("example.com — Chrome 3 cookies, Firefox 1 cookie"));
        QCOMPARE(example->checkState(), Qt::Checked);
        QListWidgetItem* mail = siteRow(panel.sites, QStringLiteral("mail.example.com"));
        // The list holds only example.com at this point. The subdomain's tick follows from that
        // parent entry, so its row is disabled and can't be unticked by itself.
        QCOMPARE(mail->checkState(), Qt::Checked);
        QVERIFY(!(mail->flags() & Qt::ItemIsEnabled));

        // Setting the state in code emits itemChanged just as a user's tick does, so the panel
        // reacts in the same way. The new entry goes after the existing one.
        siteRow(panel.sites, QStringLiteral("127.0.0.1"))->setCheckState(Qt::Checked);
        QCOMPARE(texts(panel.entries), (QStringList{QStringLiteral("example.com"), QStringLiteral("127.0.0.1")}));
        QCOMPARE(SettingsFile(settingsPath()).stringListForKey("KeepList"),
                 (std::vector<std::string>{"example.com", "127.0.0.1"}));

        panel.entries->item(0)->setSelected(true);
        Desktop::click(panel.removeButton);
        QCOMPARE(texts(panel.entries), QStringList{QStringLiteral("127.0.0.1")});
        // With example.com gone nothing covers the subdomain any more, so its derived tick has to
        // go too.
        QCOMPARE(siteRow(panel.sites, QStringLiteral("mail.example.com"))->checkState(), Qt::Unchecked);
        QCOMPARE(told.back().entries(), std::vector<std::string>{"127.0.0.1"});
    }

    // A window of its own: the window manager's title bar (moved and resized there), room for a
    // long list, Delete on the selected entries, and names a screen reader reads.
    void aWindowWithATitleBarDeleteAndNames()
    {
        SettingsFile(settingsPath()).setStringList("KeepList", {"a.example", "b.example", "c.example"});
        QSettingsUserDefaults defaults;
        QWidget window;
        KeepListPanel panel(defaults, {{"a.example", {{"Chromium", 10}, {"Firefox", 1}}}}, &window);
        QVERIFY(panel.windowFlags() & Qt::WindowTitleHint);
        QVERIFY(!(panel.windowFlags() & Qt::FramelessWindowHint));
        // Equal minimum and maximum sizes would fix the window's size and take resizing away.
        QVERIFY(panel.minimumSize() != panel.maximumSize());
        QVERIFY(panel.isSizeGripEnabled());
        QCOMPARE(siteRow(panel.sites, QStringLiteral("a.example"))->text(),
                 QStringLiteral("a.example — Chromium 10 cookies, Firefox 1 cookie"));

        // The element type is spelled out because the pointers are of different classes, and a
        // braced list can't deduce a common one.
        for (QWidget* w : std::initializer_list<QWidget*>{panel.entries, panel.field, panel.sites})
            QVERIFY2(!QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty(),
                     qPrintable(w->objectName()));
        QCOMPARE(QAccessible::queryAccessibleInterface(panel.entries)->text(QAccessible::Name), QStringLiteral("Kept sites"));

        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.entries->setFocus();
        // Row 1 is b.example, the middle entry, so a.example and c.example must remain in their
        // old order.
        panel.entries->item(1)->setSelected(true);
        QTest::keyClick(panel.entries, Qt::Key_Delete);
        QCOMPARE(texts(panel.entries), (QStringList{QStringLiteral("a.example"), QStringLiteral("c.example")}));
        QCOMPARE(SettingsFile(settingsPath()).stringListForKey("KeepList"),
                 (std::vector<std::string>{"a.example", "c.example"}));
        // Delete with nothing selected removes nothing.
        panel.entries->clearSelection();
        QTest::keyClick(panel.entries, Qt::Key_Delete);
        QCOMPARE(panel.entries->count(), 2);
    }

    void readsWhatTheCommandLineStored()
    {
        // A stored entry that would be refused when typed, here the single label com, is left out
        // of the rows. The address range and the ordinary site stay in their stored order.
        SettingsFile(settingsPath()).setStringList("KeepList", {"10.0.0.0/8", "com", "example.org"});
        QSettingsUserDefaults defaults;
        QWidget window;
        KeepListPanel panel(defaults, {}, &window);
        QCOMPARE(texts(panel.entries), (QStringList{QStringLiteral("10.0.0.0/8"), QStringLiteral("example.org")}));
    }

    void theFooterButtonOpensThePanelAndTheCleanKeepsTheSite()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        const std::string cookies = d.volume.home("Library/Application Support/Google/Chrome/Default/Cookies");
        // The browser and its cookies are put in place only after the first scan has ended, so the
        // refresh below is what finds them. The profile's display name, Person 1, comes back in
        // the item name Cookies (Person 1).
        d.volume.install("/Applications/Google Chrome.app");
        d.volume.write("Library/Application Support/Google/Chrome/Local State",
                       R"({"profile":{"info_cache":{"Default":{"name":"Person 1"}}}})");
        sweepora::test::writeChromeCookies(cookies, {".example.com", "localhost", "tracker.example.net"}, 2000);
        Desktop::click(d.view().btnRefresh);
        QVERIFY(QTest::qWaitFor([&d] { return d.scanDone() && d.rowOf("Chrome") >= 0; }, 5000));

        QVERIFY(d.view().keepListButton->isEnabled());
        QCOMPARE(d.view().keepListButton->text(), QStringLiteral("Keep list…"));
        Desktop::click(d.view().keepListButton);
        auto* panel = d.app->window()->findChild<KeepListPanel*>();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        // Three cookie hosts give three rows. The host .example.com is listed without its leading
        // dot, which is why the next lookup uses example.com.
        QCOMPARE(texts(panel->sites).size(), 3);
        siteRow(panel->sites, QStringLiteral("example.com"))->setCheckState(Qt::Checked);
        Desktop::click(panel->closeButton);
        QVERIFY(d.waitForScan());

        // The item is sized by what goes, and says what it keeps.
        d.view().showDetailsFor(d.rowOf("Chrome"));
        const int row = d.detailsRowOf("Cookies (Person 1)");
        // Must hold before the row is used as an index into the items: a negative value cast to
        // size_t would become a huge index.
        QVERIFY(row >= 0);
        QCOMPARE(d.detailsCell(row)->keepsText->text(), QStringLiteral("keeps 1 site"));
        QVERIFY(!d.detailsCell(row)->keepsText->isHidden());
        const auto& item = d.view().toolsSelectedDic()->items[static_cast<std::size_t>(row)];
        // One of the three hosts stays, so the item must count less than the whole cookie file
        // takes up on disk.
        QVERIFY(item->bytes && *item->bytes < sweepora::test::TempVolume::allocated(cookies));
        Desktop::click(d.view().selectionView->doneButton);

        d.selectOnly({"Chrome"});
        Desktop::click(d.view().removeButton);
        // Waits for the clean to start before waiting for the scan, since the scan that finished
        // earlier could otherwise satisfy the second wait at once.
        QVERIFY(QTest::qWaitFor([&d] { return d.view().isCleaning(); }, 2000));
        QVERIFY(d.waitForScan());
        // Of the three hosts only the kept one is left, with the leading dot it has in the cookie
        // database.
        QCOMPARE(sweepora::test::cookieHosts(cookies), std::vector<std::string>{".example.com"});
    }

    // With its shell the window reads the list where the command line does: a list that cannot
    // be read stops the whole clean with an alert that says why, and the panel shows why in
    // place of an empty list, with nothing to type into.
    void aListThatCannotBeReadStopsTheCleanWithAnAlert()
    {
        QTemporaryDir state;
        qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
        sweepora::test::TempVolume volume("alice");
        sweepora::test::RecordingWorkspace workspace;
        CapturingLog log;
        volume.install("/Applications/Google Chrome.app");
        volume.write("Library/Application Support/Google/Chrome/Local State",
                     R"({"profile":{"info_cache":{"Default":{"name":"Person 1"}}}})");
        const std::string cookies = volume.home("Library/Application Support/Google/Chrome/Default/Cookies");
        sweepora::test::writeChromeCookies(cookies, {".example.com", "localhost", "tracker.example.net"}, 2000);
        // Data that has nothing to do with cookies. If it survives, the whole clean was stopped
        // and not just its cookie part.
        const std::string cache = volume.writeSized("Library/Caches/com.example.app/cache.db", 4096);
        SettingsFile(settingsPath()).setData("KeepList", "example.com");  // bytes, not a list

        // The options carry plain pointers to the workspace and the log. Both are declared before
        // the app, so they outlive it.
        DesktopOptions options;
        options.root = volume.root();
        options.user = "alice";
        options.workspace = &workspace;
        options.log = &log;
        std::vector<std::string> asked;
        // Always answers yes, so a clean that doesn't run can't have been stopped by a refused
        // confirmation.
        options.confirm = [&asked](const std::string&, const std::string& message) {
            asked.push_back(message);
            return true;
        };
        options.cleanDelay = std::chrono::milliseconds(5);
        AppDelegate app(std::move(options));
        app.installShell();
        app.applicationDidFinishLaunching();
        AccessWindow* access = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<AccessWindow*>(w); found && found->isVisible())
                access = found;
        QVERIFY2(access, "a first start asks for the home folder");
        access->confirmAccessPicked(QString::fromStdString(volume.volume().homeUrl()));
        // The window pointer is tested first because the main window may not exist until the home
        // folder has been confirmed.
        QTRY_VERIFY_WITH_TIMEOUT(app.window() && app.window()->isVisible(), 3000);
        ToolsViewController& view = *app.toolsViewController();
        QTRY_VERIFY_WITH_TIMEOUT(view.driver().scanningDone() && !view.driver().isScanRunningForDetails(), 5000);
        QVERIFY(view.removeButton->isEnabled());

        Desktop::click(view.removeButton);
        // Looked up straight after the click with no wait, so the click must return while the
        // alert is still open. An alert that blocked in its own event loop would hang the test
        // here.
        auto* alert = app.window()->findChild<QMessageBox*>(QStringLiteral("keepListAlert"));
        QVERIFY(alert);
        QVERIFY(alert->isVisible());
        QVERIFY(alert->text().contains(QStringLiteral("nothing was removed")));
        QVERIFY2(alert->informativeText().contains(QStringLiteral("not a list of texts")), qPrintable(alert->informativeText()));
        QVERIFY2(asked.empty(), "no confirmation is asked for a clean that cannot run");
        QVERIFY(!view.isCleaning());
        QCOMPARE(sweepora::test::cookieHosts(cookies).size(), std::size_t{3});
        QVERIFY2(sweepora::test::exists(cache), "the rest of the clean did not run either");
        Desktop::click(alert->button(QMessageBox::Ok));

        QVERIFY(view.keepListButton->isEnabled());
        Desktop::click(view.keepListButton);
        auto* panel = app.window()->findChild<KeepListPanel*>();
        QVERIFY(panel);
        QVERIFY(panel->message->text().contains(QStringLiteral("the keep list cannot be read")));
        QVERIFY(!panel->field->isEnabled());
        QVERIFY(!panel->addButton->isEnabled());
        Desktop::click(panel->closeButton);
        // QSettings writes a byte array as @ByteArray(...). Finding that exact line shows that
        // neither the stopped clean nor opening and closing the panel rewrote the value as a list.
        QVERIFY2(sweepora::test::readAll(settingsPath()).find("KeepList=@ByteArray(example.com)\n") != std::string::npos,
                 "the list that could not be read is left as it was");
    }
};

// Written out instead of using QTEST_MAIN because XDG_CONFIG_HOME has to be set before anything
// uses QSettings, which works out its paths once. The directory is declared first, so it outlasts
// the application and the tests and is deleted when main() returns.
int main(int argc, char** argv)
{
    QTemporaryDir dir;
    configHome = &dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    QApplication app(argc, argv);
    KeepListPanelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "KeepListPanelTest.moc"
