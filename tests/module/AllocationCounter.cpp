#include "AllocationCounter.h"

#include <pthread.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

// glibc's own allocator entry points, which the replacements forward to. They
// never call back into this file, so nothing recurses.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);
    void* __libc_memalign (std::size_t, std::size_t);
    void* __libc_valloc (std::size_t);
    void* __libc_pvalloc (std::size_t);

    // The real lock under its other exported name; referring to it by version
    // avoids dlsym, which may itself allocate or lock.
    int realMutexLock (pthread_mutex_t*);
    __asm__(".symver realMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
}

namespace
{
// Plain thread_local data in the executable lives in static TLS: reading or
// writing it never allocates.
thread_local bool counting = false;
thread_local allocation_counter::Counts counts;

inline void countAllocation () noexcept
{
    if (counting)
        ++counts.allocations;
}

inline void countFree (const void* p) noexcept
{
    if (counting && p != nullptr)
        ++counts.frees;
}

void* alignedOrNull (std::size_t alignment, std::size_t size) noexcept
{
    return __libc_memalign (alignment, size == 0 ? 1 : size);
}

void* newOrThrow (std::size_t size)
{
    countAllocation ();

    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc ();
}

void* alignedNewOrThrow (std::size_t size, std::align_val_t alignment)
{
    countAllocation ();

    if (auto* p = alignedOrNull (static_cast<std::size_t> (alignment), size))
        return p;

    throw std::bad_alloc ();
}

void release (void* p) noexcept
{
    countFree (p);
    __libc_free (p);
}
} // namespace

namespace allocation_counter
{
Window::Window () noexcept : start (counts)
{
    counting = true;
}

Window::~Window ()
{
    counting = false;
}

Counts Window::counted () const noexcept
{
    return counts - start;
}
} // namespace allocation_counter

extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        countAllocation ();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        countAllocation ();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        countAllocation ();
        return __libc_realloc (p, size);
    }

    void free (void* p) noexcept
    {
        release (p);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        countAllocation ();

        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        auto* p = __libc_memalign (alignment, size);

        if (p == nullptr)
            return ENOMEM;

        *result = p;
        return 0;
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        countAllocation ();
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        countAllocation ();
        return __libc_memalign (alignment, size);
    }

    void* valloc (std::size_t size) noexcept
    {
        countAllocation ();
        return __libc_valloc (size);
    }

    void* pvalloc (std::size_t size) noexcept
    {
        countAllocation ();
        return __libc_pvalloc (size);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        if (counting)
            ++counts.mutexLocks;

        return realMutexLock (mutex);
    }
}

void* operator new (std::size_t size)
{
    return newOrThrow (size);
}
void* operator new[] (std::size_t size)
{
    return newOrThrow (size);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return alignedNewOrThrow (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return alignedNewOrThrow (size, alignment);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    countAllocation ();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    countAllocation ();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    countAllocation ();
    return alignedOrNull (static_cast<std::size_t> (alignment), size);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    countAllocation ();
    return alignedOrNull (static_cast<std::size_t> (alignment), size);
}

void operator delete (void* p) noexcept
{
    release (p);
}
void operator delete[] (void* p) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete (void* p, const std::nothrow_t&) noexcept
{
    release (p);
}
void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    release (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (p);
}
