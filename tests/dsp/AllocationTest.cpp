/*
 * Proves that rendering does not touch the heap, by replacing the allocation functions of the
 * whole test binary with counting versions that forward to the C library. A CountAllocations guard
 * marks the region being measured; preparation, buffers and host notifications stay outside it
 * because they may allocate. The first test shows that the counter notices allocations, without
 * which the zeros expected by the others would mean nothing.
 */
#include "EngineTestParameters.h"
#include "TestSignals.h"
#include "dsp/engine/ChorusEngine.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every heap allocation of this binary passes through here; while a thread
// has counting switched on, its allocations are counted.
namespace
{
// Kept per thread so that background threads do not disturb a measurement. It is
// constant-initialised, so reading it inside malloc needs no set-up.
thread_local bool countingOnThisThread = false;
std::atomic<long> allocations { 0 };

void noteAllocation() noexcept
{
    if (countingOnThisThread)
        allocations.fetch_add (1);
}

// Guards must not overlap: a second one zeroes the shared total, and its end switches counting off
// for the thread even if the first is still alive.
struct CountAllocations
{
    CountAllocations() { allocations = 0; countingOnThisThread = true; }
    ~CountAllocations() { countingOnThisThread = false; }
    long count() const { return allocations.load(); }
};

// The pointer itself is volatile, so the compiler must carry out each store and cannot drop the
// allocation behind it as unused.
void* volatile escape = nullptr;
} // namespace

// The C library's own entry points. The replacements must call these, as calling malloc from
// within malloc would recurse without end.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void __libc_free (void*);

extern "C" void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t n, size_t size)
{
    noteAllocation();
    return __libc_calloc (n, size);
}

// Counts one for each call, even when the block shrinks or stays where it is, since the call alone
// already enters the allocator.
extern "C" void* realloc (void* p, size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}

// Releasing memory is not counted, here or in the delete operators below; the tests measure
// allocations alone.
extern "C" void free (void* p)
{
    __libc_free (p);
}

// Goes straight to the C library and not through malloc above, so one new counts once. A size of
// zero is raised to 1 because a zero-byte request may return null, which would look like a
// failure.
void* operator new (size_t size)
{
    noteAllocation();
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size) { return operator new (size); }
// Reports failure by returning null where the ordinary form throws.
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t) noexcept { __libc_free (p); }

TEST (AllocationCounter, catchesAllocationsItIsMeantToCatch)
{
    {
        CountAllocations counter;
        escape = new std::vector<float> (100);
        // Two allocations at least: the vector object itself and its storage for 100 floats.
        EXPECT_GE (counter.count(), 2);
    }
    delete static_cast<std::vector<float>*> (escape);

    {
        CountAllocations counter;
        escape = std::malloc (64);
        EXPECT_EQ (counter.count(), 1);
    }
    std::free (escape);

    // Growing an audio buffer inside the counted region is seen too.
    juce::AudioBuffer<float> buffer (2, 16);
    CountAllocations counter;
    buffer.setSize (2, 4096);
    EXPECT_GE (counter.count(), 1);
}

TEST (RealTimeSafety, engineAllocatesNothingWhileRendering)
{
    EngineTestParameters params;
    params.set (ParamIDs::amtLow, 0.5f);
    params.set (ParamIDs::bloomOn, 1.0f);
    PublishedValues published;
    ChorusEngine engine (params.pointers(), published);

    for (auto rate : { 44100.0, 48000.0, 96000.0, 51000.0 })
        for (auto block : { 1, 64, 512, 2048 })
            for (auto layout : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 1, 1 } })
            {
                // Preparation may allocate, so it and the buffer come before the guard, once for
                // each of the 48 combinations of rate, block size and layout.
                engine.prepare (rate, block);
                juce::AudioBuffer<float> buffer (2, block);

                CountAllocations counter;
                for (int i = 0; i < 30; ++i)
                {
                    // Parameters move with every block, so the measured region includes crossover
                    // glides and ramps, not just a settled engine. Split 1 jumps between 100 and
                    // 400, and depth steps through sevenths of its cycle from 0 to 1.
                    params.set (ParamIDs::split1, i % 2 == 0 ? 100.0f : 400.0f);
                    params.set (ParamIDs::depth, (float) (i % 7) / 6.0f);
                    params.set (ParamIDs::amtAir, (float) (i % 3) / 2.0f);
                    fillChord (buffer, 2, i * block, rate);
                    engine.renderBlock (buffer, layout.first, layout.second);
                }
                ASSERT_EQ (counter.count(), 0) << rate << " Hz, block " << block;
            }
}

TEST (RealTimeSafety, engineAllocatesNothingFallingIdleAndWakingUp)
{
    EngineTestParameters params;
    params.set (ParamIDs::amtLow, 0.5f);
    params.set (ParamIDs::bloomOn, 1.0f);
    PublishedValues published;
    ChorusEngine engine (params.pointers(), published);

    // Every kernel set this processor runs.
    for (const auto* kernels : runnableKernels())
    {
        engine.useKernels (*kernels);
        engine.prepare (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        auto wasIdle = false;

        CountAllocations counter;
        // Half a second of chord, three of silence (idle from about one),
        // automation while idle, then the chord again.
        for (int i = 0; i < 200; ++i)
        {
            // Block 100 lies within the silent stretch of blocks 47 to 189, so the rate changes
            // while no input sounds.
            params.set (ParamIDs::rate, i < 100 ? 1.0f : 2.0f);
            buffer.clear();

            if (i < 47 || i >= 190)
                fillChord (buffer, 2, i * 512, 48000.0);

            engine.renderBlock (buffer, 2, 2);
            wasIdle |= engine.isIdle();
        }

        ASSERT_EQ (counter.count(), 0) << kernels->name;
        // The zero count matters only if the engine really went idle and came back, so both are
        // checked: the flag remembers any idle block, and the last ten blocks of chord must have
        // woken the engine.
        EXPECT_TRUE (wasIdle);
        EXPECT_FALSE (engine.isIdle());
    }
}

TEST (RealTimeSafety, processorAllocatesNothingInItsProcessEntries)
{
    OstrelVeruriProcessor processor;
    juce::MidiBuffer midi;
    auto* mix = processor.apvts.getParameter (ParamIDs::mix);
    auto* split = processor.apvts.getParameter (ParamIDs::split2);

    // Each preparation is followed by host blocks shorter than, equal to and
    // longer than the prepared size; preparing again must not change that.
    for (auto rate : { 44100.0, 96000.0, 48000.0 })
        for (auto prepared : { 128, 512 })
        {
            processor.prepareToPlay (rate, prepared);

            // For a prepared size of 128 the host blocks are 64, 128 and 401 samples; for 512 they
            // are 256, 512 and 1553.
            for (auto hostBlock : { prepared / 2, prepared, 3 * prepared + 17 })
            {
                juce::AudioBuffer<float> buffer (2, hostBlock);
                mix->setValueNotifyingHost ((float) hostBlock / 2000.0f);
                split->setValueNotifyingHost ((float) (hostBlock % 5) / 5.0f);

                CountAllocations counter;
                for (int i = 0; i < 20; ++i)
                {
                    fillChord (buffer, 2, i * hostBlock, rate);
                    // Blocks 3, 8, 13 and 18 are bypassed, so the measured region holds switches
                    // both into and out of bypass.
                    if (i % 5 == 3)
                        processor.processBlockBypassed (buffer, midi);
                    else
                        processor.processBlock (buffer, midi);
                }
                ASSERT_EQ (counter.count(), 0) << rate << " Hz, prepared " << prepared << ", host " << hostBlock;
            }
        }
}

TEST (RealTimeSafety, processorResetAllocatesNothing)
{
    OstrelVeruriProcessor processor;
    processor.apvts.getParameter (ParamIDs::bloomOn)->setValueNotifyingHost (1.0f);
    juce::MidiBuffer midi;

    // Reset mid-fade out of bypass, with the chorus sounding.
    for (auto rate : { 44100.0, 96000.0 })
    {
        processor.prepareToPlay (rate, 512);
        juce::AudioBuffer<float> buffer (2, 512);

        for (int i = 0; i < 12; ++i)
        {
            fillChord (buffer, 2, i * 512, rate);
            if (i < 10)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
        }

        // Only reset() is measured; the twelve blocks before it merely bring the processor into a
        // busy state.
        CountAllocations counter;
        processor.reset();
        ASSERT_EQ (counter.count(), 0) << rate << " Hz";
    }
}
