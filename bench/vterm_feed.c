/* vterm-feed [--utf8] FILE...: the comparison for zarin-bench. Feeds each file to libvterm
 * (80 x 25, screen layer on, decoding UTF-8 with --utf8) in 4 KiB chunks and prints the rate
 * in MB/s, best of several passes. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <vterm.h>

#define CHUNK 4096
#define MIN_SECONDS 1.0
#define MIN_ROUNDS 3

static double now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

static int utf8 = 0;

/* Each pass builds and frees its own terminal, so no screen content or half-read sequence carries
   over into the next one. Creating and resetting it happen before the clock starts and freeing it
   after the clock stops. */
static double run_once(const char *data, size_t size) {
  VTerm *vt = vterm_new(25, 80);
  vterm_set_utf8(vt, utf8);
  VTermScreen *screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  double start = now();
  for (size_t pos = 0; pos < size; pos += CHUNK) {
    /* The last chunk carries the remainder: 10000 bytes go in as 4096, 4096 and 1808. */
    size_t n = size - pos < CHUNK ? size - pos : CHUNK;
    vterm_input_write(vt, data + pos, n);
  }
  /* Flushed before the clock is read, so that screen updates still held back count towards the
     pass. */
  vterm_screen_flush_damage(screen);
  double t = now() - start;
  vterm_free(vt);
  return t;
}

int main(int argc, char **argv) {
  int first = 1;
  if (argc > 1 && strcmp(argv[1], "--utf8") == 0) {
    utf8 = 1;
    ++first;
  }
  if (argc <= first) {
    fprintf(stderr, "usage: vterm-feed [--utf8] FILE...\n");
    return 2;
  }
  for (int i = first; i < argc; ++i) {
    FILE *f = fopen(argv[i], "rb");
    if (!f) {
      fprintf(stderr, "%s: cannot read\n", argv[i]);
      return 1;
    }
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    /* An empty file still asks for one byte, since malloc(0) may return null. */
    char *data = malloc(size > 0 ? (size_t)size : 1);
    if (fread(data, 1, (size_t)size, f) != (size_t)size) {
      fprintf(stderr, "%s: short read\n", argv[i]);
      return 1;
    }
    fclose(f);
    double best = 1e30, total = 0;
    int rounds = 0;
    /* Both limits must be met: passes of 0.3 s stop after the fourth, at 1.2 s, while passes of 2
       s still run three times. */
    while (rounds < MIN_ROUNDS || total < MIN_SECONDS) {
      double t = run_once(data, (size_t)size);
      if (t < best) best = t;
      total += t;
      ++rounds;
    }
    printf("%-40s %10ld bytes %9.1f MB/s\n", argv[i], size, size / best / 1e6);
    free(data);
  }
  return 0;
}
