/* Starts a screen program on an 80x25 pseudo-terminal, waits until TEXT
   has been drawn (the last words of its first screen), then prints the
   time from the start to then and the program's peak resident size at
   that moment, and kills it.

     start_to_title TEXT PROGRAM [ARG...]

   For benchmarks: the same figures for the program and for a peer. */

#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double secondsNow(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static long peakKb(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* status = fopen(path, "r");
  if (status == NULL) return -1;
  char line[256];
  long kb = -1;
  while (fgets(line, sizeof line, status) != NULL) {
    if (sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  }
  fclose(status);
  return kb;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: start_to_title TEXT PROGRAM [ARG...]\n");
    return 2;
  }
  const char* text = argv[1];
  struct winsize size = {25, 80, 0, 0};
  int master = -1;
  const double start = secondsNow();
  const pid_t child = forkpty(&master, NULL, NULL, &size);
  if (child < 0) return 1;
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    execv(argv[2], argv + 2);
    _exit(127);
  }
  static char seen[1 << 20];
  size_t have = 0;
  int drawn = 0;
  while (!drawn) {
    struct pollfd watch = {master, POLLIN, 0};
    if (poll(&watch, 1, 10000) <= 0) break;
    const ssize_t got = read(master, seen + have, sizeof seen - 1 - have);
    if (got <= 0) break;
    have += (size_t)got;
    seen[have] = '\0';
    drawn = strstr(seen, text) != NULL;
  }
  const double elapsed = secondsNow() - start;
  const long kb = peakKb(child);
  kill(child, SIGKILL);
  waitpid(child, NULL, 0);
  if (!drawn) {
    fprintf(stderr, "start_to_title: \"%s\" never drawn\n", text);
    return 1;
  }
  printf("title %.3f ms, peak %ld kB\n", elapsed * 1e3, kb);
  return 0;
}
