// Tells ThreadSanitizer about an order between threads that Qt's event queue gives under its own
// locks, which the race detector cannot see in the system's Qt build: the sending thread releases
// an object just before handing it over through the queue (a posted call, a queued signal's
// argument), and the receiving thread acquires it before touching it. Without the sanitizer these
// compile to nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define KORVANE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KORVANE_TSAN 1
#endif
#endif

#ifdef KORVANE_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace ThreadOrder {
inline void Release(const void *object) {
#ifdef KORVANE_TSAN
    __tsan_release(const_cast<void *>(object));
#else
    (void)object;
#endif
}
inline void Acquire(const void *object) {
#ifdef KORVANE_TSAN
    __tsan_acquire(const_cast<void *>(object));
#else
    (void)object;
#endif
}
} // namespace ThreadOrder
