#!/usr/bin/env bash
# A real CLAP host's own scanner (Qtractor's, from Debian's qtractor package)
# loads the built .clap as that host would: it must find the pedal with its
# name, two audio channels in and out, no MIDI, four parameters, and the
# editor and state extensions. Exits 77 (skipped) where qtractor is not
# installed.
set -euo pipefail
clap=$1
scanner=$(ls /usr/lib/*/qtractor/qtractor_plugin_scan 2>/dev/null | head -n 1 || true)
if [ -z "$scanner" ]; then
    echo "qtractor is not installed (apt-get install qtractor): skipped"
    exit 77
fi
line=$(printf 'CLAP:%s\n' "$clap" | timeout 60 "$scanner" 2>&1 | grep '^CLAP|' || true)
echo "scanner: ${line:-nothing}"
IFS='|' read -r format name audio midi params flags path index id <<<"$line"
fail=0
check() { # what expected actual
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1 is '$3', expected '$2'"
        fail=1
    fi
}
check format CLAP "${format:-}"
check name "KR-9 Reverb" "${name:-}"
check "audio ins:outs" 2:2 "${audio:-}"
check "MIDI ins:outs" 0:0 "${midi:-}"
check "parameters:outputs" 4:0 "${params:-}"
check path "$clap" "${path:-}"
case ",${flags:-}," in
    *,GUI,*EXT,*) ;;
    *) echo "FAIL: flags '${flags:-}' lack GUI and EXT (state)"; fail=1 ;;
esac
exit $fail
