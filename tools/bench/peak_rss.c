/* Runs a command and reports its wall time and the peak resident memory of the process
 * that does the work: the command itself, or (under Wine, where the Windows program runs
 * in a process of its own that the launcher does not wait on as a child) every process
 * whose command line holds PATTERN. Linux counts the peak itself (VmHWM); it is read every
 * 5 ms while the process lives, and the command's own peak from its resource usage.
 *
 *   peak_rss PATTERN COMMAND [ARGUMENTS...]   (PATTERN "" for the command alone)
 *
 * prints "seconds S peak_kib K cpu C" on standard error and exits with the command's status.
 * C is the processor time (user and system) of the same processes: on a shared machine it
 * says what the work cost where the wall time also says how long it waited for a core
 * (read every 5 ms as well, so the last few milliseconds of a Windows program are missed). */
#define _GNU_SOURCE
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long hwm_of(const char* pid) {
  char path[300], line[256];
  snprintf(path, sizeof path, "/proc/%s/status", pid);
  FILE* f = fopen(path, "r");
  long kib = 0;
  if (!f) return 0;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmHWM:", 6) == 0) kib = strtol(line + 6, NULL, 10);
  fclose(f);
  return kib;
}

/* utime + stime of a process, in clock ticks. */
static long long ticks_of(const char* pid) {
  char path[300], text[1024];
  snprintf(path, sizeof path, "/proc/%s/stat", pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  size_t n = fread(text, 1, sizeof text - 1, f);
  fclose(f);
  text[n] = '\0';
  const char* at = strrchr(text, ')');
  if (!at) return -1;
  unsigned long long utime = 0, stime = 0;
  /* after the name: state, then fields 4 to 13, then utime and stime */
  if (sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return -1;
  return (long long)(utime + stime);
}

static int cmdline_holds(const char* pid, const char* pattern) {
  char path[300], text[4096];
  snprintf(path, sizeof path, "/proc/%s/cmdline", pid);
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  size_t n = fread(text, 1, sizeof text - 1, f);
  fclose(f);
  for (size_t i = 0; i < n; ++i)
    if (text[i] == '\0') text[i] = ' ';
  text[n] = '\0';
  return strstr(text, pattern) != NULL;
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const char* pattern = argv[1];
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  long peak = 0;
  int status = 0;
  enum { kMost = 64 };
  long seen_pid[kMost];
  long long seen_ticks[kMost];
  int seen = 0;
  struct rusage usage;
  for (;;) {
    pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    if (*pattern) {
      DIR* proc = opendir("/proc");
      struct dirent* entry;
      while (proc && (entry = readdir(proc)) != NULL) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        if (!cmdline_holds(entry->d_name, pattern)) continue;
        long kib = hwm_of(entry->d_name);
        if (kib > peak) peak = kib;
        long long ticks = ticks_of(entry->d_name);
        long pid = strtol(entry->d_name, NULL, 10);
        int i = 0;
        while (i < seen && seen_pid[i] != pid) ++i;
        if (i == seen && seen < kMost) seen_pid[seen] = pid, seen_ticks[seen++] = 0;
        if (i < seen && ticks > seen_ticks[i]) seen_ticks[i] = ticks;
      }
      if (proc) closedir(proc);
    }
    usleep(5000);
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (!*pattern && usage.ru_maxrss > peak) peak = usage.ru_maxrss;
  double cpu = 0;
  if (*pattern) {
    for (int i = 0; i < seen; ++i) cpu += (double)seen_ticks[i] / sysconf(_SC_CLK_TCK);
  } else {
    cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  }
  fprintf(stderr, "seconds %.3f peak_kib %ld cpu %.2f\n",
          (double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9, peak, cpu);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
