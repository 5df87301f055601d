# Sourced by the comparison scripts. millis CMD...: the CPU time CMD used in
# milliseconds (perf's task-clock, which a busy shared machine disturbs far
# less than the wall clock) when perf is installed, else the wall clock.
# median: the median of the numbers on standard input.
if command -v perf >/dev/null && perf stat -x, -e task-clock true >/dev/null 2>&1; then
  millis() { perf stat -x, -e task-clock "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ { printf "%d\n", $1 }'; }
else
  millis() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
  }
fi
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
