#!/usr/bin/env bash
# Integration tests of the desktop host against the real binaries on a
# virtual display.
#
#   desktop_integration.sh CASE PROBE PROGRAM ARTIFACT_DIR DIST_DIR
#
# CASE is one of: window, content_policy, bridge, bridge_guard,
# bridge_limits, bridge_other_case, page_restart, slow_worker, export_saved, export_cancelled,
# export_button, navigation, navigation_foreign, asset_document, downloads,
# storage, outreach, outreach_draft, outreach_needs_action, panel_import, panel_work,
# panel_import_cancel, no_display. The probe is the
# test build of the host; it reports one JSON line once the work queue shows.
# DIST_DIR is the document the program embeds.
set -euo pipefail

case_name=$1
probe=$2
program=$3
artifacts=$4
dist=$5
panel_tool=${6:-}  # tavrin-panel, for the cases that compare with its output
here="$(cd "$(dirname "$0")" && pwd)"
checks="$here/page_checks"

# A private runtime folder and a temporary data home, so that the web view's
# profile and the engine's sockets stay inside this test.
scratch=$(mktemp -d)
server=
xvfb_pid=
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -m 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A virtual display of this case's own, shared by its probe runs. Xvfb picks
# a free display number itself and writes it when ready, so cases can run side
# by side without taking each other's display. It is started here, in the
# script's own shell, so that the exit trap stops it.
display=
if [ "$case_name" != no_display ]; then
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$scratch/display" ] && break
    sleep 0.05
  done
  [ -s "$scratch/display" ] || fail "Xvfb did not start"
  display=":$(head -n 1 "$scratch/display")"
fi

# Runs the probe on the virtual display with the given arguments; prints its report.
probe_report() {
  local out="$scratch/report.json" status=0
  # The page groups numbers by the web view's locale: en-US gives "1,000".
  DISPLAY=$display LANG=en_US.UTF-8 timeout 90 "$probe" "$@" >"$out" 2>"$scratch/stderr" ||
    status=$?
  if ((status != 0)); then
    cat "$scratch/stderr" >&2
    fail "probe exited with status $status"
  fi
  [ -s "$out" ] || { cat "$scratch/stderr" >&2; fail "probe reported nothing"; }
  cat "$out"
}

# Checks that the report holds this exact JSON fragment.
expect() {
  local report=$1 fragment=$2
  [[ "$report" == *"$fragment"* ]] || fail "expected $fragment in $report"
}

# Starts another origin on the loopback interface: /report.csv is an
# attachment, every other address a page. Sets $foreign to its origin; each
# request it answers is a line of foreign_requests.
start_foreign_server() {
  python3 -u -c '
import http.server
class Foreign(http.server.BaseHTTPRequestHandler):
    def answer(self):
        print(self.command + " " + self.path, flush=True)
        attachment = self.path == "/report.csv"
        body = b"foreign,1\r\n" if attachment else b"<!doctype html><title>elsewhere</title><p>elsewhere</p>"
        self.send_response(200)
        self.send_header("Content-Type", "text/csv" if attachment else "text/html")
        if attachment:
            self.send_header("Content-Disposition", "attachment; filename=\"foreign.csv\"")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    do_GET = answer
    do_POST = answer
    def log_message(self, *args): pass
server = http.server.HTTPServer(("127.0.0.1", 0), Foreign)
print(server.server_address[1], flush=True)
server.serve_forever()' >"$scratch/server.log" 2>&1 &
  server=$!
  for _ in $(seq 50); do [ -s "$scratch/server.log" ] && break; sleep 0.1; done
  local port
  port=$(head -n 1 "$scratch/server.log")
  [[ "$port" =~ ^[0-9]+$ ]] || fail "the loopback server did not start: $(cat "$scratch/server.log")"
  foreign="http://127.0.0.1:$port"
}

foreign_requests() { tail -n +2 "$scratch/server.log"; }

case "$case_name" in
  window)
    mkdir -p "$artifacts"
    png="$artifacts/desktop.png"
    rm -f "$png"
    report=$(probe_report --script "$checks/workbench_shown.js" --screenshot "$png")
    echo "$report"
    expect "$report" '"title":"Tavrin Health"'
    expect "$report" '"width":1440'
    expect "$report" '"height":900'
    expect "$report" '"countLine":"1,000 patients · 3,602 rows shown"'
    expect "$report" '"queueRows":200'
    expect "$report" '"screenshot":true'
    expect "$report" '"webProcessSandboxed":true'
    # A blank 1440 × 900 capture compresses to a few kilobytes; the drawn
    # work queue with its text does not.
    size=$(stat -c %s "$png")
    ((size > 40000)) || fail "screenshot $png is only $size bytes"
    ;;
  content_policy)
    # The page's header as the loopback server sends it for the same document:
    # both read the base policy from one file and add the script hashes.
    command -v node >/dev/null || fail "node is needed to ask the loopback server for its policy"
    served=$(node --input-type=module -e "
      const { documentPolicy } = await import(process.argv[1]);
      process.stdout.write(documentPolicy(process.argv[2]));" "$here/../../workbench/web/serve.mjs" "$dist")
    report=$(probe_report --script "$checks/content_policy.js")
    echo "$report"
    expect "$report" '"scriptResult":{"failures":[],"policy":"'"$served"'"}'
    ;;
  bridge)
    report=$(probe_report --script "$checks/bridge_calls.js")
    echo "$report"
    expect "$report" '"setTitle":{"error":"Command plugin:window|set_title not allowed by ACL"}'
    expect "$report" '"shellExecute":{"error":"Command plugin:shell|execute not allowed by ACL"}'
    expect "$report" '"appName":{"value":"Tavrin Health"}'
    expect "$report" '"textIntact":true'
    # The title as it stands after the refused call.
    expect "$report" '"title":"Tavrin Health"'
    ;;
  bridge_guard)
    # Page script that hooks what a call passes through sees no key, and its
    # forged calls (from the page and from a frame it made) open nothing.
    report=$(probe_report --script "$checks/bridge_guard.js")
    echo "$report"
    expect "$report" '"realCall":{"value":"Tavrin Health"}'
    expect "$report" '"afterwards":{"value":"Tavrin Health"}'
    expect "$report" '"keySeen":false'
    expect "$report" '"frameScriptable":true'
    expect "$report" '"frameHasBridge":false'
    expect "$report" '"launches":[]'
    ;;
  bridge_limits)
    report=$(probe_report --script "$checks/bridge_limits.js")
    echo "$report"
    expect "$report" '"deep":{"error":"the call nests deeper than 64 levels"}'
    expect "$report" '"veryDeep":{"error":'
    for name in numberName nullName objectName; do
      expect "$report" '"'$name'":{"error":"the command name must be a text"}'
    done
    for name in surrogateName surrogateKey surrogateValue; do
      expect "$report" '"'$name'":{"error":"arguments must be well-formed Unicode text"}'
    done
    expect "$report" '"nulAddress":{"error":"Scoped command argument at position 0 holds a control character"}'
    expect "$report" '"realAddress":{"value":null}'
    expect "$report" '"afterwards":{"value":"Tavrin Health"}'
    # The refused address reached no handler; the good one did.
    expect "$report" '"launches":["https://example.org/real"]'
    ;;
  bridge_other_case)
    # The private origin with an upper-case host gets the bridge (the engine
    # matches without regard to case) and so its calls are answered too. F5
    # does nothing here; it gives the navigation the second before the after-script.
    report=$(probe_report --script "$checks/bridge_other_case.js" --keys F5 \
      --after-script "$checks/bridge_other_case_after.js")
    echo "$report"
    expect "$report" '"hasBridge":true'
    expect "$report" '"appName":{"value":"Tavrin Health"}'
    expect "$report" '"location":"tavrin://APP/index.html"'
    ;;
  export_saved)
    mkdir "$scratch/out"
    chosen="$scratch/out/chosen.csv"
    report=$(probe_report --script "$checks/export_save.js" --save-answer "$chosen")
    echo "$report"
    expect "$report" '"exported":{"value":{"path":"'"$chosen"'","saved":true}}'
    expect "$report" '"badName":{"error":"suggestedName must be a plain file name without '"'/'"' or control characters"}'
    expect "$report" '"loneSurrogate":{"error":"arguments must be well-formed Unicode text"}'
    # The valid call alone reached the dialog, which offered its name.
    expect "$report" '"saveDialogs":["x.csv"]'
    cmp "$chosen" <(printf 'a,b\r\n1,2\r\n') || fail "$chosen does not hold the exported bytes"
    [ "$(ls -A "$scratch/out")" = chosen.csv ] || fail "more than the chosen file in $scratch/out: $(ls -A "$scratch/out")"
    ;;
  export_button)
    # The page's own button: every actionable row of seed 0, as the
    # command-line tool writes them.
    mkdir "$scratch/out"
    chosen="$scratch/out/queue.csv"
    report=$(probe_report --script "$checks/export_button.js" --save-answer "$chosen")
    echo "$report"
    expect "$report" '"said":"Exported 3,602 rows to '"$chosen"'."'
    expect "$report" '"saveDialogs":["tavrin-queue-seed-0-'
    cmp "$chosen" <("$panel_tool" queue --seed 0 --format csv) || fail "$chosen differs from tavrin-panel's CSV"
    ;;
  export_cancelled)
    mkdir "$scratch/out"
    report=$(probe_report --script "$checks/export_save.js" --save-answer cancel)
    echo "$report"
    expect "$report" '"exported":{"value":{"saved":false}}'
    expect "$report" '"saveDialogs":["x.csv"]'
    [ -z "$(ls -A "$scratch/out")" ] || fail "cancelling wrote $(ls -A "$scratch/out")"
    ;;
  navigation)
    # The reload and history keys reach the page and change nothing; the
    # context menu keeps editing entries and drops navigating ones.
    report=$(probe_report --script "$checks/navigation_keys.js" --keys 'F5,<Control>r,<Control><Shift>r,<Alt>Left,<Alt>Right' \
      --after-script "$checks/navigation_after.js")
    echo "$report"
    expect "$report" '"scriptResult":"#probe-two"'
    expect "$report" '"afterScriptResult":{"hash":"#probe-two","keys":["F5","r","R","ArrowLeft","ArrowRight"],"mark":"still here","pops":0}'
    expect "$report" '"contextMenu":[4,0,7,8,0,14,15,0,16,17,18,19,20,0,21,22,23,24,25,0,26,27,28,29,30,0,34,35,0,36,37,38,39,40,0,41,44,45]'
    ;;
  navigation_foreign)
    # Script, a form post, a refresh and a script's link click towards other
    # origins leave the window on the workbench, and the host runs on.
    start_foreign_server
    sed "s|FOREIGN_ORIGIN|$foreign|" "$checks/navigation_foreign.js" >"$scratch/navigation_foreign.js"
    report=$(probe_report --script "$scratch/navigation_foreign.js" --after-script "$checks/navigation_foreign_after.js")
    echo "$report"
    expect "$report" '"scriptResult":"tried"'
    expect "$report" '"title":"Tavrin Health"'
    expect "$report" '"afterScriptResult":{"mark":"still here","origin":"tavrin://app","queue":true}'
    [ -z "$(foreign_requests)" ] || fail "the other origin was asked for: $(foreign_requests)"
    ;;
  asset_document)
    # The script file as a same-origin frame's document evaluates no string and
    # takes no injected script; the page still runs on its script, style sheet
    # and engine module.
    report=$(probe_report --script "$checks/asset_document.js")
    echo "$report"
    expect "$report" '"scriptResult":{"engine":true,"evaluated":"refused","frame":true,"injected":"no document","queue":true,"styled":true}'
    ;;
  downloads)
    # The downloads folder and the home folder are the test's own.
    export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
    mkdir -p "$HOME/Downloads" "$XDG_CONFIG_HOME" "$scratch/out"
    echo 'XDG_DOWNLOAD_DIR="$HOME/Downloads"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
    start_foreign_server
    sed "s|FOREIGN_ORIGIN|$foreign|" "$checks/downloads.js" >"$scratch/downloads.js"
    chosen="$scratch/out/chosen.csv"
    report=$(probe_report --script "$scratch/downloads.js" --save-answer "$chosen" --keys Return \
      --after-script "$checks/navigation_foreign_after.js")
    echo "$report"
    expect "$report" '"scriptResult":true'
    # The page's download alone reached the dialog, with its name.
    expect "$report" '"saveDialogs":["queue.csv"]'
    expect "$report" '"afterScriptResult":{"mark":"still here","origin":"tavrin://app","queue":true}'
    cmp "$chosen" <(printf 'seed,rows\r\n0,3602\r\n') || fail "$chosen does not hold the downloaded bytes"
    [ "$(ls -A "$scratch/out")" = chosen.csv ] || fail "more than the chosen file in $scratch/out: $(ls -A "$scratch/out")"
    # The user's key reached the other origin, whose attachment was refused
    # (its request may land a moment after the probe ends on a busy machine).
    for _ in $(seq 50); do [ -n "$(foreign_requests)" ] && break; sleep 0.1; done
    [ "$(foreign_requests)" = "GET /report.csv" ] || fail "the other origin was asked for: $(foreign_requests)"
    written=$(find "$HOME" "$scratch/out" -type f ! -path "$scratch/out/chosen.csv" ! -path "$XDG_CONFIG_HOME/*")
    [ -z "$written" ] || fail "downloads written without asking: $written"
    ;;
  storage)
    # Two runs on one profile: local storage of the private origin outlives the first.
    report=$(probe_report --script "$checks/storage_store.js")
    echo "$report"
    expect "$report" '"scriptResult":"kept across runs"'
    report=$(probe_report --script "$checks/storage_read.js")
    echo "$report"
    expect "$report" '"scriptResult":"kept across runs"'
    [ -d "$XDG_DATA_HOME/health.tavrin.desktop/localstorage" ] || fail "no local storage in the profile folder"
    ;;
  page_restart)
    # The page's web process killed twice: each time the window loads the
    # page again, says why, and shows the view as it was kept.
    report=$(probe_report --script "$checks/page_restart.js" --kill-web-process 2 \
      --after-script "$checks/page_restart_after.js")
    echo "$report"
    expect "$report" '"seed":"42"'
    expect "$report" "\"notice\":\"The window's page stopped and was reloaded; nothing recorded was lost.\""
    expect "$report" '"queueRows":200'
    if [[ "$report" == *'"pageBack":false'* ]]; then fail "the page did not come back"; fi
    if [[ "$report" != *'"webProcessesKilled":2'* && "$report" != *'"webProcessesKilled":3'* && "$report" != *'"webProcessesKilled":4'* ]]; then
      fail "the web process was not killed twice"
    fi
    ;;
  slow_worker)
    # A command on the worker that takes three seconds does not hold the
    # window's thread: a window command made after it is answered first.
    report=$(probe_report --script "$checks/slow_worker.js" --worker-delay-ms 3000)
    echo "$report"
    expect "$report" '"slow":{"value":{"panels":[]}}'
    expect "$report" '"windowTitle":"Tavrin Health"'
    expect "$report" '"titleBeforeSlow":true'
    expect "$report" '"titleAtOnce":true'
    ;;
  outreach)
    # A step recorded from the details panel is in the log after a restart,
    # in the queue (as what handles the row's gap) and in the row's history. The appointment is 30 days ahead
    # (the page check picks the same day), since a past one is refused.
    appointment=$(date -d '+30 days' +%F)
    report=$(probe_report --script "$checks/outreach_record.js")
    echo "$report"
    expect "$report" '"said":"Recorded: Scheduled."'
    expect "$report" "\"line\":\"Scheduled $appointment\""
    report=$(probe_report --script "$checks/outreach_after.js")
    echo "$report"
    expect "$report" "\"line\":\"Scheduled $appointment\""
    expect "$report" "\"history\":\"Scheduled · $appointment · recorded "
    expect "$report" 'mammogram booked by phone"'
    [ -f "$XDG_DATA_HOME/health.tavrin.desktop/outreach-log.sqlite" ] || fail "no outreach log in the data folder"
    "$panel_tool" outreach --db "$XDG_DATA_HOME/health.tavrin.desktop/outreach-log.sqlite" --format csv |
      grep -q ",0,p-0009-BREAST,scheduled,$appointment,mammogram booked by phone" || fail "the tool does not list the step"
    ;;
  outreach_needs_action)
    # A scheduled appointment takes its row out of "Needs action" until its
    # day has passed; then the row is back there, to be confirmed. The
    # probe's clock gives the host's day.
    day=2027-01-04
    appointment=2027-01-14
    sed "s/APPOINTMENT/'$appointment'/" "$checks/needs_action_schedule.js" >"$scratch/schedule.js"
    report=$(probe_report --today "$day" --script "$scratch/schedule.js")
    echo "$report"
    expect "$report" '"gone":true'
    row=$(sed -n 's/.*"rowId":"\([^"]*\)".*/\1/p' <<<"$report")
    [ -n "$row" ] || fail "no row in $report"
    sed "s/ROW_ID/'$row'/" "$checks/needs_action_line.js" >"$scratch/line.js"
    report=$(probe_report --today "$appointment" --script "$scratch/line.js")
    echo "$report"
    expect "$report" '"needsAction":null'
    expect "$report" "\"scheduled\":\"Scheduled $appointment\""
    report=$(probe_report --today 2027-01-15 --script "$scratch/line.js")
    echo "$report"
    expect "$report" "\"needsAction\":\"Appointment passed $appointment — confirm\""
    expect "$report" '"scheduled":null'
    ;;
  panel_work)
    # A clinic's export imported through the window's own controls: the panel
    # is chosen, a known patient's overdue mammogram shows in the queue with
    # its source in the details, a step is recorded for it, and after a
    # restart both are still there. Nothing of a patient is in the page's
    # storage. The probe's clock fixes the worklist's day.
    [ -n "$panel_tool" ] || fail "panel_work needs tavrin-panel"
    "$panel_tool" fhir --seed 7 --patients 60 --ndjson "$scratch/clinic" >/dev/null
    report=$(probe_report --today 2026-12-15 --open-answer "$scratch/clinic" --save-answer "$scratch/queue.csv" \
      --script "$checks/panel_work.js")
    echo "$report"
    expect "$report" '"chip":"Overdue"'
    expect "$report" '"source":true'
    expect "$report" '"mammogram":true'
    expect "$report" '"said":"Recorded: Contacted."'
    expect "$report" '"line":"Contacted"'
    expect "$report" '"clinic · imported '
    expect "$report" '"storageHasPatient":false'
    expect "$report" '"exported":"Exported '
    grep -q '^p-0040-BREAST,"Jensen, Reese",300040,' "$scratch/queue.csv" || fail "the export lacks the row"
    [ "$(stat -c %a "$scratch/queue.csv")" = 600 ] || fail "the export is not owner-only"
    # The command line writes the same choice's CSV byte for byte.
    store=$(ls "$XDG_DATA_HOME"/health.tavrin.desktop/panels/*.tvpa)
    "$panel_tool" queue --db "$store" --as-of 2026-12-15 --status actionable --site BREAST --search 300040 \
      --format csv >"$scratch/cli-queue.csv" || fail "the command line cannot write the panel's queue"
    cmp "$scratch/queue.csv" "$scratch/cli-queue.csv" || fail "the window's and the command line's CSV differ"
    report=$(probe_report --today 2026-12-15 --save-answer "$scratch/mailing.csv" \
      --script "$checks/panel_work_after.js")
    echo "$report"
    expect "$report" '"line":"Contacted"'
    expect "$report" '"chosen":"clinic · imported '
    expect "$report" '"searchKept":""'
    expect "$report" '"mailed":"Exported the mailing of 1 patient to '
    expect "$report" '"saveDialogs":["tavrin-mailing-imported-needs_action-all-2026-12-15.csv"]'
    expect "$report" '"marked":"Recorded “Letter sent” for '
    expect "$report" '"lineAfter":"Letter sent'
    expect "$report" '"patientTitle":"Jensen, Reese"'
    expect "$report" '"patientRows":["p-0040-BREAST","p-0040-CERVICAL","p-0040-CRC","p-0040-LUNG"]'
    grep -q '"Jensen","Reese",300040,' "$scratch/mailing.csv" || grep -q 'Jensen,Reese,300040,' "$scratch/mailing.csv" ||
      fail "the mailing file lacks the patient"
    [ "$(stat -c %a "$scratch/mailing.csv")" = 600 ] || fail "the mailing file is not owner-only"
    # Every population count of Measures leads to exactly as many queue rows,
    # all of the measure's site; "Show every patient" lifts the filter.
    report=$(probe_report --today 2026-12-15 --script "$checks/panel_measures.js")
    echo "$report"
    node -e '
      const r = JSON.parse(process.argv[1]).scriptResult;
      const bad = r.followed.filter((f) => f.count !== f.rows || !f.oneSite || !/^[A-Z].* of .*, 2025: /.test(f.note));
      if (r.followed.length !== 16 || bad.length > 0) throw new Error(`counts and rows differ: ${JSON.stringify(bad)}`);
      if (r.followed.filter((f) => f.count > 0).length < 6) throw new Error("too few counts to follow");
      if (r.everyPatient !== 60 || !r.noteGone) throw new Error("the filter was not lifted");
    ' "$report" || fail "Measures counts and the queue differ"
    # Renamed, then removed after its question: the store and its outreach
    # log are gone and the synthetic panel shows again.
    report=$(probe_report --today 2026-12-15 --script "$checks/panel_manage.js")
    echo "$report"
    expect "$report" '"renamed":"North clinic · imported '
    expect "$report" 'and its outreach log, with every step recorded for its rows.'
    expect "$report" '"choiceAfter":true'
    expect "$report" '"count":"1,000 patients · 3,602 rows shown"'
    [ -z "$(ls -A "$XDG_DATA_HOME/health.tavrin.desktop/panels")" ] || fail "files left in the panels folder"
    ;;
  outreach_draft)
    # A note typed for one row and not recorded stays with that row: opening
    # another asks first; once discarded, neither row's form shows it.
    report=$(probe_report --script "$checks/outreach_draft.js")
    echo "$report"
    expect "$report" '"asked":"Discard the unsaved note for Patel, Priya?"'
    expect "$report" '"stillOpen":"Patel, Priya · Breast cancer (screening)"'
    expect "$report" '"kept":"called, no answer"'
    expect "$report" '"otherRow":"Nelson, Ethan · '
    expect "$report" '"otherNote":""'
    expect "$report" '"backNote":""'
    expect "$report" '"recorded":0'
    ;;
  panel_import)
    # A clinic's export chosen in the open dialog becomes a panel, kept
    # owner-only in the data folder and listed again after a restart. The
    # page learns the files' names, never where they are.
    "$panel_tool" fhir --seed 3 --patients 25 --ndjson "$scratch/clinic-export" >/dev/null
    report=$(probe_report --open-answer "$scratch/clinic-export" --script "$checks/panel_import.js")
    echo "$report"
    expect "$report" '"openDialogs":["folder"]'
    expect "$report" '"state":"done"'
    expect "$report" '"summaryPatients":25'
    expect "$report" '"files":["clinic-export/Condition.ndjson","clinic-export/Encounter.ndjson",'
    [[ "$report" != *"$scratch"* ]] || fail "the page was told where the export is"
    panel=$(sed -n 's/.*"panelId":"\([0-9a-f]\{16\}\)".*/\1/p' <<<"$report")
    [ -n "$panel" ] || fail "no panel id in $report"
    expect "$report" "\"id\":\"$panel\",\"importedAt\":"
    report=$(probe_report --script "$checks/panel_list.js")
    echo "$report"
    expect "$report" "\"id\":\"$panel\",\"importedAt\":"
    expect "$report" '"name":"clinic-export","patients":25,'
    panels="$XDG_DATA_HOME/health.tavrin.desktop/panels"
    [ "$(stat -c %a "$panels")" = 700 ] || fail "the panels folder is not owner-only"
    [ "$(stat -c %a "$panels/$panel.tvpa")" = 600 ] || fail "the panel store is not owner-only"
    [ -z "$(find "$panels" -name '*.importing*')" ] || fail "an import's file was left: $(ls -A "$panels")"
    ;;
  panel_import_cancel)
    # An import cancelled after its first progress report leaves no panel and
    # no file. The export takes a second or more to import.
    "$panel_tool" fhir --seed 5 --patients 8000 --history 10 --ndjson "$scratch/large-export" >/dev/null
    report=$(probe_report --open-answer "$scratch/large-export/Observation.ndjson" \
      --script "$checks/panel_import_cancel.js")
    echo "$report"
    expect "$report" '"openDialogs":["files"]'
    expect "$report" '"partway":true'
    expect "$report" '"cancelling":true'
    expect "$report" '"state":"cancelled"'
    expect "$report" '"panels":[]'
    panels="$XDG_DATA_HOME/health.tavrin.desktop/panels"
    [ -z "$(ls -A "$panels")" ] || fail "files were left in the panels folder: $(ls -A "$panels")"
    ;;
  no_display)
    set +e
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$program" ignored --arguments >"$scratch/stdout" 2>"$scratch/stderr"
    status=$?
    set -e
    cat "$scratch/stderr"
    ((status == 101)) || fail "exit status $status, expected 101"
    prefix="error while running Tavrin Health desktop: "
    [[ "$(head -c ${#prefix} "$scratch/stderr")" == "$prefix" ]] || fail "standard error does not start with: $prefix"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
