/*
 * Runs a plug-in module as a host would and counts the heap calls and mutex locks made inside
 * process(). The first test checks the counter itself against known calls, on the counting thread
 * and on another one. The other two share one path: HostRun loads a module, prepares it twice and
 * sends blocks through it on the audio thread, leaving one CallRecord per call in a Report. The
 * tests judge that Report afterwards, once nothing is being counted. One test expects no heap use
 * at all, and the control expects it in every call with buses, which shows that the method can
 * detect it.
 */
#include "AllocationCounter.h"
#include "ModuleHost.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/vstspeaker.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using allocation_counter::Counts;

namespace
{
// Keeps the optimiser from removing an allocation whose result is unused.
template <typename T> T* escape (T* p)
{
    // Emits no instruction, but the compiler must assume that the pointer is used and memory
    // changed here, so it cannot drop a matching allocate and free pair.
    __asm__ volatile("" : : "r"(p) : "memory");
    return p;
}

// One way to reach the allocator or a mutex, with the counts it must produce. A plain function
// pointer suffices because the lambdas capture nothing.
struct EntryPointCase
{
    const char* name;
    void (*exercise) ();
    Counts expected;
};

// Expected counts are allocations, frees and mutex locks, in that order. Each realloc counts as
// one allocation and not as a free, so growing from nothing to 8 and then 4096 bytes and freeing
// the result gives 2, 1, 0. Freeing a null pointer counts as nothing.
const EntryPointCase entryPointCases[] = {
    { "malloc/free", [] { std::free (escape (std::malloc (24))); }, { 1, 1, 0 } },
    { "calloc/free", [] { std::free (escape (std::calloc (3, 8))); }, { 1, 1, 0 } },
    { "realloc twice",
      [] { std::free (escape (std::realloc (escape (std::realloc (nullptr, 8)), 4096))); },
      { 2, 1, 0 } },
    { "posix_memalign",
      []
      {
          // On failure there is no block to free, and the missing counts then fail the comparison.
          void* p = nullptr;
          if (posix_memalign (&p, 64, 100) == 0)
              std::free (escape (p));
      },
      { 1, 1, 0 } },
    { "aligned_alloc", [] { std::free (escape (std::aligned_alloc (64, 128))); }, { 1, 1, 0 } },
    { "new/delete", [] { ::operator delete (escape (::operator new (40))); }, { 1, 1, 0 } },
    { "new[]/sized delete[]", [] { ::operator delete[] (escape (::operator new[] (40)), 40); }, { 1, 1, 0 } },
    { "nothrow new/delete",
      [] { ::operator delete (escape (::operator new (40, std::nothrow)), std::nothrow); },
      { 1, 1, 0 } },
    { "aligned new/delete",
      [] { ::operator delete (escape (::operator new (40, std::align_val_t (128))), std::align_val_t (128)); },
      { 1, 1, 0 } },
    { "aligned nothrow new[]/sized delete[]",
      []
      {
          ::operator delete[] (escape (::operator new[] (40, std::align_val_t (256), std::nothrow)), 40,
                               std::align_val_t (256));
      },
      { 1, 1, 0 } },
    { "std::vector growth",
      []
      {
          // The first element allocates room for one. The second outgrows it, so a new block is
          // allocated and the old one freed, and the destructor frees the last: two of each.
          std::vector<int> v;
          v.push_back (1);
          v.push_back (2);
          escape (v.data ());
      },
      { 2, 2, 0 } },
    { "free of nothing", [] { std::free (escape<void> (nullptr)); }, { 0, 0, 0 } },
    { "std::mutex",
      []
      {
          // Two lock calls give the expected 2; unlocking is not counted. Being static, the same
          // mutex serves both threads' turns.
          static std::mutex m;
          m.lock ();
          m.unlock ();
          m.lock ();
          m.unlock ();
      },
      { 0, 0, 2 } },
};

// The counter sees every replaced entry point on the counting thread, and
// nothing another thread does meanwhile.
TEST (HostAllocationCounter, countsEachEntryPointOnTheCountingThreadOnly)
{
    for (const auto& entry : entryPointCases)
    {
        SCOPED_TRACE (entry.name);
        Counts seen;
        {
            allocation_counter::Window window;
            entry.exercise ();
            // Read while the window is open and compared after it closes, so nothing the
            // expectations allocate can enter the counts.
            seen = window.counted ();
        }
        EXPECT_EQ (seen.allocations, entry.expected.allocations);
        EXPECT_EQ (seen.frees, entry.expected.frees);
        EXPECT_EQ (seen.mutexLocks, entry.expected.mutexLocks);

        // The same on a thread started beforehand and woken through an
        // atomic, so this thread neither allocates nor locks meanwhile.
        std::atomic<int> stage{ 0 };
        std::thread other (
            [&]
            {
                while (stage.load () != 1)
                    std::this_thread::yield ();
                entry.exercise ();
                stage.store (2);
            });
        {
            // Opened while the other thread still spins on stage, so its whole exercise falls
            // inside this window. Starting and joining that thread stay outside, as both may use
            // the heap.
            allocation_counter::Window window;
            stage.store (1);
            while (stage.load () != 2)
                std::this_thread::yield ();
            seen = window.counted ();
        }
        other.join ();
        EXPECT_EQ (seen.allocations, 0u);
        EXPECT_EQ (seen.frees, 0u);
        EXPECT_EQ (seen.mutexLocks, 0u);
    }
}

} // namespace

namespace
{
using module_host::AudioThread;
using module_host::HostedModule;
using module_host::ParameterChanges;
using module_host::ParameterIds;

// One setup of the processor: the rate in Hz, the largest block it is promised, and how many
// counted process calls follow.
struct Preparation
{
    double sampleRate;
    int32 maxBlock;
    int blocks;
};

// A first run, then a re-preparation with another rate and block size as a
// host does when its audio settings change.
const Preparation preparations[] = { { 48000.0, 512, 600 }, { 96000.0, 1024, 420 } };

// Host block sizes cycle through these, capped at the prepared maximum: odd
// sizes, single samples, empty blocks with buses and flush calls without.
constexpr int32 flushCall = -1;
// Indexed by block number modulo the 14 entries, so block 6 is the first flush call. With a
// maximum of 512, the entries 1023 and 1024 both become 512.
const int32 blockSizes[] = { 512, 1, 7, 0, 333, 64, flushCall, 511, 128, 97, 2, 1023, 0, 1024 };

// Marks output samples before the call. A float holds this number exactly, so comparing with == is
// reliable, and it lies far beyond normal audio levels.
constexpr float unwritten = 12345.0f;

// What one process call did. It holds plain values only, so appending it to reserved storage needs
// no heap.
struct CallRecord
{
    int preparation = 0;
    int block = 0;
    int32 samples = 0;
    bool withBuses = false;
    // Parameters with a change queue in this block, including bypass, not the number of points.
    int32 changedParameters = 0;
    bool outputWritten = true;
    // Starts as a failure, so a record whose result was never filled in cannot pass.
    tresult result = kResultFalse;
    Counts counts;
};

struct Report
{
    std::vector<CallRecord> calls;
    int bypassToggles = 0;
    // Points sent to automatable parameters in counted blocks; bypass points and the warm-up are
    // left out.
    int parameterPoints = 0;
    bool heardOutput = false;
    Counts warmUp;
};

// A value in [0, 1] that differs from block to block and parameter to parameter.
double valueFor (int block, int lane, int point)
{
    // Keeps the fraction of a large sine product. Subtracting the floor works below zero too: -0.3
    // becomes 0.7. The result depends on the arguments alone, so different modules receive the
    // same values.
    const auto x = std::sin (double (block) * 12.9898 + double (lane) * 78.233 + double (point) * 37.719) * 43758.5453;
    return x - std::floor (x);
}

// Owns the module, the audio thread and the buffers that process() works on. Meant for one run()
// per object.
class HostRun
{
public:
    explicit HostRun (const char* modulePath) : path (modulePath) {}

    // Processes every preparation's blocks on the audio thread, counting
    // inside each process() call. Only the very first call on the audio
    // thread is a warm-up, counted apart: there the wrapper first touches its
    // thread_local data on this thread, and glibc allocates the dynamic TLS
    // block of a dlopen()ed library on first use, once per thread and never
    // again. The first call after the re-preparation is counted like any.
    void run (Report& report)
    {
        // A failed ASSERT leaves only this function, not the test that called it, so callers must
        // check HasFatalFailure() before they use the report.
        ASSERT_EQ (module.load (path), "");

        ids = module.parameterIds ();
        ASSERT_TRUE (ids.hasBypass) << "no parameter carries kIsBypass";
        ASSERT_FALSE (ids.automatable.empty ());

        // Named variables because the call takes pointers to non-const arrangements.
        Vst::SpeakerArrangement stereoIn = Vst::SpeakerArr::kStereo, stereoOut = Vst::SpeakerArr::kStereo;
        ASSERT_EQ (module.processor->setBusArrangements (&stereoIn, 1, &stereoOut, 1), kResultTrue);
        ASSERT_EQ (module.processor->canProcessSampleSize (Vst::kSample32), kResultTrue);
        ASSERT_EQ (module.component->activateBus (Vst::kAudio, Vst::kInput, 0, true), kResultTrue);
        ASSERT_EQ (module.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true), kResultTrue);

        // Sized once for the larger preparation, 1024 samples, so the channel pointers taken below
        // stay valid through both. Resizing a channel later would leave them dangling.
        const auto largest = std::max_element (std::begin (preparations), std::end (preparations),
                                               [] (auto& a, auto& b) { return a.maxBlock < b.maxBlock; })
                                 ->maxBlock;
        for (auto* channel : { &inL, &inR, &outL, &outR })
            channel->assign (size_t (largest), 0.0f);

        inPointers[0] = inL.data ();
        inPointers[1] = inR.data ();
        outPointers[0] = outL.data ();
        outPointers[1] = outR.data ();
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = inPointers;
        outBus.channelBuffers32 = outPointers;

        size_t expectedCalls = 0;
        for (const auto& p : preparations)
            expectedCalls += size_t (p.blocks);
        // Room for all 600 + 420 = 1020 records, so that push_back on the audio thread never has
        // to grow the vector.
        report.calls.reserve (expectedCalls);

        for (int index = 0; index < int (std::size (preparations)); ++index)
        {
            const auto& preparation = preparations[index];
            Vst::ProcessSetup setup{ Vst::kRealtime, Vst::kSample32, preparation.maxBlock, preparation.sampleRate };
            // The order is part of the VST 3 contract: setup while inactive, then activate, then
            // start processing. The end of the loop undoes the last two in reverse, which allows
            // the next setup.
            ASSERT_EQ (module.processor->setupProcessing (setup), kResultTrue);
            ASSERT_EQ (module.component->setActive (true), kResultOk);
            ASSERT_EQ (module.processor->setProcessing (true), kResultTrue);

            audioThread.run ([&] { processBlocks (index, preparation, report); });

            module.processor->setProcessing (false);
            module.component->setActive (false);
        }

        // Guards the tests against passing on a run that recorded too few calls.
        ASSERT_EQ (report.calls.size (), expectedCalls);
    }

private:
    // Runs on the audio thread. Everything but the process() call itself
    // writes into storage set up beforehand.
    void processBlocks (int index, const Preparation& preparation, Report& report)
    {
        // The timeline starts at zero again for each preparation. The bypass state is not reset
        // here and carries over.
        context = {};
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
        context.sampleRate = preparation.sampleRate;
        context.tempo = 120.0;

        if (index == 0)
        {
            // Block -1 marks the warm-up: it is sent at full size with parameter changes, but
            // toggles no bypass and adds nothing to the report's point count.
            fillBlock (-1, preparation.maxBlock, preparation.maxBlock, report);
            allocation_counter::Window window;
            module.processor->process (data);
            report.warmUp = window.counted ();
        }

        for (int block = 0; block < preparation.blocks; ++block)
        {
            const auto listed = blockSizes[size_t (block) % std::size (blockSizes)];
            // The flush marker -1 is raised to 0 samples first, then the size is capped. Only
            // withBuses still tells a flush call from an empty block.
            const auto samples = std::min (std::max (listed, 0), preparation.maxBlock);
            const bool withBuses = listed != flushCall;

            fillBlock (block, samples, preparation.maxBlock, report);
            // Has to follow fillBlock(), which sets both bus counts to 1 each time.
            data.numInputs = data.numOutputs = withBuses ? 1 : 0;

            CallRecord record;
            record.preparation = index;
            record.block = block;
            record.samples = samples;
            record.withBuses = withBuses;
            record.changedParameters = inputChanges.getParameterCount ();
            {
                // The window encloses process() and the reading of its counts. Preparing the block
                // and inspecting the output stay outside.
                allocation_counter::Window window;
                record.result = module.processor->process (data);
                record.counts = window.counted ();
            }

            // Looks only at the samples that were asked for, so empty and flush blocks keep
            // outputWritten true.
            for (int32 i = 0; i < samples; ++i)
            {
                if (outL[size_t (i)] == unwritten || outR[size_t (i)] == unwritten)
                    record.outputWritten = false;
                if (outL[size_t (i)] != 0.0f || outR[size_t (i)] != 0.0f)
                    report.heardOutput = true;
            }

            report.calls.push_back (record);
        }
    }

    // The block's audio, context and parameter changes: none, one or two
    // parameters per block with one to three points each, and the host's
    // bypass toggled every 50 blocks.
    void fillBlock (int block, int32 samples, int32 maxBlock, Report& report)
    {
        // Covers the whole prepared length, not just this block's samples, so no output from an
        // earlier, longer block remains to be mistaken for new output.
        for (int32 i = 0; i < maxBlock; ++i)
        {
            // Time comes from the running sample position, so the sines continue smoothly from one
            // block to the next, whatever their sizes.
            const auto t = double (context.projectTimeSamples + i) / context.sampleRate;
            inL[size_t (i)] = float (0.5 * std::sin (2.0 * M_PI * 220.0 * t));
            inR[size_t (i)] = float (0.4 * std::sin (2.0 * M_PI * 331.0 * t));
            outL[size_t (i)] = outR[size_t (i)] = unwritten;
        }

        inputChanges.clear ();
        outputChanges.clear ();
        // Stays at 0 for an empty block, where samples - 1 would give a negative offset.
        const auto lastOffset = std::max (samples - 1, 0);
        const auto lanes = int (ids.automatable.size ());

        // Blocks 0 to 3 change two, two, one and no parameters, and then the pattern repeats. The
        // warm-up's remainder is -1, which also selects two.
        const auto changing = block % 4 == 3 ? 0 : block % 4 == 2 ? 1 : 2;

        for (int lane = 0; lane < changing; ++lane)
        {
            // Walks through the parameters as blocks go by, with the second lane 7 places ahead.
            // With 10 parameters, block 4 changes indices 5 and 2.
            const auto id = ids.automatable[size_t (((block + 1 + lane * 7) % lanes + lanes) % lanes)];
            int32 queueIndex = 0, pointIndex = 0;

            if (auto* queue = inputChanges.addParameterData (id, queueIndex))
            {
                const auto points = 1 + (block + lane) % 3;

                for (int point = 0; point < points; ++point)
                {
                    // Spreads the points from the first sample to the last: three points in 512
                    // samples land at 0, 255 and 511. A single point would divide by zero without
                    // the max and lands at 0.
                    queue->addPoint (lastOffset * point / std::max (points - 1, 1), valueFor (block, lane, point),
                                     pointIndex);
                    if (block >= 0)
                        ++report.parameterPoints;
                }
            }
        }

        // True at blocks 25, 75, 125 and so on. Block 75 has no other change, so a toggle can be a
        // block's only one.
        if (block >= 0 && block % 50 == 25)
        {
            bypassed = !bypassed;
            ++report.bypassToggles;
            int32 queueIndex = 0, pointIndex = 0;

            if (auto* queue = inputChanges.addParameterData (ids.bypass, queueIndex))
                queue->addPoint (lastOffset / 2, bypassed ? 1.0 : 0.0, pointIndex);
        }

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = samples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &inputChanges;
        data.outputParameterChanges = &outputChanges;
        data.processContext = &context;

        context.projectTimeSamples += samples;
        context.continousTimeSamples += samples;
        // Measured in quarter notes: at a tempo of 120, one second of samples adds 2.
        context.projectTimeMusic += double (samples) / context.sampleRate * context.tempo / 60.0;
    }

    // Only the pointer is kept, so the string must outlive run().
    const char* path;
    // Declared before audioThread and therefore destroyed after it, so the object that runs the
    // module's code goes first. Keep this order.
    HostedModule module;
    AudioThread audioThread;
    ParameterIds ids;
    std::vector<float> inL, inR, outL, outR;
    // The bus structures point at these arrays and the arrays into the channel vectors, so a
    // HostRun must not be copied or moved once run() has set them.
    Vst::Sample32* inPointers[2]{};
    Vst::Sample32* outPointers[2]{};
    Vst::AudioBusBuffers inBus, outBus;
    ParameterChanges inputChanges, outputChanges;
    Vst::ProcessContext context{};
    Vst::ProcessData data;
    bool bypassed = false;
};

// Names a call in failure messages, for example "preparation 0 block 6 (0 samples, no buses): 0
// allocations, 0 frees".
std::string describe (const CallRecord& call)
{
    std::ostringstream text;
    text << "preparation " << call.preparation << " block " << call.block << " (" << call.samples << " samples"
         << (call.withBuses ? "" : ", no buses") << "): " << call.counts.allocations << " allocations, "
         << call.counts.frees << " frees";
    return text.str ();
}

// Prints figures for the log and judges nothing. Mutex locks are reported here but no test of a
// module sets a limit on them.
void printSummary (const char* label, const Report& report)
{
    Counts sum;
    uint64_t locksWithoutChanges = 0, callsWithoutChanges = 0;
    // Starts at the largest value so that the first call replaces it.
    uint64_t fewestLocks = ~uint64_t (0), mostLocks = 0;

    for (const auto& call : report.calls)
    {
        sum.allocations += call.counts.allocations;
        sum.frees += call.counts.frees;
        sum.mutexLocks += call.counts.mutexLocks;
        fewestLocks = std::min (fewestLocks, call.counts.mutexLocks);

        // Uses the recorded count, not the block number, because a bypass toggle can fall on a
        // block that otherwise has no changes.
        if (call.withBuses && call.changedParameters == 0)
        {
            locksWithoutChanges += call.counts.mutexLocks;
            ++callsWithoutChanges;
        }
        mostLocks = std::max (mostLocks, call.counts.mutexLocks);
    }

    // The casts match %llu on platforms where uint64_t is unsigned long.
    std::printf ("[ %s ] first call on the audio thread (warm-up): %llu allocations, %llu frees, %llu mutex locks\n",
                 label, (unsigned long long)report.warmUp.allocations, (unsigned long long)report.warmUp.frees,
                 (unsigned long long)report.warmUp.mutexLocks);
    std::printf ("[ %s ] %zu process calls after it: %llu allocations, %llu frees; mutex locks per call %llu to %llu, "
                 "%.2f on average (%d parameter points, %d bypass toggles)\n",
                 label, report.calls.size (), (unsigned long long)sum.allocations, (unsigned long long)sum.frees,
                 (unsigned long long)fewestLocks, (unsigned long long)mostLocks,
                 double (sum.mutexLocks) / double (std::max<size_t> (report.calls.size (), 1)), report.parameterPoints,
                 report.bypassToggles);
    // The divisor is at least 1, so a report without such calls prints 0.00.
    std::printf ("[ %s ] mutex locks per call with audio and no parameter change: %.2f\n", label,
                 double (locksWithoutChanges) / double (std::max<uint64_t> (callsWithoutChanges, 1)));
}

// Shows that the module really worked, since one that ignored its input would also allocate
// nothing. Both module tests need this before their counts mean anything.
void expectEveryBlockRendered (const Report& report)
{
    EXPECT_TRUE (report.heardOutput) << "every output block was silent";
    // A full run toggles 12 times in the first preparation and 8 times in the second, 20 in all.
    EXPECT_GT (report.bypassToggles, 10);

    for (const auto& call : report.calls)
    {
        EXPECT_EQ (call.result, kResultTrue) << "process() failed in " << describe (call);

        // A flush call has no output buses, so there is nothing the module could have written.
        if (call.withBuses)
            EXPECT_TRUE (call.outputWritten) << "the module left host output unwritten in " << describe (call);
    }
}
} // namespace

// The product's module neither allocates nor frees on the audio thread in
// any process call: steady state, parameter changes, bypass toggles, odd,
// empty and flush blocks, before and after a re-preparation.
TEST (VstModuleInHost, productModuleNeitherAllocatesNorFreesInProcess)
{
    Report report;
    // The temporary HostRun, and the module with it, is gone after this statement. The report
    // lives outside it and holds plain data, so it can still be read.
    HostRun (OSTREL_VST3_MODULE).run (report);
    ASSERT_FALSE (HasFatalFailure ());
    printSummary ("product module", report);

    expectEveryBlockRendered (report);

    int failures = 0;

    // The counter rises only for calls that used the heap, and the first 10 are described. With 12
    // such calls the log shows 10, and the final check still reports 12.
    for (const auto& call : report.calls)
        if ((call.counts.allocations != 0 || call.counts.frees != 0) && ++failures <= 10)
            ADD_FAILURE () << describe (call);

    EXPECT_EQ (failures, 0) << "process calls that allocated or freed";
}

// Negative control: the same module built with the framework's unmended
// channel map copies a std::vector in every process call that carries audio
// buses. The host must catch each of them.
TEST (VstModuleInHost, unmendedWrapperIsCaughtAllocatingInEveryCallWithBuses)
{
    if (std::string (OSTREL_UNMENDED_VST3_MODULE).empty ())
        GTEST_SKIP () << "the installed framework has no faulty channel map to build a control from";

    Report report;
    HostRun (OSTREL_UNMENDED_VST3_MODULE).run (report);
    ASSERT_FALSE (HasFatalFailure ());
    printSummary ("module without the channel-map fix", report);

    expectEveryBlockRendered (report);

    int caught = 0, withBuses = 0;

    for (const auto& call : report.calls)
    {
        // Calls without buses are outside the claim and are neither counted nor required to
        // allocate. Of the 1020 calls 73 are flush calls, which leaves 947.
        if (!call.withBuses)
            continue;

        ++withBuses;

        // Needs both an allocation and a free within the same call, as a temporary copy makes and
        // releases its storage there.
        if (call.counts.allocations >= 1 && call.counts.frees >= 1)
            ++caught;
        else
            ADD_FAILURE () << "not caught: " << describe (call);
    }

    // Without this, a run that had no calls with buses would pass the next check as 0 equal to 0.
    EXPECT_GT (withBuses, 0);
    EXPECT_EQ (caught, withBuses);
}
