#!/usr/bin/env bash
# Builds an earlier commit's benchmarks beside this tree's and runs the main
# paths' benchmarks on both, alternately in one run (old then new in odd
# rounds, new then old in even ones: a run right after the other build's
# pays for what that one left), printing each pair's ratio. On a shared
# machine an absolute time hides a third of itself; builds run side by side
# under the same load do not.
#
#   bash scripts/bench_compare.sh [OPTIONS] COMMIT
#     --rounds N        rounds of both (3)
#     --model FILE.stl  the drop-cutter's model (binary STL; the wavy surface of
#                       the job benchmark when not given)
#     --drop STEP,DIA   the drop-cutter's grid step and ball diameter (0.1,3 with
#                       --model; 0.25,3 on the wavy surface)
#     --drawing CASE    bench_drawing_part's case (cad)
#     --only LIST       some of job,drop,part,stl, comma-separated (all)
#     --build-only      prepares and builds both, runs nothing
#
#   job   bench_job: roughing and parallel finishing of make_wavy_job's
#         million-triangle surface (calculation seconds; moves and peak memory
#         shown beside them)
#   drop  bench_dropcutter on the model, every hardware thread
#   part  bench_drawing_part CASE: read, outlines and part seconds
#   stl   bench_stl_read: a million-facet binary STL read and welded
#
# The old build lives in a git worktree of COMMIT with a build folder of its own
# (BRENVIK_BENCH_CACHE, .cache/bench-compare/ by default), kept for the next run;
# this tree is built in BRENVIK_BUILD_DIR (build-bench/ by default), both with
# -DBRENVIK_BENCH=ON and the shared ccache, BRENVIK_JOBS jobs at a time. The
# old commit gets third_party from this tree's: Clipper as is, nanosvg's
# pristine header with the old commit's own patches applied, as its setup did.
# A benchmark the old commit does not have is named and skipped.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds=3
model=""
drop=""
drawing=cad
only="job,drop,part,stl"
commit=""
build_only=0

die() { echo "bench_compare: $*" >&2; exit 1; }
usage() { sed -n '9,17p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2; }

while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="${2:?}"; shift 2 ;;
    --model) model="$(realpath "${2:?}")"; shift 2 ;;
    --drop) drop="${2:?}"; shift 2 ;;
    --drawing) drawing="${2:?}"; shift 2 ;;
    --only) only="${2:?}"; shift 2 ;;
    --build-only) build_only=1; shift ;;
    -h|--help) usage ;;
    -*) echo "bench_compare: unknown option $1" >&2; usage ;;
    *) [ -z "$commit" ] || usage; commit="$1"; shift ;;
  esac
done
[ -n "$commit" ] || usage
[[ "$rounds" =~ ^[1-9][0-9]?$ ]] || die "--rounds takes a whole number from 1 to 99"
[[ "$drawing" =~ ^[A-Za-z0-9]+$ ]] || die "--drawing takes a case name of bench_drawing_part"
[ -z "$model" ] || [ -f "$model" ] || die "no model $model"
if [ -n "$drop" ]; then
  [[ "$drop" =~ ^[0-9.]+,[0-9.]+$ ]] || die "--drop takes STEP,DIAMETER"
elif [ -n "$model" ]; then
  drop="0.1,3"
else
  drop="0.25,3"
fi
wants() { [[ ",$only," == *",$1,"* ]]; }

sha="$(git -C "$root" rev-parse --verify --quiet "$commit^{commit}")" || die "no commit $commit"
short="${sha:0:8}"
cache="${BRENVIK_BENCH_CACHE:-$root/.cache/bench-compare}"
old="$cache/$sha/src"
old_build="$cache/$sha/build"
new_build="${BRENVIK_BUILD_DIR:-$root/build-bench}"
jobs="${BRENVIK_JOBS:-$(nproc)}"
mkdir -p "$cache/$sha"

# One run at a time prepares a commit's folder.
exec 9>"$cache/$sha/lock"
flock 9

# --- the old commit's tree -----------------------------------------------
if [ ! -e "$old/.git" ] || [ "$(git -C "$old" rev-parse HEAD 2>/dev/null)" != "$sha" ]; then
  rm -rf "$old"
  git -C "$root" worktree prune
  git -C "$root" worktree add --detach --quiet "$old" "$sha"
fi

# Every package the old setup installs must be here: a build that silently
# lacks one is no build of that commit.
old_packages="$(sed -n '/^packages=(/,/^)/p' "$old/scripts/setup.sh" | sed '1s/^packages=(//; $s/)$//')"
missing=()
for p in $old_packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] || die "$short's setup installs packages missing here: ${missing[*]}"

# third_party: what the old setup would have made from the same Debian sources.
tp_new="$root/third_party"
[ -f "$tp_new/clipper/clipper.cpp" ] && [ -f "$tp_new/pristine/nanosvg/nanosvg.h" ] ||
  die "this tree has no third_party: run scripts/setup.sh first"
prepare_third_party() {
  local tp="$old/third_party" patches="$old/scripts/patches" p sums order
  for p in "$patches"/*.patch; do
    [ -e "$p" ] || continue
    case "$(basename "$p")" in
      nanosvg-*) ;;
      *) die "$short's setup patches more than nanosvg ($(basename "$p")): its third_party is not made here" ;;
    esac
  done
  # Later setups moved the source packages into setup_sources.sh.
  cat "$old/scripts/setup.sh" "$old/scripts/setup_sources.sh" 2>/dev/null | grep -q 'libpolyclipping' || die "$short's setup takes Clipper from elsewhere"
  rm -rf "$tp"
  mkdir -p "$tp/nanosvg" "$tp/pristine"
  ln -s "$tp_new/clipper" "$tp/clipper"
  ln -s "$tp_new/pristine/nanosvg" "$tp/pristine/nanosvg"
  sums="$patches/nanosvg.sha256"
  if [ -f "$sums" ] && [ "$(sha256sum < "$tp_new/pristine/nanosvg/nanosvg.h" | cut -d' ' -f1)" != \
                          "$(awk '$1 == "pristine" { print $2 }' "$sums")" ]; then
    die "$short's setup wants another pristine nanosvg.h than this tree's"
  fi
  cp "$tp_new/pristine/nanosvg/nanosvg.h" "$tp_new/pristine/nanosvg/nanosvgrast.h" "$tp/nanosvg/"
  # The order the old setup applied them in: its list when it has one, else by name.
  order="$(sed -n '/^NANOSVG_PATCHES=(/,/)/p' "$old/scripts/setup.sh" | grep -o 'nanosvg-[A-Za-z0-9_-]*\.patch' || true)"
  [ -n "$order" ] || order="$(cd "$patches" 2>/dev/null && LC_ALL=C ls nanosvg-*.patch 2>/dev/null || true)"
  for p in $order; do
    patch -s -f -N --fuzz=0 --no-backup-if-mismatch -r - -p1 -d "$tp/nanosvg" < "$patches/$p" ||
      die "$short's $p does not apply to the pristine nanosvg.h"
  done
  if [ -f "$sums" ] && [ "$(sha256sum < "$tp/nanosvg/nanosvg.h" | cut -d' ' -f1)" != \
                          "$(awk '$1 == "patched" { print $2 }' "$sums")" ]; then
    die "$short's patched nanosvg.h is not the one it records"
  fi
  touch "$tp/.made-by-bench-compare"
}
[ -e "$old/third_party/.made-by-bench-compare" ] || prepare_third_party

# --- builds -----------------------------------------------------------------
programs=(bench_job make_wavy_job bench_dropcutter bench_drawing_part bench_stl_read)
build_tree() {  # SOURCE BUILD: configures, builds what it has of the programs
  local src="$1" dir="$2" have=() p targets
  CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=1 \
    cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVIK_BENCH=ON >/dev/null
  targets="$(ninja -C "$dir" -t targets all)"
  for p in "${programs[@]}"; do
    grep -q "^$p:" <<<"$targets" && have+=("$p")
  done
  echo "bench_compare: building ${have[*]} in $dir" >&2
  CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=1 cmake --build "$dir" -j "$jobs" --target "${have[@]}" >&2
}
program() {  # BUILD NAME: the program's path, or nothing
  find "$1/libs" -maxdepth 2 -type f -name "$2" -perm -u+x | head -1
}
build_tree "$old" "$old_build"
build_tree "$root" "$new_build"
[ "$build_only" = 0 ] || exit 0

# --- inputs -------------------------------------------------------------------
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if wants job || { wants drop && [ -z "$model" ]; }; then
  # The older build writes the job, so that both read the same file (a later
  # build opens what an earlier one saved).
  maker="$(program "$old_build" make_wavy_job)"
  [ -n "$maker" ] || maker="$(program "$new_build" make_wavy_job)"
  "$maker" "$work/wavy.bvf" "$work/wavy.stl" >/dev/null
fi
[ -n "$model" ] || model="$work/wavy.stl"

# --- runs ---------------------------------------------------------------------
field() { awk -v k="$1" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'; }

# Prints "SECONDS NOTE" for one run, or nothing when the build lacks the program.
run_one() {  # BENCH SOURCE BUILD
  local bench="$1" src="$2" dir="$3" exe line
  case "$bench" in
    job)
      exe="$(program "$dir" bench_job)"; [ -n "$exe" ] || return 0
      line="$("$exe" "$work/wavy.bvf" "$src/apps/brenvik/Posts/LinuxCNC_mm.con" "$work/out.nc" "$work/wavy.stl" \
               2>"$work/err" | grep '^triangles ')" || { cat "$work/err" >&2; die "bench_job failed in $dir"; }
      echo "$(field calc_s <<<"$line") moves $(field moves <<<"$line") peak_mb $(field peak_mb <<<"$line")" ;;
    drop)
      exe="$(program "$dir" bench_dropcutter)"; [ -n "$exe" ] || return 0
      line="$("$exe" "$model" "${drop%,*}" "${drop#*,}" 0)" || die "bench_dropcutter failed in $dir"
      echo "$(field drop_s <<<"$line") points $(field points <<<"$line")" ;;
    part)
      exe="$(program "$dir" bench_drawing_part)"; [ -n "$exe" ] || return 0
      line="$("$exe" "$drawing" 2>/dev/null | grep '^shapes ')" || die "bench_drawing_part $drawing failed in $dir"
      echo "$(awk -v a="$(field read_s <<<"$line")" -v b="$(field join_s <<<"$line")" \
                  -v c="$(field part_s <<<"$line")" 'BEGIN { printf "%.3f", a + b + c }') faces $(field faces <<<"$line") peak_mb $(field peak_mb <<<"$line")" ;;
    stl)
      exe="$(program "$dir" bench_stl_read)"; [ -n "$exe" ] || return 0
      line="$("$exe" 1000000 | grep '^binary .*welded')" || die "bench_stl_read failed in $dir"
      echo "$(sed -n 's/.*read and welded \([0-9.]*\) s.*/\1/p' <<<"$line") peak_mb $(sed -n 's/.*peak \([0-9]*\) MB.*/\1/p' <<<"$line")" ;;
  esac
}

echo "old $short ($(git -C "$root" log -1 --format=%s "$sha" | cut -c1-60))"
echo "new $(git -C "$root" rev-parse --short=8 HEAD)$(git -C "$root" diff --quiet HEAD -- 2>/dev/null || echo ' with changes')"
declare -A old_sum new_sum ratios skipped
for bench in job drop part stl; do wants "$bench" && old_sum[$bench]=0 new_sum[$bench]=0 ratios[$bench]=""; done
for r in $(seq 1 "$rounds"); do
  for bench in job drop part stl; do
    wants "$bench" && [ -z "${skipped[$bench]:-}" ] || continue
    if [ $((r % 2)) = 1 ]; then
      a="$(run_one "$bench" "$old" "$old_build")"
      b="$(run_one "$bench" "$root" "$new_build")"
    else
      b="$(run_one "$bench" "$root" "$new_build")"
      a="$(run_one "$bench" "$old" "$old_build")"
    fi
    if [ -z "$a" ] || [ -z "$b" ]; then
      skipped[$bench]=1
      echo "$bench: $([ -z "$a" ] && echo "$short" || echo "this tree") has no such benchmark: skipped"
      continue
    fi
    ratio="$(awk -v a="${a%% *}" -v b="${b%% *}" 'BEGIN { printf "%.3f", (a > 0 ? b / a : 0) }')"
    ratios[$bench]+=" $ratio"
    old_sum[$bench]="$(awk -v s="${old_sum[$bench]}" -v a="${a%% *}" 'BEGIN { print s + a }')"
    new_sum[$bench]="$(awk -v s="${new_sum[$bench]}" -v b="${b%% *}" 'BEGIN { print s + b }')"
    printf '%-4s round %d  old %8.3f s  new %8.3f s  new/old %s   old: %s  new: %s\n' \
      "$bench" "$r" "${a%% *}" "${b%% *}" "$ratio" "${a#* }" "${b#* }"
  done
done
echo "over $rounds rounds (new/old of the summed times; each round's in brackets):"
for bench in job drop part stl; do
  wants "$bench" && [ -z "${skipped[$bench]:-}" ] || continue
  awk -v a="${old_sum[$bench]}" -v b="${new_sum[$bench]}" -v n="$bench" -v r="${ratios[$bench]}" \
    'BEGIN { printf "%-4s %.3f  [%s ]\n", n, (a > 0 ? b / a : 0), r }'
done
