#include "gui/app/AppDelegate.h"

#include "core/volume/VolumeChoice.h"

#include "core/adult/SweepTick.h"
#include "core/adult/WordList.h"
#include "core/system/Bookmarks.h"
#include "core/system/LoginItems.h"
#include "core/clean/CleanSummary.h"
#include "core/forget/MatchedSites.h"
#include "core/settings/AccessGrant.h"
#include "core/settings/WindowPlacement.h"

#include "gui/app/AccessController.h"
#include "gui/app/CrashHandler.h"
#include "gui/app/AccessWindow.h"
#include "gui/app/QSettingsUserDefaults.h"
#include "gui/app/SettingsBox.h"
#include "gui/app/SettingsController.h"
#include "gui/app/StatusMenu.h"
#include "gui/ui/ConfirmationBox.h"
#include "gui/ui/CustomWindow.h"
#include "gui/ui/DialogWindow.h"
#include "gui/ui/Images.h"
#include "gui/ui/ProgramPalette.h"

#include "gui/ui/BrowserView.h"
#include "gui/ui/BrowserWindow.h"
#include "gui/ui/ToolsViewController.h"
#include "gui/ui/WindowFront.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace sweepora::gui {

namespace {
const char* const kHelpPageAddress = SWEEPORA_HELP_PAGE_ADDRESS;
}

// The shell's parts, created only for the desktop application itself.
struct AppDelegate::Shell {
    Shell(AppDelegate& app)
        : bookmarks(app.fileManager_),
          grant(app.volume_, defaults, bookmarks),
          hdAccess(grant, *app.log_),
          // Start at login opens this same volume for this same login.
          loginItems(volumeArguments(app.volume_)),
          sweep(app.volume_, app.fileManager_, *app.workspace_, app.dispatch_, *app.log_)
    {
    }
    QSettingsUserDefaults defaults;
    Bookmarks bookmarks;
    AccessGrant grant;
    AccessController hdAccess;
    XdgAutostartLoginItems loginItems;
    StatusMenu statusMenu;
    SweepTick sweep;
    std::unique_ptr<SettingsController> settings;
    QPointer<AccessWindow> accessWindow;
};

AppDelegate::AppDelegate(DesktopOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      volume_(options_.volume ? *options_.volume : Volume(options_.root, options_.user.value_or(Volume::currentLoginName()))),
      syslog_(options_.log ? nullptr : std::make_unique<SyslogLog>()),
      log_(options_.log ? options_.log : syslog_.get()),
      workspace_(options_.workspace ? options_.workspace : &qtWorkspace_),
      cleanSink_(fileManager_, *log_)
{
    cleanSink_.setKeepList(&keepList_);
    cleanSink_.setVolume(volume_);
    // Closing or hiding the last window never ends the program; only an explicit quit does.
    QApplication::setQuitOnLastWindowClosed(false);
    // The views draw light cards of their own: every window takes the program's light palette,
    // whatever the desktop's is.
    useProgramPalette();
    placementTimer_.setSingleShot(true);
    placementTimer_.setInterval(400);
    connect(&placementTimer_, &QTimer::timeout, this, &AppDelegate::rememberPlacement);
    // The home is resolved once, inside the volume, and held open: every path below it is
    // reached through that descriptor for the program's whole run.
    fileManager_.useHome(volume_.openHome());
    // Until the access grant is in place the home folder counts as granted.
    isUserDirAccessible = [this] {
        fileManager_.addGrant(volume_.homeUrl());
        return true;
    };
}

AppDelegate::~AppDelegate()
{
    if (shell_ && shell_->accessWindow)
        delete shell_->accessWindow.data();
    if (dismissObserver_)
        NotificationCenter::defaultCenter().removeObserver(dismissObserver_);
    delete browserWindow_.data();
    delete window_.data();
}

void AppDelegate::installShell()
{
    shell_ = std::make_unique<Shell>(*this);
    Shell& shell = *shell_;
    // The program's own icon on every window and dialog, and its launcher's name for the desktop.
    QApplication::setWindowIcon(imageNamed("sweepora"));
    QGuiApplication::setDesktopFileName(QStringLiteral("co.quillmere.Sweepora"));
    shell.settings = std::make_unique<SettingsController>(
        shell.defaults, shell.loginItems, shell.statusMenu,
        SettingsController::Hooks{.addAdultContents = [this] { shell_->sweep.addAdultContents(); },
                                  .mainWindow = [this] { return window(); },
                                  .quit = {},
                                  .alert = {},
                                  .trayAvailable = [this] { return trayAvailable(); }});
    startCrashReporting = [] { CrashHandler::start(); };
    setupMenu = [this] { shell_->statusMenu.setupMenu(); };
    // The grant is a real restriction: without it the file layer removes nothing.
    isUserDirAccessible = [this] { return shell_->grant.isUserDirAccessible(); };
    makeUIForSelection = [this] {
        auto* access = new AccessWindow(shell_->grant, *log_);
        access->setAttribute(Qt::WA_DeleteOnClose, false);
        access->setDelegate([this] { openMainWindow(); });
        shell_->accessWindow = access;
        access->show();
        access->raise();
        access->activateWindow();
    };
    closeAccessWindow = [this] {
        if (shell_->accessWindow) {
            shell_->accessWindow->hide();
            shell_->accessWindow->deleteLater();
        }
    };
}

void AppDelegate::applicationDidFinishLaunching()
{
    // 1-2. The crash handler comes first, so that a fault at any later step is reported.
    if (startCrashReporting)
        startCrashReporting();
    // 3. The status menu; its menu-bar item is created when the settings are applied.
    if (setupMenu)
        setupMenu();
    // 4. The main window when the home folder is accessible, else the access window.
    if (!isUserDirAccessible || isUserDirAccessible())
        makeUIForApp();
    else if (makeUIForSelection)
        makeUIForSelection();
    // 6. The running-browsers panel's close button.
    dismissObserver_ = NotificationCenter::defaultCenter().addObserver("DismissPanel", [this] { dismissPanel(); });
    // 7. Nothing in this front end prints, so there is no print item to disable.
}

void AppDelegate::makeUIForApp()
{
    if (closeAccessWindow)
        closeAccessWindow();

    // A fresh window each time; the previous one, its scan and its panel go with it.
    if (browserWindow_ && browserWindow_->parentWidget() == window_.data()) {
        delete browserWindow_.data();
        browserView_ = nullptr;
    }
    delete window_.data();
    tools_ = nullptr;

    ToolsEnvironment environment{
        .volume = volume_,
        .fileManager = fileManager_,
        .dispatch = dispatch_,
        .workspace = *workspace_,
        .log = *log_,
        .guardFrontEnd = *this,
        .cleanSink = cleanSink_,
        .steps = scanStepsFor(volume_.layout(), [this] { return keepList_.get(); }),
        .loadAdultWords = [this] { loadAdultWords(); },
        .getHelp = [this] { getHelp(); },
        .cleanOnWorker = options_.cleanOnWorker,
        .makeAppChanges = shell_ ? std::function<void()>([this] { shell_->settings->makeAppChanges(); })
                                 : std::function<void()>(),
        .keepList = &keepList_,
        .keepListDefaults = shell_ ? static_cast<UserDefaults*>(&shell_->defaults) : &unsharedDefaults_,
        .matchedSitesOfNextClean =
            [this] {
                auto matched = std::make_shared<MatchedSites>(cleanSink_.adultWords());
                cleanSink_.tellMatchesOfThisClean(
                    [matched](const Browser& browser, std::string_view address) { matched->add(browser, address); });
                return matched;
            },
    };

    // The borderless main window with its own window buttons, its content on a rounded panel.
    tools_ = new ToolsViewController(std::move(environment));
    tools_->cleanController().cleanDelay = options_.cleanDelay;
    auto* window = new CustomWindow(tools_);
    window->setObjectName(QStringLiteral("mainWindow"));
    window->setWindowTitle(QStringLiteral("Sweepora"));
    window->setAccessibleName(QStringLiteral("Sweepora"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->closeRequested = [this] { return closeMainWindow(); };
    if (shell_) {
        auto* box = new SettingsBox(*shell_->settings, Qt::Horizontal, nullptr, volume_.layout());
        tools_->settingsBox->layout()->addWidget(box);
    }

    // Application-menu actions: help, minimise, quit.
    auto* help = new QShortcut(QKeySequence::HelpContents, window);
    connect(help, &QShortcut::activated, this, &AppDelegate::getHelp);
    auto* minimize = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), window);
    connect(minimize, &QShortcut::activated, this, &AppDelegate::minimizeTo);
    auto* quit = new QShortcut(QKeySequence::Quit, window);
    connect(quit, &QShortcut::activated, qApp, &QApplication::quit);

    window_ = window;
    tools_->setUpView();
    placeMainWindow(window);
    window->show();
    window->raise();
    window->activateWindow();
}

UserDefaults& AppDelegate::defaults()
{
    return shell_ ? static_cast<UserDefaults&>(shell_->defaults) : unsharedDefaults_;
}

bool AppDelegate::trayAvailable() const
{
    return options_.trayAvailable ? options_.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

void AppDelegate::placeMainWindow(QWidget* window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const auto stored = WindowPlacement::load(defaults());
    if (stored)
        if (QScreen* at = QGuiApplication::screenAt(QPoint(stored->x + stored->width / 2, stored->y + 10)))
            screen = at;
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    window->layout()->activate();
    const QSize minimum = window->minimumSizeHint().expandedTo(tools_->minimumSizeHint());
    const QSize preferred = tools_->sizeHint().expandedTo({760, 0});
    const WindowRect r = WindowPlacement::place(stored, preferred.width(), preferred.height(), minimum.width(),
                                                minimum.height(), {area.x(), area.y(), area.width(), area.height()});
    window->setMinimumSize(std::min(minimum.width(), area.width()), std::min(minimum.height(), area.height()));
    // The content holds to it too: the window's layout sets the window's minimum anew as it is
    // activated, from its content's, and would otherwise let the footer's buttons be squeezed.
    tools_->setMinimumWidth(std::min(minimum.width(), area.width()));
    window->setGeometry(r.x, r.y, r.width, r.height);
    window->installEventFilter(this);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_.data() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placementTimer_.start();
    // Back to the front after another program had it: the list follows what changed meanwhile.
    if (watched == window_.data() && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) && tools_)
        tools_->rescanIfDataChanged();
    return QObject::eventFilter(watched, event);
}

void AppDelegate::rememberPlacement()
{
    if (!window_ || !window_->isVisible() || window_->isMinimized())
        return;
    const QRect g = window_->geometry();
    WindowPlacement::save(defaults(), {g.x(), g.y(), g.width(), g.height()});
}

bool AppDelegate::closeMainWindow()
{
    if (trayAvailable())
        return false;
    QWidget* window = window_;
    if (!window)
        return false;
    UserDefaults& settings = defaults();
    if (!settings.boolForKey(kToldCloseMinimisesKey).value_or(false)) {
        settings.setBool(kToldCloseMinimisesKey, true);
        settings.synchronize();
        auto* told = new QMessageBox(QMessageBox::Information, QStringLiteral("Sweepora keeps running"),
                                     QStringLiteral("Sweepora keeps running in the task bar."), QMessageBox::Ok, window);
        told->setObjectName(QStringLiteral("closeMinimisesAlert"));
        told->setInformativeText(QStringLiteral(
            "This desktop has no system tray to bring the window back from, so closing the window minimises it "
            "to the task bar instead. Quit Sweepora with Ctrl+Q."));
        told->setAttribute(Qt::WA_DeleteOnClose);
        makeDialogOf(told, window);
        connect(told, &QMessageBox::finished, window, [window] { window->showMinimized(); });
        told->open();
        return true;
    }
    window->showMinimized();
    return true;
}

void AppDelegate::minimizeTo()
{
    if (!window_)
        return;
    if (window_->isMinimized())
        window_->showNormal();
    else
        window_->showMinimized();
}

void AppDelegate::applicationShouldHandleReopen()
{
    if (window_)
        bringToFront(window_);
    else if (shell_ && shell_->accessWindow)
        bringToFront(shell_->accessWindow);
}

void AppDelegate::getHelp()
{
    (void)workspace_->openURL(kHelpPageAddress);
}

std::string AppDelegate::confirmationSummary() const
{
    return tools_ ? confirmationSummaryText(summarizeSelection(tools_->availableApps())) : std::string();
}

std::unique_ptr<QMessageBox> AppDelegate::makeAlert(const std::string& informative, const std::string& message,
                                                    QWidget* parent, const std::string& summary)
{
    auto alert = std::make_unique<ConfirmationBox>();
    alert->setObjectName(QStringLiteral("confirmAlert"));
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(QString::fromStdString(message));
    alert->setText(QString::fromStdString(message));
    alert->setInformativeText(QString::fromStdString(informative));
    QPushButton* yes = alert->addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
    QPushButton* no = alert->addButton(QStringLiteral("No"), QMessageBox::RejectRole);
    yes->setObjectName(QStringLiteral("yesButton"));
    no->setObjectName(QStringLiteral("noButton"));
    alert->setDefaultButton(yes);  // Return
    alert->setEscapeButton(no);    // Escape
    alert->setWindowModality(Qt::ApplicationModal);
    // Room for the question on one or two lines rather than a narrow column.
    alert->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; font-size: 14px; min-width: 380px; }"
                                        "QLabel#qt_msgbox_informativelabel { font-size: 13px; min-width: 380px; }"
                                        "QPushButton { min-width: 80px; padding: 4px 12px; }"));
    if (!summary.empty()) {
        alert->setSummary(QString::fromStdString(summary));
        alert->summaryLabel()->setStyleSheet(QStringLiteral("QLabel { font-size: 13px; color: #7a1c14; min-width: 380px; }"));
    }
    makeDialogOf(alert.get(), parent);
    return alert;
}

int AppDelegate::createAlertForInformativeText(const std::string& informative, const std::string& message,
                                               QWidget* window)
{
    return createAlertForInformativeText(informative, message, window, {});
}

int AppDelegate::createAlertForInformativeText(const std::string& informative, const std::string& message,
                                               QWidget* window, const std::string& summary)
{
    // Application-modal, never a sheet; a dialog of the window, so that it has no task-bar
    // entry of its own and the window manager keeps it above the window, where the user looks.
    auto alert = makeAlert(informative, message, window && window->isVisible() ? window : dialogParent(), summary);
    if (window && window->isVisible()) {
        alert->adjustSize();
        alert->move(window->frameGeometry().center() - alert->rect().center());
    }
    alert->exec();
    return alert->clickedButton() && alert->clickedButton()->objectName() == QStringLiteral("yesButton")
               ? kAlertFirstButtonReturn
               : kAlertSecondButtonReturn;
}

bool AppDelegate::confirm(const std::string& informativeText, const std::string& messageText)
{
    if (options_.confirm)
        return options_.confirm(informativeText, messageText);
    return createAlertForInformativeText(informativeText, messageText, window_, confirmationSummary()) ==
           kAlertFirstButtonReturn;
}

void AppDelegate::displayPanel(const std::vector<RunningBrowserEntry>& entries)
{
    if (!browserWindow_) {
        browserWindow_ = new BrowserWindow(window_);
        browserView_ = nullptr;
    }
    if (!browserView_)
        browserView_ = browserWindow_->contentView();
    browserView_->setBrowserList(entries);
    browserWindow_->beginSheet();
}

void AppDelegate::reloadPanel(const std::vector<RunningBrowserEntry>& entries)
{
    if (browserView_)
        browserView_->setBrowserList(entries);
}

void AppDelegate::dismissPanel()
{
    if (browserWindow_)
        browserWindow_->endSheet();
}

void AppDelegate::loadAdultWords()
{
    cleanSink_.setAdultWords(sweepora::loadAdultWords());
}

} // namespace sweepora::gui
