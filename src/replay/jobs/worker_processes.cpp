#include "replay/jobs/worker_processes.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backends/posix/write_all.h"
#include "services/signals.h"
#include "replay/images/temporary_files.h"
#include "replay/jobs/worker_messages.h"

namespace gyro::replay {
namespace {

// Everything, or false.
bool write_all(int descriptor, const void* data, std::size_t size) {
  return gyro::write_all(descriptor, std::string_view(static_cast<const char*>(data), size)).whole();
}

bool send(int descriptor, const std::string& message) { return write_all(descriptor, message.data(), message.size()); }

// False at the end of the stream or on an error; a signal does not break it
// off, so that a message is never read in part.
bool read_all(int descriptor, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = read(descriptor, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<WorkerMessage> receive(int descriptor) {
  return read_message([descriptor](void* data, std::size_t size) { return read_all(descriptor, data, size); });
}

// A parent that is gone (killed, crashed) sends its workers SIGTERM, noted
// as any ending signal is: the drawing ends at its next look and its file
// is removed, whatever the caller did with SIGTERM. Set before the parent is
// looked at, so that a parent gone in between is seen one way or the other.
void end_with_parent(pid_t parent) {
  struct sigaction noted {};
  noted.sa_handler = note_signal;
  sigemptyset(&noted.sa_mask);
  sigaction(SIGTERM, &noted, nullptr);
  // A write to a parent gone then fails instead of killing.
  std::signal(SIGPIPE, SIG_IGN);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(0);
}

// The worker's whole life: a line number in, its outcome out, until the
// parent closes the orders. Each temporary file is told as it is made and
// as it goes. _exit, not exit: the parent's exit handlers and buffered
// streams are the parent's.
[[noreturn]] void work(pid_t parent, int orders, int outcomes, const RenderLine& render) {
  end_with_parent(parent);
  watch_temporary_files([outcomes](const std::string& temporary, bool exists) {
    send(outcomes, encode_message(FileNote{temporary, exists}));
  });
  std::uint32_t index = 0;
  while (read_all(orders, &index, sizeof index)) {
    const LineOutcome outcome = render(index);
    if (!send(outcomes, encode_message(outcome)) || outcome.result.signal != 0) break;
  }
  _exit(0);
}

struct Worker {
  pid_t pid = -1;
  int orders = -1;    // the parent writes line numbers here
  int outcomes = -1;  // and reads what came of them here
  std::optional<std::uint32_t> busy_with;
  // Its temporary files that are neither renamed nor removed, as it told.
  std::set<std::string> unfinished;
};

void close_orders(Worker& worker) {
  if (worker.orders >= 0) close(worker.orders);
  worker.orders = -1;
}

// What a dead worker left unfinished.
void remove_unfinished(Worker& worker) {
  for (const std::string& temporary : worker.unfinished) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
  }
  worker.unfinished.clear();
}

void note_file(Worker& worker, const FileNote& note) {
  if (note.exists) {
    worker.unfinished.insert(note.temporary);
  } else {
    worker.unfinished.erase(note.temporary);
  }
}

class WorkerPool {
 public:
  WorkerPool(std::size_t count, const RenderLine& render, const TakeOutcome& take)
      : count_(count), render_(render), in_order_(take) {}
  ~WorkerPool() { stop(0); }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Nothing when no process could be started.
  std::optional<int> run(int workers) {
    for (int w = 0; w < workers; ++w) {
      if (!start_worker()) break;
    }
    if (workers_.empty()) return std::nullopt;
    for (Worker& worker : workers_) give_next(worker);
    while (in_order_.handed_on() < count_) {
      if (const int signal = wait_for_outcomes()) return stop(signal);
    }
    return stop(0);
  }

 private:
  bool start_worker() {
    int orders[2];
    int outcomes[2];
    if (pipe(orders) != 0) return false;
    if (pipe(outcomes) != 0) {
      close(orders[0]);
      close(orders[1]);
      return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
      // Only its own ends: the parent's ends of the other workers' pipes
      // would keep their orders from ever ending.
      for (const Worker& other : workers_) {
        close(other.orders);
        close(other.outcomes);
      }
      close(orders[1]);
      close(outcomes[0]);
      work(parent, orders[0], outcomes[1], render_);
    }
    close(orders[0]);
    close(outcomes[1]);
    if (pid < 0) {
      close(orders[1]);
      close(outcomes[0]);
      return false;
    }
    workers_.push_back({pid, orders[1], outcomes[0], std::nullopt, {}});
    return true;
  }

  void give_next(Worker& worker) {
    worker.busy_with.reset();
    if (next_given_ < count_) {
      const auto index = static_cast<std::uint32_t>(next_given_);
      if (write_all(worker.orders, &index, sizeof index)) {
        worker.busy_with = index;
        ++next_given_;
        return;
      }
    }
    // Nothing more to do: the end of its orders ends it.
    close_orders(worker);
  }

  // 0, or the signal that ends the run.
  int wait_for_outcomes() {
    std::vector<pollfd> watched;
    std::vector<Worker*> watching;
    for (Worker& worker : workers_) {
      if (!worker.busy_with) continue;
      watched.push_back({worker.outcomes, POLLIN, 0});
      watching.push_back(&worker);
    }
    if (watched.empty()) return lost_workers();
    if (poll(watched.data(), watched.size(), -1) < 0) return errno == EINTR ? pending_signal() : 0;
    for (std::size_t i = 0; i < watched.size(); ++i) {
      if (watched[i].revents == 0) continue;
      if (const int signal = take_message(*watching[i])) return signal;
    }
    in_order_.hand_on();
    return pending_signal();
  }

  // One message from a busy worker: a note of its files, or its line's
  // outcome, after which it gets the next line. 0, or the signal that ends
  // the run.
  int take_message(Worker& worker) {
    const std::uint32_t index = *worker.busy_with;
    std::optional<WorkerMessage> message = receive(worker.outcomes);
    if (message && std::holds_alternative<FileNote>(*message)) {
      note_file(worker, std::get<FileNote>(*message));
      return 0;
    }
    LineOutcome outcome = message ? std::move(std::get<LineOutcome>(*message)) : died(worker, index);
    const int signal = outcome.result.signal;
    in_order_.keep(index, std::move(outcome));
    if (signal != 0) return signal;
    if (worker.pid > 0) give_next(worker);
    return 0;
  }

  // A worker that ends without its outcome (killed, crashed): its line
  // fails, its files are removed, and the lines it would have drawn go to
  // the others.
  LineOutcome died(Worker& worker, std::uint32_t index) {
    int status = 0;
    waitpid(worker.pid, &status, 0);
    worker.pid = -1;
    worker.busy_with.reset();
    close(worker.outcomes);
    worker.outcomes = -1;
    close_orders(worker);
    remove_unfinished(worker);
    LineOutcome outcome;
    outcome.result.status = exit_status::failed;
    outcome.messages = std::string{tool_name} + ": line " + std::to_string(index + 1) + ": its drawing ended" +
                       (WIFSIGNALED(status) ? std::string{" by signal "} + std::to_string(WTERMSIG(status)) : "") +
                       " before it was complete\n";
    return outcome;
  }

  // Every worker gone with lines still to draw: they are drawn here.
  int lost_workers() {
    while (next_given_ < count_) {
      const std::size_t index = next_given_++;
      in_order_.keep(index, render_(index));
      if (const int signal = in_order_.kept(index).result.signal) return signal;
    }
    in_order_.hand_on();
    return 0;
  }

  // The workers told to end (by the signal that ended the run, when one
  // did): each removes its unfinished files itself, and what one that dies
  // leaves is removed here once it has told all it had to tell.
  int stop(int signal) {
    for (Worker& worker : workers_) {
      close_orders(worker);
      if (signal != 0 && worker.pid > 0) kill(worker.pid, signal);
    }
    for (Worker& worker : workers_) end(worker);
    workers_.clear();
    return signal;
  }

  void end(Worker& worker) {
    if (worker.outcomes >= 0) {
      while (const std::optional<WorkerMessage> message = receive(worker.outcomes)) {
        if (const auto* note = std::get_if<FileNote>(&*message)) note_file(worker, *note);
      }
      close(worker.outcomes);
      worker.outcomes = -1;
    }
    if (worker.pid > 0) waitpid(worker.pid, nullptr, 0);
    worker.pid = -1;
    remove_unfinished(worker);
  }

  std::size_t count_;
  const RenderLine& render_;
  OutcomesInOrder in_order_;
  std::vector<Worker> workers_;
  std::size_t next_given_ = 0;
};

}  // namespace

int render_in_workers(std::size_t count, int workers, const RenderLine& render, const TakeOutcome& take) {
  WorkerPool pool{count, render, take};
  if (const std::optional<int> signal = pool.run(workers)) return *signal;
  // No process could be started: the lines are drawn here.
  return render_here(count, render, take);
}

}  // namespace gyro::replay
