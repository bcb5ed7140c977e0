// Brevane - tests of the MIDI Manager's bank banks: storing, appending, sending to a
// simulated DX7, saving, loading and editing.
#include "SlotsFixture.h"

#include "banklib/InitVoice.h"
#include "banklib/clsVoiceData.h"
#include "banklib/clsVoiceNames.h"
#include "banklib/testing/FakeAppState.h"
#include "midi/MidiManagerSlots.h"
#include "platform/FileIO.h"
#include "platform/midi/OutputLane.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <random>

using namespace miditest;
namespace SlotField = midi::SlotField;
using platform::MsgAnswer;
using platform::SimulatedDX7;

namespace {

// Each test gets a SlotsFixture with the slot grid, scripted message and file-dialog services, a
// backend with a simulated synthesizer and the application state; this class adds an editor that
// records its calls and helpers that reach the grid by slot number.
class SlotsTest : public SlotsFixture {
protected:
    void SetUp() override
    {
        SlotsFixture::SetUp();
        // The editor hook records each message it is handed and whether it came as voice data,
        // then returns editorAnswer, so a test sets editorAnswer before calling EditSysex and
        // reads edited afterwards.
        banks.setEditor([this](const std::string& message, bool voiceData) -> std::optional<std::string> {
            edited.push_back(message);
            editedAsVoiceData = voiceData;
            return editorAnswer;
        });
    }

    // Reading a field moves the grid's cursor to that slot and leaves it there, so a test that
    // then adds, sends or saves must select its slot again; the text is trimmed so numbers compare
    // without padding.
    std::string at(int slot, int field)
    {
        banks.MidiSysex.setAbsolutePosition(slot);
        return platform::Trim(banks.MidiSysex.text(field));
    }
    // Not trimmed, since voice data may begin or end with blanks; like at(), it leaves the cursor
    // on the slot.
    std::string dataOf(int slot)
    {
        banks.MidiSysex.setAbsolutePosition(slot);
        return banks.MidiSysex.text(SlotField::Data);
    }
    void select(int slot) { banks.MidiSysex.setAbsolutePosition(slot); }
    // AddSysex takes the type by reference and may rewrite it (see the first storing test), so add
    // works on a local copy and drops both the new type and the result.
    void add(const std::string& data, std::int32_t type, const std::string& name = "")
    {
        std::int32_t t = type;
        (void)banks.AddSysex(data, static_cast<std::int32_t>(data.size()), t, name);
    }
    // n unpacked voices, voice i named "Voice<i>".
    static std::string unpackedVoices(std::size_t n)
    {
        // Each voice is a copy of InitVoice whose bytes 145 to 154 are replaced by the name padded
        // to ten characters; for i = 0 that is "Voice1" plus four blanks, and two voices make 310
        // bytes.
        std::string out;
        for (std::size_t i = 0; i < n; ++i) {
            const auto init = banklib::InitVoice();
            std::string v(init.begin(), init.end());
            std::string name = "Voice" + std::to_string(i + 1);
            name.resize(10, ' ');
            v.replace(145, 10, name);
            out += v;
        }
        return out;
    }
    void writeFile(const std::string& path, const std::string& bytes)
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the code under test reads it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string readFile(const std::string& path)
    {
        // The bytes are copied into a string so they compare directly with the strings the tests
        // build.
        const auto r = platform::readWholeFile(path);
        return std::string(r.bytes.begin(), r.bytes.end());
    }

    // Every message the editor was opened with, in call order.
    std::vector<std::string> edited;
    // Holds only the flag of the latest editor call.
    bool editedAsVoiceData = false;
    // Empty until a test sets it.
    std::optional<std::string> editorAnswer;
};

}  // namespace

// ---- storing

TEST_F(SlotsTest, TheGridStartsWithAHundredFreeSlots)
{
    // The grid holds kSysexSlotCount rows from the start, numbered 1 to 100, used or not; a free
    // slot shows a dashed name, length 0, "No" and type "NA".
    EXPECT_EQ(banks.MidiSysex.recordCount(), midi::kSysexSlotCount);
    EXPECT_EQ(at(1, SlotField::No), "1");
    EXPECT_EQ(at(100, SlotField::No), "100");
    EXPECT_EQ(at(57, SlotField::Name), "-----------");
    EXPECT_EQ(at(57, SlotField::Length), "0");
    EXPECT_EQ(at(57, SlotField::Used), "No");
    EXPECT_EQ(at(57, SlotField::FileType), "NA");
    EXPECT_EQ(banks.UsedBankCount(), 0);
    // Slots count from 1, so with nothing stored the first free slot is 1 and the used count is 0.
    EXPECT_EQ(banks.firstFreeSlot(), 1);
}

TEST_F(SlotsTest, AnIncomingBankFillsTheCurrentFreeSlotAndTheNextSlotBecomesCurrent)
{
    // An unsolicited bulk dump is only stored once ProcessMidiInput drains the input.
    backend.sendUnsolicitedBank();
    midi::ProcessMidiInput();
    EXPECT_EQ(at(1, SlotField::Length), "4096");
    EXPECT_EQ(at(1, SlotField::FileType), "2");
    EXPECT_EQ(at(1, SlotField::Name), "New Data");
    EXPECT_EQ(at(1, SlotField::Used), "Yes");
    // The slot keeps the 4096 bytes after the dump's 6-byte header; no question is asked because
    // slot 1 was free.
    EXPECT_EQ(dataOf(1), str(backend.dx7().bulkDump()).substr(6, 4096)) << "stored without its wrapper";
    // A wrapped single voice is stored as bare unpacked data, and goes to slot 2.
    select(2);
    // Passed as type 1 with 155 bytes of one voice, the store reports back type 0, the type these
    // tests use for unpacked voices.
    std::int32_t type = 1;
    (void)banks.AddSysex(unpackedVoices(1), 155, type, "Lead");
    EXPECT_EQ(type, 0) << "the caller learns the stored type";
    EXPECT_EQ(at(2, SlotField::Name), "Lead");
    EXPECT_EQ(at(2, SlotField::FileType), "0");
    EXPECT_EQ(banks.MidiSysex.absolutePosition(), 2);
    EXPECT_EQ(banks.UsedBankCount(), 2);
}

TEST_F(SlotsTest, AUsedSlotAsksWhetherToAppendOverwriteOrUseANewBank)
{
    // Slot 1 holds two voices (310 bytes) and slot 2 one, so the first free slot is 3.
    add(unpackedVoices(2), 0, "Two");
    add(unpackedVoices(1), 0, "One");  // slot 2
    select(1);
    struct Case {
        const char* what;
        std::vector<MsgAnswer> answers;
        std::size_t slot1Length;
        int usedAfter;
    };
    // Each case starts with slot 1 selected and holding two voices.
    const Case cases[] = {
        {"Cancel stores nothing", {MsgAnswer::Cancel}, 310, 2},
        {"Yes appends", {MsgAnswer::Yes}, 465, 2},
        {"No, then Yes overwrites", {MsgAnswer::No, MsgAnswer::Yes}, 155, 2},
        {"No, No, Yes puts it in the first free slot", {MsgAnswer::No, MsgAnswer::No, MsgAnswer::Yes}, 310, 3},
        {"No, No, No stores nothing", {MsgAnswer::No, MsgAnswer::No, MsgAnswer::No}, 310, 2},
    };
    // Each case restores slot 1 to two voices, frees slot 3, queues its answers and stores one
    // more voice with slot 1 current. Traced: Yes appends 155 bytes for 465; No then Yes
    // overwrites with 155; No, No, Yes leaves 310 and fills slot 3, so the count is 3; Cancel or
    // three No answers leave 310 and 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        banks.MidiSysex.setAbsolutePosition(1);
        banks.MidiSysex.setValue(SlotField::Data, unpackedVoices(2));
        // Length is set with Data so both fields agree, as the checks below read both.
        banks.MidiSysex.setValue(SlotField::Length, std::string("310"));
        select(3);
        (void)banks.DeleteSysex();
        select(1);
        // Clears whatever the previous case left in the scripted service.
        svc.clear();
        for (MsgAnswer a : c.answers)
            svc.answer(a);
        add(unpackedVoices(1), 0);
        EXPECT_EQ(dataOf(1).size(), c.slot1Length);
        EXPECT_EQ(at(1, SlotField::Length), std::to_string(c.slot1Length));
        EXPECT_EQ(banks.UsedBankCount(), c.usedAfter);
        ASSERT_FALSE(svc.messagesShown().empty());
        EXPECT_EQ(svc.messagesShown()[0].text, "Do you want to append the new data to Bank 1");
        EXPECT_EQ(svc.messagesShown()[0].style, 35);
        EXPECT_EQ(svc.messagesShown()[0].title, "Incoming Sysex Received");
        EXPECT_EQ(svc.unexpectedMessages(), 0);
    }
    // The last case answered No three times, so slot 3 is free again.
    EXPECT_EQ(at(3, SlotField::Used), "No");
}

TEST_F(SlotsTest, AppendingPackedToUnpackedConvertsAfterTheFormatQuestion)
{
    // 32 unpacked voices are 4960 bytes (32 × 155); the packed bank taken from the dump is 4096.
    add(unpackedVoices(32), 0, "Unpacked");
    select(1);
    banklib::clsVoiceData codec;
    const std::string bank = str(backend.dx7().bulkDump()).substr(6, 4096);
    // Answers are taken in order: the append question first, then the format question, which comes
    // up only because the formats differ.
    svc.answer(MsgAnswer::Yes);  // append
    svc.answer(MsgAnswer::Yes);  // change the format
    add(bank, 3);
    ASSERT_EQ(svc.messagesShown().size(), 2U);
    EXPECT_EQ(svc.messagesShown()[1].text,
              "The new data does not have the same format as that in Bank 1.\r\n\r\nWould you like to change "
              "the format of the new data to match Bank 1?");
    EXPECT_EQ(svc.messagesShown()[1].style, 51);
    // Converted, the packed bank adds another 4960 bytes, so the slot holds 9920, and the voice at
    // offset 4960 is the first 128 packed bytes unpacked by the same codec.
    ASSERT_EQ(dataOf(1).size(), 4960U * 2);
    EXPECT_EQ(dataOf(1).substr(4960, 155), codec.Unpack(bank.substr(0, 128)));
    // The slot keeps type 0, the type of the bank appended to.
    EXPECT_EQ(at(1, SlotField::FileType), "0");

    // Declining the conversion stores nothing.
    select(1);
    svc.clear();
    // Yes to append, No to the format change: nothing is stored and the size stays 9920.
    svc.answer(MsgAnswer::Yes);
    svc.answer(MsgAnswer::No);
    add(bank, 2);
    EXPECT_EQ(dataOf(1).size(), 4960U * 2);
}

TEST_F(SlotsTest, DataThatIsNotVoiceDataIsNeverAppended)
{
    // A framed message of another kind, 28 bytes, stored with type -3.
    const std::string setup = "\xF0\x43\x00\x7E\x01\x28" + std::string(20, 'A') + "\x11\xF7";
    add(setup, -3, "Setup");
    select(1);
    // Slot 1's type is not voice data, so the only question is whether to overwrite; one Yes
    // replaces the 28 bytes with a 155-byte voice of type 0.
    svc.answer(MsgAnswer::Yes);  // overwrite: the append question is not asked
    add(unpackedVoices(1), 0);
    ASSERT_EQ(svc.messagesShown().size(), 1U);
    EXPECT_EQ(svc.messagesShown()[0].text, "Do you want to overwrite data in Bank 1");
    EXPECT_EQ(dataOf(1).size(), 155U);
    EXPECT_EQ(at(1, SlotField::FileType), "0");
}

TEST_F(SlotsTest, TheCountFollowsTheUsedSlotsAndANewBankTakesTheFirstFreeSlot)
{
    // Each add leaves the next slot current, so the three voices land in slots 1 to 3.
    for (int i = 0; i < 3; ++i)
        add(unpackedVoices(1), 0, "V" + std::to_string(i));
    // The second delete finds slot 2 already free and must not lower the count again, so 2
    // remains.
    select(2);
    (void)banks.DeleteSysex();
    (void)banks.DeleteSysex();  // a free slot: the count stays right
    EXPECT_EQ(banks.UsedBankCount(), 2);
    // Slot 3 is used, so storing there runs through all three questions.
    select(3);
    svc.answer(MsgAnswer::No);  // no append
    svc.answer(MsgAnswer::No);  // no overwrite
    svc.answer(MsgAnswer::Yes); // a new bank
    add(unpackedVoices(1), 0, "New");
    EXPECT_EQ(at(2, SlotField::Name), "New") << "the first free slot, not the slot at the used count";
    EXPECT_EQ(at(3, SlotField::Name), "V2");
    EXPECT_EQ(banks.UsedBankCount(), 3);
}

TEST_F(SlotsTest, WithEverySlotUsedTheUserIsToldAndNothingIsLost)
{
    // Each slot is selected before its store, so all 100 go in without a question.
    for (int i = 0; i < midi::kSysexSlotCount; ++i) {
        select(i + 1);
        add(unpackedVoices(1), 0, "V" + std::to_string(i + 1));
    }
    EXPECT_EQ(banks.UsedBankCount(), 100);
    select(50);
    svc.clear();
    svc.answer(MsgAnswer::No);
    svc.answer(MsgAnswer::No);
    svc.answer(MsgAnswer::Yes);
    add(unpackedVoices(2), 0, "Extra");
    // Four boxes: the append, overwrite and new-bank questions, then the notice that no slot is
    // free; slot 50 keeps its voice.
    ASSERT_EQ(svc.messagesShown().size(), 4U);
    EXPECT_EQ(svc.messagesShown()[3].title, "No Free Bank");
    EXPECT_EQ(at(50, SlotField::Name), "V50");
    svc.clear();
    // StoreInFreeSlot returns the slot number it stored in, here 0 since none is free, and shows
    // the same notice.
    EXPECT_EQ(banks.StoreInFreeSlot(unpackedVoices(1), 1, "Kept"), 0);
    ASSERT_EQ(svc.messagesShown().size(), 1U);
    EXPECT_EQ(svc.messagesShown()[0].title, "No Free Bank");
}

TEST_F(SlotsTest, StoreInFreeSlotAsksNothingAndKeepsTheCurrentSlot)
{
    add(unpackedVoices(1), 0, "First");
    select(1);
    // Type 3 goes in and the slot records type 2, as for the incoming bank; the return is 2
    // because slot 1 is used.
    EXPECT_EQ(windows.managerData().StoreInFreeSlot(str(backend.dx7().bulkDump()).substr(6, 4096), 3, "Kept"), 2);
    EXPECT_TRUE(svc.messagesShown().empty());
    // Unlike a store through AddSysex, the cursor stays on slot 1.
    EXPECT_EQ(banks.MidiSysex.absolutePosition(), 1);
    EXPECT_EQ(at(2, SlotField::Name), "Kept");
    EXPECT_EQ(at(2, SlotField::FileType), "2");
}

TEST_F(SlotsTest, LongNamesAreCutToTheFieldWidth)
{
    // A 120-character name is cut to kSlotNameWidth rather than refused.
    add(unpackedVoices(1), 0, std::string(120, 'n'));
    EXPECT_EQ(at(1, SlotField::Name).size(), midi::kSlotNameWidth);
}

// ---- sending

TEST_F(SlotsTest, VoiceDataGoesOutAsDumpsTheSynthesizerAccepts)
{
    using Kind = SimulatedDX7::Received::Kind;
    struct Case {
        const char* what;
        std::string data;
        std::int32_t type;
        std::vector<MsgAnswer> answers;
        Kind kind;
        std::size_t bytes;
        const char* question;  // "" when none is asked
    };
    // Each of the 27 voices is packed on its own; substr(0, 128) below takes the first, so a
    // packed voice here is 128 bytes.
    banklib::clsVoiceData codec;
    std::string packed27;
    const std::string unpacked27 = unpackedVoices(27);
    for (int i = 0; i < 27; ++i)
        packed27 += codec.Pack(unpacked27.substr(static_cast<std::size_t>(i) * 155, 155));
    const Case cases[] = {
        {"32 unpacked voices", unpackedVoices(32), 0, {}, Kind::Bank, 4104, ""},
        {"one unpacked voice", unpackedVoices(1), 0, {}, Kind::Voice, 163, ""},
        {"one packed voice", packed27.substr(0, 128), 2, {}, Kind::Voice, 163, ""},
        {"27 unpacked voices", unpacked27, 0, {MsgAnswer::Yes}, Kind::Bank, 4104,
         "Bank 1 holds 27 voices. Sent as a bank of 32 voices it replaces voices 28 to 32 of your synth with "
         "INIT VOICE.\r\nDo you want to send it ?"},
        {"27 packed voices", packed27, 2, {MsgAnswer::Yes}, Kind::Bank, 4104, "Bank 1 holds 27 voices."},
        {"two unpacked voices (310 bytes)", unpackedVoices(2), 0, {MsgAnswer::Yes}, Kind::Bank, 4104,
         "Bank 1 holds 2 voices."},
        {"31 voices", unpackedVoices(31), 0, {MsgAnswer::Yes}, Kind::Bank, 4104, "replaces voice 32 of"},
    };
    // Each case frees slot 1, stores its data there and sends it, then checks that exactly one
    // dump of the expected kind with a good checksum arrived. A single-voice dump is 163 bytes
    // (155 plus 8 of framing) and a bank dump 4104 (4096 plus 8); 2, 27 and 31 voices go out as a
    // whole bank after the "Bank Not Full" question.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(1);
        (void)banks.DeleteSysex();
        add(c.data, c.type, "Send");
        select(1);
        svc.clear();
        for (MsgAnswer a : c.answers)
            svc.answer(a);
        const std::size_t before = backend.dx7().received().size();
        (void)banks.SendSysex();
        ASSERT_EQ(backend.dx7().received().size(), before + 1);
        const auto& got = backend.dx7().received().back();
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_TRUE(got.checksumOk);
        EXPECT_EQ(got.bytes.size(), c.bytes);
        EXPECT_EQ(svc.unexpectedMessages(), 0);
        // An empty question string means no box may appear; otherwise exactly one, whose text
        // contains the expected part.
        if (*c.question) {
            ASSERT_EQ(svc.messagesShown().size(), 1U);
            EXPECT_NE(svc.messagesShown()[0].text.find(c.question), std::string::npos)
                << svc.messagesShown()[0].text;
            EXPECT_EQ(svc.messagesShown()[0].title, "Bank Not Full");
        } else {
            EXPECT_TRUE(svc.messagesShown().empty());
        }
    }
    // The short bank's missing voices arrive as INIT VOICE; its own voices by name.
    EXPECT_EQ(backend.dx7().voiceName(0), "Voice1    ");
    EXPECT_EQ(backend.dx7().voiceName(30), "Voice31   ");
    EXPECT_EQ(backend.dx7().voiceName(31), "INIT VOICE");
}

TEST_F(SlotsTest, DecliningAShortBankSendsNothing)
{
    // Five voices fill no dump, so the short-bank question is asked; No leaves the synthesizer
    // with nothing received.
    add(unpackedVoices(5), 0);
    select(1);
    svc.answer(MsgAnswer::No);
    (void)banks.SendSysex();
    EXPECT_TRUE(backend.dx7().received().empty());
}

TEST_F(SlotsTest, VoiceDataThatFitsNoDumpIsOfferedToBeSavedOrRefusedWithAWord)
{
    struct Case {
        const char* what;
        std::string data;
        std::int32_t type;
        const char* title;
        int style;
    };
    const Case cases[] = {
        {"33 voices", unpackedVoices(33), 0, "Buffer too Large", 51},
        {"4200 unpacked bytes", unpackedVoices(28).substr(0, 4200), 0, "Buffer too Large", 51},
        {"4200 packed bytes", std::string(4200, '\x11'), 2, "Buffer too Large", 51},
        {"300 unpacked bytes", unpackedVoices(2).substr(0, 300), 0, "Unknown Dump Size", 48},
    };
    // Each case answers No to its single box. 33 voices are 5115 bytes and 4200 packed bytes
    // exceed 4096, titled "Buffer too Large"; 300 unpacked bytes are no whole number of 155-byte
    // voices and get "Unknown Dump Size".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(1);
        (void)banks.DeleteSysex();
        add(c.data, c.type, "Odd");
        select(1);
        svc.clear();
        svc.answer(MsgAnswer::No);
        (void)banks.SendSysex();
        ASSERT_EQ(svc.messagesShown().size(), 1U) << "one question or one word, never silence";
        EXPECT_EQ(svc.messagesShown()[0].title, c.title);
        EXPECT_EQ(svc.messagesShown()[0].style, c.style);
        EXPECT_TRUE(backend.sentMessages().empty());
    }
    // messagesShown is cleared in each case, so this is the text told for the 300-byte case.
    EXPECT_EQ(svc.messagesShown()[0].text, "The data in Bank 1 holds no whole MIDI message, so nothing can be sent.");
}

TEST_F(SlotsTest, OtherDataGoesOutByteForByteAfterTheQuestion)
{
    // Two System Exclusive messages of another kind, kept exactly as received.
    const std::string raw = std::string("\xF0\x43\x00\x7E\x00\x02\x01\x02\x7D\xF7", 10) +
                            std::string("\xF0\x41\x10\x42\x12\xF7", 6);
    // Stored as type -3, so it is sent as stored rather than as a voice dump.
    add(raw, -3, "Other");
    select(1);
    // Cancel at the question sends nothing.
    svc.answer(MsgAnswer::Cancel);
    (void)banks.SendSysex();
    EXPECT_TRUE(backend.sentMessages().empty());
    svc.clear();
    // Drains pending input and empties the monitor, so the rows checked below come from the next
    // send alone.
    midi::ProcessMidiInput();
    log().MidiMessage.clear();
    // Ok answers "Proceed anyway ?"; the two messages then go out one by one and unchanged, 10
    // bytes then 6.
    svc.answer(MsgAnswer::Ok);
    (void)banks.SendSysex();
    ASSERT_EQ(svc.messagesShown().size(), 1U);
    EXPECT_EQ(svc.messagesShown()[0].text, "Your sysex may not be recognised by your synth. Proceed anyway ?");
    EXPECT_EQ(svc.messagesShown()[0].title, "Unknown Dump Size");
    ASSERT_EQ(backend.sentMessages().size(), 2U);
    EXPECT_EQ(str(backend.sentMessages()[0]) + str(backend.sentMessages()[1]), raw);
    // Every message sent is a monitor row, and the status bar follows the send, as for any
    // Manager send.
    midi::ProcessMidiInput();
    // Monitor rows list the bytes in decimal, 0xF0 as 240, followed by one completion row for each
    // message.
    EXPECT_EQ(monitorMessages(), (std::vector<std::string>{"Long Sysex sent: 240 67 0 126 0 2 1 2 125 247",
                                                           "Long Sysex sent: 240 65 16 66 18 247",
                                                           "Midi output completed OK", "Midi output completed OK"}));
    EXPECT_EQ(statusTexts(), (std::vector<std::string>{"Please wait - sending Bank 1 to MIDI", "Bank 1 sent to MIDI"}));

    // What did not go is told once all is over, with why.
    struct Row {
        const char* what;
        bool queueFull;      // the output's queue holds all it may
        int refusedAfter;    // the device refuses the message after this many, when its turn comes
        const char* told;
    };
    const Row rows[] = {
        {"the output's queue full", true, -1,
         "Bank 1: 16 of its 16 bytes could not be sent: the MIDI output's queue is full - wait until what is queued "
         "has gone out, then send again."},
        {"the second message refused when its turn comes", false, 1,
         "Bank 1: 6 of its 16 bytes could not be sent: the device refused them."},
    };
    // Each row paces the output so the slot's 16 bytes cannot leave at once, makes the send fail
    // one way, and waits for the notice after the question.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        backend.setPacedRate(3125);
        if (row.queueFull) {
            // A framed message of kMaxQueuedBytes - 2 bytes, 0xF0 first and 0xF7 last, is queued
            // first, so none of the slot's 16 bytes fit.
            Bytes big(platform::OutputLane::kMaxQueuedBytes - 2, 0x01);
            big.front() = 0xF0;
            big.back() = 0xF7;
            ASSERT_EQ(backend.sendMessage(big), platform::MidiResult::NoError);
        } else {
            // The second message, 6 bytes, is refused when its turn comes, so the notice counts 6
            // of 16.
            backend.failSends(1, platform::MidiResult::Error, row.refusedAfter);
        }
        svc.clear();
        log().MidiMessage.clear();
        svc.answer(MsgAnswer::Ok);
        (void)banks.SendSysex();
        // Polls at most 100 times, 10 ms apart, until the second box appears.
        for (int i = 0; i < 100 && svc.messagesShown().size() < 2; ++i) {
            platform::PauseWithEvents(10);
            midi::ProcessMidiInput();
        }
        ASSERT_EQ(svc.messagesShown().size(), 2U);
        EXPECT_EQ(svc.messagesShown()[1].text, row.told);
        // A failed send does not end with the sent status text.
        EXPECT_FALSE(statusShown("Bank 1 sent to MIDI"));
        if (!row.queueFull) {
            EXPECT_TRUE(monitorHas("Long Sysex not sent completely: 240 65 16 66 18 247 - the device refused it"));
        }
        // Cancelling what is queued and turning pacing off keep the next row from inheriting this
        // row's queue.
        backend.cancelAllOutput();
        backend.setPacedRate(0);
    }
    {
        // Three sends of the slot still queued when the exit ends what is left: the exit
        // shows no box for any, the monitor says what did not go.
        SCOPED_TRACE("cut by the program's end");
        // Pacing keeps all three sends queued; ending output with closing set makes each send
        // report to the monitor instead of a box.
        backend.setPacedRate(3125);
        backend.clearSent();
        svc.clear();
        for (int i = 0; i < 3; ++i) {
            svc.answer(MsgAnswer::Ok);
            (void)banks.SendSysex();
        }
        windows.closing = true;
        backend.cancelAllOutput();
        platform::PauseWithEvents(50);
        midi::ProcessMidiInput();
        // Only the three Ok questions are boxes.
        EXPECT_EQ(svc.messagesShown().size(), 3U) << "the questions only: " << svc.messagesShown().back().text;
        const auto all = monitorMessages();
        EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                [](const std::string& m) {
                                    // rfind from position 0 tests for the prefix.
                                    return m.rfind("Bank 1: ", 0) == 0 &&
                                           m.ends_with("bytes could not be sent: the MIDI output was closed.");
                                }),
                  3);
        windows.closing = false;
        backend.setPacedRate(0);
    }
}

TEST_F(SlotsTest, AnEmptySlotHasNothingToSend)
{
    // Slot 4 holds nothing in this test.
    select(4);
    (void)banks.SendSysex();
    ASSERT_EQ(svc.messagesShown().size(), 1U);
    EXPECT_EQ(svc.messagesShown()[0].text, "No data to send - select or load a bank with data");
    EXPECT_EQ(svc.messagesShown()[0].title, "No Data in Bank");
    EXPECT_EQ(svc.messagesShown()[0].style, 48);
}

TEST_F(SlotsTest, ReceiveStoresTheSynthesizersBankWithoutItsWrapper)
{
    (void)banks.ReceiveSysex();
    // ReceiveSysex only requests the dump; the wait lets the request finish before the slot is
    // read.
    midi::testing::WaitForRequestEnd();
    EXPECT_EQ(at(1, SlotField::Length), "4096");
    EXPECT_EQ(at(1, SlotField::FileType), "2");
    // As with an unsolicited dump, only the 4096 data bytes are kept.
    EXPECT_EQ(dataOf(1), str(backend.dx7().bulkDump()).substr(6, 4096));
}

// ---- files

TEST_F(SlotsTest, SavingProposesTheSlotNameAndWritesCompleteDumps)
{
    // The bank's data without its 6-byte header.
    const std::string bank = str(backend.dx7().bulkDump()).substr(6, 4096);
    add(bank, 2, "Bank A");
    // The slash in the name tests the proposed file name below.
    add(unpackedVoices(2), 0, "Two/Voices");
    select(1);
    const std::string target = app.dataDirectory + "Bank A.dat";
    svc.answerFile(target);
    std::string path;
    // SaveSysex puts the chosen path in path and returns false when it wrote the file; true,
    // further on, means nothing was written.
    EXPECT_FALSE(banks.SaveSysex(path));
    EXPECT_EQ(path, target);
    ASSERT_EQ(svc.fileDialogsShown().size(), 1U);
    EXPECT_EQ(svc.fileDialogsShown()[0].title, "Save Sysex Bank");
    EXPECT_EQ(svc.fileDialogsShown()[0].fileName, target);
    EXPECT_EQ(readFile(target), str(backend.dx7().bulkDump())) << "a type 3 file: the wrapped bank";

    select(2);
    svc.answerFile(app.dataDirectory + "two.dat");
    EXPECT_FALSE(banks.SaveSysex(path));
    EXPECT_EQ(svc.fileDialogsShown()[1].fileName, app.dataDirectory + "TwoVoices.dat") << "no folder separator";
    // Two single-voice dumps are 2 × 163 = 326 bytes.
    EXPECT_EQ(readFile(path).size(), 326U) << "two single-voice dumps";

    // After a file dialog was last in another folder (the MIDI file player's, which keeps
    // a folder of its own, the Manager's own Load, or a Save to another folder), Save still
    // starts in the data folder, for a named slot and for New Data alike, and the data
    // folder stays as it is. Load keeps its own folder from one Load to the next.
    select(3);
    // Stored with no name in slot 3, it is called "New Data".
    add(bank, 2);
    ASSERT_EQ(at(3, SlotField::Name), "New Data");
    QTemporaryDir midiFiles;
    ASSERT_TRUE(midiFiles.isValid());
    const std::string elsewhere = midiFiles.path().toStdString() + "/";
    const std::string dataFolder = app.dataDirectory;
    // A whole wrapped dump in the other folder, for the Load rows to take.
    writeFile(elsewhere + "Elsewhere.syx", str(backend.dx7().bulkDump()));
    enum class Before { Player, Load, SaveElsewhere };
    struct Row {
        int slot;
        std::string proposed;
        Before before;
    };
    // Each row first moves some dialog to the other folder, then opens Save on row.slot and takes
    // no file; Save must start in the data folder and propose "Bank A.dat" for slot 1 and no name
    // for the New Data slot.
    for (const Row& row : {Row{1, app.dataDirectory + "Bank A.dat", Before::Player}, Row{3, "", Before::Player},
                           Row{1, app.dataDirectory + "Bank A.dat", Before::Load},
                           Row{3, "", Before::SaveElsewhere}}) {
        SCOPED_TRACE(std::to_string(row.slot) + " after " + std::to_string(static_cast<int>(row.before)));
        svc.clear();
        if (row.before == Before::Load) {
            // Two Loads: the second starts where the first took its file.
            select(9);
            svc.answerFile(elsewhere + "Elsewhere.syx");
            (void)banks.LoadSysex();
            ASSERT_EQ(at(9, SlotField::Name), "Elsewhere");
            // This scripted dialog answer takes no file.
            svc.answerFileDialog({false, {}, 1});
            (void)banks.LoadSysex();
            ASSERT_EQ(svc.fileDialogsShown().size(), 2U);
            EXPECT_EQ(svc.fileDialogsShown()[0].initialFolder, dataFolder) << "the first Load";
            EXPECT_EQ(svc.fileDialogsShown()[1].initialFolder, elsewhere) << "the second Load";
            EXPECT_EQ(app.dataDirectory, dataFolder);
            svc.clear();
            svc.answerFileDialog({false, {}, 1});
            (void)banks.LoadSysex();
            ASSERT_EQ(svc.fileDialogsShown().size(), 1U);
            EXPECT_EQ(svc.fileDialogsShown()[0].initialFolder, elsewhere) << "a cancelled Load keeps it";
        } else if (row.before == Before::SaveElsewhere) {
            select(1);
            svc.answerFile(elsewhere + "Copy of Bank A.dat");
            EXPECT_FALSE(banks.SaveSysex(path));
            EXPECT_EQ(readFile(elsewhere + "Copy of Bank A.dat"), str(backend.dx7().bulkDump()));
            EXPECT_EQ(app.dataDirectory, dataFolder);
        } else {
            std::string playerFolder = app.dataDirectory;
            std::string song;
            std::string title;
            svc.answerFile(elsewhere + "song.mid");
            // GetFileName starts in playerFolder, writes back the chosen file's folder and returns
            // false when a file was chosen.
            ASSERT_FALSE(banklib::clsVoiceNames().GetFileName(song, title, 0, " Select a Midi File to Play", nullptr,
                                                              {{"MIDI file (*.mid)", "*.mid"}}, "mid", playerFolder));
            ASSERT_EQ(playerFolder, elsewhere);
        }
        select(row.slot);
        svc.answerFileDialog({false, {}, 1});
        // The dialog took no file, so SaveSysex returns true.
        EXPECT_TRUE(banks.SaveSysex(path));
        ASSERT_EQ(svc.fileDialogsShown().size(), 2U);
        EXPECT_EQ(svc.fileDialogsShown()[1].title, "Save Sysex Bank");
        EXPECT_EQ(svc.fileDialogsShown()[1].initialFolder, dataFolder);
        EXPECT_EQ(svc.fileDialogsShown()[1].fileName, row.proposed);
        EXPECT_EQ(app.dataDirectory, dataFolder);
    }
}

TEST_F(SlotsTest, SavingRefusesNewDataAndWritesOtherDataByteForByte)
{
    const std::string raw = std::string("\xF0\x43\x00\x7E\x00\x02\x01\x02\x7D\xF7", 10);
    add(raw, -3);
    select(1);
    // The first answer names New Data and is refused with a message; the dialog opens again and
    // the second answer is taken.
    svc.answerFile(app.dataDirectory + "New Data.dat");
    svc.answerFile(app.dataDirectory + "raw.syx");
    std::string path;
    EXPECT_FALSE(banks.SaveSysex(path));
    ASSERT_EQ(svc.fileDialogsShown().size(), 2U);
    EXPECT_EQ(svc.fileDialogsShown()[0].fileName, "") << "New Data proposes no file";
    ASSERT_EQ(svc.messagesShown().size(), 1U);
    EXPECT_EQ(svc.messagesShown()[0].text, "Please choose a different name - New Data cannot be used");
    EXPECT_FALSE(platform::fileExists(app.dataDirectory + "New Data.dat"));
    // Other data is written exactly as stored.
    EXPECT_EQ(readFile(path), raw);

    // Slot 9 is empty: a message, no dialog, and true from SaveSysex.
    select(9);
    svc.clear();
    EXPECT_TRUE(banks.SaveSysex(path));
    ASSERT_EQ(svc.messagesShown().size(), 1U);
    EXPECT_EQ(svc.messagesShown()[0].text, "No data to save - please choose another bank or load some data");
    EXPECT_TRUE(svc.fileDialogsShown().empty());
}

TEST_F(SlotsTest, LoadingTakesVoiceFilesOnly)
{
    const std::string good = app.dataDirectory + "Brass.Set.syx";
    writeFile(good, str(backend.dx7().bulkDump()));
    svc.answerFile(good);
    (void)banks.LoadSysex();
    // The slot name is the file name up to its first dot.
    EXPECT_EQ(at(1, SlotField::Name), "Brass");
    EXPECT_EQ(at(1, SlotField::Length), "4096");
    EXPECT_EQ(at(1, SlotField::FileType), "2");
    EXPECT_EQ(svc.fileDialogsShown()[0].title, "Load Sysex File");

    struct Bad {
        const char* name;
        std::string bytes;
    };
    // 4096 bytes, the size of a packed bank, but starting with a header of another kind.
    std::string sy(4096, '\0');
    sy.replace(0, 16, std::string("\xF0\x43\x00\x7A\x00\x00LM  8101VC", 16));
    const Bad bad[] = {
        {"empty.dat", ""},
        {"odd.dat", std::string(1000, '\x01')},
        {"sy.dat", sy},
    };
    // Each bad file leaves the used count at 1 and shows at least one message.
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        writeFile(app.dataDirectory + b.name, b.bytes);
        svc.clear();
        svc.answerFile(app.dataDirectory + b.name);
        (void)banks.LoadSysex();
        EXPECT_EQ(banks.UsedBankCount(), 1);
        EXPECT_FALSE(svc.messagesShown().empty()) << "the user is told why";
    }
    // A missing file stores nothing.
    svc.answerFile(app.dataDirectory + "missing.dat");
    (void)banks.LoadSysex();
    EXPECT_EQ(banks.UsedBankCount(), 1);

    // A file larger than the reader takes (1 GB: 2^23 packed voices, sparse) is said to be
    // too large, as Send File says it.
    const std::string huge = app.dataDirectory + "sparse1g.syx";
    writeFile(huge, "");
    // resize_file extends the empty file to 2^30 bytes without writing them.
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
    svc.clear();
    svc.answerFile(huge);
    (void)banks.LoadSysex();
    EXPECT_EQ(banks.UsedBankCount(), 1);
    ASSERT_EQ(svc.messagesShown().size(), 1U);
    EXPECT_EQ(svc.messagesShown()[0].text, "sparse1g.syx cannot be loaded: File too large: " + huge);

    // A file known as headerless voices by its size alone may hold bytes no voice holds
    // (noise, here): the user is told, the slot keeps them to 7 bits, and what Save writes
    // and Send sends holds no data byte above 127.
    const auto only7BitData = [](const std::string& dumps, std::size_t count) {
        std::size_t framing = 0;
        for (const char c : dumps) {
            const auto b = static_cast<unsigned char>(c);
            if (b == 0xF0 || b == 0xF7)
                ++framing;
            else if (b > 0x7F)
                return false;
        }
        return framing == 2 * count;
    };
    // A fixed seed makes the noise the same on each run.
    std::mt19937 noise(7);
    struct Noise {
        const char* name;
        std::size_t size;
        const char* type;
        std::size_t dumpsSaved;
    };
    // 4096 bytes load as packed type 2 and save as one dump; 310 bytes load as two unpacked voices
    // of type 0 and save as two dumps.
    for (const Noise& n : {Noise{"noise packed.dat", 4096, "2", 1}, Noise{"noise unpacked.dat", 310, "0", 2}}) {
        SCOPED_TRACE(n.name);
        std::string bytes(n.size, '\0');
        for (char& c : bytes)
            c = static_cast<char>(noise() & 0xFF);
        writeFile(app.dataDirectory + n.name, bytes);
        // kept is what the slot should hold: each byte with its top bit cleared, so 0xC3 becomes
        // 0x43; over counts the bytes this changes.
        std::string kept = bytes;
        std::size_t over = 0;
        for (char& c : kept) {
            over += static_cast<unsigned char>(c) > 0x7F ? 1 : 0;
            c = static_cast<char>(c & 0x7F);
        }
        // Guards that the seed produced a high byte, otherwise the checks below would test
        // nothing.
        ASSERT_GT(over, 0U);
        select(2);
        (void)banks.DeleteSysex();
        svc.clear();
        svc.answerFile(app.dataDirectory + n.name);
        (void)banks.LoadSysex();
        EXPECT_EQ(at(2, SlotField::FileType), n.type);
        EXPECT_EQ(dataOf(2), kept);
        ASSERT_EQ(svc.messagesShown().size(), 1U);
        // The message must start with the file name and the count of bytes above 127.
        EXPECT_EQ(svc.messagesShown()[0].text.rfind(std::string(n.name) + " holds " + std::to_string(over) +
                                                         " bytes above 127, which DX7 voice data never holds",
                                                     0),
                  0U)
            << svc.messagesShown()[0].text;

        select(2);
        const std::string saved = app.dataDirectory + "saved " + n.name;
        svc.answerFile(saved);
        std::string path;
        ASSERT_FALSE(banks.SaveSysex(path));
        EXPECT_TRUE(only7BitData(readFile(saved), n.dumpsSaved));

        select(2);
        svc.answer(MsgAnswer::Yes);  // two voices go as a bank filled up with INIT VOICE
        backend.clearSent();
        (void)banks.SendSysex();
        // Whatever was loaded, one message goes out.
        ASSERT_EQ(backend.sentMessages().size(), 1U);
        EXPECT_TRUE(only7BitData(str(backend.sentMessages()[0]), 1));
    }
}

// ---- editing

TEST_F(SlotsTest, AnEditedSlotKeepsTheEditedBytes)
{
    add(unpackedVoices(1), 0);
    select(1);
    // 160 bytes of 0x05, not a whole voice, are stored as given.
    editorAnswer = std::string(160, '\x05');
    // In these tests argument 1 edits the current slot and 2 the current monitor row.
    banks.EditSysex(1);
    ASSERT_EQ(edited.size(), 1U);
    EXPECT_TRUE(editedAsVoiceData);
    // The editor gets the slot's data as stored, flagged as voice data.
    EXPECT_EQ(edited[0], unpackedVoices(1));
    EXPECT_EQ(dataOf(1), std::string(160, '\x05'));
    EXPECT_EQ(at(1, SlotField::Length), "160");
    // An empty slot opens no editor.
    select(2);
    // Slot 2 is free, so no editor call is recorded.
    banks.EditSysex(1);
    EXPECT_EQ(edited.size(), 1U);
}

TEST_F(SlotsTest, AnEditedMonitorRowIsRewrittenInPlaceWithItsOwnNumber)
{
    auto& log = windows.managerData().MidiMessage;
    log.clear();
    // Three rows: a program change, the bulk dump and a note on.
    backend.inject(Bytes{0xC0, 0x20});  // program change 32: its data byte is a blank
    backend.inject(backend.dx7().bulkDump());
    backend.inject(Bytes{0x90, 0x00, 0x40});
    midi::ProcessMidiInput();
    ASSERT_EQ(log.recordCount(), 3);

    // The short row is edited from its exact bytes.
    log.setAbsolutePosition(1);
    // The editor returns 0xC0 0x21; the row keeps number 1 and shows the new bytes in decimal, 192
    // 33, with the row count still 3.
    editorAnswer = std::string("\xC0\x21", 2);
    banks.EditSysex(2);
    ASSERT_EQ(edited.size(), 1U);
    EXPECT_EQ(edited[0], std::string("\xC0\x20", 2));
    EXPECT_FALSE(editedAsVoiceData);
    ASSERT_EQ(log.recordCount(), 3);
    log.setAbsolutePosition(1);
    EXPECT_EQ(platform::Trim(log.text(midi::MonitorField::No)), "1");
    EXPECT_EQ(platform::Trim(log.text(midi::MonitorField::Message)), "Edited Message: 192 33");

    // The long row is rewritten in place too.
    log.setAbsolutePosition(2);
    // One byte of the dump changed; RawMessage then holds the whole new message.
    Bytes bank = backend.dx7().bulkDump();
    bank[100] = 0x11;
    editorAnswer = str(bank);
    banks.EditSysex(2);
    ASSERT_EQ(log.recordCount(), 3);
    log.setAbsolutePosition(2);
    EXPECT_EQ(platform::Trim(log.text(midi::MonitorField::No)), "2");
    EXPECT_EQ(log.text(midi::MonitorField::RawMessage), str(bank));
    // Row 3 is untouched by editing row 2.
    log.setAbsolutePosition(3);
    EXPECT_EQ(platform::Trim(log.text(midi::MonitorField::Message)), "Note C-2 On");

    // Nothing changes when the editor gives back the message unchanged.
    log.setAbsolutePosition(3);
    // The editor returns the same three bytes it was given.
    editorAnswer = std::string("\x90\x00\x40", 3);
    banks.EditSysex(2);
    EXPECT_EQ(edited.back(), std::string("\x90\x00\x40", 3));
    log.setAbsolutePosition(3);
    EXPECT_EQ(platform::Trim(log.text(midi::MonitorField::Message)), "Note C-2 On");
}

TEST_F(SlotsTest, AShortSystemExclusiveRowIsEditedAndResentFromItsRawBytes)
{
    auto& log = windows.managerData().MidiMessage;
    log.clear();
    // A 5-byte framed message, short enough to sit in one monitor row.
    const Bytes request = {0xF0, 0x43, 0x20, 0x09, 0xF7};
    backend.inject(request);
    midi::ProcessMidiInput();
    ASSERT_EQ(log.recordCount(), 1);
    log.moveFirst();
    // monitorRowMessage returns the row's bytes exactly.
    EXPECT_EQ(midi::monitorRowMessage(log), str(request));
    backend.clearSent();
    (void)windows.managerData().SendMIDIMessage(2, 1);
    ASSERT_EQ(backend.sentMessages().size(), 1U);
    EXPECT_EQ(backend.sentMessages()[0], request);
}

TEST_F(SlotsTest, AnEditOrASaveLandsOnItsSlotWhenADumpArrivesMeanwhile)
{
    const std::string bank = str(backend.dx7().bulkDump()).substr(6, 4096);
    const std::string other = unpackedVoices(2);
    // The dump asks about slot 1 (current); No, No, Yes puts it in the first free slot, 2,
    // and makes slot 3 current.
    const auto dumpArrives = [&](std::vector<MsgAnswer> answers) {
        for (MsgAnswer a : answers)
            svc.answer(a);
        backend.sendUnsolicitedBank();
        midi::ProcessMidiInput();
    };
    // Frees slots 1 to 4, puts one voice "Mine" in slot 1 and two voices "Other" in slot 3, and
    // leaves slot 1 current with no messages recorded.
    const auto prepare = [&] {
        for (int slot = 1; slot <= 4; ++slot) {
            select(slot);
            (void)banks.DeleteSysex();
        }
        select(1);
        add(unpackedVoices(1), 0, "Mine");
        select(3);
        add(other, 0, "Other");
        select(1);
        svc.clear();
    };

    // Edit.
    prepare();
    const std::string edit = std::string(155, '\x07');
    // The editor runs the dump before returning, so the dump is stored while slot 1 is open for
    // editing.
    banks.setEditor([&](const std::string&, bool) -> std::optional<std::string> {
        dumpArrives({MsgAnswer::No, MsgAnswer::No, MsgAnswer::Yes});
        return edit;
    });
    banks.EditSysex(1);
    EXPECT_EQ(dataOf(1), edit) << "the edit lands on the slot it was opened for";
    EXPECT_EQ(dataOf(2), bank) << "the dump goes where it would have gone";
    EXPECT_EQ(dataOf(3), other) << "the slot that became current is not overwritten";

    // Save: the dump arrives while the file dialog is open.
    struct DumpDuringDialog final : platform::FileDialogService {
        DumpDuringDialog(platform::FileDialogService& scripted, std::function<void()> whileOpen)
            : m_scripted(scripted), m_whileOpen(std::move(whileOpen))
        {
        }
        platform::FileDialogResult openFile(const platform::FileDialogRequest& r) override
        {
            return m_scripted.openFile(r);
        }
        platform::FileDialogResult saveFile(const platform::FileDialogRequest& r) override
        {
            m_whileOpen();
            return m_scripted.saveFile(r);
        }
        platform::FileDialogService& m_scripted;
        std::function<void()> m_whileOpen;
    } dialog(svc, [&] { dumpArrives({MsgAnswer::No, MsgAnswer::No, MsgAnswer::Yes}); });
    prepare();
    // Installed for this Save only and put back at once, so later parts use svc directly.
    platform::installFileDialogService(&dialog);
    const std::string target = app.dataDirectory + "Mine.dat";
    svc.answerFile(target);
    std::string path;
    const bool failed = banks.SaveSysex(path);
    platform::installFileDialogService(&svc);
    EXPECT_FALSE(failed);
    EXPECT_EQ(dataOf(2), bank);
    // 163 bytes is slot 1's single voice as one dump.
    EXPECT_EQ(readFile(target).size(), 163U) << "slot 1's voice, not the bank nor slot 3";
    EXPECT_EQ(readFile(target).substr(6, 155), unpackedVoices(1));

    // A dump appended to the slot being edited stays; the edit goes to a free slot.
    prepare();
    banks.setEditor([&](const std::string&, bool) -> std::optional<std::string> {
        // Yes appends the bank to slot 1 and Yes converts it, so slot 1 grows by 4960; the edit
        // then goes to slot 2, the first free slot, under slot 1's name.
        dumpArrives({MsgAnswer::Yes, MsgAnswer::Yes});  // append, converting to unpacked voices
        return edit;
    });
    banks.EditSysex(1);
    EXPECT_EQ(dataOf(1).size(), 155U + 4960U);
    EXPECT_EQ(dataOf(2), edit);
    EXPECT_EQ(at(2, SlotField::Name), "Mine");
    // The third box follows the append and format questions.
    ASSERT_EQ(svc.messagesShown().size(), 3U);
    EXPECT_EQ(svc.messagesShown()[2].text,
              "Bank 1 received new data while it was being edited.\r\nThe edited data is kept in Bank 2.");

    // Send: a dump arrives while "Buffer too Large" is asked; Yes saves the slot asked about.
    struct DumpDuringQuestion final : platform::MessageService {
        DumpDuringQuestion(platform::testing::ScriptedServices& scripted, std::function<void()> whileOpen)
            : m_scripted(scripted), m_whileOpen(std::move(whileOpen))
        {
        }
        MsgAnswer messageBox(const std::string& text, int style, const std::string& title) override
        {
            if (title == "Buffer too Large") {
                m_whileOpen();
                m_scripted.answer(MsgAnswer::Yes);
            }
            return m_scripted.messageBox(text, style, title);
        }
        std::optional<std::string> inputBox(const std::string& p, const std::string& t, const std::string& d) override
        {
            return m_scripted.inputBox(p, t, d);
        }
        platform::testing::ScriptedServices& m_scripted;
        std::function<void()> m_whileOpen;
    } question(svc, [&] { dumpArrives({MsgAnswer::No, MsgAnswer::No, MsgAnswer::Yes}); });
    prepare();
    select(1);
    (void)banks.DeleteSysex();
    // 33 voices make the send ask "Buffer too Large".
    add(unpackedVoices(33), 0, "Many");
    select(1);
    svc.clear();
    const std::string many = app.dataDirectory + "Many.dat";
    // The file the Yes-to-save dialog takes.
    svc.answerFile(many);
    platform::installMessageService(&question);
    (void)banks.SendSysex();
    platform::installMessageService(&svc);
    EXPECT_EQ(dataOf(2), bank);
    // Slot 1's 33 voices are written as 33 single dumps of 163 bytes.
    EXPECT_EQ(readFile(many).size(), 33U * 163U) << "slot 1's 33 voices, not the bank nor slot 3";
}
