#!/usr/bin/env bash
# Cost of a cold build: a clean clone of the committed tree built without ccache, as CI builds it.
#   bench/cold-build.sh [plain|sanitize|both] [jobs] [target...]
# Prints the CPU seconds (user+sys) of each configuration, the time of each kind of step and the
# slowest steps from ninja's log. Run it at low priority on a shared machine: nice -n 19 bench/cold-build.sh
# COLD_BUILD_REF builds another commit (default HEAD); COLD_BUILD_OPTIONS adds cmake options to both
# configurations, e.g. the former plain build: COLD_BUILD_OPTIONS="-DCMAKE_BUILD_TYPE=RelWithDebInfo
# -DCMAKE_UNITY_BUILD=OFF".
set -euo pipefail
which="${1:-both}"
jobs="${2:-2}"
shift $(( $# > 2 ? 2 : $# ))
repo="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d /tmp/cold-build.XXXXXX)"
trap 'rm -rf "$work"' EXIT
git clone -q "$repo" "$work/src"
git -C "$work/src" checkout -q "${COLD_BUILD_REF:-HEAD}"
read -r -a options <<<"${COLD_BUILD_OPTIONS:-}"
export CCACHE_DISABLE=1

# build <name> <C compiler> <C++ compiler> <cmake options...>: configures as the Makefile does and builds.
build() {
  local name="$1" cc="$2" cxx="$3"; shift 3
  local dir="$work/src/build-$name"
  (cd "$work/src" && CC="$cc" CXX="$cxx" cmake -S . -B "$dir" -G Ninja "$@" "${options[@]}" >/dev/null)
  /usr/bin/time -f "%U %S %e" -o "$work/$name.time" ninja -C "$dir" -j "$jobs" "${targets[@]}" >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log"; exit 1; }
  read -r user sys wall <"$work/$name.time"
  printf '%s: %.0f CPU s (user %.0f, sys %.0f), %.0f s wall with %s jobs\n' "$name" "$(echo "$user + $sys" | bc)" \
    "$user" "$sys" "$wall" "$jobs"
  # ninja's log: start and end in ms, then the output; summed by kind of step.
  awk 'NR > 1 { t = ($2 - $1) / 1000; k = "compile";
                if ($4 ~ /\.(gch|pch)$/) k = "precompiled header";
                else if ($4 ~ /autogen|timestamp|qrc_/) k = "moc/rcc";
                else if ($4 !~ /\.o$/) k = "link and other";
                s[k] += t; n[k]++ }
       END { for (k in s) printf "  %-20s %5d steps %8.0f s\n", k, n[k], s[k] }' "$dir/.ninja_log"
  echo "  slowest steps (s):"
  awk 'NR > 1 { printf "%8.1f %s\n", ($2 - $1) / 1000, $4 }' "$dir/.ninja_log" | sort -rn | head -12 |
    sed "s#$dir/##"
}

targets=("$@")
case "$which" in
  plain|both) build plain gcc g++ ;;&
  sanitize|both) build sanitize clang clang++ -DCMAKE_BUILD_TYPE=Debug -DTOVIK_SANITIZE=ON -DTOVIK_FUZZ=ON ;;
esac
