// Brevane - the queue an output port sends from, and the wire its ports share.
#include "platform/midi/OutputLane.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace platform {
namespace {

constexpr std::uint8_t kSysexStart = 0xF0;

// Serves both for lane bits (0 to 3) and for the pair bits of m_apart, a * kLanes + b, at most 15:
// lanes 2 and 3 give bit 11.
std::uint32_t bit(int lane) { return std::uint32_t{1} << lane; }

}  // namespace

// ---------------------------------------------------------------- the wire

std::uint32_t OutputWire::sharers(int lane) const
{
    // A lane counts as sharing while its pair bit is clear, so not knowing means sharing: for lane
    // 1, a clear bit 6 puts lane 2 in the mask.
    const std::uint32_t apart = m_apart.load();
    std::uint32_t mask = 0;
    for (int other = 0; other < kLanes; ++other)
        if (other != lane && (apart & bit(lane * kLanes + other)) == 0)
            mask |= bit(other);
    return mask;
}

bool OutputWire::share(int a, int b) const { return a != b && (sharers(a) & bit(b)) != 0; }

bool OutputWire::settled(std::uint32_t sharing, std::uint32_t cycle) const
{
    // A lane that shares a destination let the wire go lately: its last piece may still
    // be on its way.
    for (int other = 0; other < kLanes; ++other) {
        const std::uint32_t released = m_releasedIn[other].load();
        // released holds the release period plus one, so released - 1 is that period, and unsigned
        // subtraction stays right when cycle wraps. Released in period 10 (stored 11): periods 10
        // and 11 are not settled, 12 is.
        if ((sharing & bit(other)) != 0 && released != 0 && cycle - (released - 1) < kSettlePeriods)
            return false;
    }
    return true;
}

bool OutputWire::othersFirst(int lane, std::uint32_t sharing) const
{
    // A lane that waits for the wire (or takes its turn) goes before another starts a
    // message of its own; of two that wait, the one waiting longer (or the lower) first.
    const std::uint32_t mine = m_waitingSince[lane].load();
    for (int other = 0; other < kLanes; ++other) {
        if ((sharing & bit(other)) == 0)
            continue;
        const std::uint32_t since = m_waitingSince[other].load();
        // A smaller since began earlier, and a lane that does not wait (mine is 0) yields to any
        // waiting sharer. With both stored as 5, lane 0 goes before lane 2, never the other way.
        if (since != 0 && (mine == 0 || since < mine || (since == mine && other < lane)))
            return true;
    }
    return false;
}

bool OutputWire::othersWaitingFor(int lane, std::uint32_t cycle, std::uint32_t periods) const
{
    const std::uint32_t sharing = sharers(lane);
    for (int other = 0; other < kLanes; ++other) {
        const std::uint32_t since = m_waitingSince[other].load();
        // since is the first period plus one, so cycle + 1 - since counts periods waited: begun in
        // 100 (stored 101), cycle 131 gives 31, short of 32; cycle 132 gives 32.
        if ((sharing & bit(other)) != 0 && since != 0 && cycle + 1 - since >= periods)
            return true;
    }
    return false;
}

// A short message takes no hold on the wire: it only waits while a sharer holds it or let it go
// within kSettlePeriods, and never gets Deferred.
OutputWire::Turn OutputWire::mayGo(int lane, std::uint32_t cycle) const
{
    const std::uint32_t sharing = sharers(lane);
    if ((m_state.load() & sharing) != 0)
        return Turn::Busy;
    return settled(sharing, cycle) ? Turn::Go : Turn::Busy;
}

OutputWire::Turn OutputWire::claim(int lane, std::uint32_t cycle)
{
    const std::uint32_t sharing = sharers(lane);
    std::uint64_t s = m_state.load();
    for (;;) {
        // Already holding: a message goes on, or the claim made in an earlier period is picked up
        // again.
        if ((s & bit(lane)) != 0)
            return Turn::Go;
        if ((s & sharing) != 0 || !settled(sharing, cycle))
            return Turn::Busy;
        if (othersFirst(lane, sharing))
            return Turn::Deferred;
        // On failure compare_exchange_weak reloads s, and the loop checks holders, settling and
        // waiters again against the new state; kChange bumps the count in bits 8 to 63.
        if (m_state.compare_exchange_weak(s, (s | bit(lane)) + kChange))
            return Turn::Go;
    }
}

// Returns without recording a period when the lane does not hold the wire, so a release it never
// claimed holds no sharer back.
void OutputWire::release(int lane, std::uint32_t cycle)
{
    // Only the lane's own server sets or clears its bit: the period goes first, so that a
    // lane that finds the bit cleared also finds when.
    if ((m_state.load() & bit(lane)) == 0)
        return;
    m_releasedIn[lane].store(cycle + 1);
    unclaim(lane);
}

void OutputWire::unclaim(int lane)
{
    std::uint64_t s = m_state.load();
    while ((s & bit(lane)) != 0 && !m_state.compare_exchange_weak(s, (s & ~std::uint64_t{bit(lane)}) + kChange)) {
    }
}

void OutputWire::setWaiting(int lane, bool waiting, std::uint32_t cycle)
{
    // Stores cycle + 1 so that waiting since period 0 differs from not waiting; with waiting false
    // the cycle is unused.
    m_waitingSince[lane].store(waiting ? cycle + 1 : 0);
}

void OutputWire::forgetLocked(int lane, bool attached)
{
    unclaim(lane);
    m_waitingSince[lane].store(0);
    m_releasedIn[lane].store(0);
    m_attached[lane] = attached;
    // An unknown list means an attached lane shares with every other attached lane until
    // setDestinations() names its ports.
    m_destinations[lane].reset();
    updateApartLocked();
}

std::uint64_t OutputWire::attach(int lane)
{
    std::lock_guard lock(m_ownerMutex);
    forgetLocked(lane, true);
    // Each attach gives a new token, so detach() or setDestinations() from an owner that lost the
    // lane meanwhile does nothing.
    return ++m_owner[lane];
}

void OutputWire::detach(int lane, std::uint64_t owner)
{
    std::lock_guard lock(m_ownerMutex);
    if (m_owner[lane] == owner)
        forgetLocked(lane, false);
}

void OutputWire::setDestinations(int lane, std::uint64_t owner, std::optional<std::vector<std::string>> ports)
{
    std::lock_guard lock(m_ownerMutex);
    if (m_owner[lane] != owner)
        return;
    // std::set_intersection in updateApartLocked() needs sorted lists.
    if (ports)
        std::sort(ports->begin(), ports->end());
    m_destinations[lane] = std::move(ports);
    updateApartLocked();
}

void OutputWire::updateApartLocked()
{
    // A lane without a port reaches nothing.
    std::uint32_t apart = 0;
    for (int a = 0; a < kLanes; ++a) {
        for (int b = a + 1; b < kLanes; ++b) {
            const auto& x = m_destinations[a];
            const auto& y = m_destinations[b];
            if (m_attached[a] && m_attached[b] && (!x || !y))
                continue;
            std::vector<std::string> both;
            if (x && y)
                std::set_intersection(x->begin(), x->end(), y->begin(), y->end(), std::back_inserter(both));
            // A missing list here means a lane without a port, so the pair is apart; with both
            // lists known, {a, b} and {b} share b while {a} and {c} are apart.
            if (both.empty())
                apart |= bit(a * kLanes + b) | bit(b * kLanes + a);
        }
    }
    m_apart.store(apart);
}

// ---------------------------------------------------------------- the lane

OutputLane::OutputLane() = default;

OutputLane::~OutputLane()
{
    // The lane owns every message from enqueue() until it is reported; those still queued are
    // freed here.
    for (OutgoingMessage* m : m_inFlight)
        delete m;
}

void OutputLane::setWakers(std::function<void()> server, std::function<void()> maintainer)
{
    m_wakeServer = std::move(server);
    m_wakeMaintainer = std::move(maintainer);
}

MidiResult OutputLane::enqueue(std::span<const std::uint8_t> message, std::uint64_t ticket, std::uint32_t group,
                               bool paced, QueuedBy by)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_abandoned)
            return MidiResult::NoDevice;
        // Caps are checked before anything is allocated, so a full queue refuses at once.
        if (m_inFlight.size() >= kMaxQueuedMessages || m_queuedBytes + message.size() > kMaxQueuedBytes)
            return MidiResult::NotReady;
        auto* m = new OutgoingMessage;
        m->bytes.assign(message.begin(), message.end());
        m->ticket = ticket;
        m->group = group;
        m->queuedBy = by;
        m->sysex = !message.empty() && message.front() == kSysexStart;
        m->paced = paced && m->sysex;
        // Producers run one at a time under m_mutex, so a relaxed load suffices; the release store
        // pairs with the server's acquire load for m_turnUntil.
        m->sequence = m_lastSequence.load(std::memory_order_relaxed) + 1;
        m_lastSequence.store(m->sequence, std::memory_order_release);
        m_inFlight.push_back(m);
        m_queuedBytes += message.size();
        // idle() reads this without the lock; maintain() lowers it as it frees each finished
        // message.
        m_unreported.fetch_add(1, std::memory_order_release);
        feed();
    }
    if (m_wakeServer)
        m_wakeServer();
    return MidiResult::NoError;
}

void OutputLane::cancel(const std::function<bool(const OutgoingMessage&)>& which, MidiResult result)
{
    bool any = false;
    {
        std::lock_guard lock(m_mutex);
        for (OutgoingMessage* m : m_inFlight) {
            int expected = -1;
            // The swap from -1 lets only the first cancel set the result; a later one leaves it.
            if (which(*m) && m->cancelled.compare_exchange_strong(expected, static_cast<int>(result)))
                any = true;
        }
    }
    if (any && m_wakeServer)
        m_wakeServer();
}

std::size_t OutputLane::bytesOut(const std::function<bool(const OutgoingMessage&)>& which) const
{
    std::lock_guard lock(m_mutex);
    std::size_t out = 0;
    for (const OutgoingMessage* m : m_inFlight)
        if (which(*m))
            out += m->sent.load(std::memory_order_relaxed);
    return out;
}

std::size_t OutputLane::bytesLeft() const
{
    std::lock_guard lock(m_mutex);
    std::size_t left = 0;
    for (const OutgoingMessage* m : m_inFlight)
        if (m->cancelled.load(std::memory_order_relaxed) < 0)
            left += m->bytes.size() - std::min(m->sent.load(std::memory_order_relaxed), m->bytes.size());
    return left;
}

bool OutputLane::idle() const { return m_unreported.load(std::memory_order_acquire) == 0; }

bool OutputLane::waitIdle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_idleChanged.wait_for(lock, limit, [this] { return m_inFlight.empty(); });
}

void OutputLane::feed()
{
    // m_fed counts messages in either ring; capping it at kRingSlots keeps m_done from ever
    // filling. The pointer travels as its raw bytes.
    while (m_fed < m_inFlight.size() && m_fed < kRingSlots) {
        OutgoingMessage* m = m_inFlight[m_fed];
        std::uint8_t raw[sizeof m];
        std::memcpy(raw, &m, sizeof m);
        if (!m_ring.write(raw))
            break;
        ++m_fed;
    }
}

MidiOutputReport OutputLane::reportOf(const OutgoingMessage& m)
{
    MidiOutputReport r;
    r.ticket = m.ticket;
    r.group = m.group;
    r.outcome = m.outcome;
    r.result = m.result;
    r.size = m.bytes.size();
    r.bytesOut = std::min(m.offset, m.bytes.size());
    return r;
}

void OutputLane::maintain(const ReportSink& sink)
{
    std::vector<MidiOutputReport> reports;
    {
        std::lock_guard lock(m_mutex);
        OutgoingMessage* m = nullptr;
        std::uint8_t raw[sizeof m];
        while (m_done.read(raw)) {
            std::memcpy(&m, raw, sizeof m);
            // The server finishes messages in the order they were queued.
            if (m_inFlight.empty() || m_inFlight.front() != m)
                continue;
            m_inFlight.pop_front();
            // The popped message leaves the first m_fed, so the count bounding both rings drops
            // with it.
            --m_fed;
            m_queuedBytes -= m->bytes.size();
            if (m->ticket != 0)
                reports.push_back(reportOf(*m));
            delete m;
            m_unreported.fetch_sub(1, std::memory_order_release);
        }
        feed();
        if (m_inFlight.empty())
            m_idleChanged.notify_all();
    }
    // Reports go out after the lock is released: a sink calling enqueue() under it would deadlock
    // on the non-recursive mutex.
    if (sink)
        for (const MidiOutputReport& r : reports)
            sink(r);
    // The ring has room again: what waited may go.
    if (!reports.empty() && m_wakeServer)
        m_wakeServer();
}

void OutputLane::abandon(MidiResult result, const ReportSink& sink)
{
    // Messages the server already finished are reported first with their real outcome; only the
    // rest become Refused.
    maintain(sink);
    std::vector<MidiOutputReport> reports;
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        for (OutgoingMessage* m : m_inFlight) {
            m->outcome = MidiOutputOutcome::Refused;
            m->result = result;
            if (m->ticket != 0)
                reports.push_back(reportOf(*m));
            delete m;
        }
        m_inFlight.clear();
        m_fed = 0;
        m_queuedBytes = 0;
        m_unreported.store(0, std::memory_order_release);
        // No server runs, so clearing both rings cannot race it; m_fed drops to 0 to match.
        m_ring.clear();
        m_done.clear();
        // No server runs: its own state starts afresh with the next.
        m_waitsForWire = false;
        m_inTurn = false;
        m_claimed = false;
        m_idleChanged.notify_all();
    }
    if (sink)
        for (const MidiOutputReport& r : reports)
            sink(r);
}

void OutputLane::reopen()
{
    std::lock_guard lock(m_mutex);
    m_abandoned = false;
}

OutgoingMessage* OutputLane::head() const
{
    OutgoingMessage* m = nullptr;
    std::uint8_t raw[sizeof m];
    // Peeks without removing: the pointer stays until finish() skips it, so a message sent over
    // several calls stays the head.
    if (!m_ring.peek(raw))
        return nullptr;
    std::memcpy(&m, raw, sizeof m);
    return m;
}

void OutputLane::endTurn(OutputWire* wire, int lane)
{
    // Clears the wire's mark only when this lane set it.
    if (wire && m_waitsForWire)
        wire->setWaiting(lane, false, 0);
    m_waitsForWire = false;
    m_inTurn = false;
}

void OutputLane::finish(OutgoingMessage* m, MidiOutputOutcome outcome, MidiResult result)
{
    m->outcome = outcome;
    m->result = result;
    // The head pointer leaves the server's ring before it goes to the maintainer through m_done.
    m_ring.skip(sizeof m);
    std::uint8_t raw[sizeof m];
    std::memcpy(raw, &m, sizeof m);
    // Never full: the maintainer feeds the ring only while the two rings together hold
    // fewer than one ring's slots.
    (void)m_done.write(raw);
}

}  // namespace platform
