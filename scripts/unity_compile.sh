#!/usr/bin/env bash
# Compiler launcher of the test programs: runs the compile line it is given.
#
# Test sources are compiled several to an object (a unity build: the test
# framework and game headers are read once per batch, not once per file). Two
# files that each define a helper of the same name at file scope cannot share
# one object; those are listed in QM_TESTS_BUILT_ALONE in CMakeLists.txt. So
# that a new test file never breaks the build before it is listed, a batch that
# fails is compiled again file by file and the objects are joined into the one
# the build expects; a note names the batch. An error in a single file still
# fails, with that file's own messages.
set -uo pipefail

out='' depfile='' source=''
args=("$@")
for ((i = 0; i < ${#args[@]} - 1; i++)); do
  case ${args[i]} in
    -o) out=${args[i + 1]} ;;
    -MF) depfile=${args[i + 1]} ;;
    -c) source=${args[i + 1]} ;;
  esac
done
[[ $source == */Unity/unity_*.cxx && -n $out ]] || exec "$@"

errors=$(mktemp)
parts_dir=$(mktemp -d)
trap 'rm -rf "$errors" "$parts_dir"' EXIT
if "$@" 2>"$errors"; then
  cat "$errors" >&2
  exit 0
fi

# Warnings made errors (QM_WERROR) and nothing else: the test code's own
# fault, not a clash between files, so it fails as it is.
if grep -q -- '\[-Werror' "$errors" && ! grep 'error:' "$errors" | grep -qv -- '\[-Werror'; then
  cat "$errors" >&2
  exit 1
fi
mapfile -t files < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$source")
[ ${#files[@]} -gt 0 ] || { cat "$errors" >&2; exit 1; }
{
  echo "note: the test files of $source do not compile as one object;"
  echo "note: compiling them one by one. Add the file that clashes to QM_TESTS_BUILT_ALONE"
  echo "note: in CMakeLists.txt. The first errors of the joint compile:"
  grep -m 8 'error' "$errors" | sed 's/^/note: | /'
} >&2

objects=() deps=()
for ((n = 0; n < ${#files[@]}; n++)); do
  part=("$@")
  for ((i = 0; i < ${#part[@]} - 1; i++)); do
    case ${part[i]} in
      -o) part[i + 1]=$parts_dir/$n.o ;;
      -MF) part[i + 1]=$parts_dir/$n.d ;;
      -c) part[i + 1]=${files[n]} ;;
    esac
  done
  "${part[@]}" || exit 1
  objects+=("$parts_dir/$n.o")
  deps+=("$parts_dir/$n.d")
done
ld -r -o "$out" "${objects[@]}" || exit 1
if [ -n "$depfile" ]; then
  # One rule for the joined object: every part's prerequisites, the unity
  # source included, so an edit of any of them rebuilds it.
  {
    printf '%s: %s' "$out" "$source"
    sed -s -e 's/\\$//' -e '1s/^[^:]*://' "${deps[@]}" | tr '\n' ' '
    echo
  } >"$depfile"
fi
