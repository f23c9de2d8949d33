#pragma once

#include <cstdint>

// This executable replaces malloc, calloc, realloc, free, the aligned
// allocators, every global operator new and delete, and pthread_mutex_lock.
// Modules it loads bind to these definitions, so calls a module makes are
// counted too. Only calls made on a thread while it has its counting window
// open are counted, in counters of that thread, and counting itself allocates
// nothing.
namespace allocation_counter
{
struct Counts
{
    std::uint64_t allocations = 0; // malloc, calloc, realloc, aligned allocators, operator new
    std::uint64_t frees = 0;       // free and operator delete of a non-null pointer
    std::uint64_t mutexLocks = 0;  // pthread_mutex_lock

    Counts operator- (const Counts& earlier) const noexcept
    {
        return { allocations - earlier.allocations, frees - earlier.frees, mutexLocks - earlier.mutexLocks };
    }
};

// Opens the counting window of the calling thread for its lifetime.
class Window
{
public:
    Window () noexcept;
    ~Window ();
    Window (const Window&) = delete;
    Window& operator= (const Window&) = delete;

    // What the calling thread did since this window opened.
    Counts counted () const noexcept;

private:
    Counts start;
};
} // namespace allocation_counter
