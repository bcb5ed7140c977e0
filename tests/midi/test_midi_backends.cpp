// Brevane - tests of the MIDI device layer: stream parsing, the loopback and simulated
// instrument backends, and the real backend on a machine without a MIDI system.
#include "platform/midi/JackMidiBackend.h"
#include "platform/midi/JackMidiEventJoiner.h"
#include "platform/midi/LoopbackMidiBackend.h"
#include "platform/midi/MidiMapperPort.h"
#include "platform/midi/MidiStreamParser.h"
#include "platform/midi/JackPeriodWriter.h"
#include "platform/midi/OutputLane.h"
#include "platform/midi/OutputSender.h"
#include "platform/midi/RtMidiBackend.h"
#include "platform/midi/SimulatedDX7Backend.h"
#include "platform/testing/ScriptedServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <fcntl.h>
#include <numeric>
#include <thread>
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
    {
        SCOPED_TRACE("what finish() would hand out, counted without it");
        parser.feed(Bytes{0x01, 0x02, 0xF0, 0x43, 0x00}, got.sink());
        EXPECT_EQ(parser.heldBytes(), 3U) << "the stray bytes went out as the message began";
        parser.feed(Bytes{0x05, 0xF7, 0x06}, got.sink());
        EXPECT_EQ(parser.heldBytes(), 1U) << "a stray byte after the whole message";
        parser.feed(Bytes{0xF0, 0x43}, got.sink());
        EXPECT_EQ(parser.heldBytes(), 2U);
        parser.finish(got.sink());
        EXPECT_EQ(parser.heldBytes(), 0U);
    }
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
        // A piece every 41 ms: 18 more, with room for a lane that falls behind.
        for (int ms = 41; port.pieces.size() < 20 && ms < 41 * 40; ms += 41)
            (void)lane.serve(t0 + std::chrono::milliseconds(ms), nullptr, 0, 0, port);
        ASSERT_EQ(port.pieces.size(), 20U);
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
    {
        SCOPED_TRACE("more messages finished between two maintenance calls than the rings hold: all told, in order");
        OutputLane many;
        constexpr std::uint64_t kMessages = 3000;
        const auto queue = [&](std::uint64_t from, std::uint64_t to) {
            for (std::uint64_t t = from; t <= to; ++t)
                ASSERT_EQ(many.enqueue(Bytes{0x90, static_cast<std::uint8_t>(t % 128), 1}, t, 0, false),
                          MidiResult::NoError);
        };
        // The server runs again before the maintainer does, as JACK periods run while the
        // reporter thread waits for its turn; more is queued between the two.
        PortRecord wire;
        queue(1, kMessages / 2);
        (void)many.serve(t0, nullptr, 0, 0, wire);
        queue(kMessages / 2 + 1, kMessages);
        (void)many.serve(t0, nullptr, 0, 0, wire);
        std::vector<MidiOutputReport> told;
        for (int round = 0; round < 100 && told.size() < kMessages; ++round) {
            for (const MidiOutputReport& r : maintain(many))
                told.push_back(r);
            (void)many.serve(t0, nullptr, 0, 0, wire);
            (void)many.serve(t0, nullptr, 0, 0, wire);
        }
        ASSERT_EQ(told.size(), kMessages);
        std::size_t outOfOrder = 0;
        for (std::size_t i = 0; i < told.size(); ++i)
            outOfOrder += told[i].ticket != i + 1 || told[i].outcome != MidiOutputOutcome::Sent ? 1 : 0;
        EXPECT_EQ(outOfOrder, 0U);
        EXPECT_EQ(wire.pieces.size(), kMessages);
        EXPECT_TRUE(many.idle());
    }
    {
        SCOPED_TRACE("a wait for the lane to empty ends when it empties, not at its limit");
        OutputLane waited;
        ASSERT_EQ(waited.enqueue(note, 1, 0, false), MidiResult::NoError);
        auto empty = std::async(std::launch::async, [&] { return waited.waitIdle(std::chrono::hours(1)); });
        // Most likely waiting by now; the rule holds whichever comes first.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PortRecord wire;
        (void)waited.serve(t0, nullptr, 0, 0, wire);
        (void)maintain(waited);
        const bool woken = empty.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        EXPECT_TRUE(woken);
        if (!woken)
            waited.abandon(MidiResult::NoDevice, {});
        EXPECT_TRUE(empty.get());
    }
}

// Two ports patched to one instrument: whatever each sends, whichever is served first in
// a period and however late the instrument hears each of them (a JACK server may run the
// instrument's client between the two), it reads whole messages only; JACK merges the
// events of a period by time, those of one time in any order. While a System Exclusive
// message is partly out on one port the other waits, for no more than that message, and
// the one that waited goes before the holder starts another; however that message ends
// (whole, cut by Escape, refused by the port), the other speaks again after it. Ports
// patched to two instruments never wait for each other; when the Mapper is patched to the
// output's instrument too while a bank goes out, it waits from then on for the bank's end,
// and once it is unpatched again it goes at once.
TEST(OutputWire, TwoPortsNeverCutIntoEachOthersSystemExclusive)
{
    enum class Patch { OneSynth, TwoSynths, JoinsThenParts };
    enum class SecondBank { Whole, Cut, Refused };
    struct Row {
        bool mapperFirst;   // served first in each period
        int outputLate;     // periods the instrument hears the output late
        int mapperLate;
        Patch patch = Patch::OneSynth;
        SecondBank second = SecondBank::Whole;
    };
    const Row rows[] = {
        {false, 0, 0}, {true, 0, 0}, {false, 1, 0}, {true, 1, 0}, {false, 0, 1}, {true, 0, 1},
        {false, 0, 0, Patch::OneSynth, SecondBank::Cut}, {true, 1, 0, Patch::OneSynth, SecondBank::Cut},
        {false, 0, 1, Patch::OneSynth, SecondBank::Refused}, {true, 0, 0, Patch::OneSynth, SecondBank::Refused},
        {false, 0, 0, Patch::TwoSynths}, {true, 1, 0, Patch::TwoSynths},
        {false, 0, 0, Patch::JoinsThenParts}, {true, 0, 1, Patch::JoinsThenParts},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "mapper first " << row.mapperFirst << ", output late "
                                          << row.outputLate << ", mapper late " << row.mapperLate << ", patch "
                                          << static_cast<int>(row.patch) << ", second bank "
                                          << static_cast<int>(row.second));
        OutputWire wire;
        OutputLane output;  // the program's output: banks, voices, notes, paced
        OutputLane mapper;  // the file player: dense notes, and System Exclusive of its own
        const std::uint64_t mapperOwner = wire.attach(1);
        wire.setDestinations(0, wire.attach(0), std::vector<std::string>{"synth 1:in"});
        // Whether the Mapper is patched to the output's instrument (synth 1) besides its own.
        bool joined = row.patch == Patch::OneSynth;
        const auto patchMapper = [&](bool toSynth1) {
            joined = toSynth1;
            wire.setDestinations(1, mapperOwner,
                                 toSynth1 ? std::vector<std::string>{"synth 1:in", "synth 2:in"}
                                          : std::vector<std::string>{"synth 2:in"});
        };
        patchMapper(joined);
        constexpr std::uint32_t kFrames = 256;
        // 256 frames at 48 kHz.
        const auto period = std::chrono::microseconds(5333);
        std::mt19937 random(7);
        std::uint64_t ticket = 0;
        for (std::uint32_t i = 0; i < 3; ++i) {
            ASSERT_EQ(output.enqueue(sysex(4102, static_cast<std::uint8_t>(0x20 + i)), ++ticket, 1 + i, true),
                      MidiResult::NoError);
            ASSERT_EQ(output.enqueue(Bytes{0x90, 61, 0}, ++ticket, 0, true), MidiResult::NoError);
        }
        const auto bankOut = [&](std::uint32_t group) {
            return output.bytesOut([group](const OutgoingMessage& m) { return m.group == group; });
        };
        struct Event {
            std::uint32_t frame;
            int port;
            Bytes bytes;
        };
        // By instrument, by the period the instrument hears them.
        std::map<std::uint32_t, std::vector<Event>> heardIn[2];
        std::vector<Bytes> heard[2];
        std::size_t playerSysex = 0;
        std::int64_t longestWaitPeriods = 0;
        std::int64_t longestWaitOnceParted = 0;  // of the messages queued once unpatched again
        std::uint32_t partedIn = UINT32_MAX;
        bool refuseNext = false;
        bool secondBankEnded = false;
        std::map<std::uint64_t, std::uint32_t> queuedAt;  // the player's messages: period queued
        std::uint64_t playerTicket = 1'000'000;
        std::uint64_t playerQueued = 0;
        std::uint64_t playerReported = 0;
        for (std::uint32_t cycle = 1; cycle < 3300; ++cycle) {
            // Escape, a refusing port or the patchbay while the second bank goes out; the
            // patchbay again while the third does.
            if (!secondBankEnded && bankOut(2) > 1000) {
                secondBankEnded = true;
                if (row.second == SecondBank::Cut)
                    output.cancel([](const OutgoingMessage& m) { return m.group == 2; });
                refuseNext = row.second == SecondBank::Refused;
                if (row.patch == Patch::JoinsThenParts)
                    patchMapper(true);
            }
            if (row.patch == Patch::JoinsThenParts && joined && bankOut(3) > 1000) {
                patchMapper(false);
                partedIn = cycle;
            }
            // The player sends a note every period, and now and then a message of its own,
            // for the first 3000 periods.
            if (cycle < 3000) {
                const Bytes noteOn = {0x91, static_cast<std::uint8_t>(40 + cycle % 40), 90};
                ASSERT_EQ(mapper.enqueue(noteOn, ++playerTicket, 0, false), MidiResult::NoError);
                queuedAt[playerTicket] = cycle;
                ++playerQueued;
                if (cycle % 97 == 0) {
                    ASSERT_EQ(mapper.enqueue(sysex(40 + random() % 400, 0x33), ++playerTicket, 0, false),
                              MidiResult::NoError);
                    queuedAt[playerTicket] = cycle;
                    ++playerQueued;
                    ++playerSysex;
                }
            }
            const auto serve = [&](OutputLane& lane, int port, int late) {
                std::uint32_t frame = 0;
                std::size_t written = 0;
                (void)lane.serve(LaneClock::time_point(period * cycle), &wire, port, cycle,
                                 [&](std::span<const std::uint8_t> b, bool sysexStart, bool mayCut) {
                                     if (port == 0 && std::exchange(refuseNext, false))
                                         return OutputLane::Piece{0, MidiResult::NotReady};
                                     if (sysexStart)
                                         frame = kFrames - 1;
                                     // A period's buffer takes a few pieces at most.
                                     const std::size_t n = mayCut ? std::min<std::size_t>(b.size(), 128) : b.size();
                                     if (mayCut && written >= 512)
                                         return OutputLane::Piece{};
                                     written += n;
                                     const Bytes piece(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
                                     // Synth 1 hears the output, and the Mapper while it is
                                     // patched to it; synth 2 hears the Mapper.
                                     if (port == 0 || joined)
                                         heardIn[0][cycle + late].push_back({frame, port, piece});
                                     if (port == 1)
                                         heardIn[1][cycle + late].push_back({frame, port, piece});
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
            // What each instrument hears in this period: merged by frame; at one frame the
            // events of the two ports interleave in any way that keeps each port's order.
            for (int synth = 0; synth < 2; ++synth) {
                std::vector<Event>& events = heardIn[synth][cycle];
                std::stable_sort(events.begin(), events.end(),
                                 [](const Event& a, const Event& b) { return a.frame < b.frame; });
                for (auto from = events.begin(); from != events.end();) {
                    const auto to =
                        std::find_if(from, events.end(), [&](const Event& e) { return e.frame != from->frame; });
                    std::vector<Event> ports[2];
                    for (auto e = from; e != to; ++e)
                        ports[e->port].push_back(std::move(*e));
                    std::size_t next[2] = {0, 0};
                    while (next[0] < ports[0].size() || next[1] < ports[1].size()) {
                        const int p =
                            next[0] == ports[0].size() ? 1 : next[1] == ports[1].size() ? 0 : int(random() & 1);
                        heard[synth].push_back(std::move(ports[p][next[p]++].bytes));
                    }
                    from = to;
                }
                heardIn[synth].erase(cycle);
            }
            (void)maintain(output);
            mapper.maintain([&](const MidiOutputReport& r) {
                const std::int64_t waited = cycle - queuedAt[r.ticket];
                longestWaitPeriods = std::max(longestWaitPeriods, waited);
                if (queuedAt[r.ticket] >= partedIn)
                    longestWaitOnceParted = std::max(longestWaitOnceParted, waited);
                ++playerReported;
            });
        }
        ASSERT_TRUE(output.idle());
        EXPECT_TRUE(mapper.idle()) << "the player spoke again after every bank, however it ended";
        EXPECT_EQ(playerReported, playerQueued);
        // The instruments' reading of the merged bytes.
        std::size_t banks[2] = {};
        std::size_t cutBanks[2] = {};
        std::size_t theirs[2] = {};
        std::size_t broken[2] = {};
        for (int synth = 0; synth < 2; ++synth) {
            MidiStreamParser parser;
            Collected got;
            for (const Bytes& b : heard[synth])
                parser.feed(b, got.sink());
            parser.finish(got.sink());
            for (const MidiPiece& piece : got.pieces) {
                if (piece.kind != MidiPiece::Kind::Message)
                    ++broken[synth];
                else if (piece.bytes.size() == 4104)
                    ++banks[synth];
                else if (piece.bytes.front() == 0xF0 && piece.bytes[1] == 0x33)
                    ++theirs[synth];
                else if (piece.bytes.front() == 0xF0)
                    ++cutBanks[synth];
            }
        }
        // A bank refused part-way reaches the synth unended: the one message broken.
        EXPECT_EQ(broken[0], row.second == SecondBank::Refused ? 1U : 0U) << "nothing inside another";
        EXPECT_EQ(banks[0], row.second == SecondBank::Whole ? 3U : 2U);
        EXPECT_EQ(cutBanks[0], row.second == SecondBank::Cut ? 1U : 0U) << "Escape ends the bank with F7h";
        EXPECT_EQ(broken[1], 0U);
        EXPECT_EQ(theirs[1], playerSysex);
        EXPECT_EQ(banks[1] + cutBanks[1], 0U);
        if (row.patch == Patch::OneSynth) {
            EXPECT_EQ(theirs[0], playerSysex);
            // A bank is 1.3 s (246 periods): a note of the player waits for one at most.
            EXPECT_LE(longestWaitPeriods, 252);
            EXPECT_GE(longestWaitPeriods, 200) << "it did wait for a bank";
        } else if (row.patch == Patch::TwoSynths) {
            EXPECT_LE(longestWaitPeriods, 2) << "a note waits for the player's own messages only";
        } else {
            EXPECT_GE(longestWaitPeriods, 100) << "patched to synth 1 mid-bank, it waited for the bank's end";
            EXPECT_LE(longestWaitPeriods, 252);
            ASSERT_NE(partedIn, UINT32_MAX);
            EXPECT_LE(longestWaitOnceParted, 2) << "unpatched mid-bank, it went at once";
        }
    }
}

// The wire knows where each lane's port sends: two lanes hold each other back only while
// they have a port in common, or while where one sends is not known. Only the lane's
// latest owner changes that or lets the lane go: a client that a new one replaced (the
// Mapper's, after its JACK server came back) closing late leaves the new one's hold.
TEST(OutputWire, LanesHoldEachOtherBackOnlyWhereTheirPortsMeetAndOnlyTheirOwnerLetsThemGo)
{
    using Ports = std::optional<std::vector<std::string>>;
    struct Row {
        const char* what;
        Ports output;
        Ports mapper;
        bool share;
    };
    const Row rows[] = {
        {"where either sends not known", std::nullopt, Ports{{"synth 2:in"}}, true},
        {"a port in common", Ports{{"synth 1:in", "monitor:in"}}, Ports{{"monitor:in"}}, true},
        {"two instruments", Ports{{"synth 1:in"}}, Ports{{"synth 2:in"}}, false},
        {"connected nowhere", Ports{{"synth 1:in"}}, Ports{std::vector<std::string>{}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OutputWire wire;
        const std::uint64_t output = wire.attach(0);
        const std::uint64_t mapper = wire.attach(1);
        EXPECT_TRUE(wire.share(0, 1)) << "a port just opened may reach anything";
        wire.setDestinations(0, output, row.output);
        wire.setDestinations(1, mapper, row.mapper);
        EXPECT_EQ(wire.share(0, 1), row.share);
        EXPECT_EQ(wire.share(1, 0), row.share);
        const auto heldBack = row.share ? OutputWire::Turn::Busy : OutputWire::Turn::Go;
        ASSERT_EQ(wire.claim(0, 10), OutputWire::Turn::Go);
        EXPECT_EQ(wire.mayGo(1, 10), heldBack);
        EXPECT_EQ(wire.claim(1, 10), heldBack);
    }
    {
        SCOPED_TRACE("a port closed: it holds nothing and reaches nothing");
        OutputWire wire;
        const std::uint64_t output = wire.attach(0);
        (void)wire.attach(1);
        ASSERT_EQ(wire.claim(0, 10), OutputWire::Turn::Go);
        wire.detach(0, output);
        EXPECT_FALSE(wire.share(0, 1));
        EXPECT_EQ(wire.claim(1, 10), OutputWire::Turn::Go);
    }
    {
        SCOPED_TRACE("the Mapper's client replaced: the old one closing late changes nothing");
        OutputWire wire;
        const std::uint64_t output = wire.attach(0);
        wire.setDestinations(0, output, Ports{{"synth 1:in"}});
        const std::uint64_t old = wire.attach(1);
        wire.setDestinations(1, old, Ports{{"synth 2:in"}});
        const std::uint64_t fresh = wire.attach(1);
        wire.setDestinations(1, fresh, Ports{{"synth 1:in"}});
        ASSERT_EQ(wire.claim(1, 10), OutputWire::Turn::Go);
        wire.setDestinations(1, old, Ports{{"synth 2:in"}});
        wire.detach(1, old);
        EXPECT_TRUE(wire.share(0, 1));
        EXPECT_EQ(wire.mayGo(0, 11), OutputWire::Turn::Busy) << "the new client still holds the wire";
        wire.detach(1, fresh);
        EXPECT_EQ(wire.mayGo(0, 11), OutputWire::Turn::Go);
    }
}

// A JACK port's buffer for one period as JACK 1 keeps one: events in the order of their
// frames, each taking its bytes and a header from the buffer's room.
struct PeriodBuffer {
    static constexpr std::size_t kHeader = 8;
    std::size_t size = 0;
    std::uint32_t frames = 256;
    struct Event {
        std::uint32_t frame;
        Bytes bytes;
    };
    std::vector<Event> events;
    std::size_t used = 0;

    [[nodiscard]] std::size_t maxEventSize() const { return size > used + kHeader ? size - used - kHeader : 0; }
    [[nodiscard]] std::uint8_t* reserve(std::uint32_t frame, std::size_t n)
    {
        if (n == 0 || n > maxEventSize() || frame >= frames || (!events.empty() && frame < events.back().frame))
            return nullptr;
        used += kHeader + n;
        events.push_back({frame, Bytes(n)});
        return events.back().bytes.data();
    }
};

// What a period puts into a JACK output port's buffer: a System Exclusive message begun in
// the period stands at its last frame, after whatever another port sends in it; System
// Exclusive data goes in events of at most a piece, and at most half a buffer (or one
// piece, where half a buffer is less) a period; nothing is lost or reordered over the
// periods.
TEST(JackPeriodWriter, SysexStartsAtThePeriodsLastFrameInSmallEventsAndHalfABufferAPeriodAtMost)
{
    struct Row {
        const char* what;
        std::size_t bufferBytes;
        bool paced;
        std::size_t sysexBytes;
    };
    const Row rows[] = {
        {"the player's message, a large buffer", 32768, false, 40000},
        {"the player's message, a small buffer", 1024, false, 4000},
        {"the player's message, a buffer smaller than a piece", 100, false, 1000},
        {"a paced bank", 1024, true, 4104},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OutputLane lane;
        const Bytes before = {0x90, 60, 100};
        const Bytes message = sysex(row.sysexBytes - 2, 0x44);
        const Bytes after = {0x80, 60, 0};
        ASSERT_EQ(lane.enqueue(before, 1, 0, row.paced), MidiResult::NoError);
        ASSERT_EQ(lane.enqueue(message, 2, 0, row.paced), MidiResult::NoError);
        ASSERT_EQ(lane.enqueue(after, 3, 0, row.paced), MidiResult::NoError);
        const LaneClock::time_point t0{std::chrono::seconds(100)};
        const auto period = std::chrono::microseconds(5333);
        Bytes all;
        std::vector<std::vector<PeriodBuffer::Event>> periods;
        for (int p = 0; p < 2000 && !lane.idle(); ++p) {
            PeriodBuffer buffer;
            buffer.size = row.bufferBytes;
            JackPeriodWriter<PeriodBuffer> writer(buffer, buffer.frames, row.bufferBytes);
            (void)lane.serve(t0 + period * p, nullptr, 0, 0, writer);
            (void)maintain(lane);
            for (const auto& e : buffer.events)
                all.insert(all.end(), e.bytes.begin(), e.bytes.end());
            periods.push_back(std::move(buffer.events));
        }
        ASSERT_TRUE(lane.idle());
        Bytes expected = before;
        expected.insert(expected.end(), message.begin(), message.end());
        expected.insert(expected.end(), after.begin(), after.end());
        EXPECT_EQ(all, expected) << "every byte, in order";
        ASSERT_FALSE(periods[0].empty());
        EXPECT_EQ(periods[0][0].frame, 0U) << "the note first";
        EXPECT_EQ(periods[0][0].bytes, before);
        // The message begins in the note's period where there is room, else in the next.
        const auto begins = std::find_if(periods.begin(), periods.end(), [](const auto& events) {
            return std::any_of(events.begin(), events.end(), [](const auto& e) { return e.bytes.front() == 0xF0; });
        });
        ASSERT_NE(begins, periods.end());
        EXPECT_LE(begins - periods.begin(), 1);
        for (const auto& e : *begins) {
            if (e.bytes.front() != 0x90) {
                EXPECT_EQ(e.frame, 255U) << "the message's first piece, and what follows, at the period's last frame";
            }
        }
        const std::size_t perPeriod = std::max<std::size_t>(row.bufferBytes / 2, SysexPacer::kChunkBytes);
        std::size_t largestEvent = 0;
        std::size_t largestPeriod = 0;
        for (const auto& events : periods) {
            std::size_t bytes = 0;
            for (const auto& e : events) {
                largestEvent = std::max(largestEvent, e.bytes.size());
                bytes += e.bytes.size();
            }
            largestPeriod = std::max(largestPeriod, bytes);
        }
        EXPECT_LE(largestEvent, SysexPacer::kChunkBytes);
        EXPECT_LE(largestPeriod, perPeriod);
        if (!row.paced) {
            EXPECT_LE(periods.size(), row.sysexBytes / std::min(perPeriod, row.bufferBytes - 8) + 2)
                << "and no less than it may";
        }
    }
}

// A port of the test's own for the sender: records what each lane sent, and says where
// each lane's port sends as the test scripts it.
class ScriptedSenderPorts final : public OutputSender::Ports {
public:
    struct Sent {
        int lane;
        Bytes bytes;
    };
    bool isOpen(int lane) const override { return m_open[lane].load(); }
    MidiResult send(int lane, std::span<const std::uint8_t> bytes) override
    {
        std::lock_guard lock(m_mutex);
        m_sent.push_back({lane, Bytes(bytes.begin(), bytes.end())});
        return MidiResult::NoError;
    }
    std::optional<std::vector<std::string>> destinations(int lane) override
    {
        std::lock_guard lock(m_mutex);
        return m_where[lane];
    }

    void setOpen(int lane, bool open) { m_open[lane].store(open); }
    void setWhere(int lane, std::optional<std::vector<std::string>> ports)
    {
        std::lock_guard lock(m_mutex);
        m_where[lane] = std::move(ports);
    }
    [[nodiscard]] std::vector<Sent> sent() const
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }
    // Where in what went the first piece that begins with this byte and was sent on the
    // lane; the size when none did.
    [[nodiscard]] std::size_t indexOf(int lane, std::uint8_t first) const
    {
        const auto all = sent();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].lane == lane && all[i].bytes.front() == first)
                return i;
        return all.size();
    }
    // Where the last piece sent on the lane that ends with F7h is.
    [[nodiscard]] std::size_t lastEnd(int lane) const
    {
        const auto all = sent();
        std::size_t at = all.size();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].lane == lane && all[i].bytes.back() == 0xF7)
                at = i;
        return at;
    }

private:
    std::atomic<bool> m_open[2] = {true, true};
    mutable std::mutex m_mutex;
    std::optional<std::vector<std::string>> m_where[2];
    std::vector<Sent> m_sent;
};

// The ALSA backend's sender, with ports of the test's own: its rounds pace a bank at the
// wire speed; the output's bank holds back the player's note on the Mapper only while the
// two ports reach one synth (or where they send is not known), and the note goes at once
// when the Mapper is unpatched from that synth mid-bank; closing the program's output on
// the Mapper ends its bank with F7h and lets its note and the player's message go; and
// with its own thread, a wait for a lane to empty (the close's and the exit's) ends when
// it empties.
TEST(OutputSender, PacesTakesTurnsOnlyOnOneSynthAndClosesAndEndsWithItsThread)
{
    const LaneClock::time_point t0{std::chrono::seconds(100)};
    const Bytes bank = platform::SimulatedDX7(0).bulkDump();
    const Bytes note = {0x91, 64, 90};
    // Runs rounds at the times they ask for, up to a limit of the scripted clock.
    const auto runRounds = [&](OutputSender& sender, LaneClock::time_point& now, LaneClock::time_point until,
                               const std::function<void()>& between = {}) {
        while (now < until && !(sender.lane(0).idle() && sender.lane(1).idle())) {
            const auto next = sender.serveOnce(now);
            if (between)
                between();
            now = next ? std::max(*next, now + std::chrono::microseconds(1)) : now + std::chrono::milliseconds(1);
        }
    };
    {
        SCOPED_TRACE("pacing: a piece at a time at the wire speed, told when it has gone");
        ScriptedSenderPorts ports;
        std::vector<MidiOutputReport> told;
        OutputSender sender(ports, [&](const MidiOutputReport& r) { told.push_back(r); },
                            OutputSender::Running::ByHand);
        sender.opened(0);
        ASSERT_EQ(sender.lane(0).enqueue(bank, 1, 5, true), MidiResult::NoError);
        // The round that takes the wire sends in the next.
        auto now = t0;
        std::optional<LaneClock::time_point> next;
        for (int round = 0; round < 5 && ports.sent().empty(); ++round) {
            next = sender.serveOnce(now);
            ASSERT_TRUE(next.has_value());
            if (ports.sent().empty())
                now = *next;
        }
        EXPECT_LE(now - t0, std::chrono::milliseconds(1));
        EXPECT_EQ(ports.sent().size(), 2U) << "the first piece, and one more while a piece is ahead";
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(*next - now).count(), 40960);
        (void)sender.serveOnce(now + std::chrono::milliseconds(20));
        EXPECT_EQ(ports.sent().size(), 2U) << "nothing before its time";
        runRounds(sender, now, t0 + std::chrono::seconds(5));
        ASSERT_EQ(told.size(), 1U);
        EXPECT_EQ(told[0].outcome, MidiOutputOutcome::Sent);
        EXPECT_EQ(told[0].bytesOut, bank.size());
        EXPECT_EQ(ports.sent().size(), (bank.size() + 127) / 128);
        // 4104 bytes at 3125 a second, the first two pieces at once.
        EXPECT_GE(now - t0, std::chrono::milliseconds(1200));
        EXPECT_LE(now - t0, std::chrono::milliseconds(1400));
    }
    using Ports = std::optional<std::vector<std::string>>;
    struct WireRow {
        const char* what;
        Ports output;
        Ports mapper;
        bool noteWaits;
        Ports mapperMidBank = std::nullopt;  // where the Mapper sends once 1,000 bytes went
    };
    const WireRow wireRows[] = {
        {"one synth", Ports{{"20:0"}}, Ports{{"20:0"}}, true},
        {"two synths", Ports{{"20:0"}}, Ports{{"24:0"}}, false},
        {"where the Mapper sends not known", Ports{{"20:0"}}, std::nullopt, true},
        {"the Mapper unpatched from the synth mid-bank", Ports{{"20:0"}}, Ports{{"20:0", "24:0"}}, false,
         Ports{{"24:0"}}},
    };
    for (const WireRow& row : wireRows) {
        SCOPED_TRACE(row.what);
        ScriptedSenderPorts ports;
        ports.setWhere(0, row.output);
        ports.setWhere(1, row.mapper);
        OutputSender sender(ports, {}, OutputSender::Running::ByHand);
        sender.opened(0);
        sender.opened(1);
        ASSERT_EQ(sender.lane(0).enqueue(bank, 1, 5, true), MidiResult::NoError);
        auto now = t0;
        (void)sender.serveOnce(now);  // the bank takes the wire
        ASSERT_EQ(sender.lane(1).enqueue(note, 0, 0, false, QueuedBy::Player), MidiResult::NoError);
        bool repatched = false;
        runRounds(sender, now, t0 + std::chrono::seconds(5), [&] {
            if (row.mapperMidBank && !repatched &&
                sender.lane(0).bytesOut([](const OutgoingMessage&) { return true; }) > 1000) {
                ports.setWhere(1, row.mapperMidBank);
                repatched = true;
            }
        });
        ASSERT_TRUE(sender.lane(0).idle() && sender.lane(1).idle());
        const std::size_t noteAt = ports.indexOf(1, 0x91);
        const std::size_t bankEnd = ports.lastEnd(0);
        ASSERT_LT(noteAt, ports.sent().size());
        if (row.noteWaits) {
            EXPECT_GT(noteAt, bankEnd) << "the note after the bank's F7h";
        } else {
            EXPECT_LT(noteAt, bankEnd) << "the note while the bank goes out";
        }
        if (row.mapperMidBank) {
            EXPECT_GT(noteAt, std::size_t{8}) << "held back while both reached the synth";
        }
    }
    {
        SCOPED_TRACE("the program's output on the Mapper closes: its bank ends with F7h, the rest goes");
        ScriptedSenderPorts ports;
        ports.setWhere(1, Ports{{"20:0"}});
        std::mutex toldMutex;
        std::vector<MidiOutputReport> told;
        OutputSender sender(ports, [&](const MidiOutputReport& r) {
            std::lock_guard lock(toldMutex);
            told.push_back(r);
        });
        sender.opened(1);
        ASSERT_EQ(sender.lane(1).enqueue(bank, 1, 5, true), MidiResult::NoError);
        const Bytes theirs = sysex(300, 0x33);
        ASSERT_EQ(sender.lane(1).enqueue(theirs, 0, 0, false, QueuedBy::Player), MidiResult::NoError);
        ASSERT_EQ(sender.lane(1).enqueue(note, 2, 0, true), MidiResult::NoError);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ports.sent().empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(ports.sent().empty()) << "the bank began";
        auto closing = std::async(std::launch::async, [&] { return sender.close(1, std::chrono::hours(1)); });
        const bool woken = closing.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        EXPECT_TRUE(woken) << "the close's wait ends when the lane empties";
        if (!woken)
            sender.closed(1, MidiResult::InvalidHandle);
        EXPECT_TRUE(closing.get());
        sender.closed(1, MidiResult::InvalidHandle);
        const auto sent = ports.sent();
        ASSERT_GE(sent.size(), 3U);
        EXPECT_EQ(sent[sent.size() - 3].bytes, Bytes{0xF7}) << "the bank ended after its piece";
        EXPECT_EQ(sent[sent.size() - 2].bytes, theirs) << "the player's message is not the output's to end";
        EXPECT_EQ(sent.back().bytes, note);
        std::lock_guard lock(toldMutex);
        ASSERT_EQ(told.size(), 2U);
        EXPECT_EQ(told[0].outcome, MidiOutputOutcome::Cut);
        EXPECT_EQ(told[0].result, MidiResult::InvalidHandle);
        EXPECT_EQ(told[1].outcome, MidiOutputOutcome::Sent);
    }
    {
        SCOPED_TRACE("the exit: the wait for what is left ends when it has gone, and the thread ends");
        ScriptedSenderPorts ports;
        OutputSender sender(ports, {});
        sender.setSysexRate(1'000'000);
        sender.opened(0);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(sender.lane(0).enqueue(bank, 0, 0, true), MidiResult::NoError);
        auto drained = std::async(std::launch::async, [&] { return sender.lane(0).waitIdle(std::chrono::hours(1)); });
        const bool woken = drained.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        EXPECT_TRUE(woken);
        if (!woken)
            sender.closed(0, MidiResult::NoDevice);
        EXPECT_TRUE(drained.get());
        sender.stop();
        const std::size_t pieces = ports.sent().size();
        EXPECT_EQ(pieces, 3 * ((bank.size() + 127) / 128));
        ASSERT_EQ(sender.lane(0).enqueue(note, 0, 0, false), MidiResult::NoError);
        EXPECT_EQ(ports.sent().size(), pieces) << "no round after the exit";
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
