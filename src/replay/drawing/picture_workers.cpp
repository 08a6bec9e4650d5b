#include "replay/drawing/picture_workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/arm_table.h"
#include "engine/chain_at_pass.h"
#include "engine/parameters.h"
#include "engine/picture_ranges.h"
#include "services/graphics.h"
#include "services/signals.h"

namespace gyro::replay {
namespace {

constexpr std::size_t pixel_count = Surface::width * Surface::height;
// A range shorter than this costs more to start than it saves.
constexpr std::uint64_t least_range = std::uint64_t{1} << 20;
// Ranges a worker draws, taken in turn as each is done: on a machine that
// runs other work too, cores are not all as fast, and a worker that gets
// less time takes fewer.
constexpr unsigned ranges_a_worker = 4;
// Passes a range draws between two looks at whether to stop.
constexpr std::uint64_t stretch = std::uint64_t{1} << 20;
// Workers for one picture at most: each holds up to 1.5 MB while it finds
// where the picture stops changing, and more threads than cores draw no
// faster.
constexpr unsigned most_workers = 64;
// How often the waiting thread tells the progress and looks for a signal.
constexpr auto look_interval = std::chrono::milliseconds(100);

// Jobs 0 to count - 1, each on a thread of its own, while this thread
// tells the progress and, on a signal, asks them to stop; false then.
bool run_jobs(unsigned count, const std::function<void(unsigned)>& job, std::atomic<bool>& stop,
              const std::function<void()>& tell_progress = {}) {
  std::mutex mutex;
  std::condition_variable done;
  unsigned finished = 0;
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (unsigned j = 0; j < count; ++j) {
    threads.emplace_back([&, j] {
      job(j);
      const std::lock_guard lock{mutex};
      ++finished;
      done.notify_one();
    });
  }
  {
    std::unique_lock lock{mutex};
    while (finished < count) {
      done.wait_for(lock, look_interval);
      if (pending_signal() != 0) stop = true;
      if (tell_progress) tell_progress();
    }
  }
  for (std::thread& thread : threads) thread.join();
  return !stop;
}

void run_jobs(unsigned count, const std::function<void(unsigned)>& job) {
  std::atomic<bool> never{false};
  run_jobs(count, job, never);
}

// Rows of the picture for job `job` of `jobs`.
struct Rows {
  int first;
  int end;
};
Rows rows_of(unsigned job, unsigned jobs) {
  return {static_cast<int>(job * Surface::height / jobs), static_cast<int>((job + 1) * Surface::height / jobs)};
}

// A range of a picture drawn until its picture is compared, check after
// check: which pixels it wrote first at which check, and whether a pixel
// it had written changed colour at each, for the comparisons of the whole
// picture to be worked out once the ranges before it are known.
struct CheckedRange {
  RangePicture picture;
  std::array<std::uint8_t, pixel_count> seen{};         // the range's pixels at its last check
  std::array<std::uint16_t, pixel_count> first_check{};  // from 1; 0: not written yet
  std::array<std::uint8_t, pixel_count> first_colour{};  // the pixel's colour at that check
  std::vector<std::uint64_t> checks;                    // the pass counts of its checks
  std::vector<std::uint8_t> changed;                    // at each: a pixel it had written changed colour

  void clear() {
    picture.pixels.fill(0);
    seen.fill(0);
    first_check.fill(0);
    changed.assign(checks.size(), 0);
  }

  void compare(std::size_t check) {
    if (picture.pixels == seen) return;
    for (std::size_t i = 0; i < pixel_count; ++i) {
      const std::uint8_t now = picture.pixels[i];
      const std::uint8_t was = seen[i];
      if (now == was) continue;
      if (was == 0) {
        first_check[i] = static_cast<std::uint16_t>(check + 1);
        first_colour[i] = now & 0x0F;
      } else {
        changed[check] = 1;
      }
      seen[i] = now;
    }
  }
};

// What the comparisons of the whole picture found at the checks of one
// range.
struct CheckFindings {
  std::vector<std::uint8_t> changed;
  std::vector<std::uint8_t> grew;
};

class ThreadWorkers final : public PassWorkers {
 public:
  explicit ThreadWorkers(unsigned count) : count_(count) {}

  unsigned count() const override { return count_; }

  bool draw(std::uint64_t passes, const Progress& progress) override {
    const PictureParameters parameters = picture;
    const ArmTable start = arms;
    const auto ranges =
        static_cast<unsigned>(std::clamp<std::uint64_t>(passes / least_range, 1, std::uint64_t{count_} * ranges_a_worker));
    const unsigned workers = std::min(ranges, count_);
    fill_tables(parameters, start);
    const std::vector<std::uint64_t> starts = range_starts(passes, ranges);
    std::vector<std::unique_ptr<RangePicture>> pictures(ranges);
    std::vector<ArmTable> ends(ranges);
    std::atomic<unsigned> next_range{0};
    std::atomic<std::uint64_t> drawn{0};
    std::atomic<bool> stop{false};
    const auto draw_one = [&](unsigned r) {
      pictures[r] = std::make_unique<RangePicture>();
      ArmTable chain = range_start(parameters, start, starts[r]);
      std::uint64_t left = (r + 1 < ranges ? starts[r + 1] : passes) - starts[r];
      while (left != 0 && !stop) {
        const std::uint64_t now = std::min(left, stretch);
        draw_range(parameters, chain, now, *pictures[r]);
        left -= now;
        drawn += now;
      }
      ends[r] = chain;
    };
    const bool went_on = run_jobs(
        workers,
        [&](unsigned) {
          for (unsigned r = next_range++; r < ranges && !stop; r = next_range++) draw_one(r);
        },
        stop, [&] {
          if (progress) progress(drawn);
        });
    if (!went_on) return false;
    std::uint8_t* const pixels = graphics_surface().pixels_to_draw();
    run_jobs(count_, [&](unsigned job) {
      const Rows rows = rows_of(job, count_);
      for (const auto& range : pictures) lay_over(*range, pixels, rows.first, rows.end);
    });
    arms = ends.back();
    return true;
  }

  // Blocks of ranges, one a worker, each range no longer than the passes
  // without a change after which the picture has stopped changing: once it
  // has, the last change came before the range in which the rule saw it,
  // so the picture then is the one that the ranges before it make.
  Settling settle(const SettleRule& rule_given, ChunkedDrawing& drawing, const Progress& progress) override {
    SettleRule rule = rule_given;
    const PictureParameters parameters = picture;
    const ArmTable start = arms;
    const std::uint64_t origin = drawing.drawn();
    fill_tables(parameters, start);
    std::vector<std::uint8_t> shown(graphics_surface().pixels().begin(), graphics_surface().pixels().end());
    const std::uint64_t range_passes = std::max(rule.interval(), rule.still_needed() / rule.interval() * rule.interval());
    std::vector<std::unique_ptr<CheckedRange>> ranges(count_);
    while (!rule.done()) {
      const unsigned used = plan(rule, range_passes, ranges);
      const std::uint64_t block_start = rule.drawn();
      std::atomic<std::uint64_t> drawn{0};
      std::atomic<bool> stop{false};
      const bool went_on = run_jobs(
          used,
          [&](unsigned w) {
            CheckedRange& range = *ranges[w];
            range.clear();
            const std::uint64_t first = w == 0 ? block_start : ranges[w - 1]->checks.back();
            ArmTable chain = range_start(parameters, start, first - origin);
            std::uint64_t at = first;
            for (std::size_t check = 0; check < range.checks.size() && !stop; ++check) {
              draw_range(parameters, chain, range.checks[check] - at, range.picture);
              drawn += range.checks[check] - at;
              at = range.checks[check];
              range.compare(check);
            }
          },
          stop, [&] {
            if (progress) progress(block_start + drawn);
          });
      if (!went_on) {
        drawing.drawn_to(block_start);
        Settling settling = rule.settling();
        settling.passes = block_start;
        settling.interrupted = true;
        return settling;
      }
      const std::vector<CheckFindings> findings = find(ranges, used, shown);
      const unsigned merged = feed(rule, ranges, findings, used);
      run_jobs(count_, [&](unsigned job) {
        const Rows rows = rows_of(job, count_);
        for (unsigned w = 0; w < merged; ++w) lay_over(ranges[w]->picture, shown.data(), rows.first, rows.end);
      });
      if (progress) progress(rule.drawn());
    }
    std::copy(shown.begin(), shown.end(), graphics_surface().pixels_to_draw());
    arms = chain_after(parameters, start, rule.drawn() - origin);
    drawing.drawn_to(rule.drawn());
    return rule.settling();
  }

 private:
  // Every step of every arm in the offset tables, arms shared among the
  // threads: the ranges then only read them.
  void fill_tables(const PictureParameters& parameters, const ArmTable& start) const {
    lay_out_tables_for_ranges(parameters, start);
    run_jobs(count_, [&](unsigned job) { fill_tables_for_ranges(parameters, job, count_); });
  }

  // The checks of the next block's ranges, from where the rule stands, up
  // to its bound; the ranges used.
  unsigned plan(const SettleRule& rule, std::uint64_t range_passes,
                std::vector<std::unique_ptr<CheckedRange>>& ranges) const {
    std::uint64_t at = rule.drawn();
    unsigned used = 0;
    while (used < count_ && at < rule.bound()) {
      if (!ranges[used]) ranges[used] = std::make_unique<CheckedRange>();
      CheckedRange& range = *ranges[used];
      range.checks.clear();
      const std::uint64_t end = std::min(at + range_passes, rule.bound());
      while (at < end) {
        at = std::min(at + rule.interval(), rule.bound());
        range.checks.push_back(at);
      }
      ++used;
    }
    return used;
  }

  // At each check of each range: whether the whole picture changed there
  // and whether a pixel left the background, with the picture before each
  // range made from those before it. In bands of rows, each on a thread.
  std::vector<CheckFindings> find(const std::vector<std::unique_ptr<CheckedRange>>& ranges, unsigned used,
                                  const std::vector<std::uint8_t>& shown) const {
    std::vector<std::vector<CheckFindings>> by_band(count_);
    run_jobs(count_, [&](unsigned job) {
      const Rows rows = rows_of(job, count_);
      const auto begin = static_cast<std::size_t>(rows.first) * Surface::width;
      const auto end = static_cast<std::size_t>(rows.end) * Surface::width;
      std::vector<std::uint8_t> before(shown);  // only the band's rows are used
      std::vector<CheckFindings>& findings = by_band[job];
      for (unsigned w = 0; w < used; ++w) {
        const CheckedRange& range = *ranges[w];
        CheckFindings found{std::vector<std::uint8_t>(range.checks.size()),
                            std::vector<std::uint8_t>(range.checks.size())};
        for (std::size_t i = begin; i < end; ++i) {
          const std::uint16_t check = range.first_check[i];
          if (check == 0) continue;
          if (range.first_colour[i] != before[i]) found.changed[check - 1u] = 1;
          if (before[i] == 0) found.grew[check - 1u] = 1;
        }
        lay_over(range.picture, before.data(), rows.first, rows.end);
        findings.push_back(std::move(found));
      }
    });
    std::vector<CheckFindings> findings = std::move(by_band[0]);
    for (unsigned w = 0; w < used; ++w) {
      for (std::size_t check = 0; check < findings[w].changed.size(); ++check) {
        for (unsigned band = 1; band < count_; ++band) {
          findings[w].changed[check] |= by_band[band][w].changed[check];
          findings[w].grew[check] |= by_band[band][w].grew[check];
        }
        findings[w].changed[check] |= ranges[w]->changed[check];
      }
    }
    return findings;
  }

  // The checks in order, until the rule says the drawing may end; the
  // ranges whose pictures then make the picture.
  static unsigned feed(SettleRule& rule, const std::vector<std::unique_ptr<CheckedRange>>& ranges,
                       const std::vector<CheckFindings>& findings, unsigned used) {
    for (unsigned w = 0; w < used; ++w) {
      const CheckedRange& range = *ranges[w];
      for (std::size_t check = 0; check < range.checks.size(); ++check) {
        rule.checked(range.checks[check], findings[w].changed[check] != 0, findings[w].grew[check] != 0);
        if (!rule.done()) continue;
        // Stopped changing: as it stood before this range. Drawn to the
        // bound: as this range, the last, leaves it.
        return rule.settling().settled ? w : w + 1u;
      }
    }
    return used;
  }

  unsigned count_;
};

}  // namespace

std::unique_ptr<PassWorkers> thread_workers(unsigned count) {
  if (count < 2) return nullptr;
  return std::make_unique<ThreadWorkers>(std::min(count, most_workers));
}

}  // namespace gyro::replay
