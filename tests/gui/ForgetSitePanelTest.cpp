// The forget panel on the offscreen platform, its real widgets: from the footer's "Forget a
// site…" it previews what goes of the ticked site in the Chrome stores and the HTTP cache real
// Chromium wrote, forgets exactly that after the confirmation and says what it removed; a refused
// site says why as the keep list's field does, a kept one is warned of and not said yes to by
// Return; the preview runs on a worker while the panel takes input; a running browser holds the
// forget in the running-browsers panel, whose Retry goes on with the forget and never with a
// clean. And the Adult History pop-up's switch: stored beside the keep list, it has a clean forget
// the matched sites' cookies and cache entries, which off it leaves.

#include "DesktopFixture.h"

#include "cli/BrowserSchemas.h"
#include "core/forget/MatchedSites.h"
#include "gui/app/QtDispatch.h"
#include "gui/ui/AdultHistoryInfoView.h"
#include "gui/ui/BrowserView.h"
#include "gui/ui/ForgetSitePanel.h"
#include "support/CookieFixtures.h"
#include "support/Gate.h"
#include "support/SameBytes.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace sweepora;
using namespace sweepora::gui;
using sweepora::gui::test::Desktop;

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(SWEEPORA_PROFILE_FIXTURES) + "/../forget";
const std::string kChrome = "Library/Application Support/Google/Chrome/Default";

// Chrome on the desktop's volume: cookies of three sites, a history of two, and the HTTP cache
// Chromium wrote for localhost and 127.0.0.1.
struct ChromeStores {
    std::string cookies, history, cache;

    ChromeStores(sweepora::test::TempVolume& volume, const std::vector<std::string>& urls)
        : cookies(volume.home(kChrome + "/Cookies")), history(volume.home(kChrome + "/History")),
          cache(volume.home(kChrome + "/Cache/Cache_Data"))
    {
        volume.install("/Applications/Google Chrome.app");
        volume.write("Library/Application Support/Google/Chrome/Local State",
                     R"({"profile":{"info_cache":{"Default":{"name":"Person 1"}}}})");
        sweepora::test::writeChromeCookies(cookies, {"localhost", "127.0.0.1", ".example.com"});
        sweepora::test::createDatabase(history, cli::kChromeHistorySchema);
        const sweepora::test::Db db(history);
        for (const auto& url : urls)
            db.addVisit(kChromeHistoryTables, db.addUrl(kChromeHistoryTables, url));
        fs::create_directories(cache);
        fs::copy(kFixtures + "/chromium-cache", cache, fs::copy_options::recursive);
    }

    [[nodiscard]] std::size_t entriesNaming(const std::string& host) const
    {
        std::size_t n = 0;
        for (const auto& entry : fs::recursive_directory_iterator(cache))
            n += entry.is_regular_file() && entry.path().filename() != "the-real-index" &&
                 entry.path().filename() != "index" &&
                 sweepora::test::readAll(entry.path().string()).find("http://" + host + ":") != std::string::npos;
        return n;
    }
};

bool rescanned(Desktop& d)
{
    Desktop::click(d.view().btnRefresh);
    return QTest::qWaitFor([&d] { return d.scanDone() && d.rowOf("Chrome") >= 0; }, 5000);
}

// The rows of what changes (the stores that stay follow them, in red): the store's whole path
// and what goes of it.
QStringList rows(const QTreeWidget* tree, int column)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) != QStringLiteral("—"))
            out << tree->topLevelItem(i)->toolTip(column) + QStringLiteral(" | ") +
                       tree->topLevelItem(i)->text(column + 1);
    return out;
}

ForgetSitePanel* openPanel(Desktop& d)
{
    Desktop::click(d.view().forgetSiteButton);
    auto* panel = d.app->window()->findChild<ForgetSitePanel*>();
    return panel && panel->isVisible() ? panel : nullptr;
}

QMessageBox* confirmationOf(ForgetSitePanel* panel)
{
    QMessageBox* box = nullptr;
    QTest::qWaitFor([&] { return (box = panel->confirmation.data()) && box->isVisible(); }, 2000);
    return box;
}

QAbstractButton* button(QMessageBox* box, const char* name)
{
    return box ? box->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

class ForgetSitePanelTest : public QObject {
    Q_OBJECT
private slots:
    void theFooterPanelPreviewsForgetsWhatItPreviewedAndSaysSo()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        ChromeStores chrome(d.volume, {"http://localhost:48161/page.html", "http://127.0.0.1:48161/page.html"});
        QVERIFY(rescanned(d));

        // Beside "Keep list…", in the footer.
        QCOMPARE(d.view().forgetSiteButton->text(), QStringLiteral("Forget a site…"));
        QCOMPARE(d.view().forgetSiteButton->parentWidget(), d.view().keepListButton->parentWidget());
        QVERIFY(d.view().forgetSiteButton->x() > d.view().keepListButton->x());
        ForgetSitePanel* panel = openPanel(d);
        QVERIFY(panel);
        QVERIFY(panel->windowFlags() & Qt::WindowTitleHint);
        QListWidgetItem* localhost = panel->sites->rowOf("localhost");
        QVERIFY(localhost);
        QCOMPARE(localhost->text(), QStringLiteral("localhost — Chrome 1 cookie"));
        QVERIFY(!panel->forgetButton->isEnabled());

        localhost->setCheckState(Qt::Checked);
        QCOMPARE(panel->chosen().entries(), std::vector<std::string>{"localhost"});
        QVERIFY(QTest::qWaitFor([panel] { return panel->previewIsCurrent(); }, 5000));
        const QStringList planned = rows(panel->preview, 1);
        for (const auto& store : {chrome.cookies, chrome.history, chrome.cache})
            QVERIFY2(planned.filter(QString::fromStdString(store + " | ")).size() == 1, qPrintable(planned.join('\n')));
        QVERIFY2(planned.filter(QStringLiteral("localhost: 1 cookie")).size() == 1, qPrintable(planned.join('\n')));
        QVERIFY2(panel->summary->text().contains(QStringLiteral("will change")), qPrintable(panel->summary->text()));
        QVERIFY(panel->forgetButton->isEnabled());
        QCOMPARE(sweepora::test::cookieHosts(chrome.cookies).size(), std::size_t{3});

        // The confirmation, then the forget of what the preview named, and what it removed.
        Desktop::click(panel->forgetButton);
        QMessageBox* box = confirmationOf(panel);
        QVERIFY(box);
        QVERIFY(box->text().contains(QStringLiteral("localhost")));
        QCOMPARE(box->defaultButton(), button(box, "forgetYes"));
        Desktop::click(button(box, "forgetYes"));
        QVERIFY(QTest::qWaitFor([panel] { return !panel->isWorking() && panel->previewHeading->text() ==
                                                                            QStringLiteral("What was removed"); },
                                5000));
        QCOMPARE(rows(panel->preview, 1), planned);
        QVERIFY2(panel->summary->text().startsWith(QStringLiteral("Removed: ")), qPrintable(panel->summary->text()));
        QCOMPARE(sweepora::test::cookieHosts(chrome.cookies), (std::vector<std::string>{".example.com", "127.0.0.1"}));
        QCOMPARE(chrome.entriesNaming("localhost"), std::size_t{0});
        QCOMPARE(chrome.entriesNaming("127.0.0.1"), std::size_t{2});
        const sweepora::test::Db history(chrome.history, SQLITE_OPEN_READONLY);
        QCOMPARE(history.ints("SELECT count(*) FROM urls"), std::vector<std::int64_t>{1});
        // What went is no longer offered.
        QVERIFY(!panel->sites->rowOf("localhost"));
        QVERIFY(panel->chosen().empty());
        QVERIFY(d.asked.empty());  // the clean's confirmation was never asked

        // Closed, the window shows what is left.
        Desktop::click(panel->closeButton);
        QVERIFY(QTest::qWaitFor([&d] { return d.scanDone(); }, 5000));
        QVERIFY(!d.app->window()->findChild<ForgetSitePanel*>() ||
                !d.app->window()->findChild<ForgetSitePanel*>()->isVisible());
    }

    // The field is the keep list's: a refused site says why and is not chosen; a kept site is
    // warned of in the preview and the confirmation, whose Return is Cancel. The preview runs on
    // a worker: the panel takes input while it runs.
    void aRefusedSiteSaysWhyAndAKeptOneIsWarnedOf()
    {
        sweepora::test::Gate gate;
        std::atomic<bool> offTheWindowsThread{false};
        std::atomic<int> forgets{0};
        const std::thread::id window = std::this_thread::get_id();
        ForgetSiteWork work;
        work.run = [&](const KeepList& sites, ForgetOptions, bool write) {
            offTheWindowsThread = std::this_thread::get_id() != window;
            gate.wait();
            ForgetReport report;
            if (write)
                ++forgets;
            for (const auto& site : sites.entries())
                report.changes.push_back({"Chrome", "/home/me/.config/chromium/Default/Cookies",
                                          ForgetChange::How::Filtered, site + ": 2 cookies", 4096});
            return report;
        };
        work.keepList = KeepList({"example.com"});
        work.homeFolder = "/home/me";
        QtDispatch dispatch;
        QWidget parent;
        ForgetSitePanel panel(std::move(work), {{"mail.example.com", {{"Chromium", 2}}}}, dispatch, &parent);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        for (const char* refused : {"com", "*", "co.uk", ""}) {
            panel.siteField->field->setText(QString::fromLatin1(refused));
            QTest::keyClick(panel.siteField->field, Qt::Key_Return);
            QVERIFY2(!panel.siteField->message->text().isEmpty(), refused);
            QVERIFY(panel.chosen().empty());
        }

        panel.siteField->field->setText(QStringLiteral("https://Mail.Example.com/inbox"));
        QTest::keyClick(panel.siteField->field, Qt::Key_Return);
        QCOMPARE(panel.chosen().entries(), std::vector<std::string>{"mail.example.com"});
        QCOMPARE(panel.sites->rowOf("mail.example.com")->checkState(), Qt::Checked);
        // While the worker holds the preview, the panel is the user's.
        QVERIFY(QTest::qWaitFor([&] { return offTheWindowsThread.load(); }, 2000));
        QVERIFY(panel.isWorking());
        QTest::keyClicks(panel.siteField->field, QStringLiteral("other.example"));
        QCOMPARE(panel.siteField->field->text(), QStringLiteral("other.example"));
        QVERIFY(!panel.forgetButton->isEnabled());
        gate.open();
        QVERIFY(QTest::qWaitFor([&] { return panel.previewIsCurrent(); }, 2000));
        QVERIFY2(panel.summary->text().contains(QStringLiteral("Kept by the keep list: mail.example.com")),
                 qPrintable(panel.summary->text()));
        QCOMPARE(panel.preview->topLevelItem(0)->text(1), QStringLiteral("~/.config/chromium/Default/Cookies"));

        Desktop::click(panel.forgetButton);
        QMessageBox* box = confirmationOf(&panel);
        QVERIFY(box);
        auto* summary = box->findChild<QLabel*>(QStringLiteral("confirmSummary"));
        QVERIFY(summary && summary->text().contains(QStringLiteral("mail.example.com is kept by the keep list")));
        QCOMPARE(box->defaultButton(), button(box, "forgetNo"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !panel.confirmation; }, 2000));
        QTest::qWait(20);
        QCOMPARE(forgets.load(), 0);

        // Said yes to on purpose, it is forgotten.
        Desktop::click(panel.forgetButton);
        box = confirmationOf(&panel);
        Desktop::click(button(box, "forgetYes"));
        QVERIFY(QTest::qWaitFor([&] { return forgets.load() == 1 && !panel.isWorking(); }, 2000));
        QVERIFY(!panel.sites->rowOf("mail.example.com"));
    }

    void aRunningBrowserHoldsTheForgetAndItsRetryGoesOnWithTheForget()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        ChromeStores chrome(d.volume, {"http://localhost:48161/page.html"});
        QVERIFY(rescanned(d));
        const std::string log = d.volume.home(".Trash/old.txt");
        d.selectOnly({"System"});
        ForgetSitePanel* panel = openPanel(d);
        QVERIFY(panel);
        panel->sites->rowOf("localhost")->setCheckState(Qt::Checked);
        QVERIFY(QTest::qWaitFor([panel] { return panel->previewIsCurrent(); }, 5000));

        d.workspace.running = {"Google Chrome"};
        Desktop::click(panel->forgetButton);
        Desktop::click(button(confirmationOf(panel), "forgetYes"));
        BrowserWindow* browsers = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (browsers = d.app->browserWindow()) && browsers->isVisible(); }, 2000));
        QCOMPARE(d.app->browserView()->browserList->item(0)->text(), QStringLiteral("Chrome"));
        QVERIFY(panel->summary->text().contains(QStringLiteral("nothing was removed yet")));

        Desktop::click(d.app->browserView()->retry);  // Chrome still runs
        QVERIFY(browsers->isVisible());
        QTest::qWait(20);
        QCOMPARE(sweepora::test::cookieHosts(chrome.cookies).size(), std::size_t{3});

        d.workspace.running = {};
        Desktop::click(d.app->browserView()->retry);
        QVERIFY(QTest::qWaitFor([&] { return !browsers->isVisible(); }, 2000));
        QVERIFY(QTest::qWaitFor([&] { return sweepora::test::cookieHosts(chrome.cookies).size() == 2; }, 5000));
        QVERIFY(QTest::qWaitFor([panel] { return !panel->isWorking(); }, 5000));
        // The Retry was the forget's: the ticked clean did not run.
        QVERIFY(sweepora::test::exists(log));
        QVERIFY(d.asked.empty());

        // Closing the running-browsers panel gives the forget up; a later clean's Retry is the clean's.
        Desktop::click(panel->closeButton);
        QVERIFY(QTest::qWaitFor([&d] { return d.scanDone(); }, 5000));
        d.selectOnly({"System"});
        d.workspace.running = {"Safari"};
        d.selectOnly({"Safari"});
        Desktop::click(d.view().removeButton);
        QVERIFY(QTest::qWaitFor([&] { return browsers->isVisible(); }, 2000));
        d.workspace.running = {};
        Desktop::click(d.app->browserView()->retry);
        QVERIFY(QTest::qWaitFor([&] { return !sweepora::test::exists(d.volume.home("Library/Safari/History.db")); },
                                5000));
    }

    // Closed while the running-browsers panel holds its forget, the forget panel takes that one
    // down too: a Retry left there would be a clean's, without its confirmation.
    void closedWhileBrowsersRunTheForgetIsGivenUpAndNoCleanRuns()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        ChromeStores chrome(d.volume, {"http://localhost:48161/page.html"});
        QVERIFY(rescanned(d));
        d.selectOnly({"System"});
        ForgetSitePanel* panel = openPanel(d);
        QVERIFY(panel);
        panel->sites->rowOf("localhost")->setCheckState(Qt::Checked);
        QVERIFY(QTest::qWaitFor([panel] { return panel->previewIsCurrent(); }, 5000));
        d.workspace.running = {"Google Chrome"};
        Desktop::click(panel->forgetButton);
        Desktop::click(button(confirmationOf(panel), "forgetYes"));
        QVERIFY(QTest::qWaitFor([&] { return d.app->browserWindow() && d.app->browserWindow()->isVisible(); }, 2000));
        QVERIFY(!panel->forgetButton->isEnabled());

        Desktop::click(panel->closeButton);
        QVERIFY(QTest::qWaitFor([&] { return !d.app->browserWindow()->isVisible(); }, 2000));
        QTest::qWait(50);
        QVERIFY(sweepora::test::exists(d.volume.home(".Trash/old.txt")));
        QCOMPARE(sweepora::test::cookieHosts(chrome.cookies).size(), std::size_t{3});
        QVERIFY(d.asked.empty());
    }

    // Off by default; the pop-up's switch stores it where the keep list is kept, and a clean of
    // Adult History then forgets the matched site in Chrome's stores, the others left.
    void theAdultHistorySwitchHasTheCleanForgetTheMatchedSites()
    {
        for (const bool on : {false, true}) {
            Desktop d;
            QVERIFY(d.waitForScan());
            ChromeStores chrome(d.volume,
                                {"http://localhost:48161/casino/page.html", "http://127.0.0.1:48161/page.html"});
            QVERIFY(rescanned(d));
            AdultHistoryInfoView* info = d.view().adultInfoView;
            QVERIFY(info && info->forgetMatchedSites);
            d.view().adultHistoryInfoClick(d.cell("Adult History")->infoButton);
            QVERIFY(QTest::qWaitFor([info] { return info->isVisible(); }, 2000));
            QVERIFY(!info->forgetMatchedSites->isChecked());
            if (on)
                Desktop::click(info->forgetMatchedSites);
            QCOMPARE(d.app->defaults().boolForKey(kForgetMatchedSitesKey).value_or(false), on);
            info->window()->hide();

            d.selectOnly({"Adult History"});
            Desktop::click(d.view().removeButton);
            QVERIFY(QTest::qWaitFor([&d] { return d.view().isCleaning(); }, 2000));
            QVERIFY(d.waitForScan());
            const sweepora::test::Db history(chrome.history, SQLITE_OPEN_READONLY);
            QCOMPARE(history.ints("SELECT count(*) FROM urls WHERE url LIKE '%casino%'"), std::vector<std::int64_t>{0});
            QCOMPARE(sweepora::test::cookieHosts(chrome.cookies),
                     on ? (std::vector<std::string>{".example.com", "127.0.0.1"})
                        : (std::vector<std::string>{".example.com", "127.0.0.1", "localhost"}));
            QCOMPARE(chrome.entriesNaming("localhost"), on ? std::size_t{0} : std::size_t{2});
            QCOMPARE(chrome.entriesNaming("127.0.0.1"), std::size_t{2});
        }
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QTemporaryDir words;
    const QString list = words.path() + QStringLiteral("/words.plist");
    {
        std::ofstream out(list.toStdString());
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
               "<string>casino</string></array></plist>\n";
    }
    qputenv("SWEEPORA_WORDLIST", list.toLocal8Bit());
    QApplication app(argc, argv);
    ForgetSitePanelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ForgetSitePanelTest.moc"
