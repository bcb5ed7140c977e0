// Brevane - a voice-list window auditions its voices over MIDI: a click sends the voice,
// a right click adds the test scale, the cursor keys send each voice reached, and a new
// name goes out as parameter changes; nothing goes out while the output is closed.
#include "VoiceListTestSupport.h"

#include "midi/MidiManagerSlots.h"
#include "midi/clsMIDIInit.h"
#include "midi/modMidiInput.h"
#include "midi/modMidiOutput.h"
#include "midi/testing/OpenDevices.h"
#include "midi/testing/TimedNotes.h"
#include "midiui/MidiInitSetup.h"
#include "midiui/QtMidiWindows.h"
#include "platform/StatusHelpers.h"
#include "platform/midi/LoopbackMidiBackend.h"
#include "platform/midi/SimulatedDX7Backend.h"
#include "platform/midi/SysexPacer.h"
#include "shell/ExitSendNotice.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace shell;
using namespace shell::testing;
using banklib::FileType;
using platform::MsgAnswer;
using shell::CommandId;

namespace {

class VoiceListMidi : public VoiceListFixture {
protected:
    VoiceListMidi()
    {
        backend.setEcho(false);
        // The main window's own settings object first, so that it does not replace this one.
        (void)main->objMIDIInit();
        midi::installMIDIInit(&init);
        backend.refreshDevices();
        EXPECT_TRUE(midi::testing::OpenDevicesByName(init, "None", "Loopback MIDI Out"));
        backend.clearSent();
    }
    ~VoiceListMidi() override
    {
        midi::CloseMidiDevices(true, true);
        midi::ResetMidiOutputState();
        midi::ResetMidiInputState();
        midi::installMIDIInit(nullptr);
    }
    const std::vector<std::vector<std::uint8_t>>& sent() const { return backend.sentMessages(); }

    platform::LoopbackMidiBackend backend;
    midi::clsMIDIInit init{&backend};
};

}  // namespace

TEST_F(VoiceListMidi, AClickSendsTheVoiceAndARightClickAddsTheScale)
{
    frmVoiceList* w = openBank("bank.dat", 40, FileType::Packed);
    ASSERT_NE(w, nullptr);
    w->HScroll1_Change(2);
    click(*w, 7);  // voice 40
    ASSERT_EQ(sent().size(), 1U);
    EXPECT_EQ(sent()[0].size(), 163U);
    EXPECT_EQ(std::string(sent()[0].begin() + 151, sent()[0].begin() + 161), nameOf(40, FileType::Packed));

    backend.clearSent();
    click(*w, 3, Qt::NoModifier, Qt::RightButton);
    midi::testing::PlayOutTimedNotes();
    ASSERT_EQ(sent().size(), 15U) << "the voice, then seven notes on and off";
    EXPECT_EQ(sent()[0].size(), 163U);

    backend.clearSent();
    w->List1_KeyUp(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(sent().size(), 1U) << "the keys send the voice reached, never the scale";
}

TEST_F(VoiceListMidi, ARenamedVoiceSendsItsNewNameAndAClosedOutputSendsNothing)
{
    frmVoiceList* w = openBank("names.dat", 8, FileType::Unpacked);
    ASSERT_NE(w, nullptr);
    click(*w, 4);
    click(*w, 4);
    ASSERT_TRUE(timerOf(*w).fire());
    ASSERT_TRUE(w->renameBoxVisible());
    backend.clearSent();
    w->Text1()->selectAll();
    QTest::keyClicks(w->Text1(), "Alto Sax");
    QTest::keyClick(w->Text1(), Qt::Key_Return);
    ASSERT_EQ(sent().size(), 10U);
    EXPECT_EQ(sent()[0], (std::vector<std::uint8_t>{0xF0, 0x43, 0x10, 0x01, 0x11, 'A', 0xF7}));
    EXPECT_EQ(sent()[9], (std::vector<std::uint8_t>{0xF0, 0x43, 0x10, 0x01, 0x1A, ' ', 0xF7}));

    midi::CloseMidiDevices(false, true);
    backend.clearSent();
    click(*w, 2, Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(sent().empty());
}

// ---- the whole program over a simulated DX7: the Midi menu and the toolbar's drop-downs

namespace {

class ProgramOverSimulator : public ::testing::Test {
protected:
    ProgramOverSimulator()
    {
        frmVoiceList::setDeferredCallFactory([] { return std::make_unique<ManualDeferredCall>(); });
        startProgram();
    }
    ~ProgramOverSimulator() override
    {
        main.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmVoiceList::setDeferredCallFactory({});
    }

    // The program (again, once the last has ended), its ports open on the simulator. With
    // started it starts as the user starts it (its settings name the simulator, detection
    // skipped), so that its exit runs whole.
    void startProgram(bool started = false)
    {
        main.reset();
        StartupOptions options;
        if (started) {
            writeFile(program.file("Brevane.ini"),
                      "[StartUp]\r\nShowSplash=False\r\nSynthID=1\r\n[Recent Files]\r\n[MIDI]\r\n"
                      "MidiInDeviceName=DX7 Simulator Out\r\nMidiOutDeviceName=DX7 Simulator In\r\n");
            options.commandLine = CommandLineSwitch::SkipDetection;
        }
        options.paths.programFolder = program.folder();
        options.paths.settingsFile = program.file("Brevane.ini");
        options.paths.dataBaseFolder = data.folder();
        options.paths.besideProgram = true;
        options.splashMs = 0;
        options.makeVoiceLists = [](frmStartup& main) { return std::make_unique<VoiceLists>(main); };
        options.makeMidiSetup = [this] {
            auto backend = std::make_unique<platform::SimulatedDX7Backend>(0);
            dx7 = backend.get();
            auto setup = std::make_unique<MidiInitSetup>(std::move(backend));
            setup->useHeadlessSetup();
            return setup;
        };
        main = std::make_unique<frmStartup>(std::move(options));
        main->setDataDirectory(data.folder());
        if (started) {
            EXPECT_TRUE(main->Form_Load());
            EXPECT_TRUE(main->objMIDIInit().MidiInOpen() && main->objMIDIInit().MidiOutOpen());
            return;
        }
        main->show();
        auto& init = dynamic_cast<MidiInitSetup&>(main->objMIDIInit()).object();
        EXPECT_TRUE(midi::testing::OpenDevicesByName(init, "DX7 Simulator Out", "DX7 Simulator In"));
        main->updateCommands();
    }

    std::size_t banksArrived() const { return dx7->dx7().count(platform::SimulatedDX7::Received::Kind::Bank); }
    std::string bank() const
    {
        const auto dump = dx7->dx7().bulkDump();
        return {dump.begin(), dump.end()};
    }

    platform::testing::ScriptedServices ui;
    TempFolder program;
    TempFolder data;
    platform::SimulatedDX7Backend* dx7 = nullptr;
    std::unique_ptr<frmStartup> main;
};

}  // namespace

TEST_F(ProgramOverSimulator, GetBankOpensTheSynthesizersBankAndSendBankSendsItBack)
{
    ASSERT_TRUE(main->action(CommandId::MidiReceiveBank)->isEnabled());
    main->Toolbar1_ButtonMenuClick(QStringLiteral("Get Bank"));
    // The command returns while the request waits; the bank opens when it has come.
    midi::testing::WaitForRequestEnd();
    ASSERT_EQ(main->colVoiceLists().openListCount(), 1);
    const auto bank = dx7->dx7().bulkDump();
    EXPECT_EQ(readFile(data.file(" DX Bank  1.dat")), std::string(bank.begin(), bank.end()));
    QMdiSubWindow* shown = main->mdiArea()->activeSubWindow();
    ASSERT_NE(shown, nullptr);
    auto* list = qobject_cast<frmVoiceList*>(shown->widget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->VoiceCount(), 32);
    EXPECT_TRUE(list->isWindowModified()) << "a received bank is a temporary list";

    ASSERT_TRUE(main->action(CommandId::MidiSendBank)->isEnabled());
    main->Toolbar1_ButtonMenuClick(QStringLiteral("Send Bank"));
    using Kind = platform::SimulatedDX7::Received::Kind;
    ASSERT_EQ(dx7->dx7().count(Kind::Bank), 1U);
    EXPECT_EQ(dx7->dx7().received().back().bytes, bank) << "the bank comes back unchanged";
}

// Escape goes first to the control with the focus, which does its job and ends nothing: the
// rename box puts the name back, then closes. Only an Escape that nothing takes ends a
// transfer: a Receive's wait first, then the file send. While both run, the status bar
// shows both.
TEST_F(ProgramOverSimulator, EscapeGoesToTheFocusFirstAndEndsAReceivesWaitBeforeTheSend)
{
    banklib::VoiceListView* view = nullptr;
    ASSERT_EQ(banklib::clsVoiceNames().CreateVoiceListandFileImage(
                  writeBankFile(data.file("list.dat"), 10, FileType::Packed), view, false, true),
              banklib::clsVoiceNames::ListOpen::Opened);
    auto* list = dynamic_cast<frmVoiceList*>(view);
    ASSERT_NE(list, nullptr);
    const std::string stopped = "three.syx not sent completely: stopped with Esc (";
    {
        SCOPED_TRACE("the rename box");
        sendThrice(*main, ui, data.file("three.syx"), bank());
        for (int press = 0; press < 2; ++press) {
            list->List1_MouseDown(Qt::LeftButton, Qt::NoModifier, list->List1()->itemRect(2).center());
            list->List1_MouseUp(Qt::LeftButton, Qt::NoModifier, list->List1()->itemRect(2).center());
        }
        ASSERT_TRUE(dynamic_cast<ManualDeferredCall&>(list->renameWait()).fire());
        const QString original = list->Text1()->text();
        QTest::keyClicks(list->Text1(), QStringLiteral("Typed"));
        QTest::keyClick(list->Text1(), Qt::Key_Escape);
        EXPECT_TRUE(list->renameBoxVisible());
        EXPECT_EQ(list->Text1()->text(), original);
        QTest::keyClick(list->Text1(), Qt::Key_Escape);
        EXPECT_FALSE(list->renameBoxVisible());
        EXPECT_TRUE(fileSending());
        platform::PauseWithEvents(1000);
        EXPECT_EQ(banksArrived(), 1U) << "the send went on";
        // Nothing takes an Escape in the list itself.
        QTest::keyClick(list->List1(), Qt::Key_Escape);
        EXPECT_FALSE(fileSending());
        EXPECT_EQ(statusesSaid(ui, stopped), 1);
    }
    for (const bool inADialog : {false, true}) {
        // A spin box does nothing with Escape: in the player bar's tempo box the key ends no
        // send; in a dialog's it closes the dialog, and only that.
        SCOPED_TRACE(inADialog ? "a dialog's spin box" : "the player bar's tempo box");
        ui.clear();
        sendThrice(*main, ui, data.file("three.syx"), bank());
        QApplication::setActiveWindow(main.get());
        QDialog dialog(main.get());
        auto* spin = new QSpinBox(&dialog);
        if (inADialog) {
            dialog.setModal(true);
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            spin->setFocus();
        } else {
            main->mnuTools_Click(2);  // the player bar
            main->resize(1400, main->height());
            QApplication::processEvents();  // laid out in the toolbar
            main->UpDown1()->setFocus();
        }
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(QApplication::focusWidget()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(dialog.isVisible(), false);
        EXPECT_TRUE(fileSending());
        platform::PauseWithEvents(1000);
        EXPECT_TRUE(fileSending()) << "the send went on";
        if (!inADialog)
            main->mnuTools_Click(2);
        list->List1()->setFocus();
        QTest::keyClick(list->List1(), Qt::Key_Escape);
        EXPECT_FALSE(fileSending());
        EXPECT_EQ(statusesSaid(ui, stopped), 1);
    }
    {
        SCOPED_TRACE("a Receive waiting during a send");
        dx7->dx7().setSilent(true);
        ui.clear();
        const std::size_t banksBefore = banksArrived();
        sendThrice(*main, ui, data.file("three.syx"), bank());
        main->mnuMIDIreceive_Click(1);
        platform::PauseWithEvents(1050);
        const std::string progress =
            "Please wait - sending three.syx to Midi 4 kb sent out of 12 kb - press Esc to stop sending";
        EXPECT_EQ(ui.statusText(1),
                  "Detecting using device no. 1   0.9   secs. left to timeout | Esc stops sending (4 of 12 kb sent)");
        // At the main window's first width, the key that stops the send is in sight.
        main->resize(frmStartup::kDesignedGeometry.size());
        QApplication::processEvents();
        const auto* panel = main->findChild<QLabel*>(QStringLiteral("Panel1"));
        ASSERT_NE(panel, nullptr);
        const QString shown = QString::fromStdString(ui.statusText(1));
        const QString hint = QStringLiteral("Esc stops sending");
        ASSERT_GE(shown.indexOf(hint), 0);
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(shown.left(shown.indexOf(hint) + hint.size())),
                  panel->contentsRect().width());
        QTest::keyClick(list->List1(), Qt::Key_Escape);
        EXPECT_FALSE(midi::RequestSequenceActive());
        EXPECT_EQ(ui.statusText(1), progress) << "the send's progress stands again";
        EXPECT_TRUE(ui.messagesShown().empty()) << "no question about a missing response";
        QTest::keyClick(list->List1(), Qt::Key_Escape);
        EXPECT_FALSE(fileSending());
        EXPECT_EQ(statusesSaid(ui, stopped), 1);
        EXPECT_EQ(banksArrived(), banksBefore + 1);
    }
}

// Once Exit's questions are answered, what the program sent that has not gone out yet goes
// while a window says so, with what is left, and offers Stop. Stop, Escape and the window's
// close button end the wait at once: the bank going out ends with F7h and the rest is
// dropped. The window goes by itself once everything has gone; a minute on, what is left is
// cut, and nothing asks the user anything. The program's clock runs only as it waits.
TEST_F(ProgramOverSimulator, TheExitShowsItsLastSendsAndStopsThemAtOnceOrAfterAMinute)
{
    enum class Press { Stop, Escape, CloseButton, Nothing };
    struct Row {
        const char* what;
        Press press;
        // A 200,000-byte message from a MIDI Manager slot (64 s at the wire speed) instead
        // of three banks of a list (3.9 s).
        bool overAMinute;
    };
    const Row rows[] = {
        {"Stop", Press::Stop, false},
        {"Escape", Press::Escape, false},
        {"its close button", Press::CloseButton, false},
        {"everything goes", Press::Nothing, false},
        {"more than a minute left", Press::Nothing, true},
    };
    const auto notice = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* n = qobject_cast<ExitSendNotice*>(w); n != nullptr && n->isVisible())
                return n;
        return static_cast<ExitSendNotice*>(nullptr);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        startProgram(true);
        ASSERT_TRUE(main->loaded());
        dx7->setPacedRate(platform::SysexPacer::kWireBytesPerSecond);
        ui.setTick(row.overAMinute ? 100 : 10);
        ui.clear();
        dx7->clearSent();
        std::size_t queued = 0;
        if (row.overAMinute) {
            // A message the synth does not know, kept in a slot as it came.
            std::vector<std::uint8_t> message(200000, 0x11);
            message.front() = 0xF0;
            message[1] = 0x7D;
            message.back() = 0xF7;
            dx7->inject(message);
            midi::ProcessMidiInput();
            midi::MidiManagerSlots& bankSlots =
                dynamic_cast<MidiInitSetup&>(main->objMIDIInit()).midiWindows()->banks();
            ASSERT_EQ(bankSlots.UsedBankCount(), 1);
            bankSlots.MidiSysex.setAbsolutePosition(1);
            ui.answer(MsgAnswer::Ok);  // "Your sysex may not be recognised by your synth. Proceed anyway ?"
            (void)bankSlots.SendSysex();
            queued = message.size();
        } else {
            banklib::VoiceListView* view = nullptr;
            ASSERT_EQ(banklib::clsVoiceNames().CreateVoiceListandFileImage(
                          writeBankFile(data.file("full.dat"), 32, FileType::Packed), view, false, true),
                      banklib::clsVoiceNames::ListOpen::Opened);
            main->updateCommands();
            for (int i = 0; i < 3; ++i)
                main->action(CommandId::MidiSendBank)->trigger();
            queued = 3 * banklib::kBulkVoiceDumpSize;
        }
        ASSERT_GT(dx7->outputBytesLeft(), queued - 200) << "queued, hardly begun";
        const std::size_t boxes = ui.messagesShown().size();

        std::vector<std::string> figures;  // what the window said, turn by turn
        std::size_t leftAtFirst = 0;
        std::int64_t shownAt = -1;
        std::int64_t pressedAt = -1;
        std::size_t sentAtPress = 0;
        ui.onProcessEvents([&](std::int64_t now) {
            ExitSendNotice* shown = notice();
            if (shown == nullptr || pressedAt >= 0)
                return;
            if (shownAt < 0) {
                shownAt = now;
                leftAtFirst = dx7->outputBytesLeft();
            }
            if (figures.empty() || figures.back() != shown->leftText().toStdString())
                figures.push_back(shown->leftText().toStdString());
            // Into the second bank.
            if (row.press == Press::Nothing || now < shownAt + 2000)
                return;
            pressedAt = now;
            sentAtPress = dx7->sentPieces().size();
            switch (row.press) {
            case Press::Stop: QTest::mouseClick(shown->stopButton(), Qt::LeftButton); break;
            case Press::Escape:
                QTest::keyClick(shown->focusWidget() != nullptr ? shown->focusWidget() : shown, Qt::Key_Escape);
                break;
            case Press::CloseButton: shown->close(); break;
            case Press::Nothing: break;
            }
        });
        const std::int64_t exitAt = ui.nowMs();
        EXPECT_TRUE(main->close());
        const std::int64_t endedAt = ui.nowMs();
        ui.onProcessEvents({});

        EXPECT_FALSE(main->isVisible()) << "the program has ended";
        EXPECT_EQ(notice(), nullptr);
        EXPECT_EQ(ui.messagesShown().size(), boxes) << "nothing asked once the program closes";
        ASSERT_FALSE(figures.empty()) << "the window showed";
        EXPECT_EQ(figures.front().rfind(std::to_string(leftAtFirst) + " bytes left to send, about ", 0), 0U)
            << figures.front();
        EXPECT_GT(figures.size(), 3U) << "the figure came down as the bytes went";
        const auto& sent = dx7->sentMessages();
        ASSERT_FALSE(sent.empty());
        if (row.press != Press::Nothing) {
            EXPECT_LE(endedAt - pressedAt, 20) << "ended at once";
            EXPECT_LE(dx7->sentPieces().size(), sentAtPress + 1) << "no piece after the one going out";
            EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& m) { return m.size() == 4104; }), 1);
            EXPECT_LT(sent.back().size(), 4104U);
            EXPECT_EQ(sent.back().back(), 0xF7) << "the bank cut ends with F7h";
        } else if (!row.overAMinute) {
            EXPECT_EQ(sent.size(), 3U);
            EXPECT_TRUE(std::all_of(sent.begin(), sent.end(), [](const auto& m) { return m.size() == 4104; }));
            EXPECT_LT(endedAt - exitAt, 5000) << "over once all had gone";
        } else {
            EXPECT_NE(figures.front().find(": what has not gone in 60 seconds is not sent"), std::string::npos)
                << figures.front();
            EXPECT_GE(endedAt - exitAt, 60000);
            EXPECT_LE(endedAt - exitAt, 61000) << "ended within the minute and a second";
            ASSERT_EQ(sent.size(), 1U);
            EXPECT_LT(sent.back().size(), queued);
            EXPECT_EQ(sent.back().back(), 0xF7) << "the message cut ends with F7h";
        }
        // Nothing more goes.
        const std::size_t pieces = dx7->sentPieces().size();
        platform::PauseWithEvents(2000);
        EXPECT_EQ(dx7->sentPieces().size(), pieces);
    }
}
