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

// A long message in its monitor line: byte by byte when short (each byte with a blank
// after it, as the line of a message sent has it), else by its length.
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

// The same in a line that goes on after it, without the last blank.
std::string describeLongWithin(std::string_view message)
{
    std::string text = describeLong(message);
    if (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// "1 byte", "6 bytes".
std::string byteCount(std::size_t n) { return plain(static_cast<std::int64_t>(n)) + (n == 1 ? " byte" : " bytes"); }

// A cause as the user is told it, as the end of a sentence: of bytes (plural) or of one
// message.
std::string causeText(NotSent cause, bool plural)
{
    switch (cause) {
    case NotSent::NoMessage: return plural ? "they form no whole MIDI message" : "it is no whole MIDI message";
    case NotSent::QueueFull:
        return "the MIDI output's queue is full - wait until what is queued has gone out, then send again";
    case NotSent::Refused: return plural ? "the device refused them" : "the device refused it";
    case NotSent::Closed: return "the MIDI output was closed";
    case NotSent::SystemGone: break;
    }
    return MidiSystemStopped();
}

// Why a send was refused at once. The output's own queue refuses with NotReady when it
// holds all it may (OutputLane's caps): the device has not seen the message.
NotSent causeOf(MidiResult r)
{
    if (r == MidiResult::NoDevice || objMIDIInit().MidiSystemIsGone())
        return NotSent::SystemGone;
    switch (r) {
    case MidiResult::InvalidParameter: return NotSent::NoMessage;
    case MidiResult::NotReady: return NotSent::QueueFull;
    case MidiResult::InvalidHandle: return NotSent::Closed;
    default: return NotSent::Refused;
    }
}

// A send whose report is still to come.
struct QueuedSend {
    bool isLong = false;
    // Its caller tells the user what did not go: a refusal is a monitor line, never a box.
    bool quiet = false;
    std::string described;  // a long message, as its monitor lines describe it
    MonitorLines line;      // its monitor line as sent, but for the message and raw bytes
    std::function<void(const platform::MidiOutputReport&)> reported;
    std::function<bool()> refused;
};

std::unordered_map<std::uint64_t, QueuedSend>& queuedSends()
{
    static std::unordered_map<std::uint64_t, QueuedSend> sends;
    return sends;
}

// Keeps a send queued under ticket until its report comes, with its monitor line as sent
// (but for the message and raw bytes, which the report's own line says anew).
QueuedSend& keepQueued(std::uint64_t ticket, const MonitorLines& line, bool isLong)
{
    QueuedSend& queued = queuedSends()[ticket];
    queued.isLong = isLong;
    if (isLong)
        queued.described = describeLongWithin(line[MonitorField::RawMessage]);
    queued.line = line;
    queued.line[MonitorField::Message].clear();
    queued.line[MonitorField::RawMessage].clear();
    return queued;
}

std::map<std::uint32_t, std::function<void(const platform::MidiOutputReport&)>>& groupListeners()
{
    static std::map<std::uint32_t, std::function<void(const platform::MidiOutputReport&)>> listeners;
    return listeners;
}

// The input side, below this one, hands each output report over to OutputReported, in
// order with the input; it is told so here, before any code runs.
[[maybe_unused]] const bool g_reportsHandedOver = (SetOutputReportHandler(&OutputReported), true);

// One line for each cause of the bytes of slices that did not go.
void logNotSent(const SendShortfall& shortfall)
{
    for (std::size_t c = 0; c < kNotSentCauses; ++c) {
        const auto cause = static_cast<NotSent>(c);
        if (shortfall.bytes(cause) == 0)
            continue;
        MonitorLines line;
        line[MonitorField::Message] =
            "Sysex slice: " + byteCount(shortfall.bytes(cause)) + " not sent - " + causeText(cause, true);
        logLine(line);
    }
}

// The monitor line of a message as sent: a System Exclusive message as SendLongSysex logs
// it, a short one as SendShortMessage does.
MonitorLines sentLine(std::span<const std::uint8_t> message)
{
    MonitorLines line;
    if (!message.empty() && message.front() == kSysexStart) {
        const std::string_view text(reinterpret_cast<const char*>(message.data()), message.size());
        line[MonitorField::Channel] = plain(objMIDIInit().MIDIDeviceNumber() + 1);
        line[MonitorField::Type] = "Long";
        line[MonitorField::RawMessage] = std::string(text);
        line[MonitorField::Message] = "Long Sysex sent: " + describeLong(text);
        return line;
    }
    const auto byte = [&](std::size_t i) { return i < message.size() ? message[i] : std::uint8_t{0}; };
    line[MonitorField::Channel] = plain((byte(0) & 0x0F) + 1);
    line[MonitorField::Message] = "Short Sysex sent:                       Status";
    line[MonitorField::Data1Title] = platform::Str(byte(0));
    line[MonitorField::Data1] = "Data";
    line[MonitorField::Data2Title] = message.size() > 1 ? platform::Str(byte(1)) : std::string();
    line[MonitorField::Data2] = message.size() > 2 ? platform::Str(byte(2)) : std::string();
    return line;
}

// What the backend sent of a stream, and why any bytes did not go.
struct StreamSent {
    SendShortfall shortfall;
    std::size_t sent = 0;     // messages sent or queued
    std::size_t pending = 0;  // of those, queued: each is told of by its report

    // Sends (or, with the bytes empty and finishing, ends) the stream through the backend.
    void send(platform::MidiBackend& backend, SysexSliceStream& stream, std::span<const std::uint8_t> bytes,
              std::uint32_t group, bool finishing)
    {
        const auto why = [this](MidiResult r, std::size_t n) {
            shortfall.add(r == MidiResult::InvalidParameter ? NotSent::NoMessage : causeOf(r), n);
        };
        const platform::MidiSendTag tag{group, group != 0};
        const platform::MidiStreamReport report =
            finishing ? backend.finishStream(stream, tag, why) : backend.sendStream(stream, bytes, tag, why);
        sent = report.messagesSent;
        pending = report.messagesPending;
    }
};

// What SendSysexSlice and EndSysexSlices give back and log of a stream's pieces sent.
TransportResult sliceSent(StreamSent& out, bool wasOpen, std::size_t* bytesNotSent, std::size_t* pending,
                          SendShortfall* shortfall)
{
    if (out.sent > out.pending)
        PostMidiNotification(MidiEventKind::OutputDone);
    // The MIDI system went away under the slice: its notice, handled here if it waits,
    // tells the user, and what was refused was cut by it.
    if (out.shortfall.anyRefused() && outputGoneUnder(wasOpen))
        out.shortfall.systemGone();
    if (bytesNotSent)
        *bytesNotSent = out.shortfall.total();
    if (pending)
        *pending = out.pending;
    if (shortfall)
        shortfall->add(out.shortfall);
    if (out.shortfall.total() == 0)
        return TransportResult::Ok;
    logNotSent(out.shortfall);
    return TransportResult::Failed;
}

}  // namespace

std::string MidiSystemStopped()
{
    const platform::MidiBackend* backend = objMIDIInit().backend();
    return (backend ? backend->systemName() : std::string("MIDI")) + " stopped";
}

// ---- why bytes did not go out

NotSent NotSentCauseOf(const platform::MidiOutputReport& report)
{
    if (report.result == MidiResult::NoDevice || objMIDIInit().MidiSystemIsGone())
        return NotSent::SystemGone;
    return report.outcome == platform::MidiOutputOutcome::Cut ? NotSent::Closed : NotSent::Refused;
}

std::size_t SendShortfall::total() const
{
    std::size_t n = 0;
    for (const std::size_t b : m_bytes)
        n += b;
    return n;
}

void SendShortfall::add(const SendShortfall& other)
{
    for (std::size_t c = 0; c < kNotSentCauses; ++c)
        m_bytes[c] += other.m_bytes[c];
}

void SendShortfall::add(const platform::MidiOutputReport& report)
{
    if (report.outcome != platform::MidiOutputOutcome::Sent)
        add(NotSentCauseOf(report), report.bytesNotOut());
}

void SendShortfall::systemGone()
{
    for (std::size_t c = static_cast<std::size_t>(NotSent::QueueFull); c < kNotSentCauses; ++c)
        m_bytes[static_cast<std::size_t>(NotSent::SystemGone)] += std::exchange(m_bytes[c], 0);
}

bool SendShortfall::anyRefused() const { return total() > bytes(NotSent::NoMessage); }

std::string SendShortfall::said() const
{
    std::vector<std::string> parts;
    for (std::size_t c = 0; c < kNotSentCauses; ++c)
        if (m_bytes[c] > 0)
            parts.push_back(causeText(static_cast<NotSent>(c), true));
    if (parts.size() < 2)
        return parts.empty() ? std::string() : parts.front();
    std::string text;
    for (std::size_t c = 0; c < kNotSentCauses; ++c) {
        if (m_bytes[c] == 0)
            continue;
        if (!text.empty())
            text += "; ";
        text += byteCount(m_bytes[c]) + ": " + causeText(static_cast<NotSent>(c), true);
    }
    return text;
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
            line[MonitorField::Message] = "Long Sysex not sent completely: " + describeLongWithin(message) + " - " +
                                          MidiSystemStopped();
            logLine(line);
        } else if (programClosing()) {
            line[MonitorField::Message] =
                "Long Sysex not sent: " + describeLongWithin(message) + " - " + causeText(causeOf(r), false);
            logLine(line);
        } else {
            (void)platform::messages().messageBox("MIDI output failed: " + causeText(causeOf(r), false) + ".",
                                                  platform::MsgStyle::Critical, "MIDI output");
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
    QueuedSend& queued = keepQueued(pending, line, true);
    if (done) {
        queued.reported = [done = std::move(done)](const platform::MidiOutputReport& report) {
            done(report.outcome == platform::MidiOutputOutcome::Sent ? TransportResult::Ok : TransportResult::Failed);
        };
    }
    return TransportResult::Ok;
}

TransportResult SendSysexSlice(SysexSliceStream& stream, std::span<const std::uint8_t> buffer, std::size_t offset,
                               std::size_t length, std::size_t* bytesNotSent, std::uint32_t group,
                               std::size_t* pending, SendShortfall* shortfall)
{
    platform::MidiBackend* backend = objMIDIInit().backend();
    if (offset > buffer.size())
        offset = buffer.size();
    length = std::min(length, buffer.size() - offset);
    StreamSent out;
    const bool open = backend && objMIDIInit().MidiOutOpen && backend->outputIsOpen();
    if (!open) {
        // Nothing of this stream can go out any more: a message begun earlier ends here too.
        std::size_t lost = length;
        stream.finish([&](platform::MidiPiece&& p) { lost += p.bytes.size(); });
        out.shortfall.add(objMIDIInit().MidiSystemIsGone() ? NotSent::SystemGone : NotSent::Closed, lost);
        return sliceSent(out, false, bytesNotSent, pending, shortfall);
    }
    out.send(*backend, stream, buffer.subspan(offset, length), group, false);
    return sliceSent(out, true, bytesNotSent, pending, shortfall);
}

TransportResult EndSysexSlices(SysexSliceStream& stream, std::size_t* bytesNotSent, std::uint32_t group,
                               std::size_t* pending, SendShortfall* shortfall)
{
    platform::MidiBackend* backend = objMIDIInit().backend();
    StreamSent out;
    if (backend) {
        out.send(*backend, stream, {}, group, true);
    } else {
        stream.finish([&](platform::MidiPiece&& p) { out.shortfall.add(NotSent::Closed, p.bytes.size()); });
    }
    if (objMIDIInit().MidiSystemIsGone())
        out.shortfall.systemGone();
    return sliceSent(out, false, bytesNotSent, pending, shortfall);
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
        // Slices say in the monitor what the device or the system refused, as when the
        // refusal comes at once; their listener, if any, only counts.
        if (report.outcome == platform::MidiOutputOutcome::Refused) {
            SendShortfall refused;
            refused.add(NotSentCauseOf(report), report.bytesNotOut());
            logNotSent(refused);
        }
        const auto it = groupListeners().find(report.group);
        if (it != groupListeners().end()) {
            // A copy: the listener may stop or replace itself.
            const auto listener = it->second;
            listener(report);
        }
        return;
    }
    const auto it = queuedSends().find(report.ticket);
    if (it == queuedSends().end())
        return;
    QueuedSend send = std::move(it->second);
    queuedSends().erase(it);
    const bool whole = report.outcome == platform::MidiOutputOutcome::Sent;
    const NotSent cause = NotSentCauseOf(report);
    // A refusal by the device is said in a box, as one at once would be; a cut by the
    // output closing or the system going is said by the closing or the system's notice,
    // and while the program closes no box may hold up its end: the monitor says those.
    const bool box = !whole && cause == NotSent::Refused && !send.quiet && !programClosing();
    if (send.isLong) {
        if (whole) {
            ShortMessageHandler(MidiEventKind::OutputDone, 0, 0);
        } else if (box) {
            (void)platform::messages().messageBox("MIDI output failed: " + causeText(cause, false) + ".",
                                                  platform::MsgStyle::Critical, "MIDI output");
        } else {
            send.line[MonitorField::Message] =
                "Long Sysex not sent completely: " + send.described + " - " + causeText(cause, false);
            logLine(send.line);
        }
        if (send.reported)
            send.reported(report);
        return;
    }
    if (whole)
        return;
    // A short message refused once it was its turn: said as a refusal at once would be,
    // once, unless its sender has said a refusal of the same notes already.
    if (send.refused && !send.refused())
        return;
    if (cause == NotSent::Refused) {
        std::string text;
        objMIDIInit().Identify_Midi_Error(static_cast<std::int32_t>(report.result), text);
        if (box) {
            (void)platform::messages().messageBox(text, platform::MsgStyle::Exclamation, std::string(kProgramTitle));
        } else {
            send.line[MonitorField::Message] = "Short Sysex not sent - " + text;
            logLine(send.line);
        }
    } else if (send.quiet) {
        send.line[MonitorField::Message] = "Short Sysex not sent - " + causeText(cause, false);
        logLine(send.line);
    }
    if (send.reported)
        send.reported(report);
}

void SendBytes(std::span<const std::uint8_t> bytes,
               std::function<void(std::size_t notSent, const std::string& why)> done)
{
    struct Run {
        SendShortfall shortfall;
        std::size_t pending = 0;
        bool handedOver = false;  // every message has been handed to the output
        std::function<void(std::size_t, const std::string&)> done;
        void finish() const
        {
            if (done)
                done(shortfall.total(), shortfall.said());
        }
    };
    auto run = std::make_shared<Run>();
    run->done = std::move(done);
    clsMIDIInit& init = objMIDIInit();
    platform::MidiBackend* backend = init.backend();
    if (!backend || !init.MidiOutOpen) {
        run->shortfall.add(init.MidiSystemIsGone() ? NotSent::SystemGone : NotSent::Closed, bytes.size());
        run->finish();
        return;
    }
    // Every message is a monitor row as sent; what goes out later is told by its report.
    const auto send = [&](platform::MidiPiece&& piece) {
        if (piece.kind != platform::MidiPiece::Kind::Message) {
            run->shortfall.add(NotSent::NoMessage, piece.bytes.size());
            return;
        }
        const bool sysex = piece.bytes.front() == kSysexStart;
        MonitorLines line = sentLine(piece.bytes);
        std::uint64_t ticket = 0;
        const MidiResult r = backend->sendMessage(piece.bytes, {0, true}, &ticket);
        if (r != MidiResult::NoError) {
            const NotSent cause = outputGoneUnder(true) ? NotSent::SystemGone : causeOf(r);
            run->shortfall.add(cause, piece.bytes.size());
            line[MonitorField::Message] =
                (sysex ? "Long Sysex not sent: " + describeLongWithin(line[MonitorField::RawMessage])
                       : std::string("Short Sysex not sent")) +
                " - " + causeText(cause, false);
            line[MonitorField::RawMessage].clear();
            logLine(line);
            return;
        }
        logLine(line);
        if (ticket == 0) {
            if (sysex)
                PostMidiNotification(MidiEventKind::OutputDone);
            return;
        }
        ++run->pending;
        QueuedSend& queued = keepQueued(ticket, line, sysex);
        queued.quiet = true;
        queued.reported = [run](const platform::MidiOutputReport& report) {
            run->shortfall.add(report);
            if (--run->pending == 0 && run->handedOver)
                run->finish();
        };
    };
    platform::MidiStreamParser stream;
    stream.feed(bytes, send);
    stream.finish(send);
    run->handedOver = true;
    if (run->pending == 0)
        run->finish();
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
                                 std::string_view resendLabel, std::function<bool()> refused)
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
        // The output's own queue full is no device error: said as it is, with what to do.
        std::string text;
        if (r == MidiResult::NotReady)
            text = "MIDI output failed: " + causeText(NotSent::QueueFull, false) + ".";
        else
            init.Identify_Midi_Error(static_cast<std::int32_t>(r), text);
        if (programClosing()) {
            line[MonitorField::Message] = "Short Sysex not sent - " + text;
            logLine(line);
        } else {
            (void)platform::messages().messageBox(text, platform::MsgStyle::Exclamation, std::string(kProgramTitle));
        }
        return TransportResult::Failed;
    }
    line[MonitorField::Message] = withData ? std::string("Short Sysex sent:                       Status")
                                           : "Short Sysex resent:" + std::string(resendLabel);
    logLine(line);
    if (pending != 0)
        keepQueued(pending, line, false).refused = std::move(refused);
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
