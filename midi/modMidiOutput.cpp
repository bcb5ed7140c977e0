// Brevane - the road to the MIDI output, and dump requests with their wait for a reply.
#include "midi/modMidiOutput.h"

#include "midi/MidiWindows.h"
#include "midi/clsMIDIInit.h"
#include "midi/clsMidiManagerData.h"
#include "midi/modMidiInput.h"
#include "platform/Services.h"
#include "platform/StatusHelpers.h"
#include "platform/VbText.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace midi {
namespace {

using platform::MidiEventKind;
using platform::MidiResult;

constexpr std::uint8_t kSysexStart = 0xF0;
constexpr std::uint8_t kSysexEnd = 0xF7;
constexpr std::uint8_t kYamaha = 0x43;
constexpr std::uint8_t kRequestSubStatus = 0x20;  // F0 43 2n: a dump or parameter request
constexpr std::uint8_t kDataMax = 0x7F;

// Long messages shorter than this are logged byte by byte, longer ones by their length.
constexpr std::size_t kLogBytesBelow = 12;

std::span<const std::uint8_t> bytesOf(std::string_view s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Decimal text without the blank that stands for a plus sign.
std::string plain(std::int64_t v) { return platform::Trim(platform::Str(v)); }

std::uint8_t firstByte(std::string_view s) { return s.empty() ? 0 : static_cast<std::uint8_t>(s.front()); }

void logLine(const MonitorLines& line) { windows().managerData().AddMessage(line, false); }

// Once the program is closing (its questions answered, its last MIDI data going out), no
// box holds up its end: what did not go out is said in the monitor only.
bool programClosing() { return windows().appClosing(); }

// Whether an output that was open before a send that failed has gone from under it: the
// MIDI system went away. Its notice, handled here if it waits, tells the user; a send may
// fail before the notice has even arrived, but the backend knows by then.
bool outputGoneUnder(bool wasOpen)
{
    if (!wasOpen)
        return false;
    ProcessMidiInput();
    return objMIDIInit().closedSince({false, true});
}

// A long message in its monitor line: byte by byte when short, else by its length.
std::string describeLong(std::string_view message)
{
    std::string text;
    if (message.size() < kLogBytesBelow) {
        for (const std::uint8_t b : bytesOf(message))
            text += plain(b) + " ";
    } else {
        text = "length " + platform::Str(static_cast<std::int64_t>(message.size())) + " bytes";
    }
    return text;
}

// A send whose report is still to come.
struct QueuedSend {
    bool isLong = false;
    std::string described;  // a long message, as its monitor lines describe it
    MonitorLines line;      // its monitor line as sent, but for the message and raw bytes
    std::function<void(TransportResult)> done;
    std::function<void()> refused;
};

std::unordered_map<std::uint64_t, QueuedSend>& queuedSends()
{
    static std::unordered_map<std::uint64_t, QueuedSend> sends;
    return sends;
}

std::map<std::uint32_t, std::function<void(const platform::MidiOutputReport&)>>& groupListeners()
{
    static std::map<std::uint32_t, std::function<void(const platform::MidiOutputReport&)>> listeners;
    return listeners;
}

// Why a queued message did not go whole, as the monitor says it: the MIDI system stopped,
// or the output closed under it; "" for a refusal the user is told of in a box.
std::string whyNotWhole(const platform::MidiOutputReport& r)
{
    if (r.result == MidiResult::NoDevice || objMIDIInit().MidiSystemIsGone())
        return MidiSystemStopped();
    if (r.outcome == platform::MidiOutputOutcome::Cut)
        return "the MIDI output was closed";
    return {};
}

// The input side, below this one, hands each output report over to OutputReported, in
// order with the input; it is told so here, before any code runs.
[[maybe_unused]] const bool g_reportsHandedOver = (SetOutputReportHandler(&OutputReported), true);

void logNotSent(std::size_t bytes, bool systemGone)
{
    MonitorLines line;
    line[MonitorField::Message] =
        "Sysex slice: " + plain(static_cast<std::int64_t>(bytes)) + " bytes not sent " +
        (systemGone ? "- " + MidiSystemStopped() : std::string("(no whole message, or refused by the device)"));
    logLine(line);
}

}  // namespace

std::string MidiSystemStopped()
{
    const platform::MidiBackend* backend = objMIDIInit().backend();
    return (backend ? backend->systemName() : std::string("MIDI")) + " stopped";
}

// ---- sending

TransportResult SendLongSysex(std::string_view message, std::function<void(TransportResult)> done)
{
    clsMIDIInit& init = objMIDIInit();
    platform::MidiBackend* backend = init.backend();
    if (message.empty() || !init.MidiOutOpen || !backend) {
        if (done)
            done(TransportResult::Failed);
        return TransportResult::Failed;
    }
    std::uint64_t pending = 0;
    const MidiResult r = backend->sendMessage(bytesOf(message), {0, true}, &pending);
    MonitorLines line;
    line[MonitorField::Channel] = plain(init.MIDIDeviceNumber() + 1);
    line[MonitorField::Type] = "Long";
    line[MonitorField::RawMessage] = std::string(message);
    if (r != MidiResult::NoError) {
        // Cut by the MIDI system going away, which its own notice tells: the monitor says
        // what did not finish, and no box stands beside that notice.
        if (outputGoneUnder(true)) {
            line[MonitorField::Message] = "Long Sysex not sent completely: " + describeLong(message) + " - " +
                                          MidiSystemStopped();
            logLine(line);
        } else if (programClosing()) {
            line[MonitorField::Message] = "Long Sysex not sent: " + describeLong(message) + " - MIDI output failed";
            logLine(line);
        } else {
            (void)platform::messages().messageBox("MIDI output failed", platform::MsgStyle::Critical, "MIDI output");
        }
        if (done)
            done(TransportResult::Failed);
        return TransportResult::Failed;
    }
    line[MonitorField::Message] = "Long Sysex sent: " + describeLong(message);
    logLine(line);
    if (pending == 0) {
        PostMidiNotification(MidiEventKind::OutputDone);
        if (done)
            done(TransportResult::Ok);
        return TransportResult::Ok;
    }
    QueuedSend& queued = queuedSends()[pending];
    queued.isLong = true;
    queued.described = describeLong(message);
    queued.line = line;
    queued.line[MonitorField::Message].clear();
    queued.line[MonitorField::RawMessage].clear();
    queued.done = std::move(done);
    return TransportResult::Ok;
}

TransportResult SendSysexSlice(SysexSliceStream& stream, std::span<const std::uint8_t> buffer, std::size_t offset,
                               std::size_t length, std::size_t* bytesNotSent, std::uint32_t group,
                               std::size_t* pending)
{
    platform::MidiBackend* backend = objMIDIInit().backend();
    if (offset > buffer.size())
        offset = buffer.size();
    length = std::min(length, buffer.size() - offset);
    if (bytesNotSent)
        *bytesNotSent = 0;
    if (pending)
        *pending = 0;
    if (!backend || !objMIDIInit().MidiOutOpen) {
        // Nothing of this stream can go out any more: a message begun earlier ends here too.
        std::size_t lost = length;
        stream.finish([&](platform::MidiPiece&& p) { lost += p.bytes.size(); });
        logNotSent(lost, objMIDIInit().MidiSystemIsGone());
        if (bytesNotSent)
            *bytesNotSent = lost;
        return TransportResult::Failed;
    }
    const auto report = backend->sendStream(stream, buffer.subspan(offset, length), {group, group != 0});
    if (report.messagesSent > report.messagesPending)
        PostMidiNotification(MidiEventKind::OutputDone);
    if (bytesNotSent)
        *bytesNotSent = report.bytesNotSent;
    if (pending)
        *pending = report.messagesPending;
    if (report.bytesNotSent > 0) {
        logNotSent(report.bytesNotSent, outputGoneUnder(report.result != MidiResult::NoError));
        return TransportResult::Failed;
    }
    return TransportResult::Ok;
}

TransportResult EndSysexSlices(SysexSliceStream& stream, std::size_t* bytesNotSent, std::uint32_t group,
                               std::size_t* pending)
{
    platform::MidiBackend* backend = objMIDIInit().backend();
    if (bytesNotSent)
        *bytesNotSent = 0;
    if (pending)
        *pending = 0;
    platform::MidiStreamReport report;
    if (backend)
        report = backend->finishStream(stream, {group, group != 0});
    else
        stream.finish([&](platform::MidiPiece&& p) { report.bytesNotSent += p.bytes.size(); });
    if (bytesNotSent)
        *bytesNotSent = report.bytesNotSent;
    if (pending)
        *pending = report.messagesPending;
    if (report.bytesNotSent > 0) {
        logNotSent(report.bytesNotSent, objMIDIInit().MidiSystemIsGone());
        return TransportResult::Failed;
    }
    return TransportResult::Ok;
}

std::uint32_t NewOutputGroup()
{
    static std::uint32_t last = 0;
    if (++last == 0)
        ++last;
    return last;
}

void ListenToOutputGroup(std::uint32_t group, std::function<void(const platform::MidiOutputReport&)> listener)
{
    if (listener)
        groupListeners()[group] = std::move(listener);
    else
        groupListeners().erase(group);
}

void EndOutputGroup(std::uint32_t group)
{
    if (platform::MidiBackend* backend = objMIDIInit().backend(); backend && group != 0)
        backend->cancelOutput(group);
}

void OutputReported(const platform::MidiOutputReport& report)
{
    if (report.group != 0) {
        const auto it = groupListeners().find(report.group);
        if (it != groupListeners().end()) {
            // Slices say in the monitor what the device or the system refused, as when the
            // refusal comes at once.
            if (report.outcome == platform::MidiOutputOutcome::Refused)
                logNotSent(report.bytesNotOut(),
                           report.result == MidiResult::NoDevice || objMIDIInit().MidiSystemIsGone());
            // A copy: the listener may stop or replace itself.
            const auto listener = it->second;
            listener(report);
            return;
        }
    }
    const auto it = queuedSends().find(report.ticket);
    if (it == queuedSends().end())
        return;
    QueuedSend send = std::move(it->second);
    queuedSends().erase(it);
    const bool whole = report.outcome == platform::MidiOutputOutcome::Sent;
    if (send.isLong) {
        if (whole) {
            ShortMessageHandler(MidiEventKind::OutputDone, 0, 0);
        } else if (const std::string why = whyNotWhole(report); !why.empty() || programClosing()) {
            send.line[MonitorField::Message] = "Long Sysex not sent completely: " + send.described + " - " +
                                               (why.empty() ? std::string("MIDI output failed") : why);
            logLine(send.line);
        } else {
            (void)platform::messages().messageBox("MIDI output failed", platform::MsgStyle::Critical, "MIDI output");
        }
        if (send.done)
            send.done(whole ? TransportResult::Ok : TransportResult::Failed);
        return;
    }
    if (whole)
        return;
    // A short message refused once it was its turn: said as a refusal at once would be,
    // but for the output closing or the system going, which tell the user themselves.
    if (whyNotWhole(report).empty()) {
        std::string text;
        objMIDIInit().Identify_Midi_Error(static_cast<std::int32_t>(report.result), text);
        if (programClosing()) {
            send.line[MonitorField::Message] = "Short Sysex not sent: " + text;
            logLine(send.line);
        } else {
            (void)platform::messages().messageBox(text, platform::MsgStyle::Exclamation, std::string(kProgramTitle));
        }
    }
    if (send.refused)
        send.refused();
}

void SendBytes(std::span<const std::uint8_t> bytes, std::function<void(std::size_t notSent)> done)
{
    struct Run {
        std::uint32_t group = NewOutputGroup();
        std::size_t notSent = 0;
        std::size_t pending = 0;
        std::function<void(std::size_t)> done;
    };
    auto run = std::make_shared<Run>();
    run->done = std::move(done);
    SysexSliceStream stream;
    std::size_t refused = 0;
    std::size_t unfinished = 0;
    std::size_t queued = 0;
    std::size_t queuedAtEnd = 0;
    (void)SendSysexSlice(stream, bytes, 0, bytes.size(), &refused, run->group, &queued);
    (void)EndSysexSlices(stream, &unfinished, run->group, &queuedAtEnd);
    run->notSent = refused + unfinished;
    run->pending = queued + queuedAtEnd;
    const auto finish = [run] {
        ListenToOutputGroup(run->group, {});
        if (run->done)
            run->done(run->notSent);
    };
    if (run->pending == 0) {
        finish();
        return;
    }
    ListenToOutputGroup(run->group, [run, finish](const platform::MidiOutputReport& r) {
        run->notSent += r.bytesNotOut();
        if (--run->pending == 0)
            finish();
    });
}

bool WaitForOutput(const std::function<bool()>& done, std::int32_t limitMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done() && std::chrono::steady_clock::now() < until) {
        ProcessMidiInput();
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

void ForgetQueuedSends()
{
    queuedSends().clear();
    groupListeners().clear();
}

TransportResult SendShortMessage(std::string_view status, std::string_view data1, std::string_view data2,
                                 std::string_view resendLabel, std::function<void()> refused)
{
    clsMIDIInit& init = objMIDIInit();
    const bool withData = !data1.empty() || !data2.empty();
    std::uint32_t packed = 0;
    std::int32_t channel = 0;
    if (withData) {
        packed = firstByte(status) | (static_cast<std::uint32_t>(firstByte(data1)) << 8) |
                 (data2.empty() ? 0U : static_cast<std::uint32_t>(firstByte(data2)) << 16);
        channel = (firstByte(status) & 0x0F) + 1;
    } else {
        const double v = platform::Val(status);
        packed = v > 0 && v < 4294967296.0 ? static_cast<std::uint32_t>(v) : 0U;
    }
    MonitorLines line;
    line[MonitorField::Channel] = plain(channel);
    if (withData) {
        line[MonitorField::Data1Title] = platform::Str(firstByte(status));
        line[MonitorField::Data1] = "Data";
        line[MonitorField::Data2Title] = platform::Str(firstByte(data1));
        line[MonitorField::Data2] = data2.empty() ? std::string() : platform::Str(firstByte(data2));
    }
    platform::MidiBackend* backend = init.backend();
    const bool outputWasOpen = init.MidiOutOpen;
    std::uint64_t pending = 0;
    const MidiResult r = backend ? backend->sendShort(packed, {0, true}, &pending) : MidiResult::InvalidHandle;
    if (r != MidiResult::NoError) {
        if (outputGoneUnder(outputWasOpen))
            return TransportResult::Failed;
        std::string text;
        init.Identify_Midi_Error(static_cast<std::int32_t>(r), text);
        if (programClosing()) {
            line[MonitorField::Message] = "Short Sysex not sent: " + text;
            logLine(line);
        } else {
            (void)platform::messages().messageBox(text, platform::MsgStyle::Exclamation, std::string(kProgramTitle));
        }
        return TransportResult::Failed;
    }
    line[MonitorField::Message] = withData ? std::string("Short Sysex sent:                       Status")
                                           : "Short Sysex resent:" + std::string(resendLabel);
    logLine(line);
    if (pending != 0) {
        QueuedSend& queued = queuedSends()[pending];
        queued.line = line;
        queued.line[MonitorField::Message].clear();
        queued.refused = std::move(refused);
    }
    return TransportResult::Ok;
}

// ---- dump requests

std::string BuildDumpRequest(std::int16_t type, std::int16_t a, std::int16_t b, std::int16_t c)
{
    const auto device = static_cast<std::uint8_t>(kRequestSubStatus + (objMIDIInit().MIDIDeviceNumber() & 0x0F));
    std::string out;
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 9:
    case 125:
        out = {static_cast<char>(kSysexStart), static_cast<char>(kYamaha), static_cast<char>(device),
               static_cast<char>(type), static_cast<char>(kSysexEnd)};
        return out;
    case 4:
    case 8:
    case 13: {
        const std::int32_t first = 4 * type + a;
        if (first < 0 || first > kDataMax || b < 0 || b > kDataMax || c < 0 || c > kDataMax)
            return {};
        out = {static_cast<char>(kSysexStart), static_cast<char>(kYamaha), static_cast<char>(device),
               static_cast<char>(first), static_cast<char>(b), static_cast<char>(c), static_cast<char>(kSysexEnd)};
        return out;
    }
    default:
        return {};
    }
}

}  // namespace midi
