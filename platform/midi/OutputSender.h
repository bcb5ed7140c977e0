// Brevane - the thread that sends what a backend queued for its two ports, the program's
// output and the MIDI Mapper, where no JACK period does it (the ALSA sequencer).
//
// A round serves the two lanes (OutputLane.h) on their one wire, each with a period number
// of its own (the sender writes one port at a time, so a message ended on one may be
// followed by the other's at once), reports what finished, and says when to come back:
// when paced data is due, a millisecond later while a lane waits for the wire, or when
// kicked (something was queued or cancelled). Before it sends, a round asks the ports
// where they send, when a port opened since or the last answer is older than
// kDestinationsAge, and tells the wire: the lanes hold each other back only while they
// reach one instrument, or while that cannot be known.
//
// The ports are an interface, so that a test drives the rounds (serveOnce) with ports and
// a clock of its own, or runs the thread.
//
// Threads: the rounds run on the sender's thread (a test's, without one); the ports are
// written with portMutex() held, which the backend also holds to open or close a port.
// kick(), opened(), close() and closed(), and the lanes' producers, on the program's
// threads.
#pragma once

#include "platform/midi/OutputLane.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class OutputSender {
public:
    using Clock = OutputLane::Clock;

    static constexpr int kOutputLane = 0;
    static constexpr int kMapperLane = 1;
    static constexpr int kLanes = 2;
    // How old the ports' destinations may be when a round sends.
    static constexpr std::chrono::milliseconds kDestinationsAge{100};

    class Ports {
    public:
        virtual ~Ports() = default;
        // Whether the lane's port is open for the sender; portMutex held.
        [[nodiscard]] virtual bool isOpen(int lane) const = 0;
        // Sends bytes (a whole message, or a piece of a paced one) on the lane's port now;
        // portMutex held.
        [[nodiscard]] virtual MidiResult send(int lane, std::span<const std::uint8_t> bytes) = 0;
        // The ports the lane's port sends to now, by names that tell ports apart; nullopt
        // when that cannot be known. On the sender's thread, portMutex not held.
        [[nodiscard]] virtual std::optional<std::vector<std::string>> destinations(int lane) = 0;
    };

    // Own: a thread of its own runs the rounds from the first kick(); ByHand: the caller
    // runs them (serveOnce) and kick() starts nothing.
    enum class Running : int { Own = 0, ByHand = 1 };

    OutputSender(Ports& ports, OutputLane::ReportSink sink, Running running = Running::Own);
    ~OutputSender();
    OutputSender(const OutputSender&) = delete;
    OutputSender& operator=(const OutputSender&) = delete;

    [[nodiscard]] OutputLane& lane(int which) { return m_lanes[static_cast<std::size_t>(which)]; }
    [[nodiscard]] const OutputLane& lane(int which) const { return m_lanes[static_cast<std::size_t>(which)]; }
    [[nodiscard]] std::mutex& portMutex() { return m_portMutex; }
    [[nodiscard]] const OutputWire& wire() const { return m_wire; }
    void setSysexRate(int bytesPerSecond);

    // The lane's port opens (call it before the port counts as open for the sender): the
    // lane takes its place on the wire and serves again, its paced data from now on, and
    // where it sends is asked before the next round sends.
    void opened(int lane);
    // Closing the program's output on the lane: its own System Exclusive messages end as a
    // close ends them (OutputLane::endsAtClose) and the rest may go, for at most limit;
    // true when all went.
    [[nodiscard]] bool close(int lane, std::chrono::milliseconds limit);
    // The lane's port closed (it no longer counts as open for the sender): what is still
    // queued is reported Refused with result, and the lane holds nothing on the wire.
    void closed(int lane, MidiResult result);

    // One round at now; when to come back (nullopt: when kicked).
    std::optional<Clock::time_point> serveOnce(Clock::time_point now);
    // A round is wanted soon (something was queued or cancelled).
    void kick();
    // Ends the thread once its round is over; no round runs after.
    void stop();

private:
    void run();

    Ports& m_ports;
    OutputLane::ReportSink m_sink;
    Running m_running;
    OutputWire m_wire;
    std::array<OutputLane, kLanes> m_lanes;
    std::array<std::atomic<std::uint64_t>, kLanes> m_owners{};  // the lanes' tokens on the wire
    std::mutex m_portMutex;

    // The rounds' own.
    std::uint32_t m_cycle = 0;
    std::atomic<bool> m_askDestinations{true};
    Clock::time_point m_destinationsDue{};

    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_kicked = false;
    bool m_quit = false;
    std::thread m_thread;
};

}  // namespace platform
