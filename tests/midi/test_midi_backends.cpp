// Brevane - tests of the MIDI device layer: stream parsing, the loopback and simulated
// instrument backends, and the real backend on a machine without a MIDI system.
#include "platform/midi/JackMidiBackend.h"
#include "platform/midi/JackMidiEventJoiner.h"
#include "platform/midi/LoopbackMidiBackend.h"
#include "platform/midi/MidiMapperPort.h"
#include "platform/midi/MidiStreamParser.h"
#include "platform/midi/OutputLane.h"
#include "platform/midi/RtMidiBackend.h"
#include "platform/midi/SimulatedDX7Backend.h"
#include "platform/testing/ScriptedServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <fcntl.h>
#include <numeric>
#include <unistd.h>

using namespace platform;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Collected {
    std::vector<MidiPiece> pieces;
    MidiStreamParser::Sink sink() { return [this](MidiPiece&& p) { pieces.push_back(std::move(p)); }; }
};

class RecordingReceiver final : public MidiEventReceiver {
public:
    void post(MidiEvent e) override { events.push_back(std::move(e)); }
    std::vector<MidiEvent> events;
};

Bytes sysex(std::size_t dataBytes, std::uint8_t fill = 0x11)
{
    Bytes b(dataBytes + 2, fill);
    b.front() = 0xF0;
    b.back() = 0xF7;
    return b;
}

// Runs fn with file descriptor 2 sent to a temporary file; returns what was written.
template <class Fn>
std::string captureStderr(Fn fn)
{
    std::fflush(stderr);
    char path[] = "/tmp/brevane-stderr-XXXXXX";
    const int fd = ::mkstemp(path);
    const int saved = ::dup(2);
    ::dup2(fd, 2);
    fn();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buf[512];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    ::unlink(path);
    return text;
}

}  // namespace

// ---- stream parser

TEST(MidiStreamParser, CutsMessagesAcrossFeedsInOrder)
{
    struct Case {
        const char* name;
        std::vector<Bytes> feeds;
        std::vector<std::pair<MidiPiece::Kind, Bytes>> expected;
    };
    using K = MidiPiece::Kind;
    const std::vector<Case> cases = {
        {"sysex over three feeds", {{0xF0, 0x43}, {0x00, 0x09}, {0x01, 0xF7}},
         {{K::Message, {0xF0, 0x43, 0x00, 0x09, 0x01, 0xF7}}}},
        {"running status", {{0x90, 60, 100, 62, 100, 64}, {0}},
         {{K::Message, {0x90, 60, 100}}, {K::Message, {0x90, 62, 100}}, {K::Message, {0x90, 64, 0}}}},
        {"real-time byte inside sysex", {{0xF0, 1, 0xF8, 2, 0xF7}},
         {{K::Message, {0xF8}}, {K::Message, {0xF0, 1, 2, 0xF7}}}},
        {"program change is two bytes", {{0xC3, 5, 0xD0, 9}},
         {{K::Message, {0xC3, 5}}, {K::Message, {0xD0, 9}}}},
        {"stray data before any status", {{1, 2, 3, 0xB0, 7, 100}},
         {{K::Stray, {1, 2, 3}}, {K::Message, {0xB0, 7, 100}}}},
        {"lone F7", {{0xF7, 0xF6}}, {{K::Stray, {0xF7}}, {K::Message, {0xF6}}}},
        {"sysex cut by a status byte", {{0xF0, 0x43, 0x10, 0x80, 60, 0}},
         {{K::Incomplete, {0xF0, 0x43, 0x10}}, {K::Message, {0x80, 60, 0}}}},
        {"system common ends running status", {{0x90, 60, 1, 0xF3, 2, 61}},
         {{K::Message, {0x90, 60, 1}}, {K::Message, {0xF3, 2}}, {K::Stray, {61}}}},
    };
    for (const auto& c : cases) {
        MidiStreamParser parser;
        Collected got;
        for (const auto& f : c.feeds)
            parser.feed(f, got.sink());
        parser.finish(got.sink());
        ASSERT_EQ(got.pieces.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(got.pieces[i].kind, c.expected[i].first) << c.name << " piece " << i;
            EXPECT_EQ(got.pieces[i].bytes, c.expected[i].second) << c.name << " piece " << i;
        }
    }
}

TEST(MidiStreamParser, UnfinishedSysexComesOutOnlyAtFinish)
{
    MidiStreamParser parser;
    Collected got;
    parser.feed(Bytes{0xF0, 0x43, 0x00}, got.sink());
    EXPECT_TRUE(got.pieces.empty());
    EXPECT_TRUE(parser.midMessage());
    parser.finish(got.sink());
    ASSERT_EQ(got.pieces.size(), 1U);
    EXPECT_EQ(got.pieces[0].kind, MidiPiece::Kind::Incomplete);
}

// Every piece of a stream, fed in the given cuts and finished.
std::vector<std::pair<MidiPiece::Kind, Bytes>> parseInCuts(const Bytes& stream, const std::vector<std::size_t>& cuts)
{
    MidiStreamParser parser;
    std::vector<std::pair<MidiPiece::Kind, Bytes>> out;
    const auto sink = [&](MidiPiece&& p) { out.emplace_back(p.kind, std::move(p.bytes)); };
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        parser.feed(std::span(stream).subspan(at, cut - at), sink);
        at = cut;
    }
    parser.feed(std::span(stream).subspan(at), sink);
    parser.finish(sink);
    return out;
}

TEST(MidiStreamParser, ThePiecesDoNotDependOnHowTheStreamIsCut)
{
    const std::vector<Bytes> streams = {
        {0x01, 0x02, 0xF7, 0x90, 0x40},                          // strays, a lone F7, a cut-off note
        {0x05, 0xF0, 0x43, 0xF8, 0x00, 0xF7, 0x06, 0x07, 0xFE},  // strays around a sysex with a clock
        {0x90, 60, 100, 62, 0x11, 0xF3, 2, 61, 0xF7, 0xC0},      // running status, system common
        {0xF0, 0x01, 0x02, 0x80, 60, 0x03, 0x04, 0xF0, 0xF7},    // a sysex cut by a status byte
    };
    for (const Bytes& stream : streams) {
        const auto whole = parseInCuts(stream, {});
        ASSERT_FALSE(whole.empty());
        // Every way of cutting the stream into feeds (2^(n-1) of them) gives the same pieces.
        const std::size_t n = stream.size();
        for (std::uint32_t mask = 1; mask < (1U << (n - 1)); ++mask) {
            std::vector<std::size_t> cuts;
            for (std::size_t i = 0; i + 1 < n; ++i)
                if (mask & (1U << i))
                    cuts.push_back(i + 1);
            ASSERT_EQ(parseInCuts(stream, cuts), whole) << "stream of " << n << " bytes, cut mask " << mask;
        }
    }
    // The stream the issue was found with: one stray piece whichever way it arrives.
    using K = MidiPiece::Kind;
    const std::vector<std::pair<K, Bytes>> expected = {{K::Stray, {0x01, 0x02, 0xF7}}, {K::Incomplete, {0x90, 0x40}}};
    EXPECT_EQ(parseInCuts(streams[0], {}), expected);
    EXPECT_EQ(parseInCuts(streams[0], {2}), expected);
}

TEST(MidiStreamParser, AnEndlessSysexIsDroppedAtTheCapAndTheStreamGoesOn)
{
    constexpr std::size_t kCap = MidiStreamParser::kMaxMessageBytes;
    using K = MidiPiece::Kind;
    // F0h, 3 MiB of data, then either its F7h or straight away a note: the message is given
    // up once, when it reaches the cap, and what follows is read normally.
    for (const bool ended : {true, false}) {
        MidiStreamParser parser;
        Collected got;
        std::size_t held = 0;
        parser.feed(Bytes{0xF0, 0x43}, got.sink());
        const Bytes chunk(64 * 1024, 0x11);
        for (std::size_t sent = 0; sent < 3 * kCap; sent += chunk.size()) {
            parser.feed(chunk, got.sink());
            for (const auto& p : got.pieces)
                held = std::max(held, p.bytes.size());
        }
        EXPECT_TRUE(parser.midMessage());
        if (ended)
            parser.feed(Bytes{0xF7}, got.sink());
        parser.feed(Bytes{0x90, 60, 100}, got.sink());
        parser.finish(got.sink());
        ASSERT_EQ(got.pieces.size(), 2U) << (ended ? "with F7" : "without F7");
        EXPECT_EQ(got.pieces[0].kind, K::TooLong);
        EXPECT_LE(got.pieces[0].bytes.size(), kCap);
        EXPECT_EQ(got.pieces[0].bytes[0], 0xF0);
        EXPECT_EQ(got.pieces[1].kind, K::Message);
        EXPECT_EQ(got.pieces[1].bytes, (Bytes{0x90, 60, 100}));
        EXPECT_LE(held, kCap);
        // Reported once as too large, by its first bytes.
        const MidiEvent e = eventFromPiece(std::move(got.pieces[0]), 0);
        EXPECT_EQ(e.kind, MidiEventKind::TooLarge);
        EXPECT_EQ(e.data, 0x1143F0U);
    }
    // A message exactly at the cap is still whole.
    Bytes atCap = sysex(kCap - 2);
    EXPECT_EQ(parseInCuts(atCap, {kCap / 2}), (std::vector<std::pair<K, Bytes>>{{K::Message, atCap}}));
    atCap.insert(atCap.begin() + 1, 0x11);
    const auto over = parseInCuts(atCap, {});
    ASSERT_EQ(over.size(), 1U);
    EXPECT_EQ(over[0].first, K::TooLong);
}

// JACK events: System Exclusive runs on over events, anything else ends with its event.
TEST(JackMidiEventJoiner, JoinsSysexOverEventsAndEndsEverythingElseWithItsEvent)
{
    using K = MidiPiece::Kind;
    Collected out;
    JackMidiEventJoiner joiner(out.sink());
    const auto kinds = [&] {
        std::vector<std::pair<K, Bytes>> k;
        for (auto& p : out.pieces)
            k.emplace_back(p.kind, p.bytes);
        out.pieces.clear();
        return k;
    };
    joiner.push(Bytes{0xF0, 0x43});
    joiner.push(Bytes{});
    joiner.push(Bytes{0xF8});
    joiner.push(Bytes{0x10, 0x20});
    joiner.push(Bytes{0xF7});
    EXPECT_EQ(kinds(), (std::vector<std::pair<K, Bytes>>{{K::Message, {0xF8}},
                                                         {K::Message, {0xF0, 0x43, 0x10, 0x20, 0xF7}}}));
    // A note cut short is not finished by the next event, nor does running status carry over.
    joiner.push(Bytes{0x90, 0x3C});
    joiner.push(Bytes{0x40});
    joiner.push(Bytes{0x90, 0x3C, 0x40, 0x3E});
    EXPECT_EQ(kinds(), (std::vector<std::pair<K, Bytes>>{{K::Incomplete, {0x90, 0x3C}},
                                                         {K::Stray, {0x40}},
                                                         {K::Message, {0x90, 0x3C, 0x40}},
                                                         {K::Incomplete, {0x90, 0x3E}}}));
    // System Exclusive cut by a note: the data events after it are one run of stray bytes,
    // up to the next status byte, real-time bytes passing through.
    joiner.push(Bytes{0xF0, 0x43, 0x01});
    joiner.push(Bytes{0x90, 0x3C, 0x40});
    joiner.push(Bytes{0x02, 0x03});
    joiner.push(Bytes{0x04, 0xF8, 0x05});
    joiner.push(Bytes{0x06, 0xF7});
    joiner.push(Bytes{0xF0, 0x7D, 0xF7});
    EXPECT_EQ(kinds(), (std::vector<std::pair<K, Bytes>>{{K::Incomplete, {0xF0, 0x43, 0x01}},
                                                         {K::Message, {0x90, 0x3C, 0x40}},
                                                         {K::Stray, {0x02, 0x03}},
                                                         {K::Message, {0xF8}},
                                                         {K::Stray, {0xF7}},
                                                         {K::Message, {0xF0, 0x7D, 0xF7}}}));
}

TEST(MidiEvents, PiecesBecomeNotifications)
{
    const MidiEvent whole = eventFromPiece({MidiPiece::Kind::Message, {0xF0, 0x43, 0xF7}}, 5);
    EXPECT_EQ(whole.kind, MidiEventKind::LongData);
    EXPECT_EQ(whole.timeMs, 5U);
    // A data byte with bit 7 set inside System Exclusive data breaks the message.
    EXPECT_EQ(eventFromPiece({MidiPiece::Kind::Message, {0xF0, 0x80, 0xF7}}, 0).kind,
              MidiEventKind::LongError);
    EXPECT_EQ(eventFromPiece({MidiPiece::Kind::Incomplete, {0xF0, 0x43}}, 0).kind,
              MidiEventKind::LongError);
    const MidiEvent note = eventFromPiece({MidiPiece::Kind::Message, {0x91, 60, 100}}, 0);
    EXPECT_EQ(note.kind, MidiEventKind::Data);
    EXPECT_EQ(note.data, 0x643C91U);
    EXPECT_EQ(eventFromPiece({MidiPiece::Kind::Stray, {5}}, 0).kind, MidiEventKind::Error);
}

// ---- sending through a backend

TEST(MidiBackendSend, ChecksMessagesBeforeTheyGoOut)
{
    LoopbackMidiBackend b;
    b.refreshDevices();
    EXPECT_EQ(b.sendMessage(Bytes{0x90, 60, 1}), MidiResult::InvalidHandle) << "output closed";
    ASSERT_EQ(b.openOutput(0), MidiResult::NoError);
    EXPECT_EQ(b.sendMessage(Bytes{0x90, 60, 1}), MidiResult::NoError);
    EXPECT_EQ(b.sendMessage(Bytes{0x90, 60}), MidiResult::InvalidParameter) << "too short for note-on";
    EXPECT_EQ(b.sendMessage(Bytes{0xC0, 1, 2}), MidiResult::InvalidParameter) << "too long for program change";
    EXPECT_EQ(b.sendMessage(Bytes{0x90, 60, 0x80}), MidiResult::InvalidParameter) << "8-bit data";
    EXPECT_EQ(b.sendMessage(Bytes{0xF0, 0x43, 0x00}), MidiResult::InvalidParameter) << "no F7";
    EXPECT_EQ(b.sendMessage(Bytes{0xF0, 0x43, 0xFF, 0xF7}), MidiResult::InvalidParameter);
    EXPECT_EQ(b.sendMessage(Bytes{}), MidiResult::InvalidParameter);
    EXPECT_EQ(b.sendMessage(Bytes{0x10, 0x20}), MidiResult::InvalidParameter) << "no status byte";
    // A packed short message takes its length from the status byte.
    EXPECT_EQ(b.sendShort(0x00FF05C2), MidiResult::NoError);
    EXPECT_EQ(b.sendShort(0x00000005), MidiResult::InvalidParameter);
    ASSERT_EQ(b.sentMessages().size(), 2U);
    EXPECT_EQ(b.sentMessages()[1], (Bytes{0xC2, 0x05}));
}

TEST(MidiBackendSend, StreamOfSlicesIsReassembledIntoWholeMessages)
{
    // Two banks and a parameter change, sent in slices that cut the messages anywhere.
    Bytes file;
    const Bytes bank1 = sysex(4102, 0x01), bank2 = sysex(4102, 0x02);
    const Bytes param = {0xF0, 0x43, 0x10, 0x00, 0x05, 0x63, 0xF7};
    for (const Bytes* m : {&bank1, &param, &bank2})
        file.insert(file.end(), m->begin(), m->end());
    for (const std::size_t slice : {4096U, 1000U, 7U, 1U}) {
        LoopbackMidiBackend b;
        b.refreshDevices();
        ASSERT_EQ(b.openOutput(0), MidiResult::NoError);
        platform::MidiStreamParser stream;
        std::size_t sent = 0;
        for (std::size_t off = 0; off < file.size(); off += slice) {
            const auto r = b.sendStream(stream, std::span(file).subspan(off, std::min(slice, file.size() - off)));
            EXPECT_EQ(r.result, MidiResult::NoError);
            EXPECT_EQ(r.bytesNotSent, 0U);
            sent += r.messagesSent;
        }
        const auto end = b.finishStream(stream);
        EXPECT_EQ(end.bytesNotSent, 0U);
        EXPECT_EQ(sent, 3U) << "slice " << slice;
        ASSERT_EQ(b.sentMessages().size(), 3U);
        EXPECT_EQ(b.sentMessages()[0], bank1);
        EXPECT_EQ(b.sentMessages()[1], param);
        EXPECT_EQ(b.sentMessages()[2], bank2);
    }
}

TEST(MidiBackendSend, StreamReportsWhatCouldNotBeSent)
{
    LoopbackMidiBackend b;
    b.refreshDevices();
    ASSERT_EQ(b.openOutput(0), MidiResult::NoError);
    // Garbage, a whole message, then a message that never ends.
    const Bytes bytes = {0x01, 0x02, 0xF0, 0x43, 0xF7, 0xF0, 0x43, 0x00};
    platform::MidiStreamParser stream;
    const auto r = b.sendStream(stream, bytes);
    EXPECT_EQ(r.messagesSent, 1U);
    EXPECT_EQ(r.bytesNotSent, 2U);
    EXPECT_EQ(r.result, MidiResult::InvalidParameter);
    const auto end = b.finishStream(stream);
    EXPECT_EQ(end.bytesNotSent, 3U);
    EXPECT_NE(end.result, MidiResult::NoError);
    // A failing device is reported too.
    b.failSends(1, MidiResult::NotReady);
    const auto failed = b.sendStream(stream, Bytes{0x90, 60, 1});
    EXPECT_EQ(failed.result, MidiResult::NotReady);
    EXPECT_EQ(failed.bytesNotSent, 3U);
}

// ---- the output queue and the wire its ports share

namespace {

using LaneClock = OutputLane::Clock;

// A port that takes every piece whole and keeps what it took, or refuses from a point on.
struct PortRecord {
    std::vector<Bytes> pieces;
    std::size_t refuseAfter = SIZE_MAX;  // pieces taken before it refuses
    OutputLane::Piece operator()(std::span<const std::uint8_t> b, bool, bool)
    {
        OutputLane::Piece piece;
        if (pieces.size() >= refuseAfter) {
            piece.error = MidiResult::NotReady;
            return piece;
        }
        pieces.emplace_back(b.begin(), b.end());
        piece.taken = b.size();
        return piece;
    }
};

std::vector<MidiOutputReport> maintain(OutputLane& lane)
{
    std::vector<MidiOutputReport> reports;
    lane.maintain([&](const MidiOutputReport& r) { reports.push_back(r); });
    return reports;
}

}  // namespace

// A lane sends whole messages in order, paces System Exclusive data in pieces at the wire
// speed without ever waiting, ends a message cut part-way with F7h, and tells what became
// of each: whole, cut, or refused, with how much of it went.
TEST(OutputLane, PacesPiecesCutsWithF7AndReportsWhatWent)
{
    OutputLane lane;
    const LaneClock::time_point t0{std::chrono::seconds(100)};
    const Bytes bank = sysex(4102);
    const Bytes note = {0x90, 60, 100};
    ASSERT_EQ(lane.enqueue(bank, 1, 7, true), MidiResult::NoError);
    ASSERT_EQ(lane.enqueue(note, 2, 0, true), MidiResult::NoError);
    ASSERT_EQ(lane.enqueue(sysex(300), 3, 7, true), MidiResult::NoError);
    EXPECT_FALSE(lane.idle());
    PortRecord port;
    {
        SCOPED_TRACE("paced: a piece at a time, one piece ahead of the wire");
        auto served = lane.serve(t0, nullptr, 0, 0, port);
        ASSERT_EQ(port.pieces.size(), 2U) << "the first piece, and one more while a piece is ahead";
        EXPECT_EQ(port.pieces[0].size(), SysexPacer::kChunkBytes);
        ASSERT_TRUE(served.dueAt.has_value());
        // 128 bytes at 3125 a second: 40.96 ms each.
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(*served.dueAt - t0).count(), 40960);
        EXPECT_EQ(lane.serve(t0 + std::chrono::milliseconds(20), nullptr, 0, 0, port).dueAt, served.dueAt);
        EXPECT_EQ(port.pieces.size(), 2U) << "nothing before its time";
        for (int ms = 41; port.pieces.size() < 20; ms += 41)
            (void)lane.serve(t0 + std::chrono::milliseconds(ms), nullptr, 0, 0, port);
        EXPECT_TRUE(maintain(lane).empty()) << "nothing has ended yet";
        const auto ofGroup7 = [](const OutgoingMessage& m) { return m.group == 7; };
        EXPECT_EQ(lane.bytesOut(ofGroup7), 20 * SysexPacer::kChunkBytes) << "how far the bank has got";
        EXPECT_EQ(lane.bytesLeft(), bank.size() - 20 * SysexPacer::kChunkBytes + note.size() + sysex(300).size());
    }
    {
        SCOPED_TRACE("the bank's group cut: F7h after the piece that went; the note still goes");
        lane.cancel([](const OutgoingMessage& m) { return m.group == 7; });
        (void)lane.serve(t0 + std::chrono::seconds(1), nullptr, 0, 0, port);
        ASSERT_EQ(port.pieces.size(), 22U);
        EXPECT_EQ(port.pieces[20], Bytes{0xF7});
        EXPECT_EQ(port.pieces[21], note);
        const auto reports = maintain(lane);
        ASSERT_EQ(reports.size(), 3U);
        EXPECT_EQ(reports[0].ticket, 1U);
        EXPECT_EQ(reports[0].outcome, MidiOutputOutcome::Cut);
        EXPECT_EQ(reports[0].bytesOut, 20 * SysexPacer::kChunkBytes);
        EXPECT_EQ(reports[0].size, bank.size());
        EXPECT_EQ(reports[1].outcome, MidiOutputOutcome::Sent);
        EXPECT_EQ(reports[2].ticket, 3U);
        EXPECT_EQ(reports[2].outcome, MidiOutputOutcome::Cut);
        EXPECT_EQ(reports[2].bytesOut, 0U) << "never begun: nothing of it went, no F7h either";
        EXPECT_TRUE(lane.idle());
        EXPECT_EQ(lane.bytesOut([](const OutgoingMessage&) { return true; }), 0U) << "all reported";
        EXPECT_EQ(lane.bytesLeft(), 0U);
    }
    {
        SCOPED_TRACE("refused part-way: told with what went");
        ASSERT_EQ(lane.enqueue(sysex(500), 4, 0, false), MidiResult::NoError);
        ASSERT_EQ(lane.enqueue(note, 5, 0, false), MidiResult::NoError);
        PortRecord refusing;
        refusing.refuseAfter = 0;
        (void)lane.serve(t0 + std::chrono::seconds(2), nullptr, 0, 0, refusing);
        const auto reports = maintain(lane);
        ASSERT_EQ(reports.size(), 2U);
        EXPECT_EQ(reports[0].outcome, MidiOutputOutcome::Refused);
        EXPECT_EQ(reports[0].result, MidiResult::NotReady);
        EXPECT_EQ(reports[1].outcome, MidiOutputOutcome::Refused);
    }
    {
        SCOPED_TRACE("caps, and a lane whose server is gone");
        EXPECT_EQ(lane.enqueue(Bytes(OutputLane::kMaxQueuedBytes + 1, 0), 0, 0, false), MidiResult::NotReady);
        ASSERT_EQ(lane.enqueue(bank, 6, 0, true), MidiResult::NoError);
        (void)lane.serve(t0 + std::chrono::seconds(3), nullptr, 0, 0, port);
        std::vector<MidiOutputReport> told;
        lane.abandon(MidiResult::NoDevice, [&](const MidiOutputReport& r) { told.push_back(r); });
        ASSERT_EQ(told.size(), 1U);
        EXPECT_EQ(told[0].outcome, MidiOutputOutcome::Refused);
        EXPECT_EQ(told[0].result, MidiResult::NoDevice);
        EXPECT_EQ(told[0].bytesOut, 2 * SysexPacer::kChunkBytes);
        EXPECT_EQ(lane.enqueue(note, 7, 0, false), MidiResult::NoDevice);
        lane.reopen();
        EXPECT_EQ(lane.enqueue(note, 8, 0, false), MidiResult::NoError);
    }
}

// Two ports patched to one instrument: whatever each sends, whichever is served first in
// a period and however late the instrument hears each of them (a JACK server may run the
// instrument's client between the two), it reads whole messages only; JACK merges the
// events of a period by time, those of one time in any order. While a System Exclusive
// message is partly out on one port the other waits, for no more than that message, and
// the one that waited goes before the holder starts another.
TEST(OutputWire, TwoPortsNeverCutIntoEachOthersSystemExclusive)
{
    struct Row {
        bool mapperFirst;   // served first in each period
        int outputLate;     // periods the instrument hears the output late
        int mapperLate;
    };
    for (const Row row : {Row{false, 0, 0}, Row{true, 0, 0}, Row{false, 1, 0}, Row{true, 1, 0}, Row{false, 0, 1},
                          Row{true, 0, 1}}) {
        SCOPED_TRACE(::testing::Message() << "mapper first " << row.mapperFirst << ", output late "
                                          << row.outputLate << ", mapper late " << row.mapperLate);
        OutputWire wire;
        OutputLane output;  // the program's output: banks, voices, notes, paced
        OutputLane mapper;  // the file player: dense notes, and System Exclusive of its own
        constexpr std::uint32_t kFrames = 256;
        // 256 frames at 48 kHz.
        const auto period = std::chrono::microseconds(5333);
        std::mt19937 random(7);
        std::uint64_t ticket = 0;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(output.enqueue(sysex(4102, 0x20 + i), ++ticket, 1, true), MidiResult::NoError);
            ASSERT_EQ(output.enqueue(Bytes{0x90, 61, 0}, ++ticket, 0, true), MidiResult::NoError);
        }
        struct Event {
            std::uint32_t frame;
            int port;
            Bytes bytes;
        };
        std::map<std::uint32_t, std::vector<Event>> heardIn;  // by the period the instrument hears them
        std::vector<Bytes> heard;
        std::size_t playerSysex = 0;
        std::int64_t longestWaitPeriods = 0;
        std::map<std::uint64_t, std::uint32_t> queuedAt;  // the player's messages: period queued
        std::uint64_t playerTicket = 1'000'000;
        for (std::uint32_t cycle = 1; cycle < 3000; ++cycle) {
            // The player sends a note every period, and now and then a message of its own.
            {
                const Bytes noteOn = {0x91, static_cast<std::uint8_t>(40 + cycle % 40), 90};
                ASSERT_EQ(mapper.enqueue(noteOn, ++playerTicket, 0, false), MidiResult::NoError);
                queuedAt[playerTicket] = cycle;
            }
            if (cycle % 97 == 0) {
                ASSERT_EQ(mapper.enqueue(sysex(40 + random() % 400, 0x33), ++playerTicket, 0, false),
                          MidiResult::NoError);
                queuedAt[playerTicket] = cycle;
                ++playerSysex;
            }
            const auto serve = [&](OutputLane& lane, int port, int late) {
                std::uint32_t frame = 0;
                std::size_t written = 0;
                (void)lane.serve(LaneClock::time_point(period * cycle), &wire, port, cycle,
                                 [&](std::span<const std::uint8_t> b, bool sysexStart, bool mayCut) {
                                     if (sysexStart)
                                         frame = kFrames - 1;
                                     // A period's buffer takes a few pieces at most.
                                     const std::size_t n = mayCut ? std::min<std::size_t>(b.size(), 128) : b.size();
                                     if (mayCut && written >= 512)
                                         return OutputLane::Piece{};
                                     written += n;
                                     heardIn[cycle + late].push_back({frame, port, Bytes(b.begin(), b.begin() + n)});
                                     return OutputLane::Piece{n, MidiResult::NoError};
                                 });
            };
            if (row.mapperFirst) {
                serve(mapper, 1, row.mapperLate);
                serve(output, 0, row.outputLate);
            } else {
                serve(output, 0, row.outputLate);
                serve(mapper, 1, row.mapperLate);
            }
            // What the instrument hears in this period: merged by frame; at one frame the
            // events of the two ports interleave in any way that keeps each port's order.
            std::vector<Event>& events = heardIn[cycle];
            std::stable_sort(events.begin(), events.end(),
                             [](const Event& a, const Event& b) { return a.frame < b.frame; });
            for (auto from = events.begin(); from != events.end();) {
                const auto to = std::find_if(from, events.end(), [&](const Event& e) { return e.frame != from->frame; });
                std::vector<Event> ports[2];
                for (auto e = from; e != to; ++e)
                    ports[e->port].push_back(std::move(*e));
                std::size_t next[2] = {0, 0};
                while (next[0] < ports[0].size() || next[1] < ports[1].size()) {
                    const int p = next[0] == ports[0].size() ? 1 : next[1] == ports[1].size() ? 0 : int(random() & 1);
                    heard.push_back(std::move(ports[p][next[p]++].bytes));
                }
                from = to;
            }
            heardIn.erase(cycle);
            (void)maintain(output);
            mapper.maintain([&](const MidiOutputReport& r) {
                longestWaitPeriods = std::max<std::int64_t>(longestWaitPeriods, cycle - queuedAt[r.ticket]);
            });
        }
        ASSERT_TRUE(output.idle());
        // The instrument's reading of the merged bytes.
        MidiStreamParser parser;
        Collected got;
        for (const Bytes& b : heard)
            parser.feed(b, got.sink());
        parser.finish(got.sink());
        std::size_t banks = 0;
        std::size_t theirs = 0;
        std::size_t broken = 0;
        for (const MidiPiece& piece : got.pieces) {
            if (piece.kind != MidiPiece::Kind::Message)
                ++broken;
            else if (piece.bytes.size() == 4104)
                ++banks;
            else if (piece.bytes.front() == 0xF0)
                ++theirs;
        }
        EXPECT_EQ(broken, 0U) << "nothing broken, nothing inside another";
        EXPECT_EQ(banks, 3U);
        EXPECT_EQ(theirs, playerSysex);
        // A bank is 1.3 s (246 periods): a note of the player waits for one at most.
        EXPECT_LE(longestWaitPeriods, 252);
        EXPECT_GE(longestWaitPeriods, 200) << "it did wait for a bank";
    }
}

// ---- loopback

TEST(LoopbackMidiBackend, EchoesOnlyWhileInputIsStarted)
{
    platform::testing::ScriptedServices svc;
    LoopbackMidiBackend b;
    RecordingReceiver rx;
    b.refreshDevices();
    ASSERT_EQ(b.openInput(0, rx), MidiResult::NoError);
    ASSERT_EQ(b.openOutput(0), MidiResult::NoError);
    ASSERT_EQ(b.sendMessage(Bytes{0x90, 60, 1}), MidiResult::NoError);
    EXPECT_TRUE(rx.events.empty()) << "not started yet";
    ASSERT_EQ(b.startInput(), MidiResult::NoError);
    svc.advance(250);
    ASSERT_EQ(b.sendMessage(sysex(10)), MidiResult::NoError);
    ASSERT_EQ(rx.events.size(), 1U);
    EXPECT_EQ(rx.events[0].kind, MidiEventKind::LongData);
    EXPECT_EQ(rx.events[0].timeMs, 250U);
    b.closeInput();
    b.inject(sysex(3));
    EXPECT_EQ(rx.events.size(), 1U) << "nothing after close";
}

TEST(LoopbackMidiBackend, DevicesAreLookedUpAgainByNameWhenOpened)
{
    LoopbackMidiBackend b;
    RecordingReceiver rx;
    b.setInputs({{"A"}, {"B"}});
    b.refreshDevices();
    b.setInputs({{"B"}});  // A was unplugged after the list was taken
    EXPECT_EQ(b.openInput(0, rx), MidiResult::NoDevice);
    EXPECT_EQ(b.openInput(1, rx), MidiResult::NoError);
    EXPECT_EQ(b.openInput(1, rx), MidiResult::Allocated);
    EXPECT_EQ(b.openInput(7, rx), MidiResult::BadDeviceId);
}

// ---- simulated DX7

TEST(SimulatedDX7, AnswersRequestsForItsOwnDeviceNumberOnly)
{
    SimulatedDX7 dx7(3);
    EXPECT_TRUE(dx7.receive(Bytes{0xF0, 0x43, 0x20, 0x09, 0xF7}).empty()) << "device 0 is not ours";
    const auto bank = dx7.receive(Bytes{0xF0, 0x43, 0x23, 0x09, 0xF7});
    ASSERT_EQ(bank.size(), 1U);
    const Bytes& b = bank[0];
    ASSERT_EQ(b.size(), 4104U);
    EXPECT_EQ((Bytes{b.begin(), b.begin() + 6}), (Bytes{0xF0, 0x43, 0x03, 0x09, 0x20, 0x00}));
    EXPECT_EQ(b.back(), 0xF7);
    // The data bytes and the checksum add up to a multiple of 128.
    EXPECT_EQ(std::accumulate(b.begin() + 6, b.end() - 1, 0U) % 128, 0U);
    const auto voice = dx7.receive(Bytes{0xF0, 0x43, 0x23, 0x00, 0xF7});
    ASSERT_EQ(voice.size(), 1U);
    ASSERT_EQ(voice[0].size(), 163U);
    EXPECT_EQ((Bytes{voice[0].begin(), voice[0].begin() + 6}), (Bytes{0xF0, 0x43, 0x03, 0x00, 0x01, 0x1B}));
    EXPECT_EQ(std::accumulate(voice[0].begin() + 6, voice[0].end() - 1, 0U) % 128, 0U);
    EXPECT_EQ(dx7.voiceName(0), "SimVoice01");
    EXPECT_EQ(dx7.voiceName(31), "SimVoice32");
    EXPECT_EQ(dx7.count(SimulatedDX7::Received::Kind::BankRequest), 1U);
    EXPECT_EQ(dx7.count(SimulatedDX7::Received::Kind::Other), 1U);
}

TEST(SimulatedDX7, TakesParameterChangesVoicesAndBanksAndRecordsBadChecksums)
{
    SimulatedDX7 dx7(0);
    EXPECT_TRUE(dx7.receive(Bytes{0xF0, 0x43, 0x10, 0x01, 0x1A, 0x05, 0xF7}).empty());
    EXPECT_EQ(dx7.editBuffer()[154], 0x05) << "parameter 155 is the last name character";

    Bytes voice = dx7.singleVoiceDump();
    voice[6 + 145] = 'Z';  // change the name without fixing the checksum
    (void)dx7.receive(voice);
    EXPECT_EQ(dx7.badChecksums(), 1);
    EXPECT_NE(dx7.editBufferName()[0], 'Z') << "a voice with a bad checksum is not taken";
    voice[161] = SimulatedDX7::checksum(std::span(voice).subspan(6, 155));
    (void)dx7.receive(voice);
    EXPECT_EQ(dx7.badChecksums(), 1);
    EXPECT_EQ(dx7.editBufferName()[0], 'Z');

    SimulatedDX7 other(0);
    Bytes bank = other.bulkDump();
    bank[6 + 118] = 'Q';  // first voice's name
    bank[4102] = SimulatedDX7::checksum(std::span(bank).subspan(6, 4096));
    (void)dx7.receive(bank);
    EXPECT_EQ(dx7.voiceName(0)[0], 'Q');
    const auto& last = dx7.received().back();
    EXPECT_EQ(last.kind, SimulatedDX7::Received::Kind::Bank);
    EXPECT_TRUE(last.checksumOk);
}

TEST(SimulatedDX7, SilentAndTruncatedReplies)
{
    SimulatedDX7 dx7(0);
    dx7.setSilent(true);
    EXPECT_TRUE(dx7.receive(Bytes{0xF0, 0x43, 0x20, 0x09, 0xF7}).empty());
    dx7.setSilent(false);
    dx7.setTruncateRepliesTo(100);
    const auto r = dx7.receive(Bytes{0xF0, 0x43, 0x20, 0x09, 0xF7});
    ASSERT_EQ(r.size(), 1U);
    EXPECT_EQ(r[0].size(), 100U);
    EXPECT_EQ(r[0].back(), 0xF7);
}

TEST(SimulatedDX7Backend, RepliesArriveAfterTheDelayOnTheProgramsClock)
{
    platform::testing::ScriptedServices svc;
    SimulatedDX7Backend b(0);
    RecordingReceiver rx;
    b.dx7().setReplyDelayMs(500);
    b.refreshDevices();
    ASSERT_EQ(b.openInput(0, rx), MidiResult::NoError);
    ASSERT_EQ(b.startInput(), MidiResult::NoError);
    ASSERT_EQ(b.openOutput(0), MidiResult::NoError);
    ASSERT_EQ(b.sendMessage(Bytes{0xF0, 0x43, 0x20, 0x00, 0xF7}), MidiResult::NoError);
    b.poll();
    EXPECT_TRUE(rx.events.empty());
    svc.advance(499);
    b.poll();
    EXPECT_TRUE(rx.events.empty());
    svc.advance(1);
    b.poll();
    ASSERT_EQ(rx.events.size(), 1U);
    EXPECT_EQ(rx.events[0].bytes.size(), 163U);
    EXPECT_EQ(rx.events[0].timeMs, 500U);
}

// ---- the real backend without a MIDI system

TEST(RtMidiBackend, CleansAlsaPortNumbersFromNames)
{
    EXPECT_EQ(RtMidiBackend::cleanPortName("USB MIDI:USB MIDI MIDI 1 24:0"), "USB MIDI:USB MIDI MIDI 1");
    EXPECT_EQ(RtMidiBackend::cleanPortName("Midi Through:Midi Through Port-0 14:0"),
              "Midi Through:Midi Through Port-0");
    EXPECT_EQ(RtMidiBackend::cleanPortName("brevsim In:midi_out"), "brevsim In:midi_out");
    EXPECT_EQ(RtMidiBackend::cleanPortName("Synth 1:2"), "Synth") << "only digits:digits is dropped";
    EXPECT_EQ(RtMidiBackend::cleanPortName("Synth a:2"), "Synth a:2");
}

TEST(RtMidiBackend, WithoutAMidiSystemListsNothingFailsQuietlyAndNeverThrows)
{
    if (RtMidiBackend::alsaSequencerPresent())
        GTEST_SKIP() << "this machine has an ALSA sequencer; the offline case cannot be shown here";
    const std::string noise = captureStderr([] {
        RtMidiBackend alsa;
        EXPECT_FALSE(alsa.systemPresent());
        alsa.refreshDevices();
        EXPECT_EQ(alsa.inputCount(), 0);
        EXPECT_EQ(alsa.outputCount(), 0);
        RecordingReceiver rx;
        EXPECT_NE(alsa.openInput(0, rx), MidiResult::NoError);
        EXPECT_NE(alsa.openOutput(0), MidiResult::NoError);
        EXPECT_EQ(alsa.sendMessage(Bytes{0x90, 60, 1}), MidiResult::InvalidHandle);

        // JACK with no server under this name.
        ::setenv("JACK_DEFAULT_SERVER", "brevane-no-such-server", 1);
        JackMidiBackend jack;
        jack.refreshDevices();
        EXPECT_EQ(jack.inputCount(), 0);
        EXPECT_FALSE(JackMidiBackend::serverRunning());
        EXPECT_NE(jack.openOutput(0), MidiResult::NoError);
        EXPECT_NE(jack.mapper()->open(), MidiResult::NoError);
        ::unsetenv("JACK_DEFAULT_SERVER");
    });
    EXPECT_EQ(noise, "");
}
