// libvelmora-realtime-watch: preloaded (LD_PRELOAD) into a host that wants to
// know what a plug-in does on its audio thread. It stands in front of the C
// library's allocation, locking, waiting, file and network calls; on a thread
// that the host has marked as "inside processBlock" (velmora_realtime_enter
// and _leave) each call is counted and its call stack kept, once per distinct
// stack. Everywhere else the calls go straight through.
//
// Everything here runs inside malloc and pthread_mutex_lock of every thread
// of the process, so it allocates nothing, takes no lock and keeps its
// thread-local flags in the initial-exec model (a __tls_get_addr call could
// itself allocate).

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#define VELMORA_EXPORT extern "C" __attribute__ ((visibility ("default")))

namespace
{
#define TLS_INITIAL_EXEC __attribute__ ((tls_model ("initial-exec")))
thread_local bool watching TLS_INITIAL_EXEC = false;
// Set while this library itself is at work on the thread (recording a call,
// unwinding), so that what it calls goes straight through.
thread_local bool busy TLS_INITIAL_EXEC = false;

// --- the real functions, found behind this library ----------------------

// dlsym may allocate (its error text) before malloc itself is known: those
// few early blocks come from here and are never given back. Only the thread
// that is looking a function up draws from it; another thread's block from
// here could reach the C library's own free and abort the process.
alignas (64) char bootstrapArena[16384];
std::atomic<size_t> bootstrapUsed { 0 };
thread_local bool resolving TLS_INITIAL_EXEC = false;

void* bootstrapAllocate (size_t size)
{
    const auto rounded = (size + 63) & ~(size_t) 63;
    const auto offset = bootstrapUsed.fetch_add (rounded);
    if (offset + rounded > sizeof (bootstrapArena))
        return nullptr;
    return bootstrapArena + offset;
}

bool isBootstrapBlock (const void* pointer)
{
    const auto* p = static_cast<const char*> (pointer);
    return p >= bootstrapArena && p < bootstrapArena + sizeof (bootstrapArena);
}

template <typename Function>
Function real (const char* name)
{
    resolving = true;
    auto* found = dlsym (RTLD_NEXT, name);
    resolving = false;
    return reinterpret_cast<Function> (found);
}

#define REAL(name) \
    static const auto real_##name = real<decltype (&::name)> (#name)

// The condition variables exist in two versions; plain dlsym finds the old
// one, whose different layout corrupts the memory of a new-style condition.
template <typename Function>
Function realVersion (const char* name, const char* version)
{
    resolving = true;
    auto* found = dlvsym (RTLD_NEXT, name, version);
    if (found == nullptr)
        found = dlsym (RTLD_NEXT, name);
    resolving = false;
    return reinterpret_cast<Function> (found);
}

#define REAL_CONDITION(name) \
    static const auto real_##name = realVersion<decltype (&::name)> (#name, "GLIBC_2.3.2")

// --- what was seen --------------------------------------------------------

constexpr int maxFrames = 24;
constexpr int maxStacks = 512;

struct Stack
{
    std::atomic<uint64_t> key { 0 }; // 0: free; the stack's hash otherwise
    std::atomic<int> ready { 0 }; // 1 once call, frames and depth are written
    const char* call = nullptr;
    void* frames[maxFrames] {};
    int depth = 0;
    std::atomic<long> count { 0 };
};

Stack stacks[maxStacks];
std::atomic<long> lostStacks { 0 };
std::atomic<long> totalCalls { 0 };

uint64_t hashOf (const char* call, void* const* frames, int depth)
{
    uint64_t hash = 1469598103934665603ull ^ reinterpret_cast<uintptr_t> (call);
    for (int i = 0; i < depth; ++i)
        hash = (hash ^ reinterpret_cast<uintptr_t> (frames[i])) * 1099511628211ull;
    return hash == 0 ? 1 : hash;
}

void keep (const char* call, void* const* frames, int depth)
{
    const auto hash = hashOf (call, frames, depth);
    for (int probe = 0; probe < maxStacks; ++probe)
    {
        auto& slot = stacks[(hash + (uint64_t) probe) % maxStacks];
        auto key = slot.key.load (std::memory_order_acquire);
        if (key == 0 && slot.key.compare_exchange_strong (key, hash, std::memory_order_acq_rel))
        {
            slot.call = call;
            std::memcpy (slot.frames, frames, sizeof (void*) * (size_t) depth);
            slot.depth = depth;
            slot.count.fetch_add (1);
            slot.ready.store (1, std::memory_order_release);
            return;
        }
        if (key == hash)
        {
            slot.count.fetch_add (1);
            return;
        }
    }
    lostStacks.fetch_add (1);
}

// The dynamic linker's own code, where it sets up a thread's thread-local
// storage: unwinding from an allocation made there re-enters that set-up
// and corrupts it, so such calls keep only their caller.
const char* linkerStart = nullptr;
const char* linkerEnd = nullptr;

int findLinker (struct dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name == nullptr || std::strstr (info->dlpi_name, "ld-linux") == nullptr)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const auto& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0)
        {
            linkerStart = reinterpret_cast<const char*> (info->dlpi_addr + segment.p_vaddr);
            linkerEnd = linkerStart + segment.p_memsz;
        }
    }
    return 1;
}

bool isInLinker (const void* address)
{
    const auto* p = static_cast<const char*> (address);
    return p >= linkerStart && p < linkerEnd;
}

// Counts one call made on a watched thread, with `caller` the address the
// interposed function returns to.
void record (const char* call, void* caller)
{
    if (! watching || busy)
        return;

    busy = true;
    totalCalls.fetch_add (1);
    if (isInLinker (caller))
    {
        keep (call, &caller, 1);
    }
    else
    {
        void* frames[maxFrames];
        const int depth = backtrace (frames, maxFrames);
        // frames[0] is record itself, frames[1] the interposed function.
        keep (call, frames + 1, depth > 1 ? depth - 1 : 0);
    }
    busy = false;
}

#define RECORD(call) record (call, __builtin_return_address (0))

// The unwinder loads libgcc_s on its first use; that happens here, at load
// time, and not inside the first watched call.
__attribute__ ((constructor)) void primeUnwinder()
{
    dl_iterate_phdr (findLinker, nullptr);
    void* frames[4];
    busy = true;
    backtrace (frames, 4);
    busy = false;
}
} // namespace

// --- the host's side ------------------------------------------------------

VELMORA_EXPORT void velmora_realtime_enter()
{
    watching = true;
}

VELMORA_EXPORT void velmora_realtime_leave()
{
    watching = false;
}

VELMORA_EXPORT void velmora_realtime_reset()
{
    for (auto& slot : stacks)
    {
        slot.ready.store (0);
        slot.count.store (0);
        slot.depth = 0;
        slot.key.store (0);
    }
    lostStacks.store (0);
    totalCalls.store (0);
}

VELMORA_EXPORT long velmora_realtime_total_calls()
{
    return totalCalls.load();
}

VELMORA_EXPORT long velmora_realtime_lost_stacks()
{
    return lostStacks.load();
}

VELMORA_EXPORT int velmora_realtime_stack_slots()
{
    return maxStacks;
}

// One kept stack: false when the slot is empty.
VELMORA_EXPORT bool velmora_realtime_stack (int slot, const char** call, void* const** frames, int* depth, long* count)
{
    if (slot < 0 || slot >= maxStacks || stacks[slot].ready.load (std::memory_order_acquire) == 0)
        return false;
    *call = stacks[slot].call;
    *frames = stacks[slot].frames;
    *depth = stacks[slot].depth;
    *count = stacks[slot].count.load();
    return true;
}

// --- memory -------------------------------------------------------------

extern "C" void* malloc (size_t size)
{
    if (resolving)
        return bootstrapAllocate (size);
    REAL (malloc);
    RECORD ("malloc");
    return real_malloc (size);
}

extern "C" void* calloc (size_t count, size_t size)
{
    if (resolving)
    {
        // The arena is static, so zeroed already.
        return bootstrapAllocate (count * size);
    }
    REAL (calloc);
    RECORD ("calloc");
    return real_calloc (count, size);
}

extern "C" void* realloc (void* pointer, size_t size)
{
    if (resolving || isBootstrapBlock (pointer))
    {
        auto* moved = bootstrapAllocate (size);
        if (moved != nullptr && pointer != nullptr)
        {
            const auto* end = bootstrapArena + sizeof (bootstrapArena);
            const auto available = isBootstrapBlock (pointer) ? (size_t) (end - static_cast<const char*> (pointer)) : size;
            std::memmove (moved, pointer, size < available ? size : available);
        }
        return moved;
    }
    REAL (realloc);
    RECORD ("realloc");
    return real_realloc (pointer, size);
}

extern "C" void free (void* pointer)
{
    if (pointer == nullptr || isBootstrapBlock (pointer))
        return;
    REAL (free);
    RECORD ("free");
    real_free (pointer);
}

extern "C" int posix_memalign (void** result, size_t alignment, size_t size)
{
    REAL (posix_memalign);
    RECORD ("posix_memalign");
    return real_posix_memalign (result, alignment, size);
}

extern "C" void* aligned_alloc (size_t alignment, size_t size)
{
    REAL (aligned_alloc);
    RECORD ("aligned_alloc");
    return real_aligned_alloc (alignment, size);
}

extern "C" void* memalign (size_t alignment, size_t size)
{
    REAL (memalign);
    RECORD ("memalign");
    return real_memalign (alignment, size);
}

// --- locks and waits ----------------------------------------------------

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    REAL (pthread_mutex_lock);
    RECORD ("pthread_mutex_lock");
    return real_pthread_mutex_lock (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    REAL (pthread_mutex_trylock);
    RECORD ("pthread_mutex_trylock");
    return real_pthread_mutex_trylock (mutex);
}

extern "C" int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    REAL (pthread_rwlock_rdlock);
    RECORD ("pthread_rwlock_rdlock");
    return real_pthread_rwlock_rdlock (lock);
}

extern "C" int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    REAL (pthread_rwlock_wrlock);
    RECORD ("pthread_rwlock_wrlock");
    return real_pthread_rwlock_wrlock (lock);
}

extern "C" int pthread_rwlock_tryrdlock (pthread_rwlock_t* lock)
{
    REAL (pthread_rwlock_tryrdlock);
    RECORD ("pthread_rwlock_tryrdlock");
    return real_pthread_rwlock_tryrdlock (lock);
}

extern "C" int pthread_rwlock_trywrlock (pthread_rwlock_t* lock)
{
    REAL (pthread_rwlock_trywrlock);
    RECORD ("pthread_rwlock_trywrlock");
    return real_pthread_rwlock_trywrlock (lock);
}

extern "C" int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    REAL_CONDITION (pthread_cond_wait);
    RECORD ("pthread_cond_wait");
    return real_pthread_cond_wait (condition, mutex);
}

extern "C" int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until)
{
    REAL_CONDITION (pthread_cond_timedwait);
    RECORD ("pthread_cond_timedwait");
    return real_pthread_cond_timedwait (condition, mutex, until);
}

extern "C" int sem_wait (sem_t* semaphore)
{
    REAL (sem_wait);
    RECORD ("sem_wait");
    return real_sem_wait (semaphore);
}

extern "C" int sem_timedwait (sem_t* semaphore, const struct timespec* until)
{
    REAL (sem_timedwait);
    RECORD ("sem_timedwait");
    return real_sem_timedwait (semaphore, until);
}

extern "C" int nanosleep (const struct timespec* duration, struct timespec* remaining)
{
    REAL (nanosleep);
    RECORD ("nanosleep");
    return real_nanosleep (duration, remaining);
}

extern "C" int usleep (useconds_t microseconds)
{
    REAL (usleep);
    RECORD ("usleep");
    return real_usleep (microseconds);
}

// std::atomic::wait and hand-made futex waits reach the kernel this way.
extern "C" long syscall (long number, ...)
{
    va_list arguments;
    va_start (arguments, number);
    long a[6];
    for (auto& argument : a)
        argument = va_arg (arguments, long);
    va_end (arguments);

    REAL (syscall);
    if (number == SYS_futex)
        RECORD ("futex");
    return real_syscall (number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

// --- files ----------------------------------------------------------------

namespace
{
// open and openat take their mode only with O_CREAT or O_TMPFILE.
mode_t modeArgument (int flags, va_list arguments)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t) va_arg (arguments, int) : 0;
}
} // namespace

extern "C" int open (const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const auto mode = modeArgument (flags, arguments);
    va_end (arguments);
    REAL (open);
    RECORD ("open");
    return real_open (path, flags, mode);
}

extern "C" int open64 (const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const auto mode = modeArgument (flags, arguments);
    va_end (arguments);
    REAL (open64);
    RECORD ("open");
    return real_open64 (path, flags, mode);
}

extern "C" int openat (int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const auto mode = modeArgument (flags, arguments);
    va_end (arguments);
    REAL (openat);
    RECORD ("openat");
    return real_openat (folder, path, flags, mode);
}

extern "C" FILE* fopen (const char* path, const char* mode)
{
    REAL (fopen);
    RECORD ("fopen");
    return real_fopen (path, mode);
}

extern "C" FILE* fopen64 (const char* path, const char* mode)
{
    REAL (fopen64);
    RECORD ("fopen");
    return real_fopen64 (path, mode);
}

extern "C" ssize_t read (int file, void* data, size_t size)
{
    REAL (read);
    RECORD ("read");
    return real_read (file, data, size);
}

extern "C" ssize_t pread (int file, void* data, size_t size, off_t offset)
{
    REAL (pread);
    RECORD ("pread");
    return real_pread (file, data, size, offset);
}

extern "C" ssize_t pread64 (int file, void* data, size_t size, off64_t offset)
{
    REAL (pread64);
    RECORD ("pread");
    return real_pread64 (file, data, size, offset);
}

extern "C" ssize_t write (int file, const void* data, size_t size)
{
    REAL (write);
    RECORD ("write");
    return real_write (file, data, size);
}

extern "C" int close (int file)
{
    REAL (close);
    RECORD ("close");
    return real_close (file);
}

extern "C" int stat (const char* path, struct stat* result)
{
    REAL (stat);
    RECORD ("stat");
    return real_stat (path, result);
}

extern "C" int lstat (const char* path, struct stat* result)
{
    REAL (lstat);
    RECORD ("lstat");
    return real_lstat (path, result);
}

extern "C" int stat64 (const char* path, struct stat64* result)
{
    REAL (stat64);
    RECORD ("stat");
    return real_stat64 (path, result);
}

// --- network --------------------------------------------------------------

extern "C" int socket (int domain, int type, int protocol)
{
    REAL (socket);
    RECORD ("socket");
    return real_socket (domain, type, protocol);
}

extern "C" int connect (int handle, const struct sockaddr* address, socklen_t length)
{
    REAL (connect);
    RECORD ("connect");
    return real_connect (handle, address, length);
}

extern "C" ssize_t send (int handle, const void* data, size_t size, int flags)
{
    REAL (send);
    RECORD ("send");
    return real_send (handle, data, size, flags);
}

extern "C" ssize_t sendto (int handle, const void* data, size_t size, int flags, const struct sockaddr* to, socklen_t length)
{
    REAL (sendto);
    RECORD ("sendto");
    return real_sendto (handle, data, size, flags, to, length);
}

extern "C" ssize_t recv (int handle, void* data, size_t size, int flags)
{
    REAL (recv);
    RECORD ("recv");
    return real_recv (handle, data, size, flags);
}

extern "C" ssize_t recvfrom (int handle, void* data, size_t size, int flags, struct sockaddr* from, socklen_t* length)
{
    REAL (recvfrom);
    RECORD ("recvfrom");
    return real_recvfrom (handle, data, size, flags, from, length);
}
