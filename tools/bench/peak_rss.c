/* Runs a command and reports its wall time and the peak resident memory of the process
 * that does the work: the command itself, or (under Wine, where the Windows program runs
 * in a process of its own that the launcher does not wait on as a child) every process
 * whose command line holds PATTERN. Linux counts the peak itself (VmHWM); it is read every
 * 5 ms while the process lives, and the command's own peak from its resource usage.
 *
 *   peak_rss PATTERN COMMAND [ARGUMENTS...]   (PATTERN "" for the command alone; a Unix
 *                                             path matches a Windows path to the same file)
 *
 * prints "seconds S peak_kib K" on standard error and exits with the command's status. */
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

static int cmdline_holds(const char* pid, const char* pattern) {
  char path[300], text[4096];
  snprintf(path, sizeof path, "/proc/%s/cmdline", pid);
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  size_t n = fread(text, 1, sizeof text - 1, f);
  fclose(f);
  /* Wine names a 64-bit program by its Windows path (Z:\dir\prog.exe) and a 32-bit one
   * by the path it was started with: both are matched with forward slashes. */
  for (size_t i = 0; i < n; ++i)
    if (text[i] == '\0') text[i] = ' ';
    else if (text[i] == '\\') text[i] = '/';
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
      }
      if (proc) closedir(proc);
    }
    usleep(5000);
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (!*pattern && usage.ru_maxrss > peak) peak = usage.ru_maxrss;
  fprintf(stderr, "seconds %.3f peak_kib %ld\n",
          (double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9, peak);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
