// The main window's real start-up and shut-down, offscreen, with its settings file.
#include "banklib/AppState.h"
#include "banklib/CatalogueDialogs.h"
#include "banklib/VoiceListRegistry.h"
#include "midiui/MidiInitSetup.h"
#include "platform/StatusHelpers.h"
#include "platform/midi/LoopbackMidiBackend.h"
#include "platform/testing/ScriptedServices.h"
#include "shell/QtEventLoop.h"
#include "shell/QtHelpService.h"
#include "shell/QtStatusService.h"
#include "shell/ShellAppState.h"
#include "shell/ShellHelpers.h"
#include "shell/frmHelp.h"
#include "shell/frmSplash.h"
#include "shell/frmStartup.h"

#include "ShellTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace shell {
namespace {

using platform::testing::ScriptedServices;
using shell::testing::readFile;
using shell::testing::TempFolder;
using shell::testing::writeFile;

// Voice lists as plain MDI children: each can refuse to close.
class FakeLists final : public VoiceListHooks {
public:
    // Keeps a reference to the main window so open() can add children to its MDI area and
    // closeAllForExit() can flag a cancelled unload on it; the window must outlive this fake.
    explicit FakeLists(frmStartup& main) : m_main(main) {}

    // One record per child opened through open(): refuse makes closeAllForExit() stop at it, while
    // selections and renaming are what describeChild() reports for it, and so decide which Edit
    // commands are enabled.
    struct List {
        QMdiSubWindow* window = nullptr;
        bool refuse = false;
        std::int32_t selections = 0;
        bool renaming = false;
    };
    // Kept in opening order; closeAllForExit() works from the front, so every list before the
    // first refusing one is closed and erased, and that one and all after it stay.
    std::vector<List> lists;
    // Each hook call is recorded as a short string, and tests compare the whole sequence, so a
    // call that should not happen shows up as an extra entry.
    std::vector<std::string> calls;
    // Answered by dataAccessAvailable(); set to false, Form_Load() fails and the window reports
    // MDACMissing().
    bool dataAccess = true;
    // Returned by clipboardHasVoices(); no test here changes it.
    bool clipboard = false;

    // Adds an empty widget as an MDI child and records it. It then makes the child active before
    // updateCommands(), so the command state is rebuilt with this list as the active child and
    // tests can check isEnabled() straight after.
    QMdiSubWindow* open(bool refuse = false)
    {
        QMdiSubWindow* w = m_main.mdiArea()->addSubWindow(new QWidget);
        // Closing the child deletes it, so a stored pointer is dead once its window closes;
        // closeAllForExit() erases the record before it calls close().
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        lists.push_back({w, refuse, 0, false});
        m_main.mdiArea()->setActiveSubWindow(w);
        m_main.updateCommands();
        return w;
    }
    // Linear search by window pointer; returns null for a child not opened through open(), which
    // fileClose() records as "close nothing".
    List* find(QMdiSubWindow* w)
    {
        for (List& l : lists)
            if (l.window == w)
                return &l;
        return nullptr;
    }

    bool dataAccessAvailable() override { return dataAccess; }
    void fileNew() override { calls.push_back("new"); }
    void fileOpen() override { calls.push_back("open"); }
    // Records whether the active child is one of these lists, so a test can tell File > Close
    // acting on a plain child from acting on a voice list.
    void fileClose(QMdiSubWindow* active) override
    {
        calls.push_back(find(active) ? "close list" : "close nothing");
    }
    void fileCloseAll() override { calls.push_back("close all"); }
    void fileSave(bool saveAs) override { calls.push_back(saveAs ? "save as" : "save"); }
    void openRecentFile(const std::string& path) override { calls.push_back("recent " + path); }
    // Records the command's caption as commandSpec() gives it, mnemonic ampersand included, e.g.
    // "edit &Cut".
    void editCommand(CommandId id) override { calls.push_back("edit " + std::string(commandSpec(id).caption)); }
    // Closes the lists front to back. At the first one that refuses it sets the main window's
    // unload-cancelled flag and returns false. With three lists where the second refuses, the
    // first is closed and two remain.
    bool closeAllForExit() override
    {
        while (!lists.empty()) {
            if (lists.front().refuse) {
                m_main.setUnloadCancelled(true);
                return false;
            }
            // The pointer is taken and the record erased before close(), as the close deletes the
            // window.
            QMdiSubWindow* w = lists.front().window;
            lists.erase(lists.begin());
            w->close();
        }
        return true;
    }
    std::int32_t openListCount() const override { return static_cast<std::int32_t>(lists.size()); }
    // A null window gives the default state (no child). A window in lists gives VoiceList with its
    // selection count and renaming flag. Any other window gives Other with nothing selected.
    ActiveChildState describeChild(QMdiSubWindow* window) const override
    {
        if (!window)
            return {};
        for (const List& l : lists)
            if (l.window == window)
                return {ChildKind::VoiceList, l.selections, l.renaming};
        return {ChildKind::Other, 0, false};
    }
    bool clipboardHasVoices() const override { return clipboard; }
    // Only voiceFiles, editCommands and sortList are switched on; every other feature keeps its
    // default.
    CommandFeatures features() const override
    {
        CommandFeatures f;
        f.voiceFiles = f.editCommands = f.sortList = true;
        return f;
    }
    // No registry and no catalogue dialogs are offered, and activeViews fills nothing in; the
    // library-state test expects no open lists and cancelled dialogs with this fake in place.
    banklib::VoiceListRegistry* registry() override { return nullptr; }
    void activeViews(QMdiSubWindow*, banklib::ActiveWindow&) override {}
    banklib::CatalogueDialogs* catalogueDialogs() override { return nullptr; }

private:
    frmStartup& m_main;
};

// MIDI settings whose ports can be open.
class FakeMidi final : public MidiInitSetup {
public:
    bool inOpen = false;
    bool outOpen = false;
    int closeCalls = 0;
    bool appClosingSeen = false;
    bool online = false;  // ports that are open count as a MIDI system
    // The open flags are reported as set, and inputRunning() simply follows inOpen.
    bool MidiInOpen() const override { return inOpen; }
    bool MidiOutOpen() const override { return outOpen; }
    // Counts as available when a test marks it online or when the base class finds a MIDI system.
    bool available() const override { return online || MidiInitSetup::available(); }
    bool inputRunning() const override { return inOpen; }
    // Counts calls and records whether the main window already said AppClosing() at that moment,
    // so the exit test can check the ports close after exit has begun. Only the directions asked
    // for are cleared.
    void CloseMidiDevices(bool input, bool output) override
    {
        ++closeCalls;
        // instance() is checked first, so a close while no main window exists records false rather
        // than dereferencing null.
        appClosingSeen = frmStartup::instance() && frmStartup::instance()->AppClosing();
        if (input)
            inOpen = false;
        if (output)
            outOpen = false;
    }
};

class StartupTest : public ::testing::Test {
protected:
    // Installs this fixture's event loop and status service as the platform's for the test's
    // length.
    StartupTest()
    {
        platform::installEventLoop(&loop);
        platform::installStatusService(&status);
    }
    ~StartupTest() override
    {
        // The destructor body runs before the members are destroyed, so the platform stops
        // pointing at loop and status before they go.
        platform::installEventLoop(nullptr);
        platform::installStatusService(nullptr);
    }

    // A program installed in a read-only place, with an empty home: settings and data go
    // to the XDG folders under home.
    AppPaths installedPaths() const
    {
        const std::string homeFolder = home.folder();
        // The environment lookup answers HOME with the temporary home folder and every other name
        // with an empty string; the third lambda answers false for every path it is given.
        return resolveAppPaths(
            program.folder(), [homeFolder](const char* name) { return std::string(name) == "HOME" ? homeFolder : ""; },
            [](const std::string&) { return false; });
    }
    // Puts the settings file and the data base folder in the program folder itself, with
    // besideProgram set, so nothing under home is involved.
    AppPaths besideProgram() const
    {
        AppPaths p;
        p.programFolder = program.folder();
        p.settingsFile = program.file("Brevane.ini");
        p.dataBaseFolder = program.folder();
        p.besideProgram = true;
        return p;
    }

    // Builds the window with factories that create the fakes and hand out raw pointers through
    // lists and midi. Those are only set when the window calls a factory, so tests read them after
    // Form_Load(). A splashMs of 0 means no splash wait.
    std::unique_ptr<frmStartup> makeWindow(AppPaths paths, FakeLists** lists = nullptr, FakeMidi** midi = nullptr,
                                           std::int32_t splashMs = 0)
    {
        StartupOptions options;
        options.paths = std::move(paths);
        options.splashMs = splashMs;
        options.makeVoiceLists = [lists](frmStartup& main) {
            auto fake = std::make_unique<FakeLists>(main);
            if (lists)
                *lists = fake.get();
            return fake;
        };
        options.makeMidiSetup = [midi]() {
            auto fake = std::make_unique<FakeMidi>();
            if (midi)
                *midi = fake.get();
            return fake;
        };
        auto w = std::make_unique<frmStartup>(std::move(options));
        // Points the status service at the new window so ShowStatusMessage() reaches its panels.
        status.setMainWindow(w.get());
        return w;
    }

    ScriptedServices services;  // message boxes are answered and recorded
    QtEventLoop loop;
    QtStatusService status;
    // Fresh temporary folders for each test, one standing for the program's folder and one for
    // home.
    TempFolder program;
    TempFolder home;
};

TEST_F(StartupTest, FirstRunWritesItsSettingsAndTheSecondRunReadsThemBack)
{
    // Both runs use the same paths, so the second window reads the file the first one wrote on
    // close.
    const AppPaths paths = installedPaths();
    {
        // A 300 ms splash gives the zero-delay timer below an event pass inside the splash wait.
        auto w = makeWindow(paths, nullptr, nullptr, 300);
        // The splash shows while the main window is still hidden.
        bool splashSeen = false;
        bool mainHiddenDuringSplash = false;
        // Fires at the first event pass, which is the splash's own wait.
        QTimer::singleShot(0, w.get(), [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<frmSplash*>(top) && top->isVisible())
                    splashSeen = true;
            mainHiddenDuringSplash = !w->isVisible();
        });
        // Form_Load() returns true when start-up goes through; the timer set above fires inside
        // it.
        ASSERT_TRUE(w->Form_Load());
        EXPECT_TRUE(splashSeen);
        EXPECT_TRUE(mainHiddenDuringSplash);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("  Brevane"));
        EXPECT_EQ(w->settingsLoadResult().outcome, SettingsLoad::FileMissing);
        EXPECT_EQ(w->ShowSplash(), true);
        // With no settings file the window takes its designed geometry.
        EXPECT_EQ(w->settingsGeometry(), frmStartup::kDesignedGeometry);
        // No Data folder with voice files: the data folder is the XDG data folder itself.
        EXPECT_EQ(w->DataDirectory(), home.folder() + ".local/share/Brevane/");
        EXPECT_TRUE(std::filesystem::is_directory(w->DataDirectory()));
        EXPECT_TRUE(services.messagesShown().empty());

        w->setShowSplash(false);
        ASSERT_TRUE(w->setSynthID(2));
        ASSERT_TRUE(w->objMIDIInit().setMIDIOutChannel(7));
        ASSERT_TRUE(w->objMIDIInit().setMIDITimeout(4500));
        w->setMIDIFileDirectory("/music/midi/");
        w->setRecentFileList({"/banks/one.dat", "/banks/two.syx"});
        w->setSettingsGeometry(QRect(40, 50, 700, 500));
        // close() returns true when exit runs to the end, and the settings are written as part of
        // it.
        EXPECT_TRUE(w->close());
        EXPECT_FALSE(w->isVisible());
    }
    // Read only after the first window's scope has ended.
    const std::string text = readFile(home.file(".config/Brevane/Brevane.ini"));
    EXPECT_NE(text.find("SynthID=2\r\n"), std::string::npos);
    EXPECT_NE(text.find("ShowSplash=False\r\n"), std::string::npos);
    EXPECT_NE(text.find("File 0=/banks/one.dat\r\n"), std::string::npos);
    // Geometry is stored as pixels times kTwipsPerPixel: 40, 50, 700 and 500 are written as 600,
    // 750, 10500 and 7500, a factor of 15. Lines end in CR LF.
    EXPECT_NE(text.find("Left=600\r\nTop=750\r\nWidth=10500\r\nHeight=7500\r\n"), std::string::npos);

    auto w = makeWindow(paths);
    bool splashSeen = false;
    // Any splash widget at all counts here, visible or not, since ShowSplash is now false.
    QTimer::singleShot(0, w.get(), [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            splashSeen = splashSeen || qobject_cast<frmSplash*>(top);
    });
    ASSERT_TRUE(w->Form_Load());
    EXPECT_FALSE(splashSeen);
    EXPECT_EQ(w->settingsLoadResult().outcome, SettingsLoad::Read);
    EXPECT_EQ(w->ShowSplash(), false);
    EXPECT_EQ(w->SynthID(), 2);
    EXPECT_EQ(w->objMIDIInit().MIDIOutChannel(), 7);
    EXPECT_EQ(w->objMIDIInit().MIDITimeout(), 4500);
    EXPECT_EQ(w->MIDIFileDirectory(), "/music/midi/");
    EXPECT_EQ(w->settingsGeometry(), QRect(40, 50, 700, 500));
    EXPECT_EQ(w->recentFileList(), (std::vector<std::string>{"/banks/one.dat", "/banks/two.syx"}));
    // Two recent files fill slots 1 and 2; slot 3 stays hidden. An entry's text is its number, a
    // space and the path.
    EXPECT_TRUE(w->action(CommandId::FileRecent2)->isVisible());
    EXPECT_EQ(w->action(CommandId::FileRecent2)->text(), QStringLiteral("2 /banks/two.syx"));
    EXPECT_FALSE(w->action(CommandId::FileRecent3)->isVisible());
    EXPECT_TRUE(services.messagesShown().empty());
    EXPECT_TRUE(w->close());
}

TEST_F(StartupTest, ADataFolderWithVoiceFilesBecomesTheDataDirectory)
{
    // A file under Data/ is enough here for the window to take Data/ as its data folder; close
    // writes that choice, with a trailing slash, to the settings.
    writeFile(program.file("Data/rom1.dat"), std::string(4096, '\0'));
    auto w = makeWindow(besideProgram());
    ASSERT_TRUE(w->Form_Load());
    EXPECT_EQ(w->DataDirectory(), program.folder() + "Data/");
    EXPECT_TRUE(w->close());
    EXPECT_NE(readFile(program.file("Brevane.ini")).find("DataDirectory=" + program.folder() + "Data/\r\n"),
              std::string::npos);
}

TEST_F(StartupTest, ADataDirectoryFromTheSettingsIsKeptAsItIs)
{
    const std::string gone = home.folder() + "unplugged/banks/";
    // The settings name a folder that does not exist, while the Data/ folder below would otherwise
    // be chosen; the stored path must win and must not be created.
    writeFile(program.file("Brevane.ini"),
              "[StartUp]\r\nDataDirectory=" + gone + "\r\nShowSplash=False\r\n[Recent Files]\r\n[MIDI]\r\n");
    writeFile(program.file("Data/rom1.dat"), "x");
    auto w = makeWindow(besideProgram());
    ASSERT_TRUE(w->Form_Load());
    EXPECT_EQ(w->DataDirectory(), gone);
    EXPECT_FALSE(std::filesystem::exists(gone));
    EXPECT_TRUE(w->close());
}

TEST_F(StartupTest, ExitStopsAtTheListWhoseCloseIsRefused)
{
    FakeLists* lists = nullptr;
    FakeMidi* midi = nullptr;
    auto w = makeWindow(besideProgram(), &lists, &midi);
    ASSERT_TRUE(w->Form_Load());
    // The second of three lists refuses to close.
    QMdiSubWindow* first = lists->open();
    QMdiSubWindow* second = lists->open(true);
    QMdiSubWindow* third = lists->open();
    midi->inOpen = midi->outOpen = true;

    // The refused exit leaves everything after the first list in place: the window stays visible,
    // UnloadCancelled() is set, the MIDI ports are untouched and no settings are written.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->UnloadCancelled());
    EXPECT_EQ(lists->lists.size(), 2u);
    EXPECT_EQ(lists->lists[0].window, second);
    EXPECT_EQ(lists->lists[1].window, third);
    (void)first;
    EXPECT_EQ(midi->closeCalls, 0);
    EXPECT_TRUE(midi->inOpen && midi->outOpen);
    EXPECT_FALSE(std::filesystem::exists(program.file("Brevane.ini")));

    // Once the list lets go, exit runs to the end: ports closed, settings written.
    lists->lists[0].refuse = false;
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(lists->lists.empty());
    EXPECT_EQ(midi->closeCalls, 1);
    // The ports are closed after the window already reports AppClosing().
    EXPECT_TRUE(midi->appClosingSeen);
    EXPECT_TRUE(std::filesystem::exists(program.file("Brevane.ini")));
}

TEST_F(StartupTest, ExitWithNothingOpenClosesOtherWindowsAndWritesTheSettings)
{
    FakeMidi* midi = nullptr;
    auto w = makeWindow(besideProgram(), nullptr, &midi);
    ASSERT_TRUE(w->Form_Load());
    // A child that is not a voice list; exit closes it like any other window.
    QMdiSubWindow* other = w->mdiArea()->addSubWindow(new QWidget);
    other->show();
    // A loose top-level widget, which exit hides as well.
    QWidget loose;
    loose.show();
    EXPECT_TRUE(w->close());
    // With both ports reported closed, exit does not call CloseMidiDevices().
    EXPECT_EQ(midi->closeCalls, 0);
    EXPECT_FALSE(loose.isVisible());
    EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(std::filesystem::exists(program.file("Brevane.ini")));
}

// Closing asked for inside a wait runs after the wait, not under it.
TEST_F(StartupTest, CloseDuringAWaitIsDeferredUntilTheWaitEnds)
{
    auto w = makeWindow(besideProgram());
    ASSERT_TRUE(w->Form_Load());
    bool fired = false;
    bool visibleAfterCloseRequest = false;
    // Fires during one of the PauseWithEvents() waits below, so the exit request is made from
    // inside a wait.
    QTimer::singleShot(20, w.get(), [&] {
        w->mnuExit_Click();
        visibleAfterCloseRequest = w->isVisible();
        fired = true;
    });
    // Every pass is a wait of its own, so the timer fires inside one even on a loaded machine.
    for (int i = 0; i < 1000 && !fired; ++i)
        platform::PauseWithEvents(10);
    ASSERT_TRUE(fired);
    EXPECT_TRUE(visibleAfterCloseRequest);
    EXPECT_TRUE(w->isVisible());
    // Nothing has been written yet, since the close has not run.
    EXPECT_FALSE(std::filesystem::exists(program.file("Brevane.ini")));
    // Back in the main loop the close goes ahead.
    for (int i = 0; i < 200 && w->isVisible(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(std::filesystem::exists(program.file("Brevane.ini")));
}

TEST_F(StartupTest, WithoutDataAccessTheProgramEndsAndWritesNothing)
{
    // The options are built by hand so the fake can refuse data access before Form_Load(); no MIDI
    // factory is given.
    StartupOptions options;
    options.paths = besideProgram();
    options.makeVoiceLists = [](frmStartup& main) {
        auto fake = std::make_unique<FakeLists>(main);
        fake->dataAccess = false;
        return fake;
    };
    frmStartup w(std::move(options));
    EXPECT_FALSE(w.Form_Load());
    EXPECT_TRUE(w.MDACMissing());
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(services.messagesShown().size(), 1u);
    EXPECT_EQ(services.messagesShown()[0].title, "MDAC Missing/Incorrect Version");
    // The message box style is compared as a number, as the scripted services recorded it.
    EXPECT_EQ(services.messagesShown()[0].style, 48);
    EXPECT_NE(services.messagesShown()[0].text.find("MDAC 2.5 or later is required to run Brevane."),
              std::string::npos);
    // Closing after the failed start-up still writes no settings.
    w.close();
    EXPECT_FALSE(std::filesystem::exists(program.file("Brevane.ini")));
}

TEST_F(StartupTest, ASettingsFileThatCannotBeReadIsNotOverwritten)
{
    // A directory where the settings file should be makes the load fail as unreadable.
    std::filesystem::create_directories(program.file("Brevane.ini"));
    auto w = makeWindow(besideProgram());
    ASSERT_TRUE(w->Form_Load());
    EXPECT_EQ(w->settingsLoadResult().outcome, SettingsLoad::Unreadable);
    // Exit still succeeds, although the settings are not saved over the directory.
    EXPECT_TRUE(w->close());
    // The load's message, then why it was not saved over: no copy of it could be kept.
    ASSERT_EQ(services.messagesShown().size(), 2u);
    EXPECT_EQ(services.messagesShown()[0].title, "IniFile Error");
    EXPECT_NE(services.messagesShown()[1].text.find("no copy of it could be kept"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(program.file("Brevane.ini")));
}

TEST_F(StartupTest, AFailedSettingsWriteIsReported)
{
    AppPaths paths = besideProgram();
    // The settings file goes in a subfolder that does not exist yet.
    paths.settingsFile = program.file("config/Brevane.ini");
    auto w = makeWindow(paths);
    ASSERT_TRUE(w->Form_Load());
    // A plain file now sits where that subfolder must be created, so the write on close fails;
    // close() still returns true, with one error box shown.
    writeFile(program.file("config"), "a file where the folder should be");
    EXPECT_TRUE(w->close());
    ASSERT_EQ(services.messagesShown().size(), 1u);
    EXPECT_EQ(services.messagesShown()[0].title, "IniFile Error");
    EXPECT_NE(services.messagesShown()[0].text.find("Unable to save file"), std::string::npos);
}

// The main window opens from its settings with its whole frame on the screen: where they
// fit, exactly as they say; where they ask for more than the screen has, shrunk to it. The
// help window opens whole on the screen too, and a new child window whole within the area.
// The test runs once more in a program of its own at twice the scale on a 1600x1000 screen.
TEST_F(StartupTest, TheWindowsOpenWholeOnTheScreen)
{
    // Set only for the child process started at the end of this test.
    const bool scaled = qEnvironmentVariableIsSet("BREVANE_TEST_SCALED");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (scaled) {
        // In that run a 1600x1000 screen at scale factor 2 gives an 800x500 area.
        ASSERT_EQ(area.size(), QSize(800, 500));
    }
    auto text = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    struct Case {
        const char* what;
        QRect settings;  // pixels
    };
    // Three cases: one that fits, one wider and taller than any screen here, and one far off the
    // screen with a height of one pixel.
    for (const Case& c : {Case{"as designed", {20, 20, 760, 540}},
                          Case{"written on a larger screen", {1700, 30, 2400, 1500}},
                          Case{"far off and flat", {-6000, 60000, 66666, 1}}}) {
        SCOPED_TRACE(c.what);
        const int k = frmStartup::kTwipsPerPixel;
        // Pixels are turned into the units the settings hold by multiplying by kTwipsPerPixel.
        writeFile(program.file("Brevane.ini"),
                  "[StartUp]\r\nLeft=" + std::to_string(c.settings.x() * k) + "\r\nTop=" +
                      std::to_string(c.settings.y() * k) + "\r\nWidth=" + std::to_string(c.settings.width() * k) +
                      "\r\nHeight=" + std::to_string(c.settings.height() * k) +
                      "\r\nShowSplash=False\r\n[Recent Files]\r\n[MIDI]\r\n");
        auto w = makeWindow(besideProgram());
        ASSERT_TRUE(w->Form_Load());
        const QRect frame = w->frameGeometry();
        const QRect client = w->geometry();
        // QRect::right() and bottom() are inclusive on both rects, so the differences are the
        // frame widths on each side.
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
        EXPECT_TRUE(area.contains(frame)) << text(frame);
        // An exact match is required only when the settings rect plus the frame fits the area;
        // otherwise the window is only required to lie whole on the screen.
        if (area.contains(c.settings.marginsAdded(margins))) {
            EXPECT_EQ(client, c.settings) << text(client);
        }
        // A stored width beyond the area leaves the frame exactly as wide as the area.
        if (c.settings.width() > area.width()) {
            EXPECT_EQ(frame.width(), area.width());
        }
        // Even the one-pixel-high case opens with a client at least 240 pixels tall.
        EXPECT_GE(client.height(), 240);

        // The help service is given the main window through a lambda and must open its window
        // whole on the screen.
        QtHelpService help([&w] { return w.get(); });
        help.showHelp("");
        EXPECT_TRUE(area.contains(help.window().frameGeometry())) << text(help.window().frameGeometry());

        // Larger than the area where the area places it, and put partly beside it.
        const QRect visible = w->mdiArea()->viewport()->rect();
        // The first request is 90x60 larger than the viewport, at the area's own placement; the
        // second hangs 80 by 60 pixels past the viewport's bottom-right corner.
        for (const QRect& asked : {QRect(QPoint(), visible.size() + QSize(90, 60)),
                                   QRect(visible.right() - 40, visible.bottom() - 30, 120, 90)}) {
            QMdiSubWindow* child = w->mdiArea()->addSubWindow(new QWidget);
            // A null top-left marks the first request, which is only resized so the area places
            // it.
            if (asked.topLeft().isNull())
                child->resize(asked.size());
            else
                child->setGeometry(asked);
            child->show();
            EXPECT_TRUE(visible.contains(child->geometry())) << text(child->geometry());
        }
        EXPECT_TRUE(w->close());
    }
    // The child process stops here so it does not start another one.
    if (scaled)
        return;

    const std::string screens = program.file("screens.json");
    // A configuration for the offscreen platform with a single screen.
    writeFile(screens, R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1600, "height": 1000}]})");
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BREVANE_TEST_SCALED"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=") + QString::fromStdString(screens));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // Reruns this test binary with only this test selected.
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=StartupTest.TheWindowsOpenWholeOnTheScreen")});
    // Waits up to two minutes for the child process.
    ASSERT_TRUE(run.waitForFinished(120000));
    const QByteArray output = run.readAll();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    // The child's gtest summary must report the test passed, besides a zero exit code.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST_F(StartupTest, RecentFilesKeepSixSlotsAndGapsShowNoEntry)
{
    // "File 1" has no value, leaving a gap between two real entries.
    writeFile(program.file("Brevane.ini"),
              "[StartUp]\r\nShowSplash=False\r\n[Recent Files]\r\nFile 0=/a.dat\r\nFile 1\r\nFile 2=/c.dat\r\n"
              "[MIDI]\r\n");
    FakeLists* lists = nullptr;
    auto w = makeWindow(besideProgram(), &lists);
    ASSERT_TRUE(w->Form_Load());
    // The gap hides slot 2, while slot 3 keeps its own number.
    EXPECT_TRUE(w->action(CommandId::FileRecent1)->isVisible());
    EXPECT_FALSE(w->action(CommandId::FileRecent2)->isVisible());
    EXPECT_TRUE(w->action(CommandId::FileRecent3)->isVisible());
    EXPECT_EQ(w->action(CommandId::FileRecent3)->text(), QStringLiteral("3 /c.dat"));
    // Triggering a recent-file entry passes its stored path to openRecentFile().
    w->action(CommandId::FileRecent3)->trigger();
    EXPECT_EQ(lists->calls.back(), "recent /c.dat");

    // Seven paths given, six kept: the first one is dropped, so "/2.dat" comes first and
    // "/7&8.dat" is in the sixth slot.
    w->setRecentFileList({"/1.dat", "/2.dat", "/3.dat", "/4.dat", "/5.dat", "/6.dat", "/7&8.dat"});
    EXPECT_EQ(w->recentFileList().front(), "/2.dat");
    EXPECT_EQ(w->RecentFiles()[5], "/7&8.dat");
    // The menu text doubles the ampersand so it is shown as text rather than taken as a mnemonic.
    EXPECT_EQ(w->action(CommandId::FileRecent6)->text(), QStringLiteral("6 /7&&8.dat"));
    EXPECT_TRUE(w->close());
    const std::string text = readFile(program.file("Brevane.ini"));
    EXPECT_NE(text.find("File 0=/2.dat\r\n"), std::string::npos);
    EXPECT_NE(text.find("File 5=/7&8.dat\r\n"), std::string::npos);
    // Only slots 0 to 5 are written.
    EXPECT_EQ(text.find("File 6"), std::string::npos);
}

TEST_F(StartupTest, MenuCommandsReachTheVoiceListsOnlyWhereTheyApply)
{
    FakeLists* lists = nullptr;
    auto w = makeWindow(besideProgram(), &lists);
    ASSERT_TRUE(w->Form_Load());
    // No window: Save is disabled, Close All too; the toolbar's Print Voice does nothing.
    EXPECT_FALSE(w->action(CommandId::FileSave)->isEnabled());
    EXPECT_FALSE(w->action(CommandId::FileCloseAll)->isEnabled());
    // With no child open, the toolbar's Print Voice makes no call into the lists, as the recorded
    // calls show.
    w->Toolbar1_ButtonClick(QStringLiteral("Print Voice"));
    w->action(CommandId::FileOpen)->trigger();
    EXPECT_EQ(lists->calls, (std::vector<std::string>{"open"}));

    QMdiSubWindow* list = lists->open();
    EXPECT_TRUE(w->action(CommandId::FileSave)->isEnabled());
    EXPECT_FALSE(w->action(CommandId::EditCut)->isEnabled());
    // A selection only changes the command state once updateCommands() is called.
    lists->find(list)->selections = 2;
    w->updateCommands();
    EXPECT_TRUE(w->action(CommandId::EditCut)->isEnabled());
    w->Toolbar1_ButtonClick(QStringLiteral("Cut"));
    // Item 2 of the File menu reaches fileClose(), recorded as "close list" because a list is
    // active.
    w->mnufile_Click(2);
    w->Toolbar1_ButtonClick(QStringLiteral("Save File"));
    // Every route records one call in order: toolbar Cut, then File > Close, then toolbar Save
    // File.
    EXPECT_EQ(lists->calls, (std::vector<std::string>{"open", "edit &Cut", "close list", "save"}));

    // With the rename box open the Edit commands leave the list alone.
    lists->find(list)->renaming = true;
    w->updateCommands();
    EXPECT_FALSE(w->action(CommandId::EditCut)->isEnabled());
    // Edit menu items 0 and 8 are disabled while renaming, so the call count stays at four.
    w->mnuedit_Click(0);
    w->mnuedit_Click(8);
    EXPECT_EQ(lists->calls.size(), 4u);

    // File > Close acts on the active window itself.
    QMdiSubWindow* other = w->mdiArea()->addSubWindow(new QWidget);
    other->show();
    w->mdiArea()->setActiveSubWindow(other);
    w->mnufile_Click(2);
    EXPECT_EQ(lists->calls.back(), "close nothing");
    // Clearing the records lets closeAllForExit() return true; the child windows themselves are
    // closed by the main window's exit like any other child.
    lists->lists.clear();
    EXPECT_TRUE(w->close());
}

TEST_F(StartupTest, StatusPanelsShareTheWidthAndShowTheHelpersTexts)
{
    auto w = makeWindow(besideProgram());
    ASSERT_TRUE(w->Form_Load());
    w->resize(1000, 400);
    QApplication::processEvents();
    // Panel 1 takes about 65% of the width and panel 2 about 30%, each within one pixel.
    EXPECT_NEAR(w->statusPanelWidth(1), w->width() * 0.65, 1.0);
    EXPECT_NEAR(w->statusPanelWidth(2), w->width() * 0.3, 1.0);

    // The text arrives as UTF-8 bytes and the panel shows the accented letter.
    platform::ShowStatusMessage("Please Wait - reading caf\xC3\xA9.syx", 0, 1, true, 1);
    EXPECT_EQ(w->statusPanelText(1), QStringLiteral("Please Wait - reading caf\u00E9.syx"));
    platform::ShowStatusMessage("Playing", 0, 1, false, 2);
    EXPECT_EQ(w->statusPanelText(2), QStringLiteral("Playing"));
    // A text held for a time stands while the program goes on, and goes at its time, in
    // whatever bytes it was written; a text the panel shows since stays.
    platform::ShowStatusMessage("Held caf\xE9", 30, 0, false, 1);
    EXPECT_EQ(w->statusPanelText(1), QStringLiteral("Held caf\u00E9"));
    // Polls in 10 ms passes, at most 100 of them, until the held text clears.
    for (int i = 0; i < 100 && !w->statusPanelText(1).isEmpty(); ++i)
        loop.processEvents(10);
    EXPECT_EQ(w->statusPanelText(1), QString());
    platform::ShowStatusMessage("Held", 30, 0, false, 1);
    // Text written after the held message stays, even once that message's time is up.
    w->setStatusPanelText(1, QStringLiteral("Written since"));
    for (int i = 0; i < 10; ++i)
        loop.processEvents(10);
    EXPECT_EQ(w->statusPanelText(1), QStringLiteral("Written since"));

    // Two busy calls followed by one release leave no override cursor, so the busy state is not
    // counted.
    platform::SetBusyCursor(true);
    platform::SetBusyCursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    platform::SetBusyCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(w->close());
}

// The voice bank library reads and writes the main window's state through its AppState.
TEST_F(StartupTest, TheVoiceBankLibrarySeesTheMainWindowsState)
{
    auto w = makeWindow(besideProgram());
    ASSERT_TRUE(w->Form_Load());
    banklib::AppState& state = banklib::appState();
    // The library's global state is the window's own object.
    EXPECT_EQ(&state, &w->appState());
    EXPECT_EQ(state.ProgramFolder(), program.folder());
    EXPECT_EQ(state.DataDirectory(), w->DataDirectory());
    state.setDataDirectory("/chosen/folder");
    // A trailing slash is added to the folder given.
    EXPECT_EQ(w->DataDirectory(), "/chosen/folder/");
    ASSERT_TRUE(w->objMIDIInit().setMIDIDeviceNumber(5));
    EXPECT_EQ(state.MIDIDeviceNumber(), 5);
    state.setSaveFileFormat(3);
    EXPECT_EQ(w->SaveFileFormat(), 3);
    state.setRecentFiles({"/x/one.dat", "/x/two.dat"});
    EXPECT_EQ(w->action(CommandId::FileRecent2)->text(), QStringLiteral("2 /x/two.dat"));
    EXPECT_EQ(state.RecentFiles(), (std::vector<std::string>{"/x/one.dat", "/x/two.dat"}));
    // Without voice-list windows: nothing open, dialogs cancel.
    EXPECT_EQ(state.colVoiceLists().count(), 0);
    EXPECT_EQ(state.activeWindow().list, nullptr);
    EXPECT_FALSE(state.catalogueDialogs().chooseSaveFormat(banklib::FileType::Packed).has_value());
    state.frmRandomiseVoices().setWorkListFlag(1);
    EXPECT_EQ(state.frmRandomiseVoices().WorkListFlag(), 1);
    EXPECT_TRUE(w->close());
    // Once the window is destroyed, appState() still returns an object, and its ProgramFolder() is
    // empty.
    w.reset();
    EXPECT_NE(&banklib::appState(), static_cast<banklib::AppState*>(nullptr));
    EXPECT_EQ(banklib::appState().ProgramFolder(), "");
}

TEST_F(StartupTest, CommandsOfOtherSubsystemsGoToTheirHandler)
{
    std::vector<CommandId> extra;
    StartupOptions options;
    options.paths = besideProgram();
    // MIDI features are on, extra commands are recorded, the command inputs claim open and running
    // ports, and a plain MidiInitSetup is used with no backend argument.
    options.extraFeatures.midi = true;
    options.runExtraCommand = [&extra](CommandId id) { extra.push_back(id); };
    options.adjustCommandInputs = [](CommandInputs& in) { in.midiInOpen = in.midiOutOpen = in.midiInputRunning = true; };
    options.makeMidiSetup = [] { return std::make_unique<MidiInitSetup>(); };
    frmStartup w(std::move(options));
    ASSERT_TRUE(w.Form_Load());

    // The drop-down buttons and the Midi menu reach the main window's own MIDI transfers,
    // which do nothing while the ports are in fact closed.
    w.Toolbar1_ButtonMenuClick(QStringLiteral("Get Bank"));
    w.Toolbar1_ButtonMenuClick(QStringLiteral("Send Voice"));
    w.action(CommandId::MidiReceiveVoice)->trigger();
    EXPECT_TRUE(extra.empty());

    // The player bar: showing it opens nothing; hiding it closes the file and empties panel 2.
    EXPECT_FALSE(w.action(CommandId::PlayerPlay)->isVisible());
    // Tools item 2 toggles the player bar and ticks its menu entry.
    w.mnuTools_Click(2);
    EXPECT_TRUE(w.playerBarShown());
    EXPECT_TRUE(w.action(CommandId::PlayerPlay)->isVisible());
    EXPECT_TRUE(w.action(CommandId::ToolsMidiFilePlayer)->isChecked());
    EXPECT_TRUE(extra.empty());
    EXPECT_FALSE(w.IsOpen());
    // Hiding the bar clears this panel-2 text.
    w.setStatusPanelText(2, QStringLiteral("Playing song.mid"));
    w.mnuTools_Click(2);
    EXPECT_FALSE(w.playerBarShown());
    EXPECT_FALSE(w.action(CommandId::PlayerPlay)->isVisible());
    EXPECT_TRUE(extra.empty()) << "the player is the main window's own";
    EXPECT_EQ(w.statusPanelText(2), QString());

    // Timer1 runs exactly while a file plays.
    int ticks = 0;
    // Counts emissions of the window's Timer1_Timer signal.
    QObject::connect(&w, &frmStartup::Timer1_Timer, [&ticks] { ++ticks; });
    w.setIsPlaying(true);
    // Waits up to 100 passes of 20 ms for the first tick.
    for (int i = 0; i < 100 && ticks == 0; ++i)
        loop.processEvents(20);
    EXPECT_GT(ticks, 0);
    w.setIsPlaying(false);
    const int stopped = ticks;
    // No tick may follow within 120 ms of playing stopping.
    loop.processEvents(120);
    EXPECT_EQ(ticks, stopped);
    EXPECT_TRUE(w.close());
}

TEST_F(StartupTest, WindowMenuArrangesTheChildren)
{
    auto w = makeWindow(besideProgram());
    ASSERT_TRUE(w->Form_Load());
    QMdiSubWindow* a = w->mdiArea()->addSubWindow(new QWidget);
    QMdiSubWindow* b = w->mdiArea()->addSubWindow(new QWidget);
    a->show();
    b->show();
    // Window item 1 lays the children side by side at full viewport height, each starting where
    // the last one ends.
    w->mnuWindow_Click(1);
    const int height = w->mdiArea()->viewport()->height();
    EXPECT_EQ(a->geometry().top(), 0);
    EXPECT_EQ(b->geometry().top(), 0);
    EXPECT_EQ(a->height(), height);
    EXPECT_EQ(a->geometry().right() + 1, b->geometry().left());
    // Window item 0 leaves the two children with different top-left corners.
    w->mnuWindow_Click(0);
    EXPECT_NE(a->geometry().topLeft(), b->geometry().topLeft());
    // A repaint of "no window" is the main window, written back to the caller.
    QWidget* target = nullptr;
    // A null target is replaced with the main window through the reference.
    RefreshWindow(target);
    EXPECT_EQ(target, w.get());
    // Refreshing a child's frame must not fail; nothing else is checked.
    RefreshWindowFrame(a);
    EXPECT_TRUE(w->close());
}

// Every child window can be reached while one of them is maximised and hides the others:
// Ctrl+Tab and Ctrl+Shift+Tab go round them one step a press, and the Window menu lists
// them, the active one ticked, following them as they change. Ctrl+F6 is Receive Voice.
TEST_F(StartupTest, EveryChildWindowIsReachableByKeyAndFromTheWindowMenu)
{
    FakeMidi* midi = nullptr;
    auto w = makeWindow(besideProgram(), nullptr, &midi);
    ASSERT_TRUE(w->Form_Load());
    // Key presses need the window active and focused.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QMdiArea* area = w->mdiArea();
    std::vector<QMdiSubWindow*> children;
    auto open = [&](const QString& title) {
        auto* content = new QWidget;
        content->setWindowTitle(title);
        QMdiSubWindow* child = area->addSubWindow(content);
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->show();
        area->setActiveSubWindow(child);
        children.push_back(child);
    };
    // "[*]" marks where a modified flag shows; an ampersand in a title is doubled in the menu.
    for (const char* title : {"ROM1A [32 patches ][*]", "Brass[*]", "Strings & Pads[*]"})
        open(QString::fromLatin1(title));
    // Maximised first, so each step below must keep the new current child maximised.
    children[0]->showMaximized();
    area->setActiveSubWindow(children[0]);

    // Keys as the keyboard gives them, to the widget that has the focus: Shift+Tab comes
    // as Backtab. Each press steps once, also once the MDI area's own wait for a second
    // Tab has passed (waited out after the first press).
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : w.get(), key, modifiers);
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::size_t expected;
    };
    // The steps move from child 0 to 1, 2, back to 0, then backwards to 2 and 1; Shift can arrive
    // as Backtab or as Tab with Shift held, and both step back.
    for (const Step& s : {Step{Qt::Key_Tab, ctrl, 1}, Step{Qt::Key_Tab, ctrl, 2}, Step{Qt::Key_Tab, ctrl, 0},
                          Step{Qt::Key_Backtab, ctrlShift, 2}, Step{Qt::Key_Tab, ctrlShift, 1}}) {
        press(s.key, s.modifiers);
        if (s.expected == 1 && s.key == Qt::Key_Tab && s.modifiers == ctrl)
            QTest::qWait(QApplication::keyboardInputInterval() + 50);
        ASSERT_EQ(area->currentSubWindow(), children[s.expected]) << s.expected;
        EXPECT_TRUE(area->currentSubWindow()->isMaximized());
    }
    // An online setup with both ports open enables Receive Voice at the next updateCommands().
    midi->online = midi->inOpen = midi->outOpen = true;
    w->updateCommands();
    QSignalSpy receiveVoice(w->action(CommandId::MidiReceiveVoice), &QAction::triggered);
    // Ctrl+F6 fires Receive Voice once and leaves the active child as it was.
    press(Qt::Key_F6, ctrl);
    EXPECT_EQ(receiveVoice.count(), 1);
    EXPECT_EQ(area->currentSubWindow(), children[1]);

    // The entries after the separator as the opened menu shows them, "[x]" for the ticked one.
    QMenu* menu = w->findChild<QMenu*>(QStringLiteral("mnuWindow"));
    ASSERT_NE(menu, nullptr);
    auto listed = [&] {
        menu->popup(w->mapToGlobal(QPoint(0, 0)));
        QStringList entries;
        // Walks every window-list slot; only the visible ones are shown in the menu.
        for (std::size_t slot = 0; slot < kWindowListSlots; ++slot) {
            QAction* a = w->action(windowListCommand(slot));
            if (a->isVisible())
                entries << (a->isChecked() ? QStringLiteral("[x]") : QString()) + a->text();
        }
        menu->close();
        return entries.join(QLatin1Char('|')).toStdString();
    };
    // Chooses an entry the way a user does: the menu opens and its number is typed.
    auto choose = [&](Qt::Key key) {
        menu->popup(w->mapToGlobal(QPoint(0, 0)));
        QTest::keyClick(menu, key);
        EXPECT_FALSE(menu->isVisible());
    };
    children[2]->widget()->setWindowModified(true);
    // Child 2 is modified, so "[*]" becomes "*"; its "&" is doubled; child 1 is active and ticked.
    EXPECT_EQ(listed(), "&1 ROM1A [32 patches ]|[x]&2 Brass|&3 Strings && Pads*");
    // Typing 3 in the open menu picks the third entry and closes the menu.
    choose(Qt::Key_3);
    EXPECT_EQ(area->currentSubWindow(), children[2]);
    EXPECT_TRUE(children[2]->isMaximized());

    // Renamed, closed, minimised: the list follows, and a minimised window comes back.
    children[2]->widget()->setWindowTitle(QStringLiteral("Pads[*]"));
    children[1]->close();
    children[0]->showMinimized();
    area->setActiveSubWindow(children[2]);
    EXPECT_EQ(listed(), "&1 ROM1A [32 patches ]|[x]&2 Pads*");
    choose(Qt::Key_1);
    EXPECT_EQ(area->currentSubWindow(), children[0]);
    EXPECT_FALSE(children[0]->isMinimized());
    EXPECT_EQ(listed(), "[x]&1 ROM1A [32 patches ]|&2 Pads*");

    // Beyond nine, "More Windows..." offers every one of them.
    for (int i = 3; i <= 11; ++i)
        open(QStringLiteral("Bank %1").arg(i));
    EXPECT_EQ(listed(), "&1 ROM1A [32 patches ]|&2 Pads*|&3 Bank 3|&4 Bank 4|&5 Bank 5|&6 Bank 6|&7 Bank 7|"
                        "&8 Bank 8|&9 Bank 9");
    EXPECT_TRUE(w->action(CommandId::WindowMore)->isVisible());
    // The dialog lists all eleven, with the last opened (active) at row 10; row 9 is Bank 10,
    // since rows 2 to 10 hold Bank 3 to Bank 11.
    shell::testing::whenModal<QDialog>([](QDialog* dialog) {
        auto* windows = dialog->findChild<QListWidget*>();
        ASSERT_EQ(windows->count(), 11);
        EXPECT_EQ(windows->currentRow(), 10);
        windows->setCurrentRow(9);
        dialog->accept();
    });
    // M picks More Windows, which opens the dialog handled above.
    choose(Qt::Key_M);
    EXPECT_EQ(area->currentSubWindow()->windowTitle(), QStringLiteral("Bank 10"));
    EXPECT_TRUE(w->close());
}

// Without a device set-up, start-up says in the status bar when the program is off-line.
TEST_F(StartupTest, StartUpSaysWhenItWorksOffline)
{
    struct Case {
        const char* what;
        bool backend;
        bool devices;
        CommandLineSwitch commandLine;
        bool offline;
    };
    // Working offline is expected unless a backend exists, it has devices and the command line has
    // no work-offline switch.
    const Case cases[] = {
        {"no MIDI system", false, false, CommandLineSwitch::None, true},
        {"a MIDI system without devices", true, false, CommandLineSwitch::None, true},
        {"devices present", true, true, CommandLineSwitch::None, false},
        {"devices present, 'n' on the command line", true, true, CommandLineSwitch::WorkOffline, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupOptions options;
        options.paths = besideProgram();
        options.splashMs = 0;
        options.commandLine = c.commandLine;
        options.makeMidiSetup = [&c]() {
            // Without a backend the setup is built with a null pointer.
            std::unique_ptr<platform::MidiBackend> backend;
            if (c.backend) {
                auto loopback = std::make_unique<platform::LoopbackMidiBackend>();
                if (!c.devices) {
                    // A loopback backend with empty input and output lists.
                    loopback->setInputs({});
                    loopback->setOutputs({});
                }
                backend = std::move(loopback);
            }
            auto setup = std::make_unique<MidiInitSetup>(std::move(backend));
            setup->useHeadlessSetup();
            return setup;
        };
        frmStartup w(std::move(options));
        // The status service points at this stack window and is cleared again before the window
        // goes out of scope.
        status.setMainWindow(&w);
        ASSERT_TRUE(w.Form_Load());
        // Panel 1 shows the off-line message exactly in the cases that expect it.
        EXPECT_EQ(w.statusPanelText(1) == QStringLiteral("No MIDI Devices found - working off-line"), c.offline);
        EXPECT_TRUE(w.close());
        status.setMainWindow(nullptr);
    }
}

}  // namespace
}  // namespace shell
