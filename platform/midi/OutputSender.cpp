// Brevane - the thread that sends what a backend queued for its output and its Mapper.
#include "platform/midi/OutputSender.h"

#include <algorithm>

namespace platform {

OutputSender::OutputSender(Ports& ports, OutputLane::ReportSink sink, Running running)
    : m_ports(ports), m_sink(std::move(sink)), m_running(running)
{
    // Each lane's first waker calls kick(), so a lane can wake the rounds, or with Running::Own
    // start the thread on the first kick; the lane's second waker is given empty.
    for (OutputLane& l : m_lanes)
        l.setWakers([this] { kick(); }, {});
}

// Stopping joins the thread while the lanes, the wire and the ports it uses still exist.
OutputSender::~OutputSender() { stop(); }

void OutputSender::setSysexRate(int bytesPerSecond)
{
    for (OutputLane& l : m_lanes)
        l.pacer().setRate(bytesPerSecond);
}

void OutputSender::opened(int which)
{
    OutputLane& l = lane(which);
    l.reopen();
    l.pacer().restart();
    // The token from attach() is kept per lane; closed() detaches with it and each round passes it
    // to setDestinations().
    m_owners[static_cast<std::size_t>(which)].store(m_wire.attach(which));
    // Makes the next round ask the ports for destinations before it sends.
    m_askDestinations.store(true);
}

bool OutputSender::close(int which, std::chrono::milliseconds limit)
{
    OutputLane& l = lane(which);
    // Only messages that endsAtClose matches are cancelled, with InvalidHandle; waitIdle then
    // waits up to limit for the rest and returns whether the lane emptied.
    l.cancel(&OutputLane::endsAtClose, MidiResult::InvalidHandle);
    return l.waitIdle(limit);
}

void OutputSender::closed(int which, MidiResult result)
{
    lane(which).abandon(result, m_sink);
    m_wire.detach(which, m_owners[static_cast<std::size_t>(which)].load());
}

std::optional<OutputSender::Clock::time_point> OutputSender::serveOnce(Clock::time_point now)
{
    // exchange() clears the flag in the same step that reads it, so an opened() during this round
    // sets it again for the next round. Example: asked at T, the next refresh is due at T+100ms.
    if (m_askDestinations.exchange(false) || now >= m_destinationsDue) {
        m_destinationsDue = now + kDestinationsAge;
        for (int which = 0; which < kLanes; ++which)
            m_wire.setDestinations(which, m_owners[static_cast<std::size_t>(which)].load(),
                                   m_ports.destinations(which));
    }
    // A lane whose port is closed keeps a default Served, which adds no time to come back.
    OutputLane::Served served[kLanes];
    {
        // The port mutex is held across every lane's isOpen check and send, so the backend cannot
        // open or close a port in the middle of them.
        std::lock_guard lock(m_portMutex);
        for (int which = 0; which < kLanes; ++which) {
            if (!m_ports.isOpen(which))
                continue;
            // Each serve gets a fresh period number: with m_cycle at 4, the output lane gets 5 and
            // the Mapper lane gets 6.
            served[which] = lane(which).serve(now, &m_wire, which, ++m_cycle,
                                              [this, which](std::span<const std::uint8_t> b, bool, bool) {
                                                  OutputLane::Piece piece;
                                                  piece.error = m_ports.send(which, b);
                                                  // A send counts either all of its bytes or none; the
                                                  // callback's two bool arguments are ignored.
                                                  piece.taken = piece.error == MidiResult::NoError ? b.size() : 0;
                                                  return piece;
                                              });
        }
    }
    // Runs for both lanes, open or not, after the port mutex is released.
    for (OutputLane& l : m_lanes)
        l.maintain(m_sink);
    std::optional<Clock::time_point> next;
    for (const OutputLane::Served& s : served) {
        if (s.waitsForWire)
            next = now + std::chrono::milliseconds(1);
        // Each dueAt is kept if it is earlier than the time held. Example: now T, lane 0 waits for
        // the wire and lane 1 is due at T+5ms, so next is T+1ms.
        if (s.dueAt)
            next = next ? std::min(*next, *s.dueAt) : *s.dueAt;
    }
    return next;
}

void OutputSender::kick()
{
    {
        std::lock_guard lock(m_wakeMutex);
        m_kicked = true;
        // The thread is started under m_wakeMutex, so two kicks cannot start two threads, and it
        // is never started once stop() has set m_quit.
        if (m_running == Running::Own && !m_thread.joinable() && !m_quit)
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void OutputSender::stop()
{
    {
        std::lock_guard lock(m_wakeMutex);
        m_quit = true;
    }
    m_wake.notify_one();
    // With Running::ByHand, or if kick() was never called, there is no thread to join.
    if (m_thread.joinable())
        m_thread.join();
}

void OutputSender::run()
{
    const auto wanted = [this] { return m_kicked || m_quit; };
    std::unique_lock lock(m_wakeMutex);
    while (!m_quit) {
        // The flag is cleared before the round and the lock released during it. A kick during the
        // round sets the flag again, and the check below then starts another round instead of
        // waiting.
        m_kicked = false;
        lock.unlock();
        const auto next = serveOnce(Clock::now());
        lock.lock();
        if (wanted())
            continue;
        // Sleeps until the earliest time a lane asked for, or with no time until kicked or
        // stopped.
        if (next)
            m_wake.wait_until(lock, *next, wanted);
        else
            m_wake.wait(lock, wanted);
    }
}

}  // namespace platform
