#pragma once
// Clang's thread-safety annotations: which mutex guards a field, which a function needs held.
// scripts/tidy compiles with -Wthread-safety, so a guarded field read or written without its
// mutex is reported; other compilers see nothing.
#if defined(__clang__)
#define OSKELI_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define OSKELI_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) OSKELI_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY OSKELI_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) OSKELI_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) OSKELI_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) OSKELI_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) OSKELI_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) OSKELI_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) OSKELI_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) OSKELI_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// For the rare function that may touch guarded fields without the lock: say why at its use.
#define NO_THREAD_SAFETY_ANALYSIS OSKELI_THREAD_ANNOTATION(no_thread_safety_analysis)
