// Brevane - an in-process MIDI system whose output comes back on its input.
#include "platform/midi/LoopbackMidiBackend.h"

#include "platform/Services.h"

#include <algorithm>

namespace platform {

// Starts with one input and one output device. The lane's first waker starts the m_serve timer
// only when it is not already running, so several wakes before it fires leave a single pending
// servePaced.
LoopbackMidiBackend::LoopbackMidiBackend()
    : m_inputs{{"Loopback MIDI In"}}, m_outputs{{"Loopback MIDI Out"}}
{
    // Queued output goes out from the program's event loop, never inside a send.
    m_lane.setWakers([this] {
        if (!m_serve.isActive())
            m_serve.start(0, [this] { servePaced(); });
    }, {});
}

void LoopbackMidiBackend::setPacedRate(int bytesPerSecond)
{
    // A negative rate counts as 0, which makes writeMessage send at once whenever nothing is
    // queued; a rate of 0 leaves the pacer's earlier rate unchanged.
    m_pacedRate = std::max(bytesPerSecond, 0);
    if (m_pacedRate > 0)
        m_lane.pacer().setRate(m_pacedRate);
}

LoopbackMidiBackend::~LoopbackMidiBackend() = default;

void LoopbackMidiBackend::setInputs(std::vector<LoopbackDevice> devices) { m_inputs = std::move(devices); }
void LoopbackMidiBackend::setOutputs(std::vector<LoopbackDevice> devices) { m_outputs = std::move(devices); }

// Scripted failures, consumed by nextFailure: failSends(2, code, 1) lets the next send through,
// fails the two after it with code, then succeeds again.
void LoopbackMidiBackend::failSends(int count, MidiResult code, int after)
{
    m_failCount = count;
    m_failCode = code;
    m_failAfter = after;
}

// Same scheme as failSends, but counted only for messages that take the queued path in
// writeMessage.
void LoopbackMidiBackend::refuseQueueing(int count, MidiResult code, int after)
{
    m_refuseCount = count;
    m_refuseCode = code;
    m_refuseAfter = after;
}

// From now on nextFailure answers NoDevice until refreshDevices; the system receiver hears of it
// only when tell is true.
void LoopbackMidiBackend::loseSystem(bool tell)
{
    m_systemGone = true;
    if (tell)
        tellSystemGone();
}

void LoopbackMidiBackend::tellSystemGone()
{
    if (m_systemReceiver)
        m_systemReceiver->post(MidiEvent{MidiEventKind::SystemGone, 0, {}, 0});
}

// Ids index the snapshot lists copied here, so setInputs and setOutputs reach the ids only after
// this call, while opening checks the live lists by name.
void LoopbackMidiBackend::refreshDevices()
{
    m_systemGone = false;
    m_lane.reopen();
    m_inputList = m_inputs;
    m_outputList = m_outputs;
}

std::optional<MidiDeviceCaps> LoopbackMidiBackend::inputCaps(int id) const
{
    // A device marked capsFail answers nullopt even though its id is in range.
    if (id < 0 || id >= inputCount() || m_inputList[static_cast<std::size_t>(id)].capsFail)
        return std::nullopt;
    return MidiDeviceCaps{m_inputList[static_cast<std::size_t>(id)].name, 0};
}

std::optional<MidiDeviceCaps> LoopbackMidiBackend::outputCaps(int id) const
{
    // The Mapper id is answered first, and only while m_mapperPresent; otherwise it goes through
    // the same range check as any id.
    if (id == kMidiMapperId && m_mapperPresent)
        return MidiDeviceCaps{"Loopback MIDI Mapper", kModMapper};
    if (id < 0 || id >= outputCount() || m_outputList[static_cast<std::size_t>(id)].capsFail)
        return std::nullopt;
    return MidiDeviceCaps{m_outputList[static_cast<std::size_t>(id)].name, 0};
}

// Index of the first device with that name, so duplicates resolve to the first; -1 when none.
int LoopbackMidiBackend::findByName(const std::vector<LoopbackDevice>& live, const std::string& name)
{
    const auto it = std::find_if(live.begin(), live.end(),
                                 [&](const LoopbackDevice& d) { return d.name == name; });
    return it == live.end() ? -1 : static_cast<int>(it - live.begin());
}

MidiResult LoopbackMidiBackend::openInput(int id, MidiEventReceiver& receiver)
{
    // Check order matters: the id must be in the snapshot, only one input may be open, the device
    // must still be in the live list, and its scripted openResult wins last.
    if (id < 0 || id >= inputCount())
        return MidiResult::BadDeviceId;
    if (m_inputId >= 0)
        return MidiResult::Allocated;
    const int live = findByName(m_inputs, m_inputList[static_cast<std::size_t>(id)].name);
    if (live < 0)
        return MidiResult::NoDevice;
    if (m_inputs[static_cast<std::size_t>(live)].openResult != MidiResult::NoError)
        return m_inputs[static_cast<std::size_t>(live)].openResult;
    // The lock guards the receiver fields that deliver reads from any thread; the parser is reset
    // so bytes left from an earlier session cannot join new ones.
    std::lock_guard lock(m_receiverMutex);
    m_inputId = id;
    m_receiver = &receiver;
    m_started = false;
    m_inputParser.reset();
    return MidiResult::NoError;
}

MidiResult LoopbackMidiBackend::startInput()
{
    if (m_inputId < 0)
        return MidiResult::InvalidHandle;
    // A scripted m_startResult fails the start without changing state.
    if (m_startResult != MidiResult::NoError)
        return m_startResult;
    std::lock_guard lock(m_receiverMutex);
    m_started = true;
    // Origin of inputTimeMs for the events of this run.
    m_startMs = eventLoop().nowMs();
    return MidiResult::NoError;
}

MidiResult LoopbackMidiBackend::stopInput()
{
    if (m_inputId < 0)
        return MidiResult::InvalidHandle;
    std::lock_guard lock(m_receiverMutex);
    // The receiver stays set, but deliver drops bytes while not started.
    m_started = false;
    return MidiResult::NoError;
}

void LoopbackMidiBackend::closeInput()
{
    std::lock_guard lock(m_receiverMutex);
    m_inputId = -1;
    m_receiver = nullptr;
    m_started = false;
    // Delayed injections are dropped too, so none reach a later open.
    m_delayed.clear();
}

MidiResult LoopbackMidiBackend::openOutput(int id)
{
    // Only one output can be open, the Mapper included.
    if (m_outputOpen)
        return MidiResult::Allocated;
    if (id == kMidiMapperId && m_mapperPresent) {
        // The program's output on the Mapper: refused while the file player holds it.
        if (!m_mapper.claim(MapperHolder::ProgramOutput))
            return MidiResult::Allocated;
        m_outputId = id;
        m_outputOpen = true;
        return MidiResult::NoError;
    }
    if (id < 0 || id >= outputCount())
        return MidiResult::BadDeviceId;
    const int live = findByName(m_outputs, m_outputList[static_cast<std::size_t>(id)].name);
    if (live < 0)
        return MidiResult::NoDevice;
    if (m_outputs[static_cast<std::size_t>(live)].openResult != MidiResult::NoError)
        return m_outputs[static_cast<std::size_t>(live)].openResult;
    m_outputId = id;
    m_outputOpen = true;
    return MidiResult::NoError;
}

void LoopbackMidiBackend::closeOutput()
{
    if (m_outputOpen && !m_lane.idle()) {
        // As a real output closes: its System Exclusive message going out ends with F7h,
        // its others not begun are dropped, and its short messages still go. (The file
        // player's messages never share this lane: they go to the recording Mapper.)
        m_lane.cancel(&OutputLane::endsAtClose, MidiResult::InvalidHandle);
        // Pushes the rest out at once, ignoring pacing, while the output still counts as open;
        // stopping m_serve afterwards ensures no timed serve runs after the close.
        servePaced(true);
    }
    if (m_outputOpen && m_outputId == kMidiMapperId)
        m_mapper.release(MapperHolder::ProgramOutput);
    m_outputOpen = false;
    m_outputId = -2;
    m_serve.stop();
}

void LoopbackMidiBackend::cancelOutput(std::uint32_t group)
{
    // Group 0 is never cancelled here, and outputBytesOut answers 0 for it.
    if (group == 0 || m_lane.idle())
        return;
    m_lane.cancel([group](const OutgoingMessage& m) { return m.group == group; });
    // Between two timed calls no piece is on its way: the cut comes at once.
    servePaced();
}

void LoopbackMidiBackend::cancelAllOutput()
{
    if (m_lane.idle())
        return;
    m_lane.cancel([](const OutgoingMessage&) { return true; });
    servePaced();
}

std::size_t LoopbackMidiBackend::outputBytesOut(std::uint32_t group) const
{
    return group == 0 ? 0 : m_lane.bytesOut([group](const OutgoingMessage& m) { return m.group == group; });
}

std::size_t LoopbackMidiBackend::outputBytesLeft() const { return m_lane.bytesLeft(); }

bool LoopbackMidiBackend::drainOutput(std::chrono::milliseconds)
{
    // The limit is ignored: the whole queue is served in one call at its due times, and the result
    // says whether anything was left.
    servePaced(true);
    return m_lane.idle();
}

void LoopbackMidiBackend::resetOutput()
{
    // Resets are only counted while an output is open.
    if (m_outputOpen)
        ++m_resets;
}

MidiResult LoopbackMidiBackend::nextFailure()
{
    // A lost system outranks every scripted failure and consumes none of the counters.
    if (m_systemGone)
        return MidiResult::NoDevice;
    if (m_failAfter > 0) {
        --m_failAfter;
    } else if (m_failCount > 0) {
        --m_failCount;
        return m_failCode;
    }
    return MidiResult::NoError;
}

void LoopbackMidiBackend::recordSent(std::span<const std::uint8_t> message)
{
    // Each message that went out whole is kept with its event-loop time, then echoed to the input
    // when m_echo is set.
    m_sent.emplace_back(message.begin(), message.end());
    m_sentAtMs.push_back(eventLoop().nowMs());
    delivered(message);
}

MidiResult LoopbackMidiBackend::record(std::span<const std::uint8_t> message)
{
    const MidiResult r = nextFailure();
    if (r == MidiResult::NoError)
        recordSent(message);
    return r;
}

MidiResult LoopbackMidiBackend::writeMessage(std::span<const std::uint8_t> message, MidiSendTag tag,
                                             std::uint64_t ticket, bool& queued)
{
    queued = false;
    // Unpaced output goes straight out only while nothing is queued; otherwise it queues behind
    // what is there, so it cannot overtake it.
    if (m_pacedRate == 0 && m_lane.idle())
        return record(message);
    if (m_refuseAfter > 0) {
        --m_refuseAfter;
    } else if (m_refuseCount > 0) {
        --m_refuseCount;
        return m_refuseCode;
    }
    const MidiResult r = m_lane.enqueue(message, ticket, tag.group, m_pacedRate > 0);
    // queued tells the caller that the result will come later through a report.
    queued = r == MidiResult::NoError;
    return r;
}

OutputLane::Piece LoopbackMidiBackend::writePiece(std::span<const std::uint8_t> bytes)
{
    OutputLane::Piece piece;
    // A piece either goes whole or fails; taken is always its full size.
    if (m_assembling.empty()) {
        // A message is refused, or not, as it begins; the system going away cuts it anywhere.
        piece.error = nextFailure();
    } else if (m_systemGone) {
        piece.error = MidiResult::NoDevice;
    }
    if (piece.error != MidiResult::NoError)
        return piece;
    m_pieces.push_back({eventLoop().nowMs(), bytes.size()});
    piece.taken = bytes.size();
    // A short message not inside a System Exclusive message is recorded as it comes; System
    // Exclusive pieces are collected until one ends with F7h, so F0 01 02 then 03 F7 are recorded
    // as the one message F0 01 02 03 F7.
    if (m_assembling.empty() && bytes.front() != 0xF0) {
        recordSent(bytes);
        return piece;
    }
    m_assembling.insert(m_assembling.end(), bytes.begin(), bytes.end());
    if (m_assembling.back() == 0xF7) {
        const std::vector<std::uint8_t> message = std::exchange(m_assembling, {});
        recordSent(message);
    }
    return piece;
}

void LoopbackMidiBackend::servePaced(bool ignorePacing)
{
    // Stopping any pending timer first leaves only the one this call may start.
    m_serve.stop();
    const auto asTime = [](std::int64_t ms) { return OutputLane::Clock::time_point(std::chrono::milliseconds(ms)); };
    auto now = asTime(eventLoop().nowMs());
    const auto sink = [this](const MidiOutputReport& r) { reportOutput(r); };
    for (;;) {
        const OutputLane::Served served = m_lane.serve(now, nullptr, 0, 0, [this](std::span<const std::uint8_t> b,
                                                                                  bool, bool) {
            OutputLane::Piece piece = writePiece(b);
            // A refused piece ends its message: what was assembled of it never went whole.
            if (piece.error != MidiResult::NoError)
                m_assembling.clear();
            return piece;
        });
        // Reports of finished messages go to reportOutput after each serve.
        m_lane.maintain(sink);
        if (served.empty || !served.dueAt)
            return;
        if (!ignorePacing) {
            const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(*served.dueAt - now).count();
            // The wait is rounded down to whole milliseconds and held to at least 1, so a message
            // due 0.4 ms from now is served after 1 ms rather than in a tight loop.
            m_serve.start(static_cast<int>(std::max<std::int64_t>(due, 1)), [this] { servePaced(); });
            return;
        }
        // With pacing ignored, the clock is moved to the due time and served again, so the whole
        // queue goes in this one call.
        now = *served.dueAt;
    }
}

void LoopbackMidiBackend::delivered(std::span<const std::uint8_t> message)
{
    if (m_echo)
        inject(message);
}

std::uint32_t LoopbackMidiBackend::inputTimeMs() const
{
    // Milliseconds since startInput, held to 0 if the clock reads earlier than that.
    const std::int64_t t = eventLoop().nowMs() - m_startMs;
    return t > 0 ? static_cast<std::uint32_t>(t) : 0U;
}

void LoopbackMidiBackend::deliver(std::span<const std::uint8_t> bytes, std::uint32_t timeMs)
{
    std::lock_guard lock(m_receiverMutex);
    // Bytes are dropped with no receiver or before startInput; the lock keeps closeInput from
    // clearing the receiver while events are posted.
    if (!m_receiver || !m_started)
        return;
    const auto post = [&](MidiPiece&& p) { m_receiver->post(eventFromPiece(std::move(p), timeMs)); };
    m_inputParser.feed(bytes, post);
    m_inputParser.finish(post);
}

void LoopbackMidiBackend::inject(std::span<const std::uint8_t> bytes) { deliver(bytes, inputTimeMs()); }

void LoopbackMidiBackend::injectFromAnyThread(std::span<const std::uint8_t> bytes, std::uint32_t timeMs)
{
    deliver(bytes, timeMs);
}

void LoopbackMidiBackend::injectAfter(int delayMs, std::vector<std::uint8_t> bytes)
{
    // A negative delay counts as 0, so the bytes are due at once. With entries due at 10, 20 and
    // 20, a new entry due at 20 goes after both 20s.
    const std::int64_t due = eventLoop().nowMs() + std::max(delayMs, 0);
    // Keep the queue in order of due time; equal times keep their order.
    auto it = std::upper_bound(m_delayed.begin(), m_delayed.end(), due,
                               [](std::int64_t t, const Delayed& d) { return t < d.dueMs; });
    m_delayed.insert(it, Delayed{due, std::move(bytes)});
}

void LoopbackMidiBackend::poll()
{
    // The time is read once, so everything due by then is injected in due order.
    const std::int64_t now = eventLoop().nowMs();
    while (!m_delayed.empty() && m_delayed.front().dueMs <= now) {
        Delayed d = std::move(m_delayed.front());
        m_delayed.pop_front();
        inject(d.bytes);
    }
}

}  // namespace platform
