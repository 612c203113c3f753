// Cost of the engine's byte handling, and the allocations it makes (none are expected).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/linkset/loader/scripted_link.h"

namespace {

// Only ever grows, so a benchmark takes the difference of two readings. It is atomic because
// operator new may be called from several threads.
std::atomic<long> allocations{0};

}  // namespace

// Replaces the global operator for the whole program. A size of 0 asks for one byte, because
// malloc(0) may return null while operator new must not.
void* operator new(std::size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

// Must use free, because the memory above comes from malloc.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace linkset {
namespace {

// Counts sends without storing them, so the measurement sees only the engine.
struct CountingLine : ByteWriter {
    // Reports every byte as accepted, as a line that never blocks would.
    std::size_t Write(std::span<const std::uint8_t> bytes) override {
        sent += static_cast<long>(bytes.size());
        return bytes.size();
    }
    long sent = 0;
};

// A base class placed before LoaderLink, so that the ticks and the line are already built when
// they are passed to its constructor.
struct CountingParts {
    ManualTickSource ticks;
    CountingLine line;
};

class CountingLink : public CountingParts, public LoaderLink {
public:
    CountingLink() : LoaderLink(ticks, line) {}
    // Takes the link through the whole start: one answer to the poll, 259 ignored bytes, five G,
    // then the identify answers ending in 0x01F8, which is 504 blocks. Afterwards requests are
    // accepted.
    void Connect() {
        Start();
        OnByteReceived('W');
        for (int i = 0; i < 259; ++i) {
            OnByteReceived('Q');
        }
        constexpr std::uint8_t kAnswers[] = {'G', 'G', 'G', 'G', 'G', 'V',  '1',
                                             '4', 'P', '2', '0', 'S', 0x01, 0xF8};
        for (const std::uint8_t byte : kAnswers) {
            OnByteReceived(byte);
        }
    }
};

void KeepAliveByte(benchmark::State& state) {
    CountingLink link;
    link.Connect();
    // Read after Connect, so allocations made during the set-up are not counted.
    const long before = allocations;
    for (auto _ : state) {
        link.OnByteReceived('G');
    }
    state.counters["allocations"] = static_cast<double>(allocations - before);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(KeepAliveByte);

void ReadByteCommand(benchmark::State& state) {
    CountingLink link;
    link.Connect();
    std::uint8_t cell = 0;
    const long before = allocations;
    for (auto _ : state) {
        link.Request(CommandType::ReadByte, 1022, std::span(&cell, 1), 1);
        constexpr std::uint8_t kAnswers[] = {'G', 'I', 0x03, 0xFE, 0x05};
        for (const std::uint8_t byte : kAnswers) {
            link.OnByteReceived(byte);
        }
        // Keeps the compiler from dropping the stored value as unused.
        benchmark::DoNotOptimize(cell);
    }
    state.counters["allocations"] = static_cast<double>(allocations - before);
    // Five bytes are received in each round, so items are bytes here as in KeepAliveByte.
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(ReadByteCommand);

}  // namespace
}  // namespace linkset

BENCHMARK_MAIN();
