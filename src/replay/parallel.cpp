#include "replay/parallel.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "services/signals.h"

namespace gyro::replay {
namespace {

bool write_all(int descriptor, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(descriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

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

// An outcome on the pipe: this header, the messages, the picture.
struct OutcomeHeader {
  std::int32_t status;
  std::int32_t signal;
  std::uint32_t message_size;
  std::int32_t width;
  std::int32_t height;
};

bool send_outcome(int descriptor, const LineOutcome& outcome) {
  const OutcomeHeader header{outcome.result.status, outcome.result.signal,
                             static_cast<std::uint32_t>(outcome.messages.size()), outcome.picture.width,
                             outcome.picture.height};
  return write_all(descriptor, &header, sizeof header) &&
         write_all(descriptor, outcome.messages.data(), outcome.messages.size()) &&
         write_all(descriptor, outcome.picture.colours.data(), outcome.picture.colours.size());
}

std::optional<LineOutcome> receive_outcome(int descriptor) {
  OutcomeHeader header{};
  if (!read_all(descriptor, &header, sizeof header)) return std::nullopt;
  LineOutcome outcome;
  outcome.result = {header.status, header.signal};
  outcome.messages.resize(header.message_size);
  outcome.picture.width = header.width;
  outcome.picture.height = header.height;
  outcome.picture.colours.resize(static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height));
  if (!read_all(descriptor, outcome.messages.data(), outcome.messages.size()) ||
      !read_all(descriptor, outcome.picture.colours.data(), outcome.picture.colours.size())) {
    return std::nullopt;
  }
  return outcome;
}

int render_here(std::size_t count, const RenderLine& render, const TakeOutcome& take) {
  for (std::size_t i = 0; i < count; ++i) {
    LineOutcome outcome = render(i);
    take(i, outcome);
    if (outcome.result.signal != 0) return outcome.result.signal;
  }
  return 0;
}

struct Worker {
  pid_t pid = -1;
  int orders = -1;    // the parent writes line numbers here
  int outcomes = -1;  // and reads what came of them here
  std::optional<std::uint32_t> busy_with;
};

// The worker's whole life: a line number in, its outcome out, until the
// parent closes the orders. _exit, not exit: the parent's exit handlers and
// buffered streams are the parent's.
[[noreturn]] void work(int orders, int outcomes, const RenderLine& render) {
  std::uint32_t index = 0;
  while (read_all(orders, &index, sizeof index)) {
    const LineOutcome outcome = render(index);
    if (!send_outcome(outcomes, outcome) || outcome.result.signal != 0) break;
  }
  _exit(0);
}

class WorkerPool {
 public:
  WorkerPool(std::size_t count, const RenderLine& render, const TakeOutcome& take)
      : count_(count), render_(render), take_(take) {}
  ~WorkerPool() { stop(0); }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int run(int workers) {
    for (int w = 0; w < workers; ++w) {
      if (!start_worker()) break;
    }
    if (workers_.empty()) return run_here();
    for (Worker& worker : workers_) give_next(worker);
    while (next_taken_ < count_) {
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
      work(orders[0], outcomes[1], render_);
    }
    close(orders[0]);
    close(outcomes[1]);
    if (pid < 0) {
      close(orders[1]);
      close(outcomes[0]);
      return false;
    }
    workers_.push_back({pid, orders[1], outcomes[0], std::nullopt});
    return true;
  }

  // No process could be started: the lines are drawn here.
  int run_here() { return render_here(count_, render_, take_); }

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
    if (worker.orders >= 0) close(worker.orders);
    worker.orders = -1;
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
      Worker& worker = *watching[i];
      const std::uint32_t index = *worker.busy_with;
      std::optional<LineOutcome> outcome = receive_outcome(worker.outcomes);
      if (!outcome) outcome = died(worker, index);
      const int signal = outcome->result.signal;
      waiting_.emplace(index, std::move(*outcome));
      if (signal != 0) return signal;
      if (worker.pid > 0) give_next(worker);
    }
    take_in_order();
    return pending_signal();
  }

  // A worker that ends without its outcome (killed, crashed): its line fails,
  // and the lines it would have drawn go to the others.
  LineOutcome died(Worker& worker, std::uint32_t index) {
    int status = 0;
    waitpid(worker.pid, &status, 0);
    worker.pid = -1;
    worker.busy_with.reset();
    close(worker.outcomes);
    worker.outcomes = -1;
    if (worker.orders >= 0) close(worker.orders);
    worker.orders = -1;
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
      waiting_.emplace(index, render_(index));
      if (const int signal = waiting_.at(index).result.signal) return signal;
    }
    take_in_order();
    return 0;
  }

  void take_in_order() {
    for (auto first = waiting_.begin(); first != waiting_.end() && first->first == next_taken_;
         first = waiting_.begin()) {
      take_(first->first, first->second);
      waiting_.erase(first);
      ++next_taken_;
    }
  }

  // The workers told to end (by the signal that ended the run, when one
  // did) and waited for; each removes its unfinished files itself.
  int stop(int signal) {
    for (Worker& worker : workers_) {
      if (worker.orders >= 0) close(worker.orders);
      if (worker.outcomes >= 0) close(worker.outcomes);
      worker.orders = worker.outcomes = -1;
      if (signal != 0 && worker.pid > 0) kill(worker.pid, signal);
    }
    for (Worker& worker : workers_) {
      if (worker.pid > 0) waitpid(worker.pid, nullptr, 0);
      worker.pid = -1;
    }
    workers_.clear();
    return signal;
  }

  std::size_t count_;
  const RenderLine& render_;
  const TakeOutcome& take_;
  std::vector<Worker> workers_;
  std::size_t next_given_ = 0;
  std::size_t next_taken_ = 0;
  // Outcomes that came before those of earlier lines.
  std::map<std::size_t, LineOutcome> waiting_;
};

}  // namespace

int render_lines(std::size_t count, int workers, const RenderLine& render, const TakeOutcome& take) {
  if (workers <= 1 || count <= 1) return render_here(count, render, take);
  WorkerPool pool{count, render, take};
  return pool.run(static_cast<int>(std::min<std::size_t>(count, static_cast<std::size_t>(workers))));
}

}  // namespace gyro::replay
