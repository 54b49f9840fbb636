// The home-folder grant through the access window and its folder picker, and the
// whole-disk grant through the "Access Alert".

#include "core/files/PosixFileManager.h"
#include "core/system/SystemLog.h"
#include "core/settings/AccessGrant.h"
#include "gui/app/AccessController.h"
#include "gui/app/AccessPanel.h"
#include "gui/app/AccessWindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include "support/TempVolume.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <functional>

using namespace sweepora;
using namespace sweepora::gui;

namespace {

// Acts on the picker once it is open (it runs modally); gives up after a few seconds.
void whenPanelOpens(std::function<void(AccessPanel*)> act, int triesLeft = 200)
{
    QTimer::singleShot(20, qApp, [act, triesLeft] {
        auto* panel = qobject_cast<AccessPanel*>(QApplication::activeModalWidget());
        if (panel && panel->isVisible())
            act(panel);
        else if (triesLeft > 0)
            whenPanelOpens(act, triesLeft - 1);
    });
}

struct Fixture {
    test::TempVolume volume{"alice"};
    InMemoryUserDefaults defaults;
    PosixFileManager files;
    Bookmarks bookmarks{files};
    AccessGrant grant{volume.volume(), defaults, bookmarks};
    CapturingLog log;
    int opened = 0;
    int quits = 0;
    std::vector<QString> alerts;
    AccessWindow view{grant, log};

    Fixture()
    {
        view.setDelegate([this] { ++opened; });
        view.setCloseApp([this] { ++quits; });
        view.setAlertRunner([this](const QString&, const QString& informative, const QStringList&) {
            alerts.push_back(informative);
            return 0;
        });
    }
};

} // namespace

class AccessWindowTest : public QObject {
    Q_OBJECT
private slots:
    // A screen reader meets the access window as a window named by its title, and every
    // button in it by its name.
    void theAccessWindowIsAWindowForScreenReaders()
    {
        Fixture f;
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&f.view);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), f.view.windowTitle());
        for (QAbstractButton* b : f.view.findChildren<QAbstractButton*>())
            QVERIFY2(!QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name).isEmpty(),
                     qPrintable(b->objectName()));
    }

    void allowedFolders()
    {
        Fixture f;
        const QString r = QString::fromStdString(f.volume.root());
        QVERIFY(f.view.shouldEnableURL(r + "/Users/alice"));
        QVERIFY(f.view.shouldEnableURL(r + "/Users"));
        QVERIFY(f.view.shouldEnableURL(r));
        QVERIFY(!f.view.shouldEnableURL(r + "/Users/alice/Library"));
        QVERIFY(!f.view.shouldEnableURL(r + "/Users/bob"));
        QVERIFY(!f.view.shouldEnableURL("/Users/alice"));
    }

    void confirmingTheHomeFolderOpensTheMainWindowLater()
    {
        Fixture f;
        const std::string victim = f.volume.write("Library/Caches/app/db", "x");
        QVERIFY(!f.grant.isUserDirAccessible());
        QString start, prompt, title;
        whenPanelOpens([&](AccessPanel* panel) {
            start = panel->directory().path();
            prompt = panel->labelText(QFileDialog::Accept);
            title = panel->windowTitle();
            panel->accept();  // the starting folder itself
        });
        f.view.confirmAccess()->click();
        QCOMPARE(start, QString::fromStdString(f.volume.home()));
        QCOMPARE(prompt, QString("Confirm Access"));
        QCOMPARE(title, QString("Give access for scanning in your Home Directory"));
        QVERIFY(f.defaults.dataForKey("SaveDirectory"));
        QVERIFY2(f.files.isGranted(victim), "the pick gives access at once");
        QCOMPARE(f.opened, 0);
        QTRY_COMPARE_WITH_TIMEOUT(f.opened, 1, 2000);
        QVERIFY(f.alerts.empty());
    }

    void otherFoldersCannotBeConfirmed()
    {
        Fixture f;
        const QString library = QString::fromStdString(f.volume.mkdir("Library"));
        bool stayedOpen = false;
        whenPanelOpens([&](AccessPanel* panel) {
            panel->setDirectory(library);
            panel->accept();
            stayedOpen = panel->isVisible();
            panel->setDirectory(QString::fromStdString(f.volume.system("/Users")));
            panel->accept();
        });
        f.view.confirmAccessAction();
        QVERIFY(stayedOpen);
        const auto stored = f.defaults.dataForKey("SaveDirectory");
        QVERIFY(stored);
        QCOMPARE(Bookmarks::resolveBookmarkData(*stored), f.volume.system("/Users"));
        QTRY_COMPARE(f.opened, 1);
    }

    void aCancelledPickChangesNothing()
    {
        Fixture f;
        whenPanelOpens([](AccessPanel* panel) { panel->reject(); });
        f.view.confirmAccessAction();
        QTest::qWait(400);
        QVERIFY(!f.defaults.dataForKey("SaveDirectory"));
        QCOMPARE(f.opened, 0);
        QVERIFY(f.alerts.empty());
    }

    void aFailedBookmarkLogsAndKeepsTheWindow()
    {
        Fixture f;
        std::filesystem::remove_all(f.volume.system("/Users"));
        f.view.confirmAccessPicked(QString::fromStdString(f.volume.system("/Users")));
        QCOMPARE(f.alerts, std::vector<QString>{"Access Denied"});
        QCOMPARE(f.log.lines().size(), std::size_t(1));
        QVERIFY(QString::fromStdString(f.log.lines()[0]).startsWith("Error bookmarking selected URL: "));
        QTest::qWait(400);
        QCOMPARE(f.opened, 0);
    }

    void aFolderMadeAgainNeedsANewGrant()
    {
        Fixture f;
        f.view.confirmAccessPicked(QString::fromStdString(f.volume.home()));
        PosixFileManager nextFiles;
        Bookmarks nextBookmarks(nextFiles);
        AccessGrant nextStart(f.volume.volume(), f.defaults, nextBookmarks);
        QVERIFY(nextStart.isUserDirAccessible());

        const std::string aside = f.volume.root() + "/aside";
        QCOMPARE(std::rename(f.volume.home().c_str(), aside.c_str()), 0);
        std::filesystem::create_directories(f.volume.home());
        PosixFileManager laterFiles;
        Bookmarks laterBookmarks(laterFiles);
        AccessGrant laterStart(f.volume.volume(), f.defaults, laterBookmarks);
        QVERIFY(!laterStart.isUserDirAccessible());
        QCOMPARE(laterFiles.removeItem(f.volume.home()), RemoveResult::Refused);
    }

    void quitButtonAndTheWindowsCloseButtonBothQuit()
    {
        {
            Fixture f;
            f.view.closeApp()->click();
            QCOMPARE(f.quits, 1);
        }
        {
            // The window manager's close button arrives as a close event.
            Fixture f;
            f.view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f.view));
            QVERIFY(f.view.close());
            QCOMPARE(f.quits, 1);
        }
        {
            // The swap to the main window hides it; that is no quit.
            Fixture f;
            f.view.show();
            f.view.hide();
            QCOMPARE(f.quits, 0);
        }
    }

    void wholeDiskAlert()
    {
        Fixture f;
        AccessController controller(f.grant, f.log);
        std::vector<QString> alerts;
        int answer = 0;
        controller.setAlertRunner([&](const QString& message, const QString& informative, const QStringList& buttons) {
            alerts.push_back(message);
            if (alerts.size() == 1) {
                if (informative != "Grimeguard does not have permission to scan your entire mac. Please grant root "
                                   "access or continue to only scan your user directory." ||
                    buttons != QStringList{"Continue", "Confirm Access"})
                    alerts.push_back("wrong alert");
            }
            return answer;
        });
        controller.checkForHDAccess();  // "Continue"
        QCOMPARE(alerts, std::vector<QString>{"Access Alert"});
        QVERIFY(!f.defaults.dataForKey("SaveDirectoryForHD"));

        answer = 1;  // "Confirm Access": the picker on the volume's "/"
        QString start, title;
        bool refusedHome = false;
        whenPanelOpens([&](AccessPanel* panel) {
            start = panel->directory().path();
            title = panel->windowTitle();
            panel->setDirectory(QString::fromStdString(f.volume.home()));
            panel->accept();
            refusedHome = panel->isVisible();
            panel->setDirectory(QString::fromStdString(f.volume.root()));
            panel->accept();
        });
        controller.checkForHDAccess();
        QCOMPARE(start, QString::fromStdString(f.volume.root()));
        QCOMPARE(title, QString("Give access for scanning in your HardDisk"));
        QVERIFY(refusedHome);
        QVERIFY(f.defaults.dataForKey("SaveDirectoryForHD"));
        QCOMPARE(f.defaults.dataForKey("SaveDirectory"), f.defaults.dataForKey("SaveDirectoryForHD"));

        alerts.clear();
        controller.checkForHDAccess();
        QVERIFY2(alerts.empty(), "no alert once the whole disk is granted");
    }
};

QTEST_MAIN(AccessWindowTest)
#include "AccessWindowTest.moc"
