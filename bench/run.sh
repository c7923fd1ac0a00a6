#!/usr/bin/env bash
# Benchmarks of zelto against the fake Velquor server, each beside curl doing
# the same work: start-up, one list request, a 50-page walk over one
# connection, a 200 MB upload; peak memory; what each linked library costs
# at start-up. Goals (measured, not asserted): one request and 50 pages within
# 1.3x of curl, the 200 MB upload within 1.1x, peak memory below 15 MB (list)
# and 30 MB (200 MB upload), one TCP connection per run; large option files
# and wide records in linear time; a list of 100,000 records within 6 times
# its answer's bytes, written in blocks.
# usage: bench/run.sh BUILD_DIR   (a Release build gives the meaningful numbers)
set -euo pipefail

build=$(cd "${1:?usage: bench/run.sh BUILD_DIR}" && pwd)
zelto=$build/zelto
server_bin=$build/tests/fake_velquor_server
probe=$build/tests/sdk_upload_probe
for tool in hyperfine curl python3 /usr/bin/time strace; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (apt-get install hyperfine curl time strace)" >&2; exit 1; }
done
for f in "$zelto" "$server_bin"; do
  [ -x "$f" ] || { echo "bench: $f is missing; build zelto and fake_velquor_server" >&2; exit 1; }
done

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A store with an account of 10 campaigns and one of 50 (one per page).
python3 - "$work/seed.json" <<'PY'
import json, sys
objects, edges = {"act_1": {"name": "Bench"}, "act_50": {"name": "Pages"}}, {"act_1/campaigns": [], "act_50/campaigns": []}
for i in range(1, 61):
    cid = str(120000 + i)
    objects[cid] = {"name": f"Campaign {i}", "objective": "OUTCOME_SALES", "status": "PAUSED",
                    "effective_status": "PAUSED", "daily_budget": "5000",
                    "bid_strategy": "LOWEST_COST_WITHOUT_CAP", "start_time": "2024-03-01T00:00:00+0100"}
    if i <= 10: edges["act_1/campaigns"].append(cid)
    if i <= 50: edges["act_50/campaigns"].append(cid)
json.dump({"objects": objects, "edges": edges}, open(sys.argv[1], "w"))
PY

token=bench-token
"$server_bin" --seed "$work/seed.json" --token "$token" --log >"$work/port" 2>"$work/requests.log" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(head -n1 "$work/port")
base="http://127.0.0.1:$port/v1"
export HOME=$work ZELTO_CONFIG=/dev/null ZELTO_API_URL=$base ACCESS_TOKEN=$token
unset AD_ACCOUNT_ID BUSINESS_ID XDG_CONFIG_HOME
# curl reads the header from a file so the token shows in no command line.
printf 'Authorization: Bearer %s\n' "$token" >"$work/auth.header"
fields="name,id,effective_status,objective,daily_budget,lifetime_budget,bid_strategy,start_time,stop_time"

# median SECONDS of one hyperfine command from its JSON export
median() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["median"])' "$@"; }
ratio() { python3 -c 'import sys; a,b=float(sys.argv[1]),float(sys.argv[2]); print(f"{a*1000:8.2f} ms  vs curl {b*1000:8.2f} ms  ratio {a/b:5.2f}")' "$@"; }
# peak resident memory in MB of one run
peak() { /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>&1 || true; python3 -c 'import sys; print(f"{int(open(sys.argv[1]).read().split()[-1])/1024:.1f} MB")' "$work/rss"; }
# distinct connections of the requests logged since the mark
connections_since() { tail -n +"$(( $1 + 1 ))" "$work/requests.log" | awk '{print $1}' | sort -u | wc -l; }

compare() {  # NAME RUNS ZELTO-COMMAND CURL-COMMAND
  local name=$1 runs=$2
  hyperfine -N --style none --warmup 3 --runs "$runs" --export-json "$work/h.json" \
    -n zelto "$3" -n curl "$4" >/dev/null
  printf '%-22s %s\n' "$name" "$(ratio "$(median "$work/h.json" 0)" "$(median "$work/h.json" 1)")"
}

echo "== start-up (median)"
hyperfine -N --style none --warmup 5 --runs 100 --export-json "$work/h.json" \
  -n "zelto --help" "$zelto --help" -n "zelto auth status" "$zelto auth status" \
  -n "curl --version" "curl --version" >/dev/null
help=$(median "$work/h.json" 0); auth=$(median "$work/h.json" 1); curlv=$(median "$work/h.json" 2)
printf '%-22s %s\n' "zelto --help" "$(ratio "$help" "$curlv")"
printf '%-22s %s\n' "zelto auth status" "$(ratio "$auth" "$curlv")"

echo "== requests"
list_url="$base/act_1/campaigns?fields=$fields&limit=10"
compare "one list request" 50 "$zelto ads --ad-account-id act_1 campaign list" \
  "curl -s -H @$work/auth.header $list_url"
urls="$base/act_50/campaigns?fields=$fields&limit=1"
for i in $(seq 1 49); do urls="$urls $base/act_50/campaigns?fields=$fields&limit=1&after=c$i"; done
compare "50-page walk" 20 "$zelto ads --ad-account-id act_50 campaign list --limit 1" \
  "curl -s -H @$work/auth.header $urls"
mark=$(wc -l <"$work/requests.log")
"$zelto" ads --ad-account-id act_50 campaign list --limit 1 >/dev/null
echo "50-page walk: $(( $(wc -l <"$work/requests.log") - mark )) requests over $(connections_since "$mark") TCP connection(s)"

echo "== upload of 200 MB"
# A 200 MB video through the real command (the file is streamed from disk),
# beside curl sending the same file in the same part.
truncate -s 200M "$work/big.mp4"
printf 'mp4' >"$work/small.mp4"
creative=("$zelto" ads --ad-account-id act_1 creative create --name Bench --page-id 1 --body Bench --video)
if "${creative[@]}" "$work/small.mp4" >/dev/null 2>&1; then
  upload=("${creative[@]}" "$work/big.mp4")
  upload_url="$base/act_1/ad_videos"
  upload_part="source=@$work/big.mp4"
  echo "(through zelto ads creative create --video; goal: within 1.1x of curl)"
elif [ -x "$probe" ]; then
  truncate -s 200M "$work/big.png"
  upload=("$probe" "$work/big.png" act_1)
  upload_url="$base/act_1/ad_images"
  upload_part="filename=@$work/big.png"
  echo "(through the SDK probe: the creative upload command does not run)"
else
  upload=()
  echo "(skipped: build sdk_upload_probe)"
fi
if [ ${#upload[@]} -gt 0 ]; then
  hyperfine -N --style none --warmup 1 --runs 5 --export-json "$work/h.json" \
    -n zelto "${upload[*]}" -n curl "curl -s -H @$work/auth.header -F $upload_part $upload_url" >/dev/null
  printf '%-22s %s\n' "200 MB upload" "$(ratio "$(median "$work/h.json" 0)" "$(median "$work/h.json" 1)")"
fi

echo "== peak memory (goals: list < 15 MB, upload < 30 MB)"
printf '%-22s zelto %s   curl %s\n' "one list request" \
  "$(peak "$zelto" ads --ad-account-id act_1 campaign list)" "$(peak curl -s -H "@$work/auth.header" "$list_url")"
printf '%-22s zelto %s\n' "50-page walk" "$(peak "$zelto" ads --ad-account-id act_50 campaign list --limit 1)"
if [ ${#upload[@]} -gt 0 ]; then
  printf '%-22s zelto %s   curl %s\n' "200 MB upload" "$(peak "${upload[@]}")" \
    "$(peak curl -s -H "@$work/auth.header" -F "$upload_part" "$upload_url")"
fi

# Peak memory of a large walk and of hostile answers: goal below 1 GB whatever
# the platform answers.
echo "== peak memory under large and hostile answers (bound: 1 GB for any answer)"
# A 50-page walk of 1,000 records a page.
python3 - "$work/walk.json" <<'PY'
import json, sys
objects, ids = {"act_big": {"name": "Big"}}, []
for i in range(1, 50001):
    cid = str(5000000 + i)
    objects[cid] = {"name": f"Campaign {i}", "objective": "OUTCOME_SALES", "status": "PAUSED",
                    "effective_status": "PAUSED", "daily_budget": "5000",
                    "bid_strategy": "LOWEST_COST_WITHOUT_CAP", "start_time": "2024-03-01T00:00:00+0100"}
    ids.append(cid)
json.dump({"objects": objects, "edges": {"act_big/campaigns": ids}}, open(sys.argv[1], "w"))
PY
# Hostile answers of about 100 MB each: STATUS FILE COMMAND-WORDS...
python3 - "$work" <<'PY'
import sys
work, n = sys.argv[1], 100 << 20
numbers = "[" + ",".join(["1"] * (n // 2)) + "]"
shapes = {
    "numbers.json": numbers,
    "error-numbers.json": '{"error": {"message": "Refused", "code": 1, "error_user_msg": ' + numbers + '}}',
    "beside-numbers.json": '{"junk": ' + numbers + ', "error": {"message": "Refused", "code": 1}}',
    "message.json": '{"error": {"message": "' + "m" * n + '", "code": 1}}',
    "data-numbers.json": '{"id": "1", "name": "Big", "x": ' + numbers + '}',
    "data-text.json": '{"id": "1", "name": "' + "n" * (n // 2) + '"}',
    "deep.json": "[" * 105000 + "]" * 105000,
}
for name, text in shapes.items():
    open(f"{work}/{name}", "w").write(text)
PY
hostile_peak() {  # LABEL STATUS FILE ZELTO-ARGS...
  local label=$1 status=$2 file=$3; shift 3
  "$server_bin" --token "$token" --answer "$status" "$work/$file" >"$work/hport" 2>/dev/null &
  local pid=$!
  for _ in $(seq 200); do [ -s "$work/hport" ] && break; sleep 0.05; done
  local url="http://127.0.0.1:$(head -n1 "$work/hport")/v1"
  printf '%-44s zelto %s\n' "$label" "$(ZELTO_API_URL=$url peak "$zelto" "$@")"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  : >"$work/hport"
}
"$server_bin" --seed "$work/walk.json" --token "$token" >"$work/wport" 2>/dev/null &
walk_pid=$!
for _ in $(seq 400); do [ -s "$work/wport" ] && break; sleep 0.05; done
walk_url="http://127.0.0.1:$(head -n1 "$work/wport")/v1"
bytes=$(for i in $(seq 0 49); do
  after=""; [ "$i" -gt 0 ] && after="&after=c$((i * 1000))"
  curl -s -H "@$work/auth.header" "$walk_url/act_big/campaigns?fields=$fields&limit=1000$after" | wc -c
done | awk '{s += $1} END {printf "%.1f", s / 1048576}')
printf '%-44s zelto %s   (%s MB of answers)\n' "50 pages of 1,000 records" \
  "$(ZELTO_API_URL=$walk_url peak "$zelto" ads --ad-account-id act_big campaign list --limit 1000)" "$bytes"
printf '%-44s zelto %s\n' "the same, -o json" \
  "$(ZELTO_API_URL=$walk_url peak "$zelto" -o json ads --ad-account-id act_big campaign list --limit 1000)"
kill "$walk_pid" 2>/dev/null; wait "$walk_pid" 2>/dev/null || true
get=(ads --ad-account-id act_1 campaign get 1)
hostile_peak "400: 100 MB array of small numbers" 400 numbers.json "${get[@]}"
hostile_peak "400: error_user_msg a 100 MB array" 400 error-numbers.json "${get[@]}"
hostile_peak "400: 100 MB array beside the error" 400 beside-numbers.json "${get[@]}"
hostile_peak "400: 100 MB message" 400 message.json "${get[@]}"
hostile_peak "200: 100 MB array of small numbers" 200 data-numbers.json "${get[@]}"
hostile_peak "200: 50 MB name, table" 200 data-text.json "${get[@]}"
hostile_peak "200: 50 MB name, -o json" 200 data-text.json -o json "${get[@]}"
hostile_peak "200: nested 105,000 deep" 200 deep.json "${get[@]}"

# Large inputs that once took quadratic time or gigabytes: a JSON option
# file of many keys or of many small values, and a record of many fields
# rendered with every field as a column. Goal: linear time, memory bounded.
echo "== large option files and wide records (time is the median of 3 runs)"
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
keys = '{"geo_locations":{"countries":["US"]}' + "".join(f',"k{i}":{i}' for i in range(200000)) + "}"
open(f"{work}/keys.json", "w").write(keys)
lists = "[[]" + ",[]" * (20 << 20) + "]"
open(f"{work}/lists.json", "w").write(lists)
wide = '{"id":"1"' + "".join(f',"f{i}":"v{i}"' for i in range(150000)) + "}"
open(f"{work}/wide.json", "w").write(wide)
PY
timed() {  # LABEL COMMAND...: median time and peak memory of the command
  local label=$1; shift
  hyperfine -N --style none --runs 3 -i --export-json "$work/h.json" "$(printf '%q ' "$@")" >/dev/null 2>&1
  python3 -c 'import json,sys; m=json.load(open(sys.argv[1]))["results"][0]["median"]; print(f"{sys.argv[2]:<50} {m*1000:9.1f} ms", end="")' "$work/h.json" "$label"
  printf '   peak %s\n' "$(peak "$@")"
}
pellock_create=("$zelto" ads --ad-account-id act_1 pellock create 120001 --name Bench
  --optimization-goal LINK_CLICKS --billing-event IMPRESSIONS --targeting)
timed "--targeting of 200,000 keys (3.3 MB)" "${pellock_create[@]}" "@$work/keys.json"
timed "--targeting of 21 M empty lists (60 MB, refused)" "${pellock_create[@]}" "@$work/lists.json"
"$server_bin" --token "$token" --answer 200 "$work/wide.json" >"$work/wport" 2>/dev/null &
wide_pid=$!
for _ in $(seq 200); do [ -s "$work/wport" ] && break; sleep 0.05; done
wide_url="http://127.0.0.1:$(head -n1 "$work/wport")/v1"
for format in table plain json; do
  ZELTO_API_URL=$wide_url timed "a record of 150,000 fields, -o $format" "$zelto" -o "$format" \
    ads --ad-account-id act_1 campaign create --name Wide --objective OUTCOME_SALES
done
kill "$wide_pid" 2>/dev/null; wait "$wide_pid" 2>/dev/null || true

# A list of 100,000 campaigns in one answer: each record is held once, moved
# from the parsed page to the printer, and the output goes out in blocks.
# Goal: peak at most 6 times the answer's bytes; a few hundred writes, not
# one per row.
echo "== a list of 100,000 campaigns in one answer (goal: peak <= 6x the answer)"
python3 - "$work/list.json" <<'PY'
import json, sys
data = [{"name": f"Campaign {i}", "id": str(5000000 + i), "effective_status": "PAUSED",
         "objective": "OUTCOME_SALES", "daily_budget": "5000",
         "bid_strategy": "LOWEST_COST_WITHOUT_CAP", "start_time": "2024-03-01T00:00:00+0100"}
        for i in range(1, 100001)]
json.dump({"data": data}, open(sys.argv[1], "w"), separators=(",", ":"))
PY
"$server_bin" --token "$token" --answer 200 "$work/list.json" >"$work/lport" 2>/dev/null &
list_pid=$!
for _ in $(seq 200); do [ -s "$work/lport" ] && break; sleep 0.05; done
list_url="http://127.0.0.1:$(head -n1 "$work/lport")/v1"
list_bytes=$(wc -c <"$work/list.json")
big_list=(ads --ad-account-id act_1 campaign list --limit 100000)
for format in json table plain; do
  /usr/bin/time -f '%M' -o "$work/rss" env ZELTO_API_URL="$list_url" "$zelto" -o "$format" "${big_list[@]}" >/dev/null 2>&1 || true
  writes=$(ZELTO_API_URL=$list_url strace -f -qq -e trace=write,writev -o "$work/strace" "$zelto" -o "$format" "${big_list[@]}" >/dev/null 2>&1; grep -c . "$work/strace")
  python3 -c 'import sys; kb=int(open(sys.argv[1]).read().split()[-1]); b=int(sys.argv[3]); print(f"-o {sys.argv[2]:<6} peak {kb/1024:6.1f} MB = {kb*1024/b:4.2f} x the answer ({b/1048576:.1f} MB), {sys.argv[4]} writes")' \
    "$work/rss" "$format" "$list_bytes" "$writes"
done
kill "$list_pid" 2>/dev/null; wait "$list_pid" 2>/dev/null || true

echo "== what the linked libraries cost at start-up"
echo "dynamic loader, zelto --help:"
LD_DEBUG=statistics "$zelto" --help 2>&1 >/dev/null | grep -E 'total startup time|relocation processing|objects loaded|number of relocations:' | sed 's/^ *[0-9]*: */  /'
printf 'int main() { return 0; }\n' >"$work/empty.c"
libs=(curl icuuc stdc++)
cmds=()
cc -O2 -o "$work/empty" "$work/empty.c"
cmds+=(-n "no library" "$work/empty")
for lib in "${libs[@]}"; do
  cc -O2 -o "$work/with-$lib" "$work/empty.c" -Wl,--no-as-needed "-l$lib"
  cmds+=(-n "$lib" "$work/with-$lib")
done
hyperfine -N --style none --warmup 5 --runs 200 --export-json "$work/h.json" "${cmds[@]}" >/dev/null
baseline=$(median "$work/h.json" 0)
i=1
for lib in "${libs[@]}"; do
  python3 -c 'import sys; print(f"  lib{sys.argv[1]:<10} +{(float(sys.argv[2])-float(sys.argv[3]))*1000:6.2f} ms over an empty program ({float(sys.argv[3])*1000:.2f} ms)")' \
    "$lib" "$(median "$work/h.json" $i)" "$baseline"
  i=$((i + 1))
done
