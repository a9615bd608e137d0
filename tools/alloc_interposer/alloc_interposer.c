/* A heap-allocation counter to load with LD_PRELOAD into any program of the project.
 *
 * It stands in for malloc, calloc, realloc, memalign, aligned_alloc, posix_memalign and valloc
 * (operator new and every library reach the heap through them), counts each call once and hands
 * it to glibc's own entry points. Calls from the thread that loaded it (the main thread: preloaded
 * constructors run there) count apart from those of every other thread.
 *
 * A program reads the counts through `hw_interposed_allocations`, found with dlsym(RTLD_DEFAULT,
 * ...): present only when the interposer is loaded, so the program itself does not depend on it.
 * At exit, with HW_INTERPOSER_REPORT set, the totals go to stderr. */
#define _GNU_SOURCE
#include <pthread.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);
extern void __libc_free(void*);

static pthread_t main_thread;
static atomic_int main_thread_known;
static atomic_long main_count;
static atomic_long other_count;

static void count_one(void) {
  if (!atomic_load_explicit(&main_thread_known, memory_order_relaxed) || pthread_equal(pthread_self(), main_thread))
    atomic_fetch_add_explicit(&main_count, 1, memory_order_relaxed);
  else
    atomic_fetch_add_explicit(&other_count, 1, memory_order_relaxed);
}

/* The counts so far: the main thread's and the other threads'. Either pointer may be null. */
void hw_interposed_allocations(long* main_thread_allocations, long* other_thread_allocations) {
  if (main_thread_allocations) *main_thread_allocations = atomic_load(&main_count);
  if (other_thread_allocations) *other_thread_allocations = atomic_load(&other_count);
}

static void report(void) {
  char line[160];
  const int n = snprintf(line, sizeof line, "allocation interposer: %ld on the main thread, %ld on other threads\n",
                         atomic_load(&main_count), atomic_load(&other_count));
  if (n > 0) (void)!write(2, line, (size_t)n);
}

__attribute__((constructor)) static void start(void) {
  main_thread = pthread_self();
  atomic_store(&main_thread_known, 1);
  if (getenv("HW_INTERPOSER_REPORT")) atexit(report);
}

void* malloc(size_t n) {
  count_one();
  return __libc_malloc(n);
}
void* calloc(size_t count, size_t n) {
  count_one();
  return __libc_calloc(count, n);
}
void* realloc(void* p, size_t n) {
  count_one();
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t align, size_t n) {
  count_one();
  return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) {
  count_one();
  return __libc_memalign(align, n);
}
void* valloc(size_t n) {
  count_one();
  return __libc_memalign((size_t)sysconf(_SC_PAGESIZE), n);
}
int posix_memalign(void** out, size_t align, size_t n) {
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return 22; /* EINVAL */
  count_one();
  void* p = __libc_memalign(align, n);
  if (!p) return 12; /* ENOMEM */
  *out = p;
  return 0;
}
