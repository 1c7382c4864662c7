# Builds a cross build's folder, sourced by the scripts that cross-build:
#   kr9_checked_build NAME BUILD
# fails, after the build log's last lines and one line naming NAME, when
# the build fails, and after the warnings and one line when the compiler
# warned about any of the project's own files (the framework's are quiet).
kr9_checked_build() {
  local name=$1 build=$2 log own_warnings
  log=$(mktemp)
  if ! cmake --build "$build" >"$log" 2>&1; then
    tail -n 40 "$log"
    rm -f "$log"
    echo "$name: the cross build failed"
    return 1
  fi
  own_warnings=$(grep -E '^('"$PWD"'/|(\.\./)*)(Source|tools|tests|benchmarks)/[^:]+:[0-9]+:[0-9]+: warning:' "$log" | sort -u || true)
  rm -f "$log"
  if [ -n "$own_warnings" ]; then
    echo "$own_warnings"
    echo "$name: the compiler warned about the project's own files"
    return 1
  fi
}
