#!/usr/bin/env bash
# A short session of real zelto commands against the fake Velquor server.
# usage: scripts/demo.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: scripts/demo.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
zelto=$build/zelto
server_bin=$build/tests/fake_velquor_server
seed=$root/tests/fake_velquor/demo_seed.json
for f in "$zelto" "$server_bin"; do
  [ -x "$f" ] || { echo "demo: $f is missing; build the targets zelto and fake_velquor_server first" >&2; exit 1; }
done

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$server_bin" --seed "$seed" --token demo-token >"$work/port" 2>"$work/server.err" &
server_pid=$!
for _ in $(seq 100); do
  [ -s "$work/port" ] && break
  sleep 0.05
done
port=$(head -n1 "$work/port")
[ -n "$port" ] || { echo "demo: the fake server did not start" >&2; cat "$work/server.err" >&2; exit 1; }

# A clean environment: no user configuration, the fake server, a demo token.
export HOME=$work ZELTO_CONFIG=/dev/null ZELTO_API_URL="http://127.0.0.1:$port/v1" ACCESS_TOKEN=demo-token
export AD_ACCOUNT_ID=act_1000
unset BUSINESS_ID XDG_CONFIG_HOME

ran=0 failed=0
step() {
  echo
  printf '$ zelto'; printf ' %q' "$@"; echo
  "$zelto" "$@"
  local status=$?
  ran=$((ran + 1))
  if [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
    echo "(exit status $status)"
  fi
}

echo "Fake Velquor server on port $port (ad account act_1000)"
step auth status
step ads campaign list
step ads campaign get 120001
step --output json ads campaign get 120003 --fields name,objective,daily_budget
step ads pellock list
step ads pellock list 120001
step ads campaign create --name "Demo Summer" --objective OUTCOME_TRAFFIC --daily-budget 3000
step ads campaign list --limit 2
step ads ad list 230001
step ads drumsay list
step ads page list
step --output plain ads dataset list

echo
echo "$ran commands ran, $failed ended with a non-zero status."
