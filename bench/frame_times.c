/* Preloaded into the program by bench/throughput_e2e.py: notes the time of every write() to its
 * terminal (descriptor 1) and, at exit, writes them (CLOCK_MONOTONIC nanoseconds, one a line) to
 * the file $ZARIN_FRAME_TIMES. A frame is a run of such writes; frames are counted from it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

enum { kMostWrites = 1 << 20 };
static long long times[kMostWrites];
static int count;

ssize_t write(int fd, const void* data, size_t n) {
  static ssize_t (*real_write)(int, const void*, size_t);
  if (real_write == NULL) real_write = (ssize_t (*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (fd == 1 && count < kMostWrites) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    times[count++] = t.tv_sec * 1000000000LL + t.tv_nsec;
  }
  return real_write(fd, data, n);
}

__attribute__((destructor)) static void write_times(void) {
  const char* path = getenv("ZARIN_FRAME_TIMES");
  FILE* f = path != NULL ? fopen(path, "w") : NULL;
  if (f == NULL) return;
  for (int i = 0; i < count; ++i) fprintf(f, "%lld\n", times[i]);
  fclose(f);
}
