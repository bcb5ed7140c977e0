// Brevane - the queue an output port sends from, and the rule that keeps the program's
// ports out of each other's System Exclusive messages.
//
// OutputLane: messages queued by the program's threads go out, in order, from the thread
// that serves the port (a JACK process thread, which must neither lock nor allocate, or a
// sender thread). Three sides meet in it:
// - producers (enqueue, cancel: any thread but the server's, one at a time under the
//   lane's lock) own each message from enqueue until it is reported;
// - the server (serve) takes messages from a lock-free ring of pointers, sends them piece
//   by piece, paces System Exclusive data where asked to (SysexPacer.h), ends a cancelled
//   one after the piece going out with F7h, and hands finished messages back through a
//   second lock-free ring;
// - the maintainer (maintain: a thread that may lock and allocate) reports what has
//   finished, frees it, and moves waiting messages into the server's ring.
// A message is never copied or freed by the server, and the queue takes any number of
// messages of any size up to its caps without making a producer wait.
//
// OutputWire: the ports of one backend that may reach one instrument. While one lane has
// a System Exclusive message partly out (it holds the wire), the others that share a
// destination with it send nothing. A lane kept waiting takes a turn once the wire is
// free: what it had queued then goes before another lane starts a System Exclusive
// message, unless the turn itself holds one and another lane has waited long (a bank's
// time, not a short message's) by its end. The instrument may hear one port a period
// later than another (a JACK server runs the clients of a graph in an order of its own),
// so the wire counts in periods: a lane that takes it sends the first piece in the next
// period, at the period's last frame, and once it lets the wire go the others wait a
// further period. Servers that run at the same time (JACK clients in parallel) settle it
// with atomic words.
//
// Each lane's owner (the thread that opens and closes its port) tells the wire which
// ports the lane's port sends to. Two lanes share a destination while their lists meet,
// or while either list is not known (a port just opened, a query that failed): only then
// does one hold the other back; a lane without a port reaches nothing. Lanes that reach
// different instruments send as they please, each holding the wire for itself, so that
// when they come to share one (the user connects a port mid-message) the one with a
// message partly out goes on and the other waits for its end. The servers read which
// lanes share as one atomic word; the owners' side of the wire locks.
#pragma once

#include "platform/midi/MidiBackend.h"
#include "platform/midi/SpscByteRing.h"
#include "platform/midi/SysexPacer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

class OutputWire {
public:
    enum class Turn : int {
        Go = 0,        // the lane may send (for System Exclusive: it holds the wire)
        Busy = 1,      // a lane it shares a destination with holds the wire, or let it go lately
        Deferred = 2,  // free, but another lane waits for it, or takes its turn, first
    };

    // ---- the servers (never lock or allocate)
    // May the lane send a short message now, in the period numbered cycle (periods count
    // up by one)?
    [[nodiscard]] Turn mayGo(int lane, std::uint32_t cycle) const;
    // Takes the wire for a System Exclusive message.
    [[nodiscard]] Turn claim(int lane, std::uint32_t cycle);
    // The lane's message has ended: no lane sharing a destination with it starts anything
    // for a while.
    void release(int lane, std::uint32_t cycle);
    // The lane took the wire and sent nothing after all.
    void unclaim(int lane);
    // The lane waits for the wire, or takes its turn, since the period numbered cycle
    // (true); or neither (false).
    void setWaiting(int lane, bool waiting, std::uint32_t cycle);
    // Whether another lane sharing a destination with this one has waited (or taken its
    // turn) for this many periods or more.
    [[nodiscard]] bool othersWaitingFor(int lane, std::uint32_t cycle, std::uint32_t periods) const;
    // Whether the two lanes may reach one instrument now.
    [[nodiscard]] bool share(int a, int b) const;

    // ---- the owners of the ports (may lock; never a server)
    // A port takes the lane (it opened, or a new client stands in for a dead one): the lane
    // holds nothing, waits for nothing and its destinations are not known yet. Returns
    // the owner's token; the lane's server runs only after this.
    [[nodiscard]] std::uint64_t attach(int lane);
    // The owner's port closed, its server no longer runs: the lane holds nothing and waits
    // for nothing. Does nothing when another owner has taken the lane since.
    void detach(int lane, std::uint64_t owner);
    // The ports the lane's port sends to now, by names that tell ports apart; nullopt when
    // they cannot be known (the lane then shares with every other). Ignored from an owner
    // that is not the lane's.
    void setDestinations(int lane, std::uint64_t owner, std::optional<std::vector<std::string>> ports);

    static constexpr int kLanes = 4;
    // A turn that holds a System Exclusive message ends with it when another lane has
    // waited this long by then: some 170 ms in JACK periods of 256 frames at 48 kHz.
    static constexpr std::uint32_t kLongWaitPeriods = 32;

private:
    // Periods after a release in which no lane sharing a destination starts anything.
    static constexpr std::uint32_t kSettlePeriods = 2;
    // The lanes that share a destination with this one (a bit per lane), itself left out.
    [[nodiscard]] std::uint32_t sharers(int lane) const;
    [[nodiscard]] bool settled(std::uint32_t sharing, std::uint32_t cycle) const;
    [[nodiscard]] bool othersFirst(int lane, std::uint32_t sharing) const;
    // The lane holds nothing and waits for nothing, with a port (attached) or none;
    // m_ownerMutex held.
    void forgetLocked(int lane, bool attached);
    void updateApartLocked();

    // Bits 0-7: the lanes holding the wire; 8-63: a count of changes, so that a
    // compare-and-swap never mistakes a wire taken and let go meanwhile for one untouched.
    static constexpr std::uint64_t kChange = 0x100;
    std::atomic<std::uint64_t> m_state{0};
    // The period in which each lane let the wire go last, plus one (0: not since attached).
    std::atomic<std::uint32_t> m_releasedIn[kLanes] = {};
    // The period in which each lane began to wait, plus one (0: it does not wait).
    std::atomic<std::uint32_t> m_waitingSince[kLanes] = {};
    // Bit a * kLanes + b: lanes a and b are known to share no destination (at first no
    // lane has a port, and none reaches anything).
    std::atomic<std::uint32_t> m_apart{~std::uint32_t{0}};

    std::mutex m_ownerMutex;  // the owners' side: tokens and destinations
    std::uint64_t m_owner[kLanes] = {};
    bool m_attached[kLanes] = {};
    std::optional<std::vector<std::string>> m_destinations[kLanes];
};

// Who queued a message on a lane: the program's own output, or the file player on the
// Mapper (whose lane the program's output may share).
enum class QueuedBy : std::uint8_t { Program = 0, Player = 1 };

// One message queued for output.
struct OutgoingMessage {
    std::vector<std::uint8_t> bytes;
    QueuedBy queuedBy = QueuedBy::Program;
    std::uint64_t ticket = 0;  // 0: nobody is told of it
    std::uint32_t group = 0;
    bool paced = false;  // System Exclusive data paced to the wire speed
    bool sysex = false;
    std::uint64_t sequence = 0;  // its lane's count of messages queued, this one included
    // Set by a producer: the MidiResult (as an int) to report it Cut with; -1 while it goes on.
    std::atomic<int> cancelled{-1};
    // The server's: bytes that went, and how it ended.
    std::size_t offset = 0;
    // offset as producers may read it while the message goes out.
    std::atomic<std::size_t> sent{0};
    MidiOutputOutcome outcome = MidiOutputOutcome::Sent;
    MidiResult result = MidiResult::NoError;
};

class OutputLane {
public:
    using Clock = std::chrono::steady_clock;
    using ReportSink = std::function<void(const MidiOutputReport&)>;

    // What may wait at most; beyond it a send is refused (NotReady) at once.
    static constexpr std::size_t kMaxQueuedBytes = std::size_t{64} << 20;
    static constexpr std::size_t kMaxQueuedMessages = std::size_t{1} << 18;

    OutputLane();
    ~OutputLane();
    OutputLane(const OutputLane&) = delete;
    OutputLane& operator=(const OutputLane&) = delete;

    // Called after a producer queued or cancelled something (the server may have work),
    // and after the server finished a message (the maintainer has work). Set before use.
    void setWakers(std::function<void()> server, std::function<void()> maintainer);
    [[nodiscard]] SysexPacer& pacer() { return m_pacer; }

    // ---- producers
    // Queues a whole message; NotReady when the queue is full, NoDevice after abandon().
    [[nodiscard]] MidiResult enqueue(std::span<const std::uint8_t> message, std::uint64_t ticket,
                                     std::uint32_t group, bool paced, QueuedBy by = QueuedBy::Program);
    // What closing the program's output ends (cancel() with it): the System Exclusive
    // messages the program queued, one going out after its piece with F7h, those not
    // begun never going. Its short messages (the notes' releases) still go, and the file
    // player's messages on the Mapper are not the output's to end.
    [[nodiscard]] static bool endsAtClose(const OutgoingMessage& m)
    {
        return m.sysex && m.queuedBy == QueuedBy::Program;
    }
    // Ends the queued messages for which which() holds (see MidiBackend::cancelOutput),
    // reported Cut with result.
    void cancel(const std::function<bool(const OutgoingMessage&)>& which, MidiResult result = MidiResult::NoError);
    // Of the messages which() picks that are queued, going out or finished and not yet
    // reported, the bytes that have gone out (an F7h that ended one early not counted).
    [[nodiscard]] std::size_t bytesOut(const std::function<bool(const OutgoingMessage&)>& which) const;
    // The bytes still to go out of the messages queued and not ended.
    [[nodiscard]] std::size_t bytesLeft() const;
    // Nothing is queued or going out, and everything finished has been reported.
    [[nodiscard]] bool idle() const;
    // Waits until idle(), for at most limit (the maintainer must run meanwhile); true when idle.
    [[nodiscard]] bool waitIdle(std::chrono::milliseconds limit);

    // ---- the maintainer
    // Reports what the server finished (to sink, outside the lane's lock), frees it, and
    // fills the server's ring from what waits.
    void maintain(const ReportSink& sink);
    // The server will never run again (the MIDI system went away): everything still queued
    // is reported Refused with result, with what went of it, and enqueue() refuses from now
    // on. Only while no server runs.
    void abandon(MidiResult result, const ReportSink& sink);
    // Takes back abandon(): the lane serves again (a new server).
    void reopen();

    // ---- the server
    // What the server's port does with a piece of a message (see serve()).
    struct Piece {
        std::size_t taken = 0;  // 0: no room now
        MidiResult error = MidiResult::NoError;
    };
    // How serve() left off: nothing more to send, or come back at the time given (paced
    // data), or when the port has room or the wire is free again.
    struct Served {
        bool empty = true;                       // nothing is left to send
        std::optional<Clock::time_point> dueAt;  // paced data may go on then
        bool waitsForWire = false;               // another lane has the wire, or the turn
    };
    // Sends what may go now through write(bytes, sysexStart, mayCut) -> Piece: sysexStart
    // marks the first piece of a System Exclusive message; a port may take fewer bytes
    // than given only when mayCut. With a wire, the lane is `lane` of it in the period
    // numbered cycle. Never locks or allocates.
    template <class Write>
    Served serve(Clock::time_point now, OutputWire* wire, int lane, std::uint32_t cycle, Write&& write);

private:
    [[nodiscard]] OutgoingMessage* head() const;
    // The head message is done: it goes to the maintainer.
    void finish(OutgoingMessage* m, MidiOutputOutcome outcome, MidiResult result);
    // The lane's turn on the wire is over, or it no longer waits for one.
    void endTurn(OutputWire* wire, int lane);
    void feed();  // lock held
    static MidiOutputReport reportOf(const OutgoingMessage& m);

    static constexpr std::size_t kRingSlots = 1024;

    mutable std::mutex m_mutex;
    std::condition_variable m_idleChanged;
    // Every message queued and not yet reported, oldest first: the first m_fed are in the
    // server's ring or finished, the rest wait.
    std::deque<OutgoingMessage*> m_inFlight;
    std::size_t m_fed = 0;
    std::size_t m_queuedBytes = 0;
    bool m_abandoned = false;
    std::atomic<std::size_t> m_unreported{0};

    SpscByteRing m_ring{kRingSlots * sizeof(OutgoingMessage*)};  // to the server
    SpscByteRing m_done{kRingSlots * sizeof(OutgoingMessage*)};  // from the server
    SysexPacer m_pacer;
    std::atomic<std::uint64_t> m_lastSequence{0};
    // The server's: the lane was kept waiting (its bit on the wire is set), and takes its
    // turn up to the message numbered m_turnUntil; it took the wire for a System
    // Exclusive message in the period numbered m_claimedIn (its first piece goes later).
    bool m_waitsForWire = false;
    bool m_inTurn = false;
    std::uint64_t m_turnUntil = 0;
    bool m_claimed = false;
    std::uint32_t m_claimedIn = 0;
    std::function<void()> m_wakeServer;
    std::function<void()> m_wakeMaintainer;
};

// ---- the server's loop

template <class Write>
OutputLane::Served OutputLane::serve(Clock::time_point now, OutputWire* wire, int lane, std::uint32_t cycle,
                                     Write&& write)
{
    constexpr std::uint8_t kEnd[1] = {0xF7};
    bool finished = false;
    Served served;
    const auto done = [&](OutgoingMessage* m, MidiOutputOutcome outcome, MidiResult result) {
        m_claimed = false;
        // The turn ends with what waited, or with its System Exclusive message when
        // another lane waits by then.
        if (m_inTurn && (m->sequence >= m_turnUntil ||
                         (m->sysex && wire && wire->othersWaitingFor(lane, cycle, OutputWire::kLongWaitPeriods))))
            endTurn(wire, lane);
        finish(m, outcome, result);
        finished = true;
    };
    for (;;) {
        OutgoingMessage* m = head();
        if (m == nullptr) {
            endTurn(wire, lane);
            break;
        }
        served.empty = false;
        const bool begun = m->offset > 0;
        if (const int why = m->cancelled.load(std::memory_order_acquire); why >= 0) {
            // Of a System Exclusive message partly out, F7h ends what went.
            if (begun && m->sysex) {
                const Piece end = write(std::span<const std::uint8_t>(kEnd), false, false);
                if (end.error == MidiResult::NoError && end.taken == 0)
                    break;
            }
            if (wire && m->sysex && (begun || m_claimed))
                wire->release(lane, cycle);
            done(m, MidiOutputOutcome::Cut, static_cast<MidiResult>(why));
            continue;
        }
        std::size_t n = m->bytes.size() - m->offset;
        if (m->paced) {
            if (!m_pacer.mayGo(now)) {
                served.dueAt = m_pacer.dueAt();
                break;
            }
            n = std::min(n, SysexPacer::kChunkBytes);
        }
        if (!begun && wire) {
            const OutputWire::Turn turn = m->sysex ? wire->claim(lane, cycle) : wire->mayGo(lane, cycle);
            if (turn != OutputWire::Turn::Go) {
                // Kept waiting: the lane's turn comes before another lane starts again.
                if (turn == OutputWire::Turn::Busy && !m_waitsForWire) {
                    wire->setWaiting(lane, true, cycle);
                    m_waitsForWire = true;
                }
                served.waitsForWire = true;
                break;
            }
            if (m_waitsForWire && !m_inTurn) {
                m_inTurn = true;
                m_turnUntil = m_lastSequence.load(std::memory_order_acquire);
            }
            if (m->sysex) {
                if (!m_claimed) {
                    m_claimed = true;
                    m_claimedIn = cycle;
                }
                // What the others sent in this period may reach the instrument a period
                // late: the message begins in the next one.
                if (m_claimedIn == cycle) {
                    served.waitsForWire = true;
                    break;
                }
            }
        }
        const Piece piece = write(std::span<const std::uint8_t>(m->bytes).subspan(m->offset, n), m->sysex && !begun,
                                  m->sysex && !m->paced);
        if (piece.error != MidiResult::NoError) {
            if (wire && m->sysex)
                wire->release(lane, cycle);
            done(m, MidiOutputOutcome::Refused, piece.error);
            continue;
        }
        if (piece.taken == 0) {
            if (!begun && wire && m->sysex) {
                wire->unclaim(lane);
                m_claimed = false;
            }
            break;
        }
        if (m->paced)
            m_pacer.count(piece.taken, now);
        m->offset += piece.taken;
        m->sent.store(m->offset, std::memory_order_relaxed);
        if (m->offset < m->bytes.size())
            continue;
        if (wire && m->sysex)
            wire->release(lane, cycle);
        done(m, MidiOutputOutcome::Sent, MidiResult::NoError);
    }
    if (finished && m_wakeMaintainer)
        m_wakeMaintainer();
    return served;
}

}  // namespace platform
