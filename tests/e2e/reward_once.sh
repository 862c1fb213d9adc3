#!/bin/sh
# A rewarded ad pays exactly once across a crash between the payment and the store's write: the
# first run dies right after paying (exit 70), the next run pays the recorded reward, a third pays
# nothing more. Usage: reward_once.sh HUNT SCRIPTS_DIR
set -u
hunt=$1
dir=$2
data=$(mktemp -d "${TMPDIR:-/tmp}/hunt-reward.XXXXXX")
trap 'rm -rf "$data"' EXIT
run() { "$hunt" --headless --seed 1 --data-dir "$data" --script "$dir/$1"; }

run crash_in_payment.jsonl >"$data/run1.log" 2>&1
code=$?
if [ "$code" -ne 70 ]; then
    echo "the first run should have died in the payment (exit 70), it ended with $code"
    cat "$data/run1.log"
    exit 1
fi
paid="Reward 1 paid after a restart: +300 cash: pay doubled"
run after_crash.jsonl >"$data/run2.log" 2>&1 || { cat "$data/run2.log"; echo "the run after the crash did not pay"; exit 1; }
n=$(grep -c "$paid" "$data/run2.log")
[ "$n" -eq 1 ] || { cat "$data/run2.log"; echo "the run after the crash paid $n times, not once"; exit 1; }
run later_run.jsonl >"$data/run3.log" 2>&1 || { cat "$data/run3.log"; echo "a later run went wrong"; exit 1; }
n=$(grep -c "paid after a restart" "$data/run3.log")
[ "$n" -eq 0 ] || { cat "$data/run3.log"; echo "a later run paid the reward again"; exit 1; }
echo "the reward was paid once across the crash"
