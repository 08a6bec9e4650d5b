#!/usr/bin/env bash
# Compares the native build's sine and cosine (glibc) with the web page's
# (musl, as emscripten ships it) over every angle the arms can take; fails
# when a difference would move a pixel. Needs emscripten (tools/install-deps web).
set -euo pipefail
musl=/usr/share/emscripten/system/lib/libc/musl
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$musl/src/internal/libm.h" "$work/"
for f in sin cos __sin __cos __rem_pio2 __rem_pio2_large; do cp "$musl/src/math/$f.c" "$work/m$f.c"; done
# glibc's math.h declares __sin and friends itself, and sin and cos are
# glibc's here: musl's get names of their own.
sed -i -E 's/\b__(sin|cos|tan)(l?)\b/k_\1\2/g; s/^double (sin|cos)\(double x\)/double musl_\1(double x)/' \
  "$work"/libm.h "$work"/m*.c
for f in "$work"/m*.c; do
  gcc -O2 -ffp-contract=off -fno-builtin '-Dhidden=__attribute__((visibility("hidden")))' \
    -I"$work" -I"$musl/arch/generic" -c "$f" -o "${f%.c}.o"
done
g++ -std=c++20 -O2 -ffp-contract=off -pthread "$(dirname "$0")/compare.cpp" "$work"/m*.o -o "$work/compare"
"$work/compare"
