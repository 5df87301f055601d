#!/usr/bin/env bash
# Makes the program's sounds (resources/sounds/*.ogg): short synthesised tones,
# each distinct from the others, mono 22050 Hz Ogg Vorbis of a few KB.
# Needs sox with its Ogg Vorbis format (Debian: sox libsox-fmt-all).
#   tools/make-sounds.sh [output folder]
set -euo pipefail
out="${1:-$(dirname "$0")/../resources/sounds}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rate=22050

# piece FILE DURATION WAVE FREQ [extra sox effects...]: one enveloped note.
piece() {
  local file="$1" dur="$2" wave="$3" freq="$4"
  shift 4
  sox -n -r "$rate" -c 1 -b 16 "$file" synth "$dur" "$wave" "$freq" fade q 0.005 "$dur" 0.02 "$@"
}

# rest FILE DURATION: silence between notes.
rest() { sox -n -r "$rate" -c 1 -b 16 "$1" trim 0 "$2"; }

# seq NAME VOLUME WAVE "freq:duration ..." [extra effects]: notes one after another;
# a freq of 0 is a rest, "a-b" is a glide.
seq() {
  local name="$1" vol="$2" wave="$3" notes="$4"
  shift 4
  local parts=() i=0
  for note in $notes; do
    local f="${note%%:*}" d="${note##*:}" p="$work/$name.$i.wav"
    if [ "$f" = 0 ]; then rest "$p" "$d"; else piece "$p" "$d" "$wave" "$f"; fi
    parts+=("$p")
    i=$((i + 1))
  done
  sox "${parts[@]}" -C 0 "$out/$name.ogg" vol "$vol" "$@"
}

# noise NAME VOLUME COLOUR "duration ..." [effects]: bursts of filtered noise.
noise() {
  local name="$1" vol="$2" colour="$3" bursts="$4"
  shift 4
  local parts=() i=0
  for d in $bursts; do
    local p="$work/$name.$i.wav"
    if [ "${d:0:1}" = r ]; then rest "$p" "${d:1}"; else piece "$p" "$d" "$colour" 0; fi
    parts+=("$p")
    i=$((i + 1))
  done
  sox "${parts[@]}" -C 0 "$out/$name.ogg" vol "$vol" "$@"
}

# The 14 that are also built into the program.
seq authorize      0.6 sine     "523:0.08 659:0.08 784:0.16"
seq beep_long      0.5 sine     "880:0.40"
seq beep_short     0.5 sine     "880:0.08"
noise click        0.5 whitenoise "0.015" highpass 2500
seq clock          0.6 square   "1200:0.012 0:0.18 900:0.012" lowpass 3000
seq editor         0.5 triangle "660:0.05 990:0.06"
seq error          0.4 square   "220:0.12 185:0.20" lowpass 2000
seq info           0.6 sine     "1047:0.10 1319:0.16"
seq question       0.6 sine     "600-900:0.22 0:0.04 900:0.08"
seq record_start   0.5 sine     "400-1200:0.15"
seq record_stop    0.5 sine     "1200-400:0.15"
seq request        0.6 triangle "587:0.08 880:0.14"
seq updater        0.6 sine     "523:0.06 659:0.06 784:0.06 1047:0.12"
seq voice_message  0.6 sine     "880:0.06 0:0.04 880:0.06 1175:0.14"

# The rest of the installation's sounds folder.
seq draw           0.5 triangle "440:0.15 0:0.05 440:0.15"
seq giveup         0.4 sawtooth "330:0.10 262:0.22" lowpass 1500
seq friend_offline 0.6 sine     "784:0.10 523:0.16"
seq friend_online  0.6 sine     "523:0.10 784:0.16"
seq friend_wait    0.6 sine     "659:0.08 0:0.06 659:0.08"
seq friend_request 0.6 triangle "659:0.07 784:0.07 659:0.12"
seq notification   0.6 sine     "1319:0.07 1568:0.14"
seq manager        0.4 square   "392:0.06 523:0.12" lowpass 1800
seq message_in     0.6 sine     "988:0.05 1319:0.09"
seq message_out    0.6 sine     "1319:0.05 988:0.09"
seq start_game     0.6 sine     "392:0.07 523:0.07 659:0.07 784:0.14"
seq game_over      0.6 sine     "784:0.09 659:0.09 523:0.09 392:0.20"
seq open_game      0.5 triangle "440:0.10 660:0.14"
seq user_connected 0.5 sine     "500-800:0.12"
seq user_disconnected 0.5 sine  "800-500:0.12"
seq user_away      0.5 triangle "620:0.06 0:0.03 465:0.10"
seq user_back      0.5 triangle "465:0.06 0:0.03 620:0.10"
seq player         0.6 pluck    "440:0.20"
seq player_out     0.6 pluck    "330:0.20"
seq active_player_changed 0.6 pluck "587:0.10 784:0.16"
seq skip           0.4 square   "700:0.04 0:0.03 700:0.04" lowpass 2500
noise shuffle_deck 2.0 brownnoise "0.03 r0.02 0.03 r0.02 0.03 r0.02 0.03 r0.02 0.04" highpass 400
seq chat_on        0.5 sine     "700:0.05 1050:0.07"
seq chat_off       0.5 sine     "1050:0.05 700:0.07"
seq viewer_only_on 0.5 triangle "500:0.05 750:0.09"
seq viewer_only_off 0.5 triangle "750:0.05 500:0.09"
seq cap_on         0.4 square   "900:0.03 1350:0.05" lowpass 3000
seq cap_off        0.4 square   "1350:0.03 900:0.05" lowpass 3000
noise card_start   3.0 pinknoise "0.05" bandpass 2000 1000h
noise card_movin   3.0 pinknoise "0.14" bandpass 1200 800h
noise card_taken   3.0 brownnoise "0.04 r0.03 0.04" highpass 600
seq win            0.6 sine     "523:0.08 659:0.08 784:0.08 1047:0.26"
seq loss           0.4 sawtooth "392:0.12 370:0.12 349:0.12 330:0.24" lowpass 1200
seq ruplus         0.5 sine     "880:0.05 1175:0.08"
seq ruminus        0.5 sine     "1175:0.05 880:0.08"

ls "$out"/*.ogg | wc -l
