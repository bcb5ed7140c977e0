// Brevane - tests of the MIDI settings object: property checks, device lists, opening
// and closing, error texts.
#include "MidiTestFixture.h"

#include "platform/midi/RtMidiBackend.h"

using namespace miditest;
using midi::EnumerateOutcome;
using platform::LoopbackDevice;
using platform::MidiResult;
using platform::MsgAnswer;

namespace {

// Test fixture built on MidiFixture, whose init, svc, windows and backend objects the tests share.
// It adds a loopback backend whose input list, output list and mapper flag each test sets for
// itself.
class MidiInitTest : public MidiFixture {
protected:
    // A loopback MIDI system with the given devices instead of the simulator.
    void useLoopback(std::vector<LoopbackDevice> inputs, std::vector<LoopbackDevice> outputs, bool mapper = false)
    {
        // Each call replaces both device lists and the mapper flag, so nothing from an earlier
        // setup in the same test carries over.
        loop.setInputs(std::move(inputs));
        loop.setOutputs(std::move(outputs));
        loop.setMapperPresent(mapper);
        // init keeps a pointer to loop, a fixture member, so this backend stays valid for the
        // whole test.
        init.setBackend(&loop);
    }
    EnumerateOutcome enumerate(bool showDialog = false)
    {
        // The outcome is value-initialised before the call writes it through the out parameter, so
        // the returned value is defined either way.
        EnumerateOutcome outcome{};
        init.EnumerateMidiDevices(showDialog, outcome);
        return outcome;
    }
    platform::LoopbackMidiBackend loop;
};

}  // namespace

TEST_F(MidiInitTest, ChannelAndDeviceNumberRefuseValuesOutsideTheirRange)
{
    // Member-function pointers let one loop check the same range rule on all three properties.
    struct Case {
        void (midi::clsMIDIInit::*set)(std::int32_t);
        std::int32_t (midi::clsMIDIInit::*get)() const;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {&midi::clsMIDIInit::setMIDIInChannel, &midi::clsMIDIInit::MIDIInChannel, "MIDI Channel Error",
         "MIDI Channel must be between 0 and 15"},
        {&midi::clsMIDIInit::setMIDIOutChannel, &midi::clsMIDIInit::MIDIOutChannel, "MIDI Channel Error",
         "MIDI Channel must be between 0 and 15"},
        {&midi::clsMIDIInit::setMIDIDeviceNumber, &midi::clsMIDIInit::MIDIDeviceNumber, "MIDI Device Error",
         "MIDI device number must be between 0 and 15"},
    };
    // For each property, 7 is accepted, while 16 and -1 are each refused with one message. So the
    // value stays 7 and exactly two messages are recorded. 15, the top of the range, is then
    // accepted.
    for (const auto& c : cases) {
        // Clearing first means the count of two covers only this property's refusals.
        svc.clear();
        (init.*c.set)(7);
        (init.*c.set)(16);
        (init.*c.set)(-1);
        EXPECT_EQ((init.*c.get)(), 7) << c.title;
        // ASSERT rather than EXPECT, so the indexing of [0] below never runs on an empty list.
        ASSERT_EQ(svc.messagesShown().size(), 2U) << c.title;
        EXPECT_EQ(svc.messagesShown()[0].text, c.text);
        EXPECT_EQ(svc.messagesShown()[0].title, c.title);
        EXPECT_EQ(svc.messagesShown()[0].style, 48);
        (init.*c.set)(15);
        EXPECT_EQ((init.*c.get)(), 15);
    }
}

TEST_F(MidiInitTest, BankHalfSwitchesSendTheirParameterChange)
{
    ASSERT_TRUE(openBoth());
    // The device number is set before clearSent, so the messages checked below are built after it
    // changed.
    init.setMIDIDeviceNumber(3);
    // Drops whatever openBoth and the device-number change put on the output, so the counts below
    // start at zero.
    backend.clearSent();
    // setSendToB only sends when the value changes. Here it is already false, so nothing goes out.
    init.setSendToB(false);  // unchanged: nothing sent
    EXPECT_TRUE(backend.sentMessages().empty());
    init.setSendToB(true);
    ASSERT_EQ(backend.sentMessages().size(), 1U);
    EXPECT_EQ(backend.sentMessages()[0], (Bytes{0xF0, 0x43, 0x13, 0x19, 0x4C, 0x01, 0xF7}));
    // Unlike setSendToB, setGetFromB sends even when the value is unchanged. Its message differs
    // from the SendToB one only in the sixth byte, and SendToB stays true, so the two flags are
    // stored apart.
    init.setGetFromB(false);  // unchanged, but GetFromB sends again
    ASSERT_EQ(backend.sentMessages().size(), 2U);
    EXPECT_EQ(backend.sentMessages()[1], (Bytes{0xF0, 0x43, 0x13, 0x19, 0x4C, 0x00, 0xF7}));
    EXPECT_TRUE(init.SendToB());

    // The first argument closes the input and the second the output. Both are closed here, so the
    // two setters below must still store their values without sending.
    midi::CloseMidiDevices(true, true);
    backend.clearSent();
    init.setSendToB(false);
    init.setGetFromB(true);
    EXPECT_TRUE(backend.sentMessages().empty()) << "nothing goes out while the output is closed";
    EXPECT_TRUE(init.GetFromB());
}

TEST_F(MidiInitTest, ErrorCodesBecomeTextsAndOnlyErrorsAreShown)
{
    // Codes 12 and -1 have no text of their own and both give the out-of-range text. The text for
    // 4 keeps its trailing space, and the comparison is exact.
    const std::pair<int, const char*> table[] = {
        {0, "No Error"},
        {4, "A MIDI Device you have selected is already allocated "},
        {7, "Can't initialise - MIDI device may be unplugged"},
        {11, "Invalid parameter passed"},
        {64, "Header Not prepared"},
        {68, "Port no longer connected"},
        {12, "Error Code Out Of Range"},
        {-1, "Error Code Out Of Range"},
    };
    for (const auto& [code, text] : table) {
        svc.clear();
        std::string got;
        init.Identify_Midi_Error(code, got);
        EXPECT_EQ(got, text);
        // Pausing for 2000 ms lets the timed clear run, so each non-zero code leaves two entries
        // in the status history: the error text and then the empty text.
        platform::PauseWithEvents(2000);
        // Code 0 still yields "No Error" as text but puts nothing on the status line.
        if (code == 0) {
            EXPECT_TRUE(svc.statusHistory().empty());
            continue;
        }
        ASSERT_GE(svc.statusHistory().size(), 2U);
        EXPECT_EQ(svc.statusHistory().front().text, std::string("Error : ") + text);
        EXPECT_EQ(svc.statusHistory().back().text, "");
        // The clear must come exactly 2000 ms after the error was shown, measured on the
        // recorder's clock.
        EXPECT_EQ(svc.statusHistory().back().atMs - svc.statusHistory().front().atMs, 2000);
    }
}

TEST_F(MidiInitTest, DeviceNamesAreCutAtTheFirstUnusualCharacter)
{
    // CleanDeviceName keeps the name up to the first character it does not accept. Letters,
    // digits, hyphen and space pass, while an apostrophe, an embedded NUL and a byte outside ASCII
    // each end the name.
    EXPECT_EQ(midi::clsMIDIInit::CleanDeviceName("UM-2 MIDI"), "UM-2 MIDI");
    EXPECT_EQ(midi::clsMIDIInit::CleanDeviceName("Bob's Interface"), "Bob");
    // The explicit length 9 keeps the NUL and the bytes after it in the string. Without it the
    // literal would stop at the NUL, and the cut would never be exercised.
    EXPECT_EQ(midi::clsMIDIInit::CleanDeviceName(std::string("Port\0junk", 9)), "Port");
    EXPECT_EQ(midi::clsMIDIInit::CleanDeviceName("Caf\xE9 MIDI"), "Caf");
}

TEST_F(MidiInitTest, EnumerationListsTheMapperFirstAndResolvesConfiguredNames)
{
    // The mapper flag is true here, so the output list gains the mapper entry in front of the
    // three real outputs.
    useLoopback({{"In A"}, {"In B"}}, {{"Out A"}, {"Out B"}, {"Out C"}}, true);
    init.setMidiOutDeviceName("Out A");
    init.setMidiInDeviceName("In B");
    EXPECT_EQ(enumerate(), EnumerateOutcome::Ok);
    EXPECT_TRUE(init.MidiMapperPresent());
    EXPECT_EQ(init.outputNames(), (std::vector<std::string>{"Loopback MIDI Mapper", "Out A", "Out B", "Out C"}));
    // The mapper counts as a device, giving 4 outputs, yet ids count only real devices. Out A is
    // therefore id 0 and In B id 1.
    EXPECT_EQ(init.NoMidiOutDevices(), 4);
    EXPECT_EQ(init.MIDIOutputDeviceID(), 0);
    EXPECT_EQ(init.MIDIInputDeviceID(), 1);
    EXPECT_TRUE(statusShown(" 2 MIDI input and  4 MIDI output devices located."));
    midi::DeviceChoiceLists lists;
    // In the dialog lists, entry 0 is "None", and on the output side the mapper takes entry 1.
    // Output id 0 lands at entry 2 (id + 2), while input id 1 also lands at entry 2 (id + 1, since
    // inputs have no mapper).
    init.FillDeviceLists(lists);
    EXPECT_EQ(lists.outputs[0], "None");
    EXPECT_EQ(lists.outputs[1], "Loopback MIDI Mapper");
    EXPECT_EQ(lists.outputSelected, 2) << "output id 0 stands at entry 2 behind the mapper";
    EXPECT_EQ(lists.inputSelected, 2);
    EXPECT_EQ(lists.OutputDeviceID, 0);
    // Entry 1 maps back to kDeviceIdMapper rather than to a device id.
    EXPECT_EQ(init.outputIdForEntry(1), midi::kDeviceIdMapper);
    // Asking for the dialog gives ShowDialog even though both names resolved.
    EXPECT_EQ(enumerate(true), EnumerateOutcome::ShowDialog);
}

TEST_F(MidiInitTest, MissingAndUnwantedDevices)
{
    struct Case {
        const char* in;
        const char* out;
        EnumerateOutcome outcome;
        const char* inAfter;
        const char* outAfter;
    };
    // A name not found becomes "Missing" and gives InputMissing or OutputMissing, and an empty
    // name counts as not found. "None" is kept as it is. When both names are missing, as in the
    // last case, InputMissing is the outcome reported.
    const Case cases[] = {
        {"Gone", "Out A", EnumerateOutcome::InputMissing, "Missing", "Out A"},
        {"In A", "", EnumerateOutcome::OutputMissing, "In A", "Missing"},
        {"None", "Out A", EnumerateOutcome::Ok, "None", "Out A"},
        {"None", "None", EnumerateOutcome::Ok, "None", "None"},
        {"Missing", "Gone", EnumerateOutcome::InputMissing, "Missing", "Missing"},
    };
    for (const auto& c : cases) {
        // The backend is rebuilt on every pass with an output literally named "None", while init's
        // names are overwritten just below. So no case depends on the one before it.
        useLoopback({{"In A"}}, {{"Out A"}, {"None"}});
        init.setMidiInDeviceName(c.in);
        init.setMidiOutDeviceName(c.out);
        EXPECT_EQ(enumerate(), c.outcome) << c.in << "/" << c.out;
        EXPECT_EQ(init.MidiInDeviceName(), c.inAfter);
        EXPECT_EQ(init.MidiOutDeviceName(), c.outAfter);
        // Whenever a name ends as None or Missing, its id must be none, even though an output
        // device really carries the name None.
        if (init.MidiOutDeviceName() == "None" || init.MidiOutDeviceName() == "Missing") {
            EXPECT_EQ(init.MIDIOutputDeviceID(), midi::kDeviceIdNone) << "a device named None is no match";
        }
        if (init.MidiInDeviceName() == "None" || init.MidiInDeviceName() == "Missing") {
            EXPECT_EQ(init.MIDIInputDeviceID(), midi::kDeviceIdNone);
        }
    }
}

TEST_F(MidiInitTest, ADeviceWhoseQueryFailsIsLeftOutAndEntriesStillMapToTheirIds)
{
    // The first output is flagged in the loopback list as a device whose query fails. It is left
    // out of the names, but the others keep their positions: Out B is id 1 and Out C id 2.
    useLoopback({}, {{"Broken", true}, {"Out B"}, {"Out C"}});
    init.setMidiInDeviceName("None");
    init.setMidiOutDeviceName("Out C");
    EXPECT_EQ(enumerate(), EnumerateOutcome::Ok);
    EXPECT_EQ(init.outputNames(), (std::vector<std::string>{"Out B", "Out C"}));
    EXPECT_EQ(init.NoMidiOutDevices(), 2);
    EXPECT_EQ(init.NoMidiInDevices(), 0);
    EXPECT_EQ(init.MIDIOutputDeviceID(), 2);
    midi::DeviceChoiceLists lists;
    init.FillDeviceLists(lists);
    // There are three entries: "None" plus the two listed outputs. The selected entry must show
    // Out C and map back to id 2, not 1.
    ASSERT_EQ(lists.outputs.size(), 3U);
    EXPECT_EQ(lists.outputs[static_cast<std::size_t>(lists.outputSelected)], "Out C");
    EXPECT_EQ(init.outputIdForEntry(lists.outputSelected), 2);
    EXPECT_EQ(init.outputIdForEntry(1), 1);
    EXPECT_EQ(init.outputIdForEntry(0), midi::kDeviceIdNone);
    // With no inputs at all, the input list holds only "None".
    EXPECT_EQ(lists.inputs, (std::vector<std::string>{"None"}));
}

TEST_F(MidiInitTest, ReenumerationForgetsDevicesThatHaveGone)
{
    useLoopback({{"In A"}, {"In B"}}, {{"Out A"}}, true);
    init.setMidiInDeviceName("In B");
    init.setMidiOutDeviceName("Out A");
    (void)enumerate();
    // Removing In B and the mapper before enumerating again gives InputMissing. The lists are
    // rebuilt from scratch, so neither In B nor the mapper entry survives.
    loop.setInputs({{"In A"}});
    loop.setMapperPresent(false);
    EXPECT_EQ(enumerate(), EnumerateOutcome::InputMissing);
    EXPECT_EQ(init.inputNames(), (std::vector<std::string>{"In A"}));
    EXPECT_FALSE(init.MidiMapperPresent());
    EXPECT_EQ(init.outputNames(), (std::vector<std::string>{"Out A"}));
}

TEST_F(MidiInitTest, FillingTheDialogWhenNoIdIsKnown)
{
    // Names configured but not resolved yet: select by name.
    useLoopback({{"Alpha In"}, {"Beta In"}}, {{"Alpha Out"}, {"Beta Out"}});
    (void)enumerate();  // names empty -> both Missing, ids none
    // The names are set after enumeration, so they have no ids yet, and FillDeviceLists has to
    // select by name. Beta In is the second input and so entry 2. Alpha Out is the first output
    // and so entry 1.
    init.setMidiInDeviceName("Beta In");
    init.setMidiOutDeviceName("Alpha Out");
    midi::DeviceChoiceLists lists;
    init.FillDeviceLists(lists);
    EXPECT_EQ(lists.inputSelected, 2);
    EXPECT_EQ(lists.outputSelected, 1);

    // A missing device: the first input and output of one interface are offered.
    useLoopback({{"Other"}, {"USB MIDI Interface In"}}, {{"Synth Out"}, {"USB MIDI Interface Out"}});
    init.setMidiInDeviceName("Gone");
    init.setMidiOutDeviceName("Gone too");
    (void)enumerate();
    // Both names are missing here. Each selection lands on the USB MIDI Interface port at entry 2,
    // not on the first device in the list.
    init.FillDeviceLists(lists);
    EXPECT_EQ(lists.inputSelected, 2);
    EXPECT_EQ(lists.outputSelected, 2);

    useLoopback({{"Aaa"}}, {{"Bbb"}});
    // Only the input name is set. The output keeps whatever the previous enumeration left, and
    // with Aaa and Bbb both selections fall back to entry 0, "None".
    init.setMidiInDeviceName("Gone");
    (void)enumerate();
    init.FillDeviceLists(lists);
    EXPECT_EQ(lists.inputSelected, 0);
    EXPECT_EQ(lists.outputSelected, 0);
}

TEST_F(MidiInitTest, NoDevicesAtAllMeansOffline)
{
    useLoopback({}, {});
    EXPECT_EQ(enumerate(), EnumerateOutcome::NoDevices);
    EXPECT_TRUE(statusShown("No MIDI Devices found - working off-line"));
    // A null backend gives the same NoDevices outcome as an empty one.
    init.setBackend(nullptr);
    EXPECT_EQ(enumerate(), EnumerateOutcome::NoDevices);
}

TEST_F(MidiInitTest, TheRealMidiSystemAbsentMeansOfflineWithoutNoise)
{
    // The test only runs without an ALSA sequencer, so that the real backend is sure to find no
    // devices.
    if (platform::RtMidiBackend::alsaSequencerPresent())
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    platform::RtMidiBackend alsa;
    init.setBackend(&alsa);
    init.setMidiInDeviceName("USB MIDI");
    init.setMidiOutDeviceName("USB MIDI");
    EXPECT_EQ(enumerate(), EnumerateOutcome::NoDevices);
    EXPECT_TRUE(statusShown("No MIDI Devices found - working off-line"));
    bool failed = false;
    init.OpenMidiDevices(failed);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(init.MidiInOpen);
    // Opening fails before any device opens, so the manager window is never loaded.
    EXPECT_FALSE(windows.managerLoaded());
    // alsa is a local that dies at the end of the test. Restoring the fixture backend keeps init
    // from holding a pointer to it.
    init.setBackend(&backend);
}

TEST_F(MidiInitTest, OpeningBothDevicesReportsAndEnablesTheCommands)
{
    ASSERT_TRUE(openBoth());
    EXPECT_TRUE(windows.managerLoaded());
    EXPECT_EQ(windows.shownMinimised, 1);
    EXPECT_TRUE(windows.inputCommands);
    EXPECT_TRUE(windows.outputCommands);
    EXPECT_TRUE(windows.buttons["Receive"]);
    EXPECT_TRUE(windows.buttons["Send"]);
    EXPECT_TRUE(backend.inputStarted());
    EXPECT_NE(init.MidiInputHandle(), 0);
    EXPECT_NE(midi::InputHandle(), 0);
    EXPECT_EQ(midi::GetPendingRequest(), -1);
    runStatusTimes();
    // The input is the simulator's "Out" port and the output its "In" port. The status appears
    // only once runStatusTimes has run the timed updates.
    EXPECT_TRUE(statusShown("Input: DX7 Simulator Out    Output: DX7 Simulator In  Opened OK"));
    EXPECT_TRUE(monitorHas("DX7 Simulator Out opened for input."));
    EXPECT_TRUE(monitorHas("DX7 Simulator In opened for output."));
    EXPECT_EQ(midi::NoteNames()[60], "C3");
}

TEST_F(MidiInitTest, OpeningWithBothNamesNoneOpensNothing)
{
    init.setMidiInDeviceName("None");
    init.setMidiOutDeviceName("None");
    init.setSkipMIDIInOpen(true);
    bool failed = true;
    // With both names None nothing is opened, failed is cleared, and the manager window is never
    // loaded.
    init.OpenMidiDevices(failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(windows.loads, 0);
    EXPECT_EQ(windows.shownMinimised, 0);
    // The skip flag only lasts for one open: OpenMidiDevices resets it.
    EXPECT_FALSE(init.SkipMIDIInOpen());
}

TEST_F(MidiInitTest, SkippedInitialisationIsReported)
{
    init.setSkipMIDIInit(true);
    ASSERT_TRUE(openBoth());
    runStatusTimes();
    EXPECT_TRUE(statusShown("Initialisation skipped"));
}

// With the input None, only the output opens. The manager window is still loaded, and the status
// names the output alone.
TEST_F(MidiInitTest, OnlyTheOutputOpensWhenTheInputIsNone)
{
    init.setMidiInDeviceName("None");
    init.setMidiOutDeviceName("DX7 Simulator In");
    EnumerateOutcome outcome{};
    init.EnumerateMidiDevices(false, outcome);
    bool failed = true;
    init.OpenMidiDevices(failed);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(windows.managerLoaded());
    EXPECT_FALSE(backend.inputIsOpen());
    runStatusTimes();
    EXPECT_TRUE(statusShown("Output: DX7 Simulator In  Opened OK"));
}

TEST_F(MidiInitTest, AFailedOpenShowsTheErrorAndLeavesNothingHalfOpen)
{
    // The input cannot be opened at all.
    backend.setInputs({{"DX7 Simulator Out", false, MidiResult::Allocated}});
    bool failed = false;
    init.setMidiInDeviceName("DX7 Simulator Out");
    init.setMidiOutDeviceName("DX7 Simulator In");
    EnumerateOutcome outcome{};
    // Enumerating again is needed so that init sees the replaced input list.
    init.EnumerateMidiDevices(false, outcome);
    init.OpenMidiDevices(failed);
    EXPECT_TRUE(failed);
    runStatusTimes();
    EXPECT_TRUE(statusShown("Error : A MIDI Device you have selected is already allocated "));
    EXPECT_FALSE(windows.managerLoaded());
    EXPECT_FALSE(init.MidiInOpen);
    EXPECT_FALSE(backend.outputIsOpen()) << "the output is not tried after the input failed";

    // The input opens but cannot be started: it is closed again.
    backend.setInputs({{"DX7 Simulator Out"}});
    // This time the input opens but will not start. It is closed again, and its handle returns to
    // 0.
    backend.setStartResult(MidiResult::NotEnabled);
    init.EnumerateMidiDevices(false, outcome);
    init.OpenMidiDevices(failed);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(backend.inputIsOpen());
    EXPECT_FALSE(init.MidiInOpen);
    EXPECT_EQ(init.MidiInputHandle(), 0);
    runStatusTimes();
    EXPECT_TRUE(statusShown("Error : Driver failed enable"));
}

TEST_F(MidiInitTest, AnOutputFailureKeepsTheOpenInputAndItsManagerWindow)
{
    // The output fails with NoMemory, which is shown with the code 7 text from the error table.
    backend.setOutputs({{"DX7 Simulator In", false, MidiResult::NoMemory}});
    bool failed = false;
    init.setMidiInDeviceName("DX7 Simulator Out");
    init.setMidiOutDeviceName("DX7 Simulator In");
    EnumerateOutcome outcome{};
    init.EnumerateMidiDevices(false, outcome);
    init.OpenMidiDevices(failed);
    EXPECT_TRUE(failed);
    runStatusTimes();
    EXPECT_TRUE(statusShown("Error : Can't initialise - MIDI device may be unplugged"));
    EXPECT_TRUE(init.MidiInOpen);
    EXPECT_FALSE(init.MidiOutOpen);
    // The input opened before the failure stays open, so its manager window stays loaded.
    EXPECT_TRUE(windows.managerLoaded()) << "the open input still needs its sink";
}

TEST_F(MidiInitTest, WithoutABackendOpeningFailsWithNoDriver)
{
    // With no backend, opening fails without any enumeration and shows the no-driver text.
    init.setBackend(nullptr);
    init.setMidiInDeviceName("Anything");
    init.setMidiOutDeviceName("None");
    bool failed = false;
    init.OpenMidiDevices(failed);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(statusShown("Error : No device driver present"));
}

TEST_F(MidiInitTest, ReopeningAnOpenInputClosesItFirstAndKeepsItsId)
{
    ASSERT_TRUE(openBoth());
    const auto firstHandle = init.MidiInputHandle();
    // Skipping the output means only the input is reopened. It is closed first and opened again
    // with a new handle but the same id 0, while the output is left as it was.
    init.setSkipMIDIOutOpen(true);
    bool failed = true;
    init.OpenMidiDevices(failed);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(init.MidiInOpen);
    EXPECT_EQ(init.MIDIInputDeviceID(), 0);
    EXPECT_NE(init.MidiInputHandle(), firstHandle);
    EXPECT_TRUE(init.MidiOutOpen) << "the skipped output stays open";
    EXPECT_FALSE(init.SkipMIDIOutOpen());
}

TEST_F(MidiInitTest, ClosingOneDeviceKeepsTheManagerClosingTheLastUnloadsIt)
{
    ASSERT_TRUE(openBoth());
    svc.clear();
    // Closing only the input resets its id to none and disables its commands and the Receive
    // button. The manager window stays because the output is still open.
    midi::CloseMidiDevices(true, false);
    EXPECT_FALSE(init.MidiInOpen);
    EXPECT_TRUE(init.MidiOutOpen);
    EXPECT_EQ(init.MIDIInputDeviceID(), midi::kDeviceIdNone);
    EXPECT_FALSE(windows.inputCommands);
    EXPECT_FALSE(windows.buttons["Receive"]);
    EXPECT_TRUE(windows.managerLoaded());
    EXPECT_TRUE(monitorHas("DX7 Simulator Out input closed"));
    runStatusTimes();
    EXPECT_TRUE(statusShown("MIDI input stopped"));
    EXPECT_TRUE(statusShown("Input: DX7 Simulator Out  Closed OK"));
    EXPECT_FALSE(backend.inputIsOpen());

    // With closing set, closing the last device unloads the manager and resets the backend once,
    // but reports no "Closed OK" status.
    windows.closing = true;
    svc.clear();
    midi::CloseMidiDevices(true, true);
    EXPECT_FALSE(init.MidiOutOpen);
    EXPECT_FALSE(windows.managerLoaded());
    EXPECT_EQ(backend.resetCount(), 1);
    runStatusTimes();
    EXPECT_FALSE(statusShown("Output: DX7 Simulator In  Closed OK")) << "nothing is reported while closing";
}

TEST_F(MidiInitTest, StartTimeReadsTheClockUntilTheInputStarts)
{
    // Before the input starts, the start time follows the clock. Once openBoth has started the
    // input, the value is fixed. Exact comparison works because the milliseconds are whole numbers
    // converted to double.
    EXPECT_EQ(init.MIDIInStartTime(), static_cast<double>(svc.nowMs()));
    svc.advance(10);
    EXPECT_EQ(init.MIDIInStartTime(), static_cast<double>(svc.nowMs()));
    ASSERT_TRUE(openBoth());
    const double started = init.MIDIInStartTime();
    svc.advance(1000);
    EXPECT_EQ(init.MIDIInStartTime(), started);
}
