// The still picture saved byte for byte as the native programs save it:
// the same steps as src/models/files/indexed_png.cpp, which is the reference
// (its LZ77 matches, its Huffman codes and their ties, its chunks). The
// page's tests compare the bytes with gyroglyphicon-render's.
var GyroPng = (function () {
  'use strict';

  const WIDTH = 640;
  const HEIGHT = 480;

  const PNG = {
    lengthBase: [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163,
                 195, 227, 258],
    lengthExtra: [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0],
    distanceBase: [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049,
                   3073, 4097, 6145, 8193, 12289, 16385, 24577],
    distanceExtra: [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13],
    order: [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15],
  };

  function crc32(bytes) {
    let c = ~0;
    for (const b of bytes) {
      c ^= b;
      for (let k = 0; k < 8; ++k) c = (c >>> 1) ^ (0xEDB88320 & -(c & 1));
    }
    return ~c >>> 0;
  }

  // Code lengths no longer than limit, ties broken by node number; then the
  // canonical codes (RFC 1951, 3.2.2).
  function huffman(given, limit) {
    const f = given.slice();
    const n = f.length;
    for (let s = 0, used = f.filter((x) => x > 0).length; s < n && used < 2; ++s) if (!f[s]) f[s] = ++used && 1;
    const lengths = new Array(n).fill(0);
    for (let longest = limit + 1; longest > limit;) {
      let nodes = [];
      for (let s = 0; s < n; ++s) if (f[s]) nodes.push([f[s], s]);
      const parent = [];
      for (let next = n; nodes.length > 1; ++next) {
        nodes.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
        const [first, second] = nodes.splice(0, 2);
        parent[first[1]] = parent[second[1]] = next;
        nodes.push([first[0] + second[0], next]);
      }
      longest = 0;
      for (let s = 0; s < n; ++s) {
        if (!f[s]) continue;
        let depth = 0;
        for (let at = s; at !== nodes[0][1]; at = parent[at]) ++depth;
        lengths[s] = depth;
        longest = Math.max(longest, depth);
      }
      for (let s = 0; s < n; ++s) f[s] = Math.floor((f[s] + 1) / 2);
    }
    const count = new Array(16).fill(0);
    for (const l of lengths) if (l) ++count[l];
    const next = [0];
    for (let bits = 1, code = 0; bits < 16; ++bits) next[bits] = code = (code + (count[bits - 1] || 0)) << 1;
    return {lengths: lengths, codes: lengths.map((l) => (l ? next[l]++ : 0))};
  }

  function deflate(data) {
    const end = data.length;
    const head = new Int32Array(1 << 15).fill(-1);
    const prev = new Int32Array(32768).fill(-1);
    const out = [];
    let buffer = 0;
    let filled = 0;
    const put = (bits, count) => {
      for (buffer |= bits << filled, filled += count; filled >= 8; filled -= 8, buffer >>>= 8) out.push(buffer & 255);
    };
    // A Huffman code goes out from its first bit.
    const putCode = (code, s) => {
      let reversed = 0;
      for (let i = 0; i < code.lengths[s]; ++i) reversed = (reversed << 1) | ((code.codes[s] >> i) & 1);
      put(reversed, code.lengths[s]);
    };
    const symbol = (base, v) => base.findIndex((b, i) => i + 1 === base.length || base[i + 1] > v);
    const hash = (p) => Math.imul((data[p] << 16) | (data[p + 1] << 8) | data[p + 2], 2654435761 | 0) >>> 17;
    const insert = (p) => {
      if (p + 3 > end) return;
      prev[p % 32768] = head[hash(p)];
      head[hash(p)] = p;
    };
    // [length, distance] of the longest match, [0, 0] for none.
    const longestAt = (p, had) => {
      let best = [0, 0];
      if (p + 3 > end) return best;
      const most = Math.min(258, end - p);
      let candidate = head[hash(p)];
      for (let chain = had >= 8 ? 32 : 128; chain > 0 && candidate >= 0 && p - candidate <= 32768; --chain) {
        let length = 0;
        while (length < most && data[candidate + length] === data[p + length]) ++length;
        if (length > best[0]) {
          best = [length, p - candidate];
          if (length >= Math.min(most, 128)) break;
        }
        const earlier = prev[candidate % 32768];
        if (earlier >= candidate) break;
        candidate = earlier;
      }
      return best[0] >= 3 ? best : [0, 0];
    };
    const block = (tokens, last) => {
      const literalFrequency = new Array(286).fill(0);
      const distanceFrequency = new Array(30).fill(0);
      for (const t of tokens) {
        if (t.length === 1) ++literalFrequency[t[0]];
        else ++literalFrequency[257 + symbol(PNG.lengthBase, t[0])], ++distanceFrequency[symbol(PNG.distanceBase, t[1])];
      }
      literalFrequency[256] = 1;
      const literals = huffman(literalFrequency, 15);
      const distances = huffman(distanceFrequency, 15);
      put(last ? 1 : 0, 1);
      put(2, 2);
      // Both codes' lengths, run-length coded with 16 to 18, in a code of their own.
      let nl = 286;
      while (nl > 257 && !literals.lengths[nl - 1]) --nl;
      let nd = 30;
      while (nd > 1 && !distances.lengths[nd - 1]) --nd;
      const all = literals.lengths.slice(0, nl).concat(distances.lengths.slice(0, nd));
      const runs = [];
      for (let i = 0, same; i < all.length; i += same) {
        for (same = 1; i + same < all.length && all[i + same] === all[i];) ++same;
        let left = same;
        if (!all[i]) {
          for (; left >= 11; left -= Math.min(left, 138)) runs.push([18, Math.min(left, 138) - 11]);
          if (left >= 3) runs.push([17, left - 3]), left = 0;
        } else {
          runs.push([all[i], 0]);
          for (--left; left >= 3; left -= Math.min(left, 6)) runs.push([16, Math.min(left, 6) - 3]);
        }
        for (; left > 0; --left) runs.push([all[i], 0]);
      }
      const frequency = new Array(19).fill(0);
      for (const run of runs) ++frequency[run[0]];
      const lengthCode = huffman(frequency, 7);
      let nc = 19;
      while (nc > 4 && !lengthCode.lengths[PNG.order[nc - 1]]) --nc;
      put(nl - 257, 5);
      put(nd - 1, 5);
      put(nc - 4, 4);
      for (let i = 0; i < nc; ++i) put(lengthCode.lengths[PNG.order[i]], 3);
      for (const run of runs) {
        putCode(lengthCode, run[0]);
        if (run[0] >= 16) put(run[1], [2, 3, 7][run[0] - 16]);
      }
      for (const t of tokens) {
        if (t.length === 1) {
          putCode(literals, t[0]);
          continue;
        }
        const l = symbol(PNG.lengthBase, t[0]);
        const d = symbol(PNG.distanceBase, t[1]);
        putCode(literals, 257 + l);
        put(t[0] - PNG.lengthBase[l], PNG.lengthExtra[l]);
        putCode(distances, d);
        put(t[1] - PNG.distanceBase[d], PNG.distanceExtra[d]);
      }
      putCode(literals, 256);
    };
    // Tokens: a literal as [byte], a match as [length, distance]; a match
    // put off by one position when the next has a longer one.
    let tokens = [];
    for (let position = 0; position < end;) {
      let best = longestAt(position, 0);
      insert(position);
      if (best[0] >= 3 && best[0] < 16) {
        const next = longestAt(position + 1, best[0]);
        if (next[0] > best[0]) {
          tokens.push([data[position++]]);
          best = next;
          insert(position);
        }
      }
      if (best[0] >= 3) {
        tokens.push(best);
        for (let i = 1; i < best[0]; ++i) insert(position + i);
        position += best[0];
      } else {
        tokens.push([data[position++]]);
      }
      if (tokens.length >= 16384) block(tokens, false), tokens = [];
    }
    block(tokens, true);
    put(0, (8 - filled) % 8);
    return out;
  }

  function bigEndian(n) { return [n >>> 24, (n >>> 16) & 255, (n >>> 8) & 255, n & 255]; }

  function chunk(type, data) {
    const body = [...type].map((c) => c.charCodeAt(0)).concat(Array.from(data));
    return bigEndian(data.length).concat(body, bigEndian(crc32(body)));
  }

  // The colour numbers (WIDTH x HEIGHT) and the sixteen 0xRRGGBB colours.
  function indexedPng(colours, palette) {
    const rowBytes = 1 + WIDTH / 2;
    const raw = new Uint8Array(rowBytes * HEIGHT);
    for (let i = 0; i < WIDTH * HEIGHT; ++i) {
      raw[Math.floor(i / WIDTH) * rowBytes + 1 + ((i % WIDTH) >> 1)] |= (colours[i] & 15) << (i % 2 ? 0 : 4);
    }
    let a = 1;
    let b = 0;
    for (const byte of raw) a = (a + byte) % 65521, b = (b + a) % 65521;
    const stream = [0x78, 0x9C].concat(deflate(raw), bigEndian(((b << 16) | a) >>> 0));
    const colourBytes = [];
    for (let c = 0; c < 16; ++c) colourBytes.push((palette[c] >> 16) & 255, (palette[c] >> 8) & 255, palette[c] & 255);
    let file = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A].concat(
        chunk('IHDR', bigEndian(WIDTH).concat(bigEndian(HEIGHT), [4, 3, 0, 0, 0])), chunk('PLTE', colourBytes));
    for (let i = 0; i < stream.length; i += 65536) file = file.concat(chunk('IDAT', stream.slice(i, i + 65536)));
    return Uint8Array.from(file.concat(chunk('IEND', [])));
  }

  return {indexedPng: indexedPng};
})();
