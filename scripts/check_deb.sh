#!/usr/bin/env bash
# The Debian package, built and installed on this machine (as root; CI runs
# it on a clean one): `make deb` (lintian included), dpkg -i, the installed
# program converts every sample table and bash-completion loads its
# completion, then dpkg -r. Needs no terminal and reads nothing from
# standard input. BUILD=... as for make.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
program=/usr/bin/karvelo
fail() { echo "check_deb: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "installs a package: run as root"
# A karvelo not from the package (make install PREFIX=/usr) would be
# overwritten by dpkg -i and removed by dpkg -r: it is left alone instead.
if [ -e "$program" ] && ! dpkg -S "$program" >/dev/null 2>&1; then
  fail "$program is there already, not from a package: left alone"
fi

make deb BUILD="$build" </dev/null
debs=("$build"/deb/karvelo_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one package in $build/deb, found: ${debs[*]}"

work=$(mktemp -d)
trap 'rm -rf "$work"; dpkg -r karvelo >/dev/null 2>&1 || true' EXIT
dpkg -i "${debs[0]}" </dev/null

for f in "$program" /usr/share/man/man1/karvelo.1.gz /usr/share/bash-completion/completions/karvelo; do
  dpkg -L karvelo | grep -qx "$f" || fail "the package holds no $f"
done
"$program" --version </dev/null

# Every sample table, all its fields: exit 0 and, as the tables hold no line
# breaks in values, one line per field of the template and of each record,
# the 4 lines around the template and an empty line after every record.
for table in examples/*.dbf; do
  fields=$("$program" --list-fields "$table" </dev/null | awk '{print $1}' | paste -sd,)
  out=$work/$(basename "$table" .dbf).rec
  "$program" --fields="$fields" --output="$out" "$table" </dev/null
  n=$(tr ',' '\n' <<<"$fields" | wc -l)
  records=$("$program" --check "$table" </dev/null | sed -n 's/^Records: *[0-9]* in the header, \([0-9]*\) in the file.*/\1/p')
  lines=$(wc -l <"$out")
  [ "$lines" -eq $((n + 4 + records * (n + 1))) ] ||
    fail "$table: $lines lines for $n fields and $records records"
  head -c 10 "$out" | grep -qx '@TEMPLATE{' || fail "$table: no template block"
  echo "check_deb: $table: $records records, $n fields converted"
done

out=$(bash -c 'source /usr/share/bash-completion/bash_completion && __load_completion karvelo && complete -p karvelo' </dev/null)
[ "$out" = "complete -F _karvelo karvelo" ] || fail "bash-completion does not load the completion: $out"

dpkg -r karvelo </dev/null
[ ! -e "$program" ] || fail "$program is still there after dpkg -r"
echo "check_deb: ${debs[0]} builds, installs, converts the sample tables and is removed"
