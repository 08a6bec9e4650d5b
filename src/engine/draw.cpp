#include "engine/draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/arm_table.h"
#include "engine/counter_rule.h"
#include "engine/parameters.h"
#include "services/graphics.h"
#include "services/keys.h"

namespace gyro {
namespace {

// A pixel offset is the product truncated toward zero; |product| <= 32768.
i16 truncate_to_i16(double product) { return wrap_i16(static_cast<std::int32_t>(product)); }

// The period read as signed. The same division every time the arm moves,
// so it is done once: the quotient is the same double either way.
double degrees_per_step(i16 period) { return 360.0 / period; }

// The one expression every offset comes from, whether it is drawn at once
// or kept in a table.
[[gnu::always_inline]] inline ArmOffset offset_of_step(i16 radius, double degrees_per_step, i16 step) {
  const double angle = degrees_per_step * add16(step, 1);
  const double theta = angle * 3.14159 / 180.0;
  return {truncate_to_i16(radius * std::cos(theta)), truncate_to_i16(radius * std::sin(theta))};
}

// An arm's offset depends on its radius, its period and the step alone, so
// each step's trigonometry is done once, on its first visit, and every
// later visit reads it back. The arms' tables stand one after the other,
// each as long as its period read as unsigned: the steps that the arms
// visit at the same time then stay close together in the cache.
//
// The storage is one static array for the largest chain: the program
// allocates nothing, and the pages that no step reaches are never touched,
// so the resident memory is what the picture uses. The steps of an arm are
// visited in order from step 0, so a count of filled steps says which
// entries hold their offset, and nothing needs to be cleared first.
class OffsetTables {
 public:
  static constexpr std::size_t capacity = std::size_t{max_arm_count} * 65535u;

  // Lays the tables out for arms 0 to num_arms - 1 as the chain holds
  // them, keeping what is filled when they are laid out for them already.
  // Only reads when they are.
  void fit(const ArmTable& chain, u16 num_arms) {
    if (fits(chain, num_arms)) return;
    std::uint32_t next = 0;
    for (u16 k = 0; k < num_arms; ++k) {
      radius_[k] = chain.radius[k];
      period_[k] = chain.count[k];
      base_[k] = next;
      filled_[k] = 0;
      next += as_unsigned(chain.count[k]);
    }
    laid_out_ = num_arms;
    used_ = next;
  }

  // Every step of arm k, once fit() has laid its table out.
  void fill(u16 k) {
    const u16 period = as_unsigned(period_[k]);
    const double step_degrees = degrees_per_step(period_[k]);
    ArmOffset* const table = entries_.data() + base_[k];
    for (unsigned step = filled_[k]; step < period; ++step) {
      table[step] = offset_of_step(radius_[k], step_degrees, as_signed(static_cast<u16>(step)));
    }
    filled_[k] = period;
  }

  void forget() { laid_out_ = 0; }

  ArmOffset* entries() { return entries_.data(); }
  std::uint32_t base(u16 k) const { return base_[k]; }
  u16 filled(u16 k) const { return filled_[k]; }
  void set_filled(u16 k, u16 filled) { filled_[k] = filled; }
  std::size_t bytes_used() const { return std::size_t{used_} * sizeof(ArmOffset); }

 private:
  bool fits(const ArmTable& chain, u16 num_arms) const {
    if (num_arms > laid_out_) return false;
    for (u16 k = 0; k < num_arms; ++k) {
      if (radius_[k] != chain.radius[k] || period_[k] != chain.count[k]) return false;
    }
    return true;
  }

  std::array<ArmOffset, capacity> entries_;
  std::array<i16, max_arm_count> radius_{};
  std::array<i16, max_arm_count> period_{};
  std::array<std::uint32_t, max_arm_count> base_{};
  std::array<u16, max_arm_count> filled_{};
  u16 laid_out_ = 0;
  std::uint32_t used_ = 0;
};

OffsetTables tables;

// An arm as the passes move it. Its steps are read from its table through
// a pointer, which a plain move only reads through and moves on by one:
// every other move comes when the pointer meets `limit`, set where the
// table ends, where its filled part ends, or where a rule acts on the step
// counter, whichever is first. Between two such moves the step counter and
// the step count up by one together, so both are known from how far the
// pointer went since the last one.
struct Lane {
  // What a plain move reads and writes.
  const ArmOffset* next;   // the offset of the next move's step
  const ArmOffset* limit;  // where the next move is not plain
  std::uint8_t colour;     // as stored in the pixels
  i16 end_x;
  i16 end_y;
  // The rest, for the other moves.
  ArmOffset* table;        // the arm's offsets, `period` of them
  const ArmOffset* since;  // where the plain moves since the last other move began
  u16 count_since;         // the step counter there
  u16 count_event;         // the step counter's next value that a rule acts on
  u16 beyond;              // plain moves after `limit` when it is the table's end
  u16 period;              // read as unsigned
  u16 filled;              // steps below this are in the table
  i16 n;                   // the step of the last move that was not plain
  i16 radius;
  CounterRule step_counter;
  double degrees_per_step;
};

const ArmOffset* table_end(const Lane& lane) { return lane.table + lane.period; }
u16 step_of_next(const Lane& lane) { return static_cast<u16>(lane.next - lane.table); }
u16 count_num(const Lane& lane) { return static_cast<u16>(lane.count_since + (lane.next - lane.since)); }

// The plain moves from the next one on: until a rule acts on the step
// counter, within the table's filled part, and up to the table's end, past
// which a full table goes on from its start.
void begin_plain_moves(Lane& lane, u16 count) {
  lane.since = lane.next;
  lane.count_since = count;
  lane.count_event = lane.step_counter.next_event(count);
  const unsigned step = step_of_next(lane);
  const unsigned to_event = static_cast<u16>(lane.count_event - count);
  const unsigned to_end = lane.period - step;
  unsigned plain = std::min(to_event, to_end);
  lane.beyond = 0;
  if (step >= lane.filled) {
    plain = 0;
  } else if (lane.filled != lane.period) {
    plain = std::min(plain, lane.filled - step);
  } else if (to_event > to_end) {
    lane.beyond = static_cast<u16>(to_event - to_end);
  }
  lane.limit = lane.next + plain;
}

// The trigonometry of a step not in the table yet, out of the passes' way.
[[gnu::noinline]] ArmOffset first_visit(i16 radius, double degrees_per_step, u16 step) {
  return offset_of_step(radius, degrees_per_step, as_signed(step));
}

// The offset of a step, from the table or worked out when it is not there
// yet. An arm's steps come in order from step 0, so the entries filled are
// the steps below a count: a step is kept when it is the next.
ArmOffset offset_in_table(Lane& lane, u16 step) {
  if (step < lane.filled) return lane.table[step];
  const ArmOffset offset = first_visit(lane.radius, lane.degrees_per_step, step);
  if (step == lane.filled) {
    lane.table[step] = offset;
    lane.filled = add16u(lane.filled, 1);
  }
  return offset;
}

// A move that is not plain: the table's end met, a step not in the table,
// a rule acting on the step counter, or an arm of period 0, which does not
// turn: its step stays, and its end point stays on its pivot.
[[gnu::noinline]] ArmOffset other_move(Lane& lane) {
  const u16 count = count_num(lane);
  if (lane.period == 0) {
    begin_plain_moves(lane, lane.step_counter.next(count));
    return {0, 0};
  }
  if (lane.next == table_end(lane)) lane.next = lane.table;  // the step after the last is step 0
  const u16 step = step_of_next(lane);
  lane.n = as_signed(step);
  if (step == lane.filled && step + 1u < lane.period && count != lane.count_event) {
    // The table fills on, and the next move is the next step's first
    // visit: the pointer moves on, and its limit with it.
    const ArmOffset offset = first_visit(lane.radius, lane.degrees_per_step, step);
    lane.table[step] = offset;
    lane.filled = add16u(lane.filled, 1);
    lane.limit = ++lane.next;
    return offset;
  }
  const ArmOffset offset = offset_in_table(lane, step);
  if (count == lane.count_event) {
    // A rule acts: the step is worked out anew from the counter.
    const u16 after = lane.step_counter.next(count);
    lane.next = lane.table + after % lane.period;
    begin_plain_moves(lane, after);
  } else {
    lane.next = step + 1u == lane.period ? lane.table : lane.next + 1;
    begin_plain_moves(lane, add16u(count, 1));
  }
  return offset;
}

// The move of an arm, of any kind, and the offset of the step it draws.
// At the end of a full table, with plain moves to go beyond it, the table
// goes on from its start: often, with short periods, so not in a call.
[[gnu::always_inline]] inline ArmOffset move(Lane& lane) {
  const ArmOffset* next = lane.next;
  if (next != lane.limit) [[likely]] {
    lane.next = next + 1;
    return *next;
  }
  if (lane.beyond != 0 && next == table_end(lane)) {
    const u16 plain = std::min(lane.beyond, lane.period);
    lane.count_since = count_num(lane);
    next = lane.since = lane.table;
    lane.limit = next + plain;
    lane.beyond = static_cast<u16>(lane.beyond - plain);
    lane.next = next + 1;
    return *next;
  }
  return other_move(lane);
}

// The step drawn by the arm's last move.
i16 step_drawn_last(const Lane& lane) {
  if (lane.next == lane.since) return lane.n;
  return as_signed(static_cast<u16>(lane.next - 1 - lane.table));
}

// Passes over a copy of a chain's state, laid out for them and written back
// to its arm table once when they end.
//
// Nearly every pass meets no rule: no guard, no cycle end, no step met for
// the first time, no end of the arm's table. Such a plain move only reads
// the arm's table and moves a pointer on. Whether each arm's next move is
// plain is known ahead, and so is how many passes lie before the visit
// counter meets a rule. Where whole rounds of moves lie ahead, from arm 0
// to the last arm, they go without looking at the visit counter at all,
// and where whole visit cycles do, without looking at where the rounds
// end.
//
// The passes plot into the graphics surface and poll the keyboard, as the
// program's do; or, apart, into pixels of their own with no poll: a range
// of a picture's passes drawn beside other ranges.
// In the web page's one file each laid-out round would cost some 5 KB of
// its size limit: there the rounds keep their loop.
#if defined(__EMSCRIPTEN__)
inline constexpr bool lays_out_rounds = false;
#else
inline constexpr bool lays_out_rounds = true;
#endif

class Stepping {
 public:
  Stepping(const PictureParameters& parameters, ArmTable& chain, PlotTarget target)
      : chain_(chain), pixels_(target.pixels), visit_counter_(visit_counter_rule(parameters)) {
    const bool offset_mode = is_offset_mode(parameters.ch);
    num_arms_ = as_unsigned(parameters.num_arms);
    set_visits(chain.num);
    // The event that the counter meets first from its start: when it sends
    // the counter back to its start, the same event comes again and again,
    // cycle_visits_ passes after each start, and each start moves arm 0.
    const u16 start = visit_counter_.start();
    restart_event_ = visit_counter_.next_event(start);
    cycle_restarts_plainly_ = visit_counter_.next(restart_event_) == start;
    cycle_visits_ = static_cast<unsigned>(restart_event_ - start);
    cycle_passes_ = cycle_visits_ + 1u;
    cycle_rounds_ = cycle_passes_ / num_arms_;
    cycle_arms_ = cycle_passes_ % num_arms_;
    arm_ = chain.num % num_arms_;
    centre_x_ = parameters.x_origin;
    centre_y_ = parameters.y_origin;
    lanes_used_ = num_arms_ < max_arm_count ? num_arms_ : u16{max_arm_count};
    tables.fit(chain, lanes_used_);
    for (u16 k = 0; k < lanes_used_; ++k) {
      Lane& lane = lanes_[k];
      lane.table = tables.entries() + tables.base(k);
      lane.filled = tables.filled(k);
      lane.period = as_unsigned(chain.count[k]);
      lane.radius = chain.radius[k];
      lane.degrees_per_step = degrees_per_step(chain.count[k]);
      lane.step_counter = step_counter_rule(offset_mode, chain.count[k]);
      const u16 count = chain.count_num[k];
      lane.next = lane.table + (lane.period == 0 ? 0u : count % lane.period);
      begin_plain_moves(lane, count);
      lane.n = chain.n[k];
      const i16 color = arm_color(as_signed(k), parameters.maxcolor, parameters.bkcolor);
      lane.colour = static_cast<std::uint8_t>((color & 0x0F) | target.mark);
      lane.end_x = chain.x[k];
      lane.end_y = chain.y[k];
    }
  }

  // Up to count passes, each polling the keyboard first; false when one
  // read Esc.
  bool passes(unsigned count) {
    const bool went_on = num_arms_ == 1 ? run<true, true>(count) : run<false, true>(count);
    write_back();
    return went_on;
  }

  // count passes without polls.
  void passes_apart(unsigned count) {
    if (num_arms_ == 1) {
      run<true, false>(count);
    } else {
      run<false, false>(count);
    }
    write_back();
  }

 private:
  // Where the passes stand: the lane of the next move and its pivot, and
  // the visits before the visit counter meets a rule. Most passes move the
  // arm after the one before, whose end point was just drawn: the chain of
  // end points then runs through registers rather than through memory.
  struct Cursor {
    Lane* first;
    Lane* end;
    Lane* lane;
    std::uint8_t* pixels;
    i16 pivot_x;
    i16 pivot_y;
    unsigned visits_left;
  };

  static void plot(std::uint8_t* pixels, i16 x, i16 y, std::uint8_t colour) {
    if (Surface::holds(x, y)) pixels[Surface::index_of(x, y)] = colour;
  }

  // One pass: the arm's move, the visit counter's, and the point plotted.
  template <bool one_arm>
  [[gnu::always_inline]] void pass(Cursor& at) {
    Lane& moving = *at.lane;
    const ArmOffset offset = move(moving);
    if (at.visits_left != 0) [[likely]] {
      --at.visits_left;
      if constexpr (!one_arm) at.lane = at.lane + 1 == at.end ? at.first : at.lane + 1;
    } else if (restarts_at_cycle_end()) {
      at.lane = at.first;
      at.visits_left = cycle_visits_;
    } else {
      visit_by_the_rules(at);
    }
    const i16 end_x = add16(at.pivot_x, offset.dx);
    const i16 end_y = sub16(at.pivot_y, offset.dy);
    moving.end_x = end_x;
    moving.end_y = end_y;
    if constexpr (!one_arm) {
      if (at.lane == &moving + 1) [[likely]] {
        at.pivot_x = end_x;
        at.pivot_y = end_y;
      } else {
        at.pivot_x = pivot_x_of(static_cast<unsigned>(at.lane - at.first));
        at.pivot_y = pivot_y_of(static_cast<unsigned>(at.lane - at.first));
      }
    }
    plot(at.pixels, end_x, end_y, moving.colour);
  }

  // The visit counter at a value that a rule acts on, other than a cycle
  // end that starts the next cycle plainly: the next value and its arm
  // worked out anew. Rare enough that a division costs nothing.
  [[gnu::noinline]] void visit_by_the_rules(Cursor& at) {
    const u16 num = visit_counter_.next(visit_target_);
    set_visits(num);
    at.visits_left = visits_left_;
    at.lane = at.first + num % num_arms_;
  }

  // How many whole visit cycles lie ahead, from the start of one, within
  // `left` passes.
  unsigned cycles_ahead(const Cursor& at, unsigned left) const {
    if (!restarts_at_cycle_end() || at.visits_left != cycle_visits_) return 0;
    return left / cycle_passes_;
  }

  // Whole visit cycles: in each, whole rounds, and then the arms before
  // cycle_arms_ once more, the last of which ends the cycle.
  void whole_cycles(const Cursor& at, unsigned cycles) {
    if (cycles == 0) return;
    Lane* const first = at.first;
    Lane* const cycle_end = first + cycle_arms_;
    for (unsigned c = 1; c < cycles; ++c) {
      rounds<false>(at, cycle_rounds_);
      round<false>(first, cycle_end, at.pixels);
    }
    rounds<true>(at, cycle_rounds_);
    round<true>(first, cycle_end, at.pixels);
  }

  // How many whole rounds lie ahead, from arm 0, within the visits before
  // the visit counter's next event and within `left` passes.
  unsigned rounds_ahead(const Cursor& at, unsigned left) const {
    const unsigned passes = std::min(left, at.visits_left);
    return passes < num_arms_ ? 0u : passes / num_arms_;
  }

  void whole_rounds(const Cursor& at, unsigned count) { rounds<true>(at, count); }

  static constexpr unsigned most_laid_out_arms = 12;
  using LaidOutRounds = void (Stepping::*)(Lane*, std::uint8_t*, unsigned);

  // laid_out_rounds for 2, 3, … arms, in that order.
  template <bool keeps_end_points, unsigned... more_than_two>
  static constexpr std::array<LaidOutRounds, sizeof...(more_than_two)> laid_out_rounds_for(
      std::integer_sequence<unsigned, more_than_two...>) {
    return {&Stepping::laid_out_rounds<more_than_two + 2u, keeps_end_points>...};
  }

  // count whole rounds, the end points kept by the last when keeps_end_points.
  // Up to most_laid_out_arms, a round's moves are laid out one after
  // another: the loop over so few arms costs more than the moves (the passes
  // of 2 to 10 arms ran two to four times as fast without it).
  template <bool keeps_end_points>
  void rounds(const Cursor& at, unsigned count) {
    if constexpr (lays_out_rounds) {
      if (num_arms_ >= 2 && num_arms_ <= most_laid_out_arms) {
        static constexpr auto by_arm_count =
            laid_out_rounds_for<keeps_end_points>(std::make_integer_sequence<unsigned, most_laid_out_arms - 1>{});
        return (this->*by_arm_count[num_arms_ - 2u])(at.first, at.pixels, count);
      }
    }
    looped_rounds<keeps_end_points>(at.first, at.end, at.pixels, count);
  }

  template <bool keeps_end_points>
  [[gnu::noinline]] void looped_rounds(Lane* first, Lane* end, std::uint8_t* pixels, unsigned count) {
    if (count == 0) return;
    for (unsigned r = 1; r < count; ++r) round<false>(first, end, pixels);
    round<keeps_end_points>(first, end, pixels);
  }

  template <unsigned arms, bool keeps_end_points>
  [[gnu::noinline]] void laid_out_rounds(Lane* first, std::uint8_t* pixels, unsigned count) {
    constexpr auto each_arm = std::make_integer_sequence<unsigned, arms>{};
    if (count == 0) return;
    for (unsigned r = 1; r < count; ++r) laid_out_round<false>(first, pixels, each_arm);
    laid_out_round<keeps_end_points>(first, pixels, each_arm);
  }

  // The moves of arms first to end - 1 in turn, each about the end point
  // just drawn, the first about the centre. The end points are kept by the
  // last round of a run alone.
  template <bool keeps_end_points>
  [[gnu::always_inline]] void round(Lane* first, Lane* end, std::uint8_t* pixels) {
    i16 x = centre_x_;
    i16 y = centre_y_;
    for (Lane* lane = first; lane != end; ++lane) move_in_round<keeps_end_points>(*lane, x, y, pixels);
  }

  // The same, for a number of arms known when compiled: the moves one after
  // another, with no loop between them.
  template <bool keeps_end_points, unsigned... arm>
  [[gnu::always_inline]] void laid_out_round(Lane* first, std::uint8_t* pixels,
                                             std::integer_sequence<unsigned, arm...>) {
    i16 x = centre_x_;
    i16 y = centre_y_;
    (move_in_round<keeps_end_points>(first[arm], x, y, pixels), ...);
  }

  // One arm's move in a round: its end point from the pivot (x, y), which
  // it then becomes.
  template <bool keeps_end_points>
  [[gnu::always_inline]] static void move_in_round(Lane& lane, i16& x, i16& y, std::uint8_t* pixels) {
    const ArmOffset offset = move(lane);
    x = add16(x, offset.dx);
    y = sub16(y, offset.dy);
    if constexpr (keeps_end_points) {
      lane.end_x = x;
      lane.end_y = y;
    }
    plot(pixels, x, y, lane.colour);
  }

  // A chain of one arm: every pass moves arm 0 about the centre, whatever
  // the visit counter does, so the passes go without it, and the counter
  // is moved on by as many passes after them.
  void one_arm_passes(Cursor& at, unsigned count) {
    Lane& lane = *at.first;
    std::uint8_t* const pixels = at.pixels;
    const std::uint8_t colour = lane.colour;
    const i16 centre_x = centre_x_;
    const i16 centre_y = centre_y_;
    i16 x = lane.end_x;
    i16 y = lane.end_y;
    for (unsigned p = 0; p < count; ++p) {
      const ArmOffset offset = move(lane);
      x = add16(centre_x, offset.dx);
      y = sub16(centre_y, offset.dy);
      plot(pixels, x, y, colour);
    }
    lane.end_x = x;
    lane.end_y = y;
    count_visits(at, count);
  }

  // The visit counter moved on by count passes; with one arm, whatever it
  // does, the next pass moves arm 0.
  void count_visits(Cursor& at, unsigned count) {
    while (count > at.visits_left) {
      count -= at.visits_left + 1u;
      if (restarts_at_cycle_end()) {
        count %= cycle_passes_;
        at.visits_left = cycle_visits_;
      } else {
        visit_by_the_rules(at);
      }
    }
    at.visits_left -= count;
  }

  // count passes whose polls are sure to find no key, and so are not made:
  // whole cycles and whole rounds where they lie ahead, otherwise passes
  // one at a time, up to the next round. A call of its own that can never
  // give the browser its turn: the web page's machinery that saves and
  // restores the call stack around a turn leaves it untouched.
  template <bool one_arm>
  [[gnu::noinline]] void quiet_passes(Cursor& cursor, unsigned count) {
    Cursor at = cursor;
    if constexpr (one_arm) {
      one_arm_passes(at, count);
      cursor = at;
      return;
    }
    unsigned left = count;
    while (left != 0) {
      if constexpr (!one_arm) {
        if (at.lane == at.first) {
          const unsigned cycles = cycles_ahead(at, left);
          whole_cycles(at, cycles);
          left -= cycles * cycle_passes_;
          const unsigned rounds = rounds_ahead(at, left);
          whole_rounds(at, rounds);
          at.visits_left -= rounds * num_arms_;
          left -= rounds * num_arms_;
          if (left == 0) break;
        }
      }
      do {
        pass<one_arm>(at);
        --left;
      } while (left != 0 && (one_arm || at.lane != at.first));
    }
    cursor = at;
  }

  // The polls of the program's passes, or none.
  template <bool polls>
  static i16 poll() {
    if constexpr (!polls) {
      return 0;
    } else {
      const i16 answer = KeyEvent();
      // A look at the display may have come with the poll; the passes after
      // it draw.
      graphics_surface().pixels_to_draw();
      return answer;
    }
  }

  template <bool one_arm, bool polls>
  bool run(unsigned count) {
    Lane* const first = lanes_.data();
    Cursor at{first,           first + num_arms_, first + (one_arm ? 0u : arm_), pixels_, pivot_x_of(arm_),
              pivot_y_of(arm_), visits_left_};
    // Nearly every poll is sure to find no key: runs of passes without a
    // poll, each followed by one pass that polls. Only a pass with a key
    // has to look for Esc after its move.
    unsigned left = count;
    bool stopped = false;
    while (left != 0) {
      if (const unsigned quiet = polls ? std::min(left, quiet_polls()) : left; quiet != 0) {
        quiet_passes<one_arm>(at, quiet);
        if constexpr (polls) count_quiet_polls(quiet);
        left -= quiet;
        if (left == 0) break;
      }
      const i16 answer = poll<polls>();
      pass<one_arm>(at);
      --left;
      if (as_unsigned(answer) == ESC) {
        stopped = true;
        break;
      }
    }
    visits_left_ = at.visits_left;
    arm_ = one_arm ? u16{0} : static_cast<u16>(at.lane - first);
    return !stopped;
  }

  // Arm 0 turns about the centre, every other arm about the end point of
  // the arm before it.
  i16 pivot_x_of(unsigned arm) const { return arm == 0 ? centre_x_ : lanes_[arm - 1u].end_x; }
  i16 pivot_y_of(unsigned arm) const { return arm == 0 ? centre_y_ : lanes_[arm - 1u].end_y; }

  // Whether the visit counter's next event is one after which the counter
  // starts again with no other rule.
  bool restarts_at_cycle_end() const { return cycle_restarts_plainly_ && visit_target_ == restart_event_; }

  u16 num() const { return static_cast<u16>(visit_target_ - visits_left_); }
  void set_visits(u16 num) {
    visit_target_ = visit_counter_.next_event(num);
    visits_left_ = visit_target_ - num;
  }

  // Tables that filled no further are not written: ranges of one picture
  // drawn at once on full tables only read them.
  void write_back() const {
    chain_.num = num();
    for (u16 k = 0; k < lanes_used_; ++k) {
      const Lane& lane = lanes_[k];
      chain_.count_num[k] = count_num(lane);
      chain_.n[k] = step_drawn_last(lane);
      chain_.x[k] = lane.end_x;
      chain_.y[k] = lane.end_y;
      if (lane.filled != tables.filled(k)) tables.set_filled(k, lane.filled);
    }
  }

  ArmTable& chain_;
  std::uint8_t* pixels_;
  CounterRule visit_counter_;
  u16 num_arms_;
  u16 restart_event_;
  // The visit counter is visit_target_ - visits_left_.
  u16 visit_target_;
  unsigned visits_left_;
  bool cycle_restarts_plainly_;
  unsigned cycle_visits_;
  // A cycle, from arm 0 to the pass that starts it again: its passes, the
  // whole rounds in it and the arms that move once more after them.
  unsigned cycle_passes_;
  unsigned cycle_rounds_;
  unsigned cycle_arms_;
  u16 arm_;  // the visit counter % num_arms_
  u16 lanes_used_;
  i16 centre_x_;
  i16 centre_y_;
  std::array<Lane, max_arm_count> lanes_{};
};

// The program's passes: on the picture parameters and the arm table, onto
// the graphics surface.
Stepping program_stepping() { return Stepping{picture, arms, {graphics_surface().pixels_to_draw(), 0}}; }

}  // namespace

ArmOffset arm_offset(i16 radius, i16 period, i16 step) {
  return offset_of_step(radius, degrees_per_step(period), step);
}

std::size_t offset_table_bytes() { return tables.bytes_used(); }
std::size_t offset_table_capacity_bytes() { return OffsetTables::capacity * sizeof(ArmOffset); }
void forget_offset_tables() { tables.forget(); }

void lay_out_offset_tables(const ArmTable& chain, int num_arms) {
  tables.fit(chain, static_cast<u16>(std::min(num_arms, max_arm_count)));
}

void fill_offset_table(int arm) { tables.fill(static_cast<u16>(arm)); }

bool draw_pass() { return program_stepping().passes(1); }

bool draw_passes(unsigned count) { return program_stepping().passes(count); }

void draw() {
  while (draw_passes(~0u)) {
  }
}

void draw_passes_apart(const PictureParameters& parameters, ArmTable& chain, std::uint64_t passes,
                       PlotTarget target) {
  while (passes != 0) {
    const auto count = static_cast<unsigned>(std::min<std::uint64_t>(passes, 1u << 30));
    Stepping{parameters, chain, target}.passes_apart(count);
    passes -= count;
  }
}

}  // namespace gyro
