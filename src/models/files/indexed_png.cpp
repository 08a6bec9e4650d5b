/*
 * Turns rows of colour numbers into a complete PNG, handed to the sink piece by piece.
 * encode_indexed_png writes the signature, IHDR and PLTE, then packs the rows and feeds them to
 * ZlibStream, which updates the Adler-32 and passes the bytes to Deflater. Deflater collects
 * literals and matches as tokens, and emit_block writes them as Huffman codes through BitWriter
 * into the stream's pending buffer. That buffer is taken after each source row and cut into IDAT
 * chunks. finish must follow the last add: it handles the input held back, closes the final block
 * and appends the checksum.
 */
#include "models/files/indexed_png.h"

#include <algorithm>
#include <queue>
#include <string_view>
#include <utility>

namespace gyro {
namespace {

// --- Checksums -------------------------------------------------------------

class Crc32 {
 public:
  // Entry n is what eight steps of the bitwise CRC make of byte n, so update can take a whole byte
  // per lookup. For n = 128, seven shifts bring it to 1 and the eighth step leaves 0xEDB88320.
  Crc32() {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table_[n] = c;
    }
  }
  // Start with crc 0. The inversion on entry undoes the one on exit, so the result of one call can
  // be passed to the next to go on with the same data.
  std::uint32_t update(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) const {
    std::uint32_t c = crc ^ 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table_[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
  }

 private:
  std::array<std::uint32_t, 256> table_{};
};

// The table is built on the first call and shared from then on.
const Crc32& crc32() {
  static const Crc32 table;
  return table;
}

// Because a starts at 1, leading zero bytes still change b. A single byte 97 gives a = 98 and b =
// 98, so the value is 0x00620062. Both sums are below 65521 after update, so they fit in 16 bits
// each.
struct Adler32 {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  void update(const std::uint8_t* bytes, std::size_t size) {
    // 5552 bytes at most between two reductions keep b within 32 bits.
    while (size > 0) {
      const std::size_t run = std::min<std::size_t>(size, 5552);
      for (std::size_t i = 0; i < run; ++i) {
        a += bytes[i];
        b += a;
      }
      a %= 65521u;
      b %= 65521u;
      bytes += run;
      size -= run;
    }
  }
  std::uint32_t value() const { return b << 16 | a; }
};

// --- Bits, least significant first, as deflate packs them -----------------

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  // The bits must have nothing set above count, since they are ORed over what is waiting. Fewer
  // than 8 bits stay in the buffer between calls, and a count of 0 adds nothing. Putting 1 in one
  // bit and then 2 in two bits leaves binary 101, the header of a last dynamic block.
  void put(std::uint32_t bits, int count) {
    buffer_ |= std::uint64_t{bits} << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(buffer_));
      buffer_ >>= 8;
      filled_ -= 8;
    }
  }
  // A Huffman code goes out from its first bit: reversed into the buffer.
  void put_code(std::uint32_t code, int length) {
    // Code 110 of length 3 is put as 011, so that its leading 1 is the first bit in the stream.
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    put(reversed, length);
  }
  void align() {
    // Zero bits fill the byte up to 8, which makes put push it out; on a byte boundary nothing is
    // added.
    if (filled_ > 0) put(0, 8 - filled_);
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t buffer_ = 0;
  int filled_ = 0;
};

// --- Huffman codes ---------------------------------------------------------

// Code lengths for the frequencies, none longer than limit. Every symbol
// with a frequency gets a code, and at least two symbols have one, so that
// every code is complete (a decoder may refuse an incomplete one). Ties are
// broken by symbol, so the lengths depend on the frequencies alone.
std::vector<std::uint8_t> code_lengths(std::vector<std::uint32_t> frequency, int limit) {
  std::size_t used = 0;
  for (const std::uint32_t f : frequency) used += f > 0 ? 1 : 0;
  // A lone symbol would be the root itself, at depth 0, and so have no code. The lowest unused
  // symbols are given frequency 1 instead: a block without matches gets distance symbols 0 and 1,
  // one bit each.
  for (std::size_t s = 0; s < frequency.size() && used < 2; ++s) {
    if (frequency[s] == 0) {
      frequency[s] = 1;
      ++used;
    }
  }
  const std::size_t n = frequency.size();
  std::vector<std::uint8_t> lengths(n, 0);
  for (;;) {
    using Node = std::pair<std::uint64_t, std::size_t>;  // weight, node
    std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
    // Nodes 0 to n - 1 are the symbols and joined nodes are numbered from n on. Joining at most n
    // symbols makes at most n - 1 new nodes, so 2 * n entries are enough.
    std::vector<std::size_t> parent(2 * n, 0);
    for (std::size_t s = 0; s < n; ++s) {
      if (frequency[s] > 0) queue.push({frequency[s], s});
    }
    std::size_t next = n;
    while (queue.size() > 1) {
      // The two lightest nodes are joined until one is left; equal weights are taken by node
      // number. Frequencies 5, 1, 1 join the two ones first, giving lengths 1, 2, 2.
      const Node first = queue.top();
      queue.pop();
      const Node second = queue.top();
      queue.pop();
      parent[first.second] = parent[second.second] = next;
      queue.push({first.first + second.first, next++});
    }
    const std::size_t root = queue.top().second;
    int longest = 0;
    for (std::size_t s = 0; s < n; ++s) {
      if (frequency[s] == 0) continue;
      int depth = 0;
      for (std::size_t at = s; at != root; at = parent[at]) ++depth;
      lengths[s] = static_cast<std::uint8_t>(depth);
      longest = std::max(longest, depth);
    }
    // The halving below rounds up, so a used symbol stays at 1 or more and keeps its code.
    // Repeated often enough it makes all used frequencies 1, where the tree is balanced: 286
    // symbols then need 9 bits and 19 need 5, within the limits of 15 and 7 used here.
    if (longest <= limit) return lengths;
    // Too deep: flatter frequencies, the same symbols, and again.
    for (std::uint32_t& f : frequency) f = f == 0 ? 0 : (f + 1) / 2;
  }
}

// The canonical codes for the lengths (RFC 1951, 3.2.2).
std::vector<std::uint32_t> canonical_codes(const std::vector<std::uint8_t>& lengths) {
  // Lengths must be at most 15, the last index here. Shorter codes come first, and symbols of
  // equal length get consecutive codes in symbol order. Lengths 2, 1, 3, 3 give the codes 10, 0,
  // 110, 111.
  std::array<std::uint32_t, 16> count{};
  for (const std::uint8_t length : lengths) ++count[length];
  // Unused symbols have length 0 and must take no code space.
  count[0] = 0;
  std::array<std::uint32_t, 16> next{};
  std::uint32_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = (code + count[static_cast<std::size_t>(bits - 1)]) << 1;
    next[static_cast<std::size_t>(bits)] = code;
  }
  std::vector<std::uint32_t> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
  }
  return codes;
}

struct Code {
  std::vector<std::uint8_t> lengths;
  std::vector<std::uint32_t> codes;
  // Members are initialised in the order they are declared, so lengths must stay ahead of codes:
  // codes is computed from lengths after l has been moved away.
  explicit Code(std::vector<std::uint8_t> l) : lengths(std::move(l)), codes(canonical_codes(lengths)) {}
  void put(BitWriter& bits, std::size_t symbol) const { bits.put_code(codes[symbol], lengths[symbol]); }
};

// --- Deflate ---------------------------------------------------------------

constexpr std::array<std::uint16_t, 29> length_base = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> length_extra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> distance_base = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                         33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                         1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385,
                                                         24577};
constexpr std::array<std::uint8_t, 30> distance_extra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the code length code's lengths are sent.
constexpr std::array<std::uint8_t, 19> length_code_order = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                            11, 4,  12, 3, 13, 2, 14, 1, 15};

// This is also the greatest distance the tables can express: the last distance symbol reaches
// 24577 + 8191 = 32768.
constexpr std::size_t window = 32768;
constexpr std::size_t longest_match = 258;
constexpr std::size_t shortest_match = 3;
// How hard matches are looked for, as zlib's default level looks: at most
// 128 candidates a position, a quarter of them once a match of 8 is in
// hand, none more once one of 128 is; no lazy look past a match of 16.
constexpr int chain_limit = 128;
constexpr std::size_t good_match = 8;
constexpr std::size_t nice_match = 128;
constexpr std::size_t lazy_limit = 16;
constexpr std::size_t tokens_per_block = 16384;
constexpr int hash_bits = 15;

// Picks the last base not above the length; the difference goes into the extra bits. Length 20
// gives index 12 (base 19), sent as symbol 269 with the value 1 in two extra bits. Length 258 has
// an index of its own, 28, without extra bits.
std::size_t length_symbol(std::size_t length) {
  std::size_t code = 0;
  while (code + 1 < length_base.size() && length_base[code + 1] <= length) ++code;
  return code;
}
// Distance 100 gives index 13 (base 97), with the value 3 in five extra bits. The distance must be
// at least 1.
std::size_t distance_symbol(std::size_t distance) {
  std::size_t code = 0;
  while (code + 1 < distance_base.size() && distance_base[code + 1] <= distance) ++code;
  return code;
}

// A literal (distance 0) or a match.
struct Token {
  // A byte value from 0 to 255, or a match length from 3 to 258. The distance of a match is 1 to
  // 32768, so 0 is free to mark a literal.
  std::uint16_t length_or_literal;
  std::uint16_t distance;
};

// Deflates its input as it comes (RFC 1951), with LZ77 matches found in a
// hash chain and a dynamic Huffman block for every few thousand tokens.
class Deflater {
 public:
  explicit Deflater(std::vector<std::uint8_t>& out) : bits_(out), head_(std::size_t{1} << hash_bits, -1) {
    prev_.assign(window, -1);
  }

  // Up to 261 bytes stay unprocessed until more input or finish arrives, so a call may yield no
  // output.
  void add(const std::uint8_t* bytes, std::size_t size) {
    data_.insert(data_.end(), bytes, bytes + size);
    compress(false);
  }
  void finish() {
    compress(true);
    // Written even when no tokens are left, because the stream needs a block marked as last. Empty
    // input thus gives a block holding only the end symbol.
    emit_block(true);
    bits_.align();
  }

 private:
  // Absolute positions: data_[0] is position base_.
  std::uint8_t at(std::int64_t position) const { return data_[static_cast<std::size_t>(position - base_)]; }
  std::int64_t end() const { return base_ + static_cast<std::int64_t>(data_.size()); }

  // Needs three bytes from p on, which both callers check first. The product wraps at 32 bits and
  // its top 15 bits choose one of 32768 chains.
  std::size_t hash_at(std::int64_t p) const {
    const std::uint32_t v = std::uint32_t{at(p)} << 16 | std::uint32_t{at(p + 1)} << 8 | at(p + 2);
    return (v * 2654435761u) >> (32 - hash_bits);
  }
  // Puts p at the front of its chain, keeping the former head as its predecessor. Positions must
  // be inserted in ascending order, since longest_at expects the chain to lead backwards. The last
  // two positions of the input have no three bytes to hash and are left out.
  void insert(std::int64_t p) {
    if (p + 3 > end()) return;
    const std::size_t h = hash_at(p);
    prev_[static_cast<std::size_t>(p) % window] = head_[h];
    head_[h] = p;
  }

  // The longest match at p, searched less hard beside one of `had`.
  std::pair<std::size_t, std::size_t> longest_at(std::int64_t p, std::size_t had = 0) const {
    std::size_t best = 0;
    std::size_t best_distance = 0;
    if (p + 3 > end()) return {0, 0};
    const std::size_t most = std::min<std::size_t>(longest_match, static_cast<std::size_t>(end() - p));
    const std::size_t enough = std::min(most, nice_match);
    const int chains = had >= good_match ? chain_limit / 4 : chain_limit;
    std::int64_t candidate = head_[hash_at(p)];
    // The distance test keeps matches inside the window and also keeps at() away from bytes that
    // drop_old_input has erased.
    for (int chain = 0; chain < chains && candidate >= 0 && p - candidate <= static_cast<std::int64_t>(window);
         ++chain) {
      std::size_t length = 0;
      // The comparison may run past p into the match itself, which deflate allows. Seven equal
      // bytes become one literal and a match of length 6 at distance 1.
      while (length < most && at(candidate + static_cast<std::int64_t>(length)) == at(p + static_cast<std::int64_t>(length)))
        ++length;
      // Candidates come nearest first, so requiring a strictly longer match keeps the smaller
      // distance among equals.
      if (length > best) {
        best = length;
        best_distance = static_cast<std::size_t>(p - candidate);
        if (length >= enough) break;
      }
      const std::int64_t earlier = prev_[static_cast<std::size_t>(candidate) % window];
      if (earlier >= candidate) break;  // the slot was taken by a later position
      candidate = earlier;
    }
    // Different byte triples can share a hash, so a candidate may agree in fewer than three bytes;
    // that counts as no match.
    return best >= shortest_match ? std::pair{best, best_distance} : std::pair<std::size_t, std::size_t>{0, 0};
  }

  // Tokens for everything that has a full match's look ahead (everything,
  // when finishing). A match is put off by one position when the next
  // position has a longer one (lazy matching, as zlib does).
  void compress(bool finishing) {
    // With 258 + 3 = 261 bytes in reserve, the next position can also be matched at full length
    // and all positions inside a match can be hashed. The tokens therefore don't depend on how the
    // input was divided among add calls.
    const std::int64_t margin = finishing ? 0 : static_cast<std::int64_t>(longest_match + shortest_match);
    while (position_ < end() - margin) {
      std::pair<std::size_t, std::size_t> best = longest_at(position_);
      // Inserted after its own search, or the position would find itself at distance 0, but before
      // the search at the next position, which may match it at distance 1.
      insert(position_);
      if (best.first >= shortest_match && best.first < lazy_limit) {
        const std::pair<std::size_t, std::size_t> next = longest_at(position_ + 1, best.first);
        // With a match of 4 here and one of 7 at the next position, this byte goes out as a
        // literal and the 7 is taken. There is no further look ahead from the new position.
        if (next.first > best.first) {
          literal(at(position_));
          ++position_;
          best = next;
          insert(position_);
        }
      }
      if (best.first >= shortest_match) {
        match(best.first, best.second);
        // The first position of the match is already in its chain; the others are added so that
        // later input can match into the middle of this one.
        for (std::size_t i = 1; i < best.first; ++i) insert(position_ + static_cast<std::int64_t>(i));
        position_ += static_cast<std::int64_t>(best.first);
      } else {
        literal(at(position_));
        ++position_;
      }
      // A put-off match adds two tokens in one turn, so a block can hold 16385.
      if (tokens_.size() >= tokens_per_block) emit_block(false);
    }
    drop_old_input();
  }

  void literal(std::uint8_t byte) { tokens_.push_back({byte, 0}); }
  void match(std::size_t length, std::size_t distance) {
    tokens_.push_back({static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)});
  }

  // Only the window before the next position is needed again.
  void drop_old_input() {
    const std::int64_t keep_from = std::max<std::int64_t>(base_, position_ - static_cast<std::int64_t>(window));
    // Erasing moves all the bytes that remain, so it waits until at least 131072 can go at once.
    // base_ advances by the same amount, which keeps the absolute positions in the chains valid.
    if (keep_from - base_ < static_cast<std::int64_t>(4 * window)) return;
    data_.erase(data_.begin(), data_.begin() + (keep_from - base_));
    base_ = keep_from;
  }

  // Goes through the tokens twice: first to count the symbols from which both codes are made, then
  // to write them with those codes. The next block starts at the next bit, not at a byte boundary;
  // only finish aligns.
  void emit_block(bool last) {
    std::vector<std::uint32_t> literal_frequency(286, 0);
    std::vector<std::uint32_t> distance_frequency(30, 0);
    for (const Token& t : tokens_) {
      if (t.distance == 0) {
        ++literal_frequency[t.length_or_literal];
      } else {
        ++literal_frequency[257 + length_symbol(t.length_or_literal)];
        ++distance_frequency[distance_symbol(t.distance)];
      }
    }
    // Symbol 256 ends the block and occurs once, so it must have a code.
    literal_frequency[256] = 1;
    const Code literals{code_lengths(literal_frequency, 15)};
    const Code distances{code_lengths(distance_frequency, 15)};
    bits_.put(last ? 1u : 0u, 1);
    bits_.put(2, 2);  // dynamic Huffman codes
    put_code_lengths(literals.lengths, distances.lengths);
    for (const Token& t : tokens_) {
      if (t.distance == 0) {
        literals.put(bits_, t.length_or_literal);
        continue;
      }
      const std::size_t l = length_symbol(t.length_or_literal);
      literals.put(bits_, 257 + l);
      bits_.put(t.length_or_literal - length_base[l], length_extra[l]);
      const std::size_t d = distance_symbol(t.distance);
      distances.put(bits_, d);
      bits_.put(t.distance - distance_base[d], distance_extra[d]);
    }
    literals.put(bits_, 256);
    tokens_.clear();
  }

  // Both codes' lengths, run-length coded with symbols 16 to 18, in a
  // code of their own.
  void put_code_lengths(const std::vector<std::uint8_t>& literal_lengths,
                        const std::vector<std::uint8_t>& distance_lengths) {
    // Trailing unused symbols are not sent, but the format requires at least 257 literal lengths
    // and one distance length. The counts go out less those minimums, at most 29 each, which fits
    // 5 bits.
    std::size_t literal_count = 286;
    while (literal_count > 257 && literal_lengths[literal_count - 1] == 0) --literal_count;
    std::size_t distance_count = 30;
    while (distance_count > 1 && distance_lengths[distance_count - 1] == 0) --distance_count;
    // Both lists are joined before the runs are sought, so a run may cross from one into the
    // other.
    std::vector<std::uint8_t> all(literal_lengths.begin(), literal_lengths.begin() + static_cast<long>(literal_count));
    all.insert(all.end(), distance_lengths.begin(), distance_lengths.begin() + static_cast<long>(distance_count));

    struct Run {
      std::uint8_t symbol;
      std::uint8_t extra;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < all.size();) {
      std::size_t same = 1;
      while (i + same < all.size() && all[i + same] == all[i]) ++same;
      const std::uint8_t length = all[i];
      std::size_t left = same;
      if (length == 0) {
        // A run of 140 zeros becomes symbol 18 for 138 of them, with 127 in its extra bits, and
        // two plain zeros.
        while (left >= 11) {
          const std::size_t n = std::min<std::size_t>(left, 138);
          runs.push_back({18, static_cast<std::uint8_t>(n - 11)});
          left -= n;
        }
        if (left >= 3) {
          runs.push_back({17, static_cast<std::uint8_t>(left - 3)});
          left = 0;
        }
      } else {
        // Symbol 16 repeats the length before it, so the first one must be sent as itself. Eight
        // lengths of 5 become 5, a repeat of six, and another 5.
        runs.push_back({length, 0});
        --left;
        while (left >= 3) {
          const std::size_t n = std::min<std::size_t>(left, 6);
          runs.push_back({16, static_cast<std::uint8_t>(n - 3)});
          left -= n;
        }
      }
      for (; left > 0; --left) runs.push_back({length, 0});
      i += same;
    }
    std::vector<std::uint32_t> frequency(19, 0);
    for (const Run& run : runs) ++frequency[run.symbol];
    // The limit is 7 because these lengths are sent in 3 bits each.
    const Code length_code{code_lengths(frequency, 7)};
    std::size_t length_code_count = 19;
    while (length_code_count > 4 && length_code.lengths[length_code_order[length_code_count - 1]] == 0)
      --length_code_count;
    bits_.put(static_cast<std::uint32_t>(literal_count - 257), 5);
    bits_.put(static_cast<std::uint32_t>(distance_count - 1), 5);
    bits_.put(static_cast<std::uint32_t>(length_code_count - 4), 4);
    for (std::size_t i = 0; i < length_code_count; ++i) bits_.put(length_code.lengths[length_code_order[i]], 3);
    for (const Run& run : runs) {
      length_code.put(bits_, run.symbol);
      if (run.symbol == 16) bits_.put(run.extra, 2);
      if (run.symbol == 17) bits_.put(run.extra, 3);
      if (run.symbol == 18) bits_.put(run.extra, 7);
    }
  }

  BitWriter bits_;
  std::vector<std::uint8_t> data_;
  std::int64_t base_ = 0;
  // The next input byte to be turned into a token; the bytes before it are kept only for matches
  // to refer to.
  std::int64_t position_ = 0;
  // The latest position for each hash, with -1 for none; prev_ leads from a position, taken modulo
  // the window, to the one before it in the chain.
  std::vector<std::int64_t> head_;
  std::vector<std::int64_t> prev_;
  std::vector<Token> tokens_;
};

// A zlib stream made as its input comes, handed on in pieces.
class ZlibStream {
 public:
  ZlibStream() : deflater_(pending_) {
    // Deflate with a 32 KiB window, the default level: 0x78 0x9C.
    pending_ = {0x78, 0x9C};
  }
  void add(const std::uint8_t* bytes, std::size_t size) {
    adler_.update(bytes, size);
    deflater_.add(bytes, size);
  }
  void finish() {
    // This ends on a byte boundary, so the checksum can follow as whole bytes, most significant
    // first.
    deflater_.finish();
    const std::uint32_t check = adler_.value();
    for (int shift = 24; shift >= 0; shift -= 8) pending_.push_back(static_cast<std::uint8_t>(check >> shift));
  }
  // What is ready, taken out.
  std::vector<std::uint8_t> take() { return std::exchange(pending_, {}); }

 private:
  // Must be declared before deflater_, whose BitWriter keeps a reference to it. take swaps out the
  // contents and leaves the vector in place, so the reference stays good; a copied or moved
  // ZlibStream would still write into the old object's buffer.
  std::vector<std::uint8_t> pending_;
  Deflater deflater_;
  Adler32 adler_;
};

// --- PNG chunks ------------------------------------------------------------

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

bool put_chunk(const ByteSink& sink, std::string_view type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> chunk;
  // The 12 bytes beyond the data are the length, the type and the CRC, four each.
  chunk.reserve(data.size() + 12);
  put_u32(chunk, static_cast<std::uint32_t>(data.size()));
  chunk.insert(chunk.end(), type.begin(), type.end());
  chunk.insert(chunk.end(), data.begin(), data.end());
  // The CRC covers the type and the data but not the length field, hence the 4 bytes skipped.
  put_u32(chunk, crc32().update(0, chunk.data() + 4, chunk.size() - 4));
  return sink(chunk.data(), chunk.size());
}

// One row of the image as the PNG holds it: filter type 0 (none), then two
// colour numbers to a byte, the left one in the high half, each repeated
// scale times.
void packed_row(const std::uint8_t* colours, int width, int scale, std::vector<std::uint8_t>& row) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(scale);
  // The zeros matter: the first byte is the filter type, and the pixels are ORed into the rest.
  // Colours 1, 2, 3 at scale 1 give 0x00, 0x12, 0x30, the unused low half staying 0.
  row.assign(1 + (pixels + 1) / 2, 0);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t c = colours[i / static_cast<std::size_t>(scale)] & 0x0Fu;
    row[1 + i / 2] = static_cast<std::uint8_t>(row[1 + i / 2] | (i % 2 == 0 ? c << 4 : c));
  }
}

// IDAT chunks of at most this many bytes, as they are ready.
constexpr std::size_t idat_size = 65536;

}  // namespace

Palette palette_of(const Surface& surface) {
  Palette palette{};
  for (std::size_t c = 0; c < palette.size(); ++c) palette[c] = surface.rgb(static_cast<std::uint8_t>(c));
  return palette;
}

// Width, height and scale must be positive and their products fit an int. On false the sink may
// already hold the beginning of a file.
bool encode_indexed_png(const IndexedImage& image, const Palette& palette, int scale, const ByteSink& sink) {
  static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!sink(signature, sizeof signature)) return false;
  std::vector<std::uint8_t> header;
  put_u32(header, static_cast<std::uint32_t>(image.width * scale));
  put_u32(header, static_cast<std::uint32_t>(image.height * scale));
  // Bit depth 4, colour type 3 (palette), deflate, filters, no interlace.
  header.insert(header.end(), {4, 3, 0, 0, 0});
  if (!put_chunk(sink, "IHDR", header)) return false;
  std::vector<std::uint8_t> colours;
  for (const std::uint32_t rgb : palette) {
    const Rgb c = channels(rgb);
    colours.insert(colours.end(), {c.red, c.green, c.blue});
  }
  if (!put_chunk(sink, "PLTE", colours)) return false;

  ZlibStream stream;
  std::vector<std::uint8_t> idat;
  // Cuts what is ready into full chunks and keeps the rest for the next call: of 70000 bytes,
  // 65536 go out and 4464 wait. With all set, the remainder goes out too.
  const auto put_ready = [&](bool all) {
    std::vector<std::uint8_t> ready = stream.take();
    idat.insert(idat.end(), ready.begin(), ready.end());
    while (idat.size() >= idat_size || (all && !idat.empty())) {
      const std::size_t n = std::min(idat.size(), idat_size);
      if (!put_chunk(sink, "IDAT", std::vector<std::uint8_t>(idat.begin(), idat.begin() + static_cast<long>(n))))
        return false;
      idat.erase(idat.begin(), idat.begin() + static_cast<long>(n));
    }
    return true;
  };
  std::vector<std::uint8_t> row;
  for (int y = 0; y < image.height; ++y) {
    packed_row(image.colours + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width), image.width,
               scale, row);
    // packed_row has already widened the pixels; adding the same row scale times enlarges the
    // image downwards.
    for (int copy = 0; copy < scale; ++copy) stream.add(row.data(), row.size());
    if (!put_ready(false)) return false;
  }
  stream.finish();
  if (!put_ready(true)) return false;
  return put_chunk(sink, "IEND", {});
}

std::vector<std::uint8_t> indexed_png_bytes(const Surface& surface) {
  std::vector<std::uint8_t> file;
  // The result can be ignored, since this sink does not return false.
  encode_indexed_png({surface.pixels().data(), Surface::width, Surface::height}, palette_of(surface), 1,
                     [&](const std::uint8_t* bytes, std::size_t size) {
                       file.insert(file.end(), bytes, bytes + size);
                       return true;
                     });
  return file;
}

std::vector<std::uint8_t> zlib_compressed(const std::uint8_t* bytes, std::size_t size) {
  ZlibStream stream;
  stream.add(bytes, size);
  stream.finish();
  return stream.take();
}

}  // namespace gyro
