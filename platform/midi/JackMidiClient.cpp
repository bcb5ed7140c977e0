// Brevane - one client of a JACK server with one MIDI port, on plain libjack.
#include "platform/midi/JackMidiClient.h"

#include "platform/midi/JackLossWatch.h"
#include "platform/midi/JackPeriodWriter.h"
#include "platform/midi/SpscByteRing.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <semaphore.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

namespace platform {
namespace {

using namespace std::chrono_literals;

// Input: about three seconds of a port at JACK's full MIDI rate at 64 frames and 48 kHz;
// far more than a reader thread that is merely late needs.
constexpr std::size_t kInputRingBytes = std::size_t{1} << 20;
constexpr auto kDrainWait = 1000ms;

// What precedes an event in the input ring, or stands for a loss.
struct InputRecord {
    enum Kind : std::uint32_t {
        Event = 0,
        Lost = 1,     // `events` the sender could not put into the period's buffer
        Dropped = 2,  // `events` that came and could not be read or kept
    };
    std::uint32_t size = 0;  // bytes that follow
    std::uint32_t kind = Event;
    std::int64_t atNs = 0;   // steady clock, when the period began
    std::uint64_t period = 0;
    std::uint32_t events = 0;
    std::uint32_t unused = 0;
};

void quietJack(const char*) {}

// The JACK library prints its errors unless told otherwise; this process never wants that.
// It also writes to the server's socket without guarding against a server that has gone,
// which would end the program with SIGPIPE; the write failing with EPIPE is enough.
void silenceJack()
{
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(&quietJack);
        jack_set_info_function(&quietJack);
        std::signal(SIGPIPE, SIG_IGN);
    });
}

template <class T>
std::span<const std::uint8_t> bytesOf(const T& value)
{
    return {reinterpret_cast<const std::uint8_t*>(&value), sizeof value};
}

// An output port's buffer in one period, as JackPeriodWriter writes to it.
struct PortBuffer {
    void* buffer;
    [[nodiscard]] std::size_t maxEventSize() const { return jack_midi_max_event_size(buffer); }
    [[nodiscard]] std::uint8_t* reserve(std::uint32_t frame, std::size_t bytes) const
    {
        return jack_midi_event_reserve(buffer, frame, bytes);
    }
};

}  // namespace

struct JackMidiClient::Impl {
    jack_client_t* client = nullptr;
    Direction direction = Direction::Input;
    std::atomic<jack_port_t*> port{nullptr};
    std::atomic<bool> gone{false};
    // Size of a MIDI port's buffer in bytes; 0 when the server does not tell.
    std::atomic<std::size_t> bufferBytes{0};
    std::atomic<std::uint64_t> cycles{0};
    // The process thread is inside process(): closePort() waits for it to let go of the port.
    std::atomic<bool> inCycle{false};
    JackLossWatch* watch = nullptr;  // told when the server goes
    std::uint64_t generation = 0;    // this client's in the watch

    // ---- input
    SpscByteRing inRing{kInputRingBytes};
    sem_t wake{};
    std::thread reader;
    std::atomic<bool> stopReader{false};
    InputHandler* handler = nullptr;
    // Process thread only: losses not recorded yet (the ring had no room for the record).
    std::uint32_t droppedPending = 0;
    std::uint32_t lostPending = 0;

    // ---- output
    OutputLane lane;
    OutputWire* wire = nullptr;
    int laneId = 0;
    std::uint64_t wireOwner = 0;  // the port's token on its wire lane
    // Set by the server's port-connect callback: the reporter asks for the port's
    // connections anew.
    std::atomic<bool> connectionsChanged{false};
    // Held around every request to the server made off the program's thread and those it
    // may meet there (connect, connectedTo): libjack's requests of one client must not
    // interleave.
    std::mutex requestMutex;
    OutputLane::ReportSink sink;
    sem_t reportWake{};
    std::thread reporter;
    std::atomic<bool> stopReporter{false};

    Impl()
    {
        ::sem_init(&wake, 0, 0);
        ::sem_init(&reportWake, 0, 0);
        // The process thread runs every period anyway; it only wakes the reporter.
        lane.setWakers({}, [this] { ::sem_post(&reportWake); });
    }
    ~Impl()
    {
        ::sem_destroy(&wake);
        ::sem_destroy(&reportWake);
    }

    // ---- the JACK process thread

    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<Impl*>(arg);
        // Marked before the port is read (both sequentially consistent): a closePort() that
        // finds the mark cleared after it took the port away knows that no period uses it.
        self->inCycle.store(true);
        const std::uint64_t period = self->cycles.fetch_add(1, std::memory_order_release) + 1;
        if (jack_port_t* p = self->port.load(); p && !self->gone.load()) {
            if (void* buffer = jack_port_get_buffer(p, frames)) {
                if (self->direction == Direction::Input)
                    self->receive(buffer, period);
                else
                    self->transmit(buffer, frames);
            }
        }
        self->inCycle.store(false);
        return 0;
    }

    static void addSaturating(std::uint32_t& to, std::uint64_t n)
    {
        to = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{to} + n, UINT32_MAX));
    }

    // Records the losses that are pending, as far as there is room for them.
    bool flushLosses(const InputRecord& at, bool& wrote)
    {
        for (auto [kind, pending] : {std::pair{InputRecord::Dropped, &droppedPending},
                                     std::pair{InputRecord::Lost, &lostPending}}) {
            if (*pending == 0)
                continue;
            InputRecord lost = at;
            lost.size = 0;
            lost.kind = kind;
            lost.events = *pending;
            if (!inRing.write(bytesOf(lost)))
                return false;
            *pending = 0;
            wrote = true;
        }
        return true;
    }

    void receive(void* buffer, std::uint64_t period)
    {
        const auto base = reinterpret_cast<std::uintptr_t>(buffer);
        const std::size_t size = bufferBytes.load(std::memory_order_relaxed);
        const std::uint32_t count = jack_midi_get_event_count(buffer);
        InputRecord record;
        record.atNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        record.period = period;
        bool wrote = false;
        for (std::uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event{};
            if (jack_midi_event_get(&event, buffer, i) != 0) {
                addSaturating(droppedPending, 1);
                continue;
            }
            if (event.size == 0)
                continue;
            // The bytes must lie inside the port's buffer, whatever the event claims: an
            // event that fills the whole buffer can come with its place overwritten.
            const auto at = reinterpret_cast<std::uintptr_t>(event.buffer);
            if (event.buffer == nullptr || event.size > std::numeric_limits<std::uint32_t>::max() ||
                (size != 0 && (at < base || event.size > size || at - base > size - event.size))) {
                addSaturating(droppedPending, 1);
                continue;
            }
            record.size = static_cast<std::uint32_t>(event.size);
            if (flushLosses(record, wrote) && inRing.write(bytesOf(record), {event.buffer, event.size}))
                wrote = true;
            else
                addSaturating(droppedPending, 1);
        }
        // The events the sender could not put into this period's buffer would have followed
        // everything that is in it: their loss stands after the period's events.
        addSaturating(lostPending, jack_midi_get_lost_event_count(buffer));
        (void)flushLosses(record, wrote);
        // Whatever was written is read at once, however much the reader took meanwhile.
        if (wrote)
            ::sem_post(&wake);
    }

    void transmit(void* buffer, jack_nframes_t frames)
    {
        jack_midi_clear_buffer(buffer);
        // Every client of the server sees the same frame time in a period: in periods, it
        // names the period on the wire shared with the program's other clients.
        const std::uint32_t cycle = frames > 0 ? jack_last_frame_time(client) / frames : 0;
        PortBuffer port{buffer};
        JackPeriodWriter<PortBuffer> writer(port, frames, bufferBytes.load(std::memory_order_relaxed));
        (void)lane.serve(Clock::now(), wire, laneId, cycle, writer);
    }

    // ---- the port's destinations (never the process thread)

    static void onPortConnect(jack_port_id_t, jack_port_id_t, int, void* arg)
    {
        // On a JACK thread that may be the process thread: only a flag and a wake-up.
        auto* self = static_cast<Impl*>(arg);
        self->connectionsChanged.store(true);
        ::sem_post(&self->reportWake);
    }

    // Tells the wire the ports the open output port sends to now.
    void refreshDestinations()
    {
        if (wire == nullptr)
            return;
        std::lock_guard lock(requestMutex);
        jack_port_t* p = port.load();
        if (p == nullptr)
            return;
        std::optional<std::vector<std::string>> ports;
        if (!gone.load()) {
            const char** names = jack_port_get_all_connections(client, p);
            if (names != nullptr) {
                ports.emplace();
                for (const char** n = names; *n != nullptr; ++n)
                    ports->emplace_back(*n);
                jack_free(static_cast<void*>(names));
            } else if (const char** own = jack_port_get_connections(p); own == nullptr) {
                // No list: no connection, unless the client's own list (kept under its
                // lock) says otherwise; then the server could not be asked, and where the
                // port sends stays unknown.
                ports.emplace();
            } else {
                jack_free(static_cast<void*>(own));
            }
        }
        wire->setDestinations(laneId, wireOwner, std::move(ports));
    }

    // ---- the reporter thread

    void reportLoop()
    {
        while (!stopReporter.load()) {
            while (::sem_wait(&reportWake) != 0 && errno == EINTR) {
            }
            if (gone.load()) {
                // No period will serve the port again: what is queued is told as refused.
                while (inCycle.load())
                    std::this_thread::yield();
                lane.abandon(MidiResult::NoDevice, sink);
            } else {
                lane.maintain(sink);
                if (connectionsChanged.exchange(false))
                    refreshDestinations();
            }
        }
        lane.maintain(sink);
    }

    void stopReporting()
    {
        if (!reporter.joinable())
            return;
        stopReporter.store(true);
        ::sem_post(&reportWake);
        reporter.join();
        stopReporter.store(false);
    }

    static void onShutdown(void* arg)
    {
        auto* self = static_cast<Impl*>(arg);
        self->gone.store(true);
        ::sem_post(&self->wake);
        ::sem_post(&self->reportWake);
        if (self->watch)
            self->watch->serverGone(self->generation);
    }

    static int onBufferSize(jack_nframes_t, void* arg)
    {
        static_cast<Impl*>(arg)->readBufferSize();
        return 0;
    }

    void readBufferSize() { bufferBytes.store(jack_port_type_get_buffer_size(client, JACK_DEFAULT_MIDI_TYPE)); }

    // ---- the reader thread

    // Waits to be woken, or until the deadline; false when the deadline came first.
    bool waitForWake(std::optional<Clock::time_point> deadline)
    {
        if (!deadline) {
            while (::sem_wait(&wake) != 0 && errno == EINTR) {
            }
            return true;
        }
        // The steady clock is CLOCK_MONOTONIC.
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline->time_since_epoch()).count();
        timespec until{};
        until.tv_sec = static_cast<time_t>(std::max<std::int64_t>(ns, 0) / 1'000'000'000);
        until.tv_nsec = static_cast<long>(std::max<std::int64_t>(ns, 0) % 1'000'000'000);
        for (;;) {
            if (::sem_clockwait(&wake, CLOCK_MONOTONIC, &until) == 0)
                return true;
            if (errno != EINTR)
                return false;
        }
    }

    void readLoop()
    {
        std::vector<std::uint8_t> bytes;
        while (!stopReader.load()) {
            if (!waitForWake(handler->idleDeadline())) {
                if (!stopReader.load())
                    handler->onIdle(Clock::now());
                continue;
            }
            InputRecord record;
            while (inRing.peek({reinterpret_cast<std::uint8_t*>(&record), sizeof record})) {
                bytes.resize(record.size);
                if (!inRing.peek(bytes, sizeof record))
                    break;  // cannot happen: a record is written whole
                inRing.skip(sizeof record + record.size);
                const Clock::time_point at{std::chrono::nanoseconds(record.atNs)};
                if (record.kind == InputRecord::Event)
                    handler->onEvent(bytes, at, record.period);
                else
                    handler->onLost(record.events, record.period, record.kind == InputRecord::Dropped, at);
            }
        }
    }

    void stopReading()
    {
        if (!reader.joinable())
            return;
        stopReader.store(true);
        ::sem_post(&wake);
        reader.join();
        stopReader.store(false);
    }
};

JackMidiClient::JackMidiClient(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

std::unique_ptr<JackMidiClient> JackMidiClient::open(const std::string& name, Direction direction,
                                                     JackLossWatch* watch)
{
    silenceJack();
    auto impl = std::make_unique<Impl>();
    impl->direction = direction;
    impl->watch = watch;
    if (watch)
        impl->generation = watch->enlist();
    const auto longest = static_cast<std::size_t>(std::max(jack_client_name_size() - 1, 1));
    jack_status_t status{};
    impl->client = jack_client_open(name.substr(0, longest).c_str(), JackNoStartServer, &status);
    if (impl->client == nullptr)
        return nullptr;
    Impl* d = impl.get();
    if (jack_set_process_callback(d->client, &Impl::process, d) != 0 ||
        jack_set_buffer_size_callback(d->client, &Impl::onBufferSize, d) != 0 ||
        (direction == Direction::Output &&
         jack_set_port_connect_callback(d->client, &Impl::onPortConnect, d) != 0)) {
        jack_client_close(d->client);
        return nullptr;
    }
    jack_on_shutdown(d->client, &Impl::onShutdown, d);
    d->readBufferSize();
    // Active for good (see the header): the process callback does nothing without a port.
    if (jack_activate(d->client) != 0) {
        jack_client_close(d->client);
        return nullptr;
    }
    return std::unique_ptr<JackMidiClient>(new JackMidiClient(std::move(impl)));
}

bool JackMidiClient::serverRunning()
{
    silenceJack();
    jack_status_t status{};
    jack_client_t* client = jack_client_open("Brevane probe", JackNoStartServer, &status);
    if (client == nullptr)
        return false;
    jack_client_close(client);
    return true;
}

JackMidiClient::~JackMidiClient()
{
    closePort();
    // Deactivates and closes; also after the server has gone: the library frees what it
    // holds for the client.
    jack_client_close(m_impl->client);
}

bool JackMidiClient::serverGone() const { return m_impl->gone.load(); }

std::string JackMidiClient::name() const
{
    const char* n = jack_get_client_name(m_impl->client);
    return n ? std::string(n) : std::string();
}

std::vector<std::string> JackMidiClient::listPorts(bool outputs) const
{
    std::vector<std::string> names;
    if (serverGone())
        return names;
    const char** ports = jack_get_ports(m_impl->client, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                        outputs ? JackPortIsOutput : JackPortIsInput);
    if (ports == nullptr)
        return names;
    for (const char** p = ports; *p != nullptr; ++p)
        names.emplace_back(*p);
    jack_free(static_cast<void*>(ports));
    return names;
}

MidiResult JackMidiClient::openPort(const std::string& portName, InputHandler* handler)
{
    Impl& d = *m_impl;
    if (d.port.load() != nullptr)
        return MidiResult::Allocated;
    if (serverGone())
        return MidiResult::NoDriver;
    const bool input = d.direction == Direction::Input;
    if (input && handler == nullptr)
        return MidiResult::InvalidParameter;
    jack_port_t* port = jack_port_register(d.client, portName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                           input ? JackPortIsInput : JackPortIsOutput, 0);
    if (port == nullptr)
        return MidiResult::NotEnabled;
    // No period touches the rings while there is no port (closePort()).
    d.inRing.clear();
    d.droppedPending = 0;
    d.lostPending = 0;
    while (::sem_trywait(&d.wake) == 0) {
    }
    if (input) {
        d.handler = handler;
        d.reader = std::thread([&d] { d.readLoop(); });
    } else {
        while (::sem_trywait(&d.reportWake) == 0) {
        }
        d.lane.reopen();
        d.lane.pacer().restart();
        // The lane is this port's from now on, whatever a client that went with its
        // server left on it (waiting, or holding the wire).
        if (d.wire)
            d.wireOwner = d.wire->attach(d.laneId);
        d.connectionsChanged.store(false);
        d.reporter = std::thread([&d] { d.reportLoop(); });
    }
    d.port.store(port);
    // A new port sends nowhere yet.
    if (!input)
        d.refreshDestinations();
    return MidiResult::NoError;
}

void JackMidiClient::closePort()
{
    Impl& d = *m_impl;
    jack_port_t* port = d.port.load();
    if (port == nullptr)
        return;
    if (d.direction == Direction::Output && !serverGone()) {
        // What is queued leaves first, and the period that took the last of it ends.
        const auto until = Clock::now() + kDrainWait;
        while (!d.lane.idle() && !serverGone() && Clock::now() < until)
            std::this_thread::sleep_for(1ms);
        const std::uint64_t seen = d.cycles.load(std::memory_order_acquire);
        while (d.cycles.load(std::memory_order_acquire) < seen + 2 && !serverGone() && Clock::now() < until)
            std::this_thread::sleep_for(1ms);
    }
    // The process thread lets go of the port within the period it is in; it never waits.
    d.port.store(nullptr);
    while (d.inCycle.load())
        std::this_thread::yield();
    d.stopReading();
    d.handler = nullptr;
    if (d.direction == Direction::Output) {
        d.stopReporting();
        // What did not leave in time never will from this port.
        d.lane.abandon(serverGone() ? MidiResult::NoDevice : MidiResult::InvalidHandle, d.sink);
        // The lane is let go only while it is still this port's: a client that stands in
        // for this one after its server came back may use it already.
        if (d.wire)
            d.wire->detach(d.laneId, d.wireOwner);
    }
    if (!serverGone())
        (void)jack_port_unregister(d.client, port);
}

bool JackMidiClient::portOpen() const { return m_impl->port.load() != nullptr; }

MidiResult JackMidiClient::connect(const std::string& otherPort)
{
    Impl& d = *m_impl;
    jack_port_t* port = d.port.load();
    if (port == nullptr)
        return MidiResult::InvalidHandle;
    if (serverGone())
        return MidiResult::NoDevice;
    const char* own = jack_port_name(port);
    int r = 0;
    {
        std::lock_guard lock(d.requestMutex);
        r = d.direction == Direction::Input ? jack_connect(d.client, otherPort.c_str(), own)
                                            : jack_connect(d.client, own, otherPort.c_str());
    }
    if (r != 0 && r != EEXIST)
        return MidiResult::NoDevice;
    // What is sent next already knows where the port goes.
    if (d.direction == Direction::Output)
        d.refreshDestinations();
    return MidiResult::NoError;
}

bool JackMidiClient::connectedTo(const std::string& otherPort) const
{
    Impl& d = *m_impl;
    jack_port_t* port = d.port.load();
    if (port == nullptr || serverGone())
        return false;
    std::lock_guard lock(d.requestMutex);
    const char** names = jack_port_get_all_connections(d.client, port);
    if (names == nullptr)
        return false;
    bool found = false;
    for (const char** n = names; *n != nullptr && !found; ++n)
        found = otherPort == *n;
    jack_free(static_cast<void*>(names));
    return found;
}

void JackMidiClient::setReportSink(OutputLane::ReportSink sink) { m_impl->sink = std::move(sink); }

void JackMidiClient::setWire(OutputWire* wire, int lane)
{
    m_impl->wire = wire;
    m_impl->laneId = lane;
}

void JackMidiClient::setSysexRate(int bytesPerSecond) { m_impl->lane.pacer().setRate(bytesPerSecond); }

MidiResult JackMidiClient::enqueue(std::span<const std::uint8_t> message, std::uint64_t ticket, std::uint32_t group,
                                   bool paced, QueuedBy by)
{
    Impl& d = *m_impl;
    if (d.direction != Direction::Output || d.port.load() == nullptr)
        return MidiResult::InvalidHandle;
    if (serverGone())
        return MidiResult::NoDevice;
    return d.lane.enqueue(message, ticket, group, paced, by);
}

void JackMidiClient::cancel(const std::function<bool(const OutgoingMessage&)>& which, MidiResult result)
{
    m_impl->lane.cancel(which, result);
}

std::size_t JackMidiClient::bytesOut(const std::function<bool(const OutgoingMessage&)>& which) const
{
    return m_impl->lane.bytesOut(which);
}

std::size_t JackMidiClient::bytesLeft() const { return m_impl->lane.bytesLeft(); }

bool JackMidiClient::drain(std::chrono::milliseconds limit)
{
    const auto until = Clock::now() + limit;
    while (!m_impl->lane.idle() && !serverGone() && Clock::now() < until)
        std::this_thread::sleep_for(1ms);
    return m_impl->lane.idle();
}

}  // namespace platform
