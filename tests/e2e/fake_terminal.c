/* A terminal that is only a pseudo-terminal and a script: it runs a command
 * as the session leader on it, with the window size given, answers every
 * device attributes query (ESC [ c) with the bytes given (after a delay, if
 * one is given, as a slow terminal or link would), and types keys
 * when what the command wrote shows a mark. Everything written is kept in a
 * log. It ends when the command ends, with the command's status (128 plus
 * the signal's number when a signal ended it); 124 when the time ran out,
 * 125 when the command's memory grew past the bound; both kill the command.
 *
 *   fake_terminal -o LOG [-s COLUMNS,ROWS,XPIXELS,YPIXELS] [-a ANSWER]
 *                 [-d MILLISECONDS] [-t SECONDS] [-m MEGABYTES]
 *                 [-w MARK -k KEYS]... -- COMMAND...
 */
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { most_steps = 16, longest_mark = 256 };

struct step {
  const char* mark;
  const char* keys;
};

static double now_seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* The command's resident memory in megabytes, from /proc. */
static long resident_megabytes(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* file = fopen(path, "r");
  if (file == NULL) return 0;
  char line[256];
  long kilobytes = 0;
  while (fgets(line, sizeof line, file) != NULL) {
    if (sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1) break;
  }
  fclose(file);
  return kilobytes / 1024;
}

static void write_all(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= (size_t)n;
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
  }
}

static int usage(void) {
  fputs("usage: fake_terminal -o LOG [-s C,R,X,Y] [-a ANSWER] [-d MILLISECONDS] [-t SECONDS] [-m MEGABYTES] "
        "[-w MARK -k KEYS]... -- "
        "COMMAND...\n",
        stderr);
  return 2;
}

int main(int argc, char** argv) {
  struct winsize size = {30, 100, 0, 0};
  const char* answer = "\x1b[?62c";
  long answer_delay_ms = 0;
  const char* log_path = NULL;
  double limit_seconds = 60;
  long limit_megabytes = 2048;
  struct step steps[most_steps];
  int step_count = 0;
  int opt;
  while ((opt = getopt(argc, argv, "+o:s:a:d:t:m:w:k:")) != -1) {
    unsigned columns, rows, x_pixels, y_pixels;
    switch (opt) {
      case 'o': log_path = optarg; break;
      case 's':
        if (sscanf(optarg, "%u,%u,%u,%u", &columns, &rows, &x_pixels, &y_pixels) != 4) return usage();
        size.ws_col = (unsigned short)columns;
        size.ws_row = (unsigned short)rows;
        size.ws_xpixel = (unsigned short)x_pixels;
        size.ws_ypixel = (unsigned short)y_pixels;
        break;
      case 'a': answer = optarg; break;
      case 'd': answer_delay_ms = atol(optarg); break;
      case 't': limit_seconds = atof(optarg); break;
      case 'm': limit_megabytes = atol(optarg); break;
      case 'w':
        if (step_count == most_steps || strlen(optarg) >= longest_mark) return usage();
        steps[step_count].mark = optarg;
        steps[step_count].keys = "";
        ++step_count;
        break;
      case 'k':
        if (step_count == 0) return usage();
        steps[step_count - 1].keys = optarg;
        break;
      default: return usage();
    }
  }
  if (log_path == NULL || optind >= argc) return usage();
  FILE* log = fopen(log_path, "wb");
  if (log == NULL) {
    perror(log_path);
    return 2;
  }

  /* The terminal side stays open here too, so that the command may close
   * all of its own (its streams sent to files) and open /dev/tty again. */
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, NULL, NULL, &size) != 0) {
    perror("openpty");
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    perror("fork");
    return 2;
  }
  if (child == 0) {
    close(master);
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(126);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    execvp(argv[optind], argv + optind);
    perror(argv[optind]);
    _exit(127);
  }

  const double deadline = now_seconds() + limit_seconds;
  /* How far into ESC [ c the output is. */
  int query_state = 0;
  int step = 0;
  /* The end of what was written, kept so that a mark split between two
   * reads is found. */
  char window[longest_mark + 65536];
  size_t window_length = 0;
  int outcome = -1;
  int status = 0;
  int ended = 0;
  for (;;) {
    if (!ended && waitpid(child, &status, WNOHANG) == child) ended = 1;
    if (now_seconds() > deadline) {
      fprintf(stderr, "fake_terminal: the command did not end within %.0f s\n", limit_seconds);
      outcome = 124;
      break;
    }
    const long megabytes = ended ? 0 : resident_megabytes(child);
    if (megabytes > limit_megabytes) {
      fprintf(stderr, "fake_terminal: the command grew to %ld MB\n", megabytes);
      outcome = 125;
      break;
    }
    struct pollfd output = {master, POLLIN, 0};
    const int ready = poll(&output, 1, 10);
    if (ready < 0 && errno == EINTR) continue;
    /* Ended, and all it wrote read. */
    if (ready <= 0 && ended) break;
    if (ready <= 0) continue;
    char bytes[65536];
    const ssize_t got = read(master, bytes, sizeof bytes);
    if (got <= 0) break;
    fwrite(bytes, 1, (size_t)got, log);
    for (ssize_t i = 0; i < got; ++i) {
      const char b = bytes[i];
      if (b == '\x1b') {
        query_state = 1;
      } else if (query_state == 1 && b == '[') {
        query_state = 2;
      } else if (query_state == 2 && b == 'c') {
        query_state = 0;
        if (answer_delay_ms > 0) usleep((useconds_t)(answer_delay_ms * 1000));
        write_all(master, answer, strlen(answer));
      } else {
        query_state = 0;
      }
    }
    memcpy(window + window_length, bytes, (size_t)got);
    window_length += (size_t)got;
    while (step < step_count) {
      const size_t mark_length = strlen(steps[step].mark);
      const char* found = memmem(window, window_length, steps[step].mark, mark_length);
      if (found == NULL) break;
      write_all(master, steps[step].keys, strlen(steps[step].keys));
      /* The next mark is looked for after this one only. */
      const size_t after = (size_t)(found - window) + mark_length;
      memmove(window, window + after, window_length - after);
      window_length -= after;
      ++step;
    }
    if (window_length > longest_mark) {
      memmove(window, window + window_length - longest_mark, longest_mark);
      window_length = longest_mark;
    }
  }
  fclose(log);
  if (outcome >= 0) {
    if (!ended) {
      kill(child, SIGKILL);
      waitpid(child, NULL, 0);
    }
    return outcome;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
