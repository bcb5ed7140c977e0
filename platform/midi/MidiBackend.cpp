// Brevane - the MIDI device layer: message checks shared by every backend.
#include "platform/midi/MidiBackend.h"

#include <algorithm>

namespace platform {
namespace {

constexpr std::uint8_t kSysexStart = 0xF0;
constexpr std::uint8_t kSysexEnd = 0xF7;
constexpr std::uint8_t kDataMask = 0x7F;
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kAllNotesOff = 123;
constexpr int kChannels = 16;

// True for an empty span, so a System Exclusive message of just F0h F7h counts as having valid
// data.
bool dataBytesAre7Bit(std::span<const std::uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b <= kDataMask; });
}

// Packs up to three bytes low byte first, as MidiEvent::data holds them: 90h 3Ch 64h gives
// 0x00643C90. Bytes past the third are ignored, and missing ones leave zeros.
std::uint32_t packShort(std::span<const std::uint8_t> bytes)
{
    std::uint32_t packed = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 3; ++i)
        packed |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return packed;
}

}  // namespace

MidiEvent eventFromPiece(MidiPiece piece, std::uint32_t timeMs)
{
    MidiEvent e;
    e.timeMs = timeMs;
    if (piece.kind == MidiPiece::Kind::TooLong) {
        // Reported once, by its first bytes; the data is dropped.
        e.kind = MidiEventKind::TooLarge;
        e.data = packShort(piece.bytes);
        return e;
    }
    const bool sysex = !piece.bytes.empty() && piece.bytes.front() == kSysexStart;
    if (sysex) {
        // The checked body leaves out the leading F0h and the last byte. A piece the parser closed
        // as a Message is LongData only if every byte between is below 80h; otherwise, or for any
        // other piece kind, it is LongError.
        const bool whole = piece.kind == MidiPiece::Kind::Message &&
                           dataBytesAre7Bit(std::span(piece.bytes).subspan(1, piece.bytes.size() - 2));
        e.kind = whole ? MidiEventKind::LongData : MidiEventKind::LongError;
        e.bytes = std::move(piece.bytes);
        return e;
    }
    // A non-System-Exclusive piece keeps only its first three bytes, packed.
    e.kind = piece.kind == MidiPiece::Kind::Message ? MidiEventKind::Data : MidiEventKind::Error;
    e.data = packShort(piece.bytes);
    return e;
}

MidiBackend::~MidiBackend() = default;

std::uint64_t MidiBackend::nextOutputTicket()
{
    // One counter shared by every backend in the process. fetch_add returns the old value, so the
    // first ticket is 1 and 0 is never handed out; 0 stays free to mean "nobody is told".
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1) + 1;
}

void MidiBackend::reportOutput(const MidiOutputReport& report)
{
    // The receiver is loaded once, so one report goes to a single receiver. With none set, the
    // report is dropped.
    if (MidiEventReceiver* r = m_outputReceiver.load()) {
        MidiEvent e;
        e.kind = MidiEventKind::OutputReport;
        e.output = report;
        r->post(std::move(e));
    }
}

void MidiBackend::resetOutput()
{
    if (!outputIsOpen())
        return;
    // Goes straight to writeMessage, skipping sendMessage's checks, with the default tag and
    // ticket 0. Each result is ignored, so one refused channel does not stop the rest.
    for (int ch = 0; ch < kChannels; ++ch) {
        // ch 0..15 gives status bytes B0h..BFh.
        const std::uint8_t msg[3] = {static_cast<std::uint8_t>(kControlChange | ch), kAllNotesOff, 0};
        bool queued = false;
        (void)writeMessage(msg, {}, 0, queued);
    }
}

bool isWholeMidiMessage(std::span<const std::uint8_t> message)
{
    if (message.empty())
        return false;
    if (message.front() == kSysexStart)
        return message.size() >= 2 && message.back() == kSysexEnd &&
               dataBytesAre7Bit(message.subspan(1, message.size() - 2));
    // A length of 0 means the status byte starts no short message.
    const int length = shortMessageLength(message.front());
    return length != 0 && static_cast<std::size_t>(length) == message.size() && dataBytesAre7Bit(message.subspan(1));
}

MidiResult MidiBackend::sendMessage(std::span<const std::uint8_t> message, MidiSendTag tag, std::uint64_t* pending)
{
    // Cleared first so that every early return leaves 0, meaning "the send is over".
    if (pending)
        *pending = 0;
    // Checked before the message itself, so a closed output reports InvalidHandle even for bytes
    // that are not a message.
    if (!outputIsOpen())
        return MidiResult::InvalidHandle;
    if (!isWholeMidiMessage(message))
        return MidiResult::InvalidParameter;
    // A ticket is drawn only when a report is wanted, so writeMessage sees 0 otherwise.
    const std::uint64_t ticket = tag.report ? nextOutputTicket() : 0;
    bool queued = false;
    const MidiResult r = writeMessage(message, tag, ticket, queued);
    if (pending && r == MidiResult::NoError && queued)
        *pending = ticket;
    return r;
}

MidiResult MidiBackend::sendShort(std::uint32_t packed, MidiSendTag tag, std::uint64_t* pending)
{
    if (pending)
        *pending = 0;
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(packed & 0xFF),
                                   static_cast<std::uint8_t>((packed >> 8) & 0xFF),
                                   static_cast<std::uint8_t>((packed >> 16) & 0xFF)};
    // Mirrors sendMessage's order of checks: a bad status on a closed output still gives
    // InvalidHandle.
    const int length = shortMessageLength(bytes[0]);
    if (length == 0)
        return outputIsOpen() ? MidiResult::InvalidParameter : MidiResult::InvalidHandle;
    // Only as many bytes as the status byte calls for are sent; higher bytes of packed are
    // ignored.
    return sendMessage(std::span(bytes, static_cast<std::size_t>(length)), tag, pending);
}

void MidiBackend::sendPiece(MidiPiece&& piece, MidiSendTag tag, MidiStreamReport& report,
                            const NotSentBytes& notSent)
{
    // Pieces that are not whole messages are never sent and count as InvalidParameter.
    MidiResult r = MidiResult::InvalidParameter;
    std::uint64_t pending = 0;
    if (piece.kind == MidiPiece::Kind::Message)
        r = sendMessage(piece.bytes, tag, &pending);
    if (r == MidiResult::NoError) {
        ++report.messagesSent;
        if (pending != 0)
            ++report.messagesPending;
        return;
    }
    report.bytesNotSent += piece.bytes.size();
    // Only the first failure is kept; later pieces still add to bytesNotSent.
    if (report.result == MidiResult::NoError)
        report.result = r;
    if (notSent)
        notSent(r, piece.bytes.size());
}

MidiStreamReport MidiBackend::sendStream(MidiStreamParser& stream, std::span<const std::uint8_t> bytes,
                                         MidiSendTag tag, const NotSentBytes& notSent)
{
    MidiStreamReport report;
    if (!outputIsOpen()) {
        // Nothing of this stream can go out any more: a message begun earlier ends here too.
        report.result = MidiResult::InvalidHandle;
        report.bytesNotSent = bytes.size();
        // The parser's held bytes are added to this call's bytes, and notSent hears one total
        // rather than one call per run.
        stream.finish([&](MidiPiece&& p) { report.bytesNotSent += p.bytes.size(); });
        if (notSent)
            notSent(report.result, report.bytesNotSent);
        return report;
    }
    stream.feed(bytes, [&](MidiPiece&& p) { sendPiece(std::move(p), tag, report, notSent); });
    return report;
}

MidiStreamReport MidiBackend::finishStream(MidiStreamParser& stream, MidiSendTag tag, const NotSentBytes& notSent)
{
    MidiStreamReport report;
    // The open state is not checked here: on a closed output each piece fails in sendMessage with
    // InvalidHandle.
    stream.finish([&](MidiPiece&& p) { sendPiece(std::move(p), tag, report, notSent); });
    return report;
}

}  // namespace platform
