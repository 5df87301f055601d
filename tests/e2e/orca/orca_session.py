"""Orca in front of the real qv, as a blind user runs them, inside a scratch folder.

A virtual X server, a private session bus with the accessibility bus, a private
speech-dispatcher whose generic output module appends every spoken text to a
file instead of playing it (and, where a step asks, takes as long as aloud and
keeps apart the texts said to their end), the local service on free loopback ports, Orca with
its own settings folder and home, and qv with a data folder of its own. Nothing
of the user's (settings, buses, sound) is touched. Keys go in by xdotool.
"""

import base64
import fcntl
import hashlib
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import zlib

SKIPPED = 77


class Skip(Exception):
    """The screen reader cannot run here; the check is skipped, not failed."""


class Failure(Exception):
    """Something a blind user depends on is wrong."""


def _free_ports(count):
    sockets = []
    for _ in range(count):
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        sockets.append(s)
    ports = [s.getsockname()[1] for s in sockets]
    for s in sockets:
        s.close()
    return ports


def patience():
    """How many times longer than on a quiet machine answers may take now: the
    accessibility bus, Orca and speech-dispatcher all slow down under load.
    Waits end as soon as what they wait for is there, so this costs time only
    when something is missing, or in the quiet spell that ends a step."""
    try:
        load = os.getloadavg()[0] / (os.cpu_count() or 1)
    except OSError:
        load = 1.0
    return min(4.0, max(1.0, load))


def _stored_password(password):
    """The remembered password as qv stores it: AES-192 in CFB-8 mode keyed by
    the SHA-1 digest of the program's pass phrase, base64, then packed."""
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
    try:
        from cryptography.hazmat.decrepit.ciphers.modes import CFB8
    except ImportError:
        CFB8 = modes.CFB8
    key = hashlib.sha1(b"qwoeMtuyrpa72kkLBnoyutzm61Wfrhcq_").digest() + bytes(4)
    encryptor = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
    iv = encryptor.update(bytes(16)) + encryptor.finalize()
    cfb = Cipher(algorithms.AES(key), CFB8(iv)).encryptor()
    sealed = base64.b64encode(cfb.update(password.encode()) + cfb.finalize())
    return base64.b64encode(zlib.compress(sealed, 6)).decode()


def _wait(condition, seconds, step=0.1):
    deadline = time.monotonic() + seconds * patience()
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


# The generic output module runs this for each text; speech-dispatcher puts the
# text between the single quotes with its own quotes escaped. The text is
# written when it starts; it takes as long to say as the pace file asks
# (milliseconds a character, 0 at first), and is written again, to the other
# file, only when it was said to its end: the daemon stops a text by killing
# this command. (The daemon's configuration reader takes a hash sign for a
# comment: none here.)
_SYNTH = "; ".join([
    r"t=\'$DATA\'",
    r"printf '%s\\n' \"$t\" >> {spoken}",
    r"ms=$(( $(printf %s \"$t\" | wc -m) * $(cat {pace}) ))",
    r"sleep $(printf %d.%03d $((ms / 1000)) $((ms % 1000)))",
    r"printf '%s\\n' \"$t\" >> {finished}",
])
GENERIC_MODULE = 'GenericExecuteSynth "' + _SYNTH + '"\n' + """GenericMaxChunkLength 100000
GenericDelimiters ""
AddVoice "en" "MALE1" "default"
GenericLanguage "en" "en" "utf-8"
"""

SPEECHD_CONF = """LogLevel 3
LogDir "{logs}"
DefaultModule generic
AddModule "generic" "sd_generic" "generic.conf"
DefaultLanguage "en"
AudioOutputMethod "alsa"
AudioALSADevice "null"
"""

# Orca's defaults except what would make the transcript depend on the keys
# typed (key echo) or need hardware (braille, sounds).
ORCA_SETTINGS = {
    "enableKeyEcho": False,
    "enableEchoByCharacter": False,
    "enableEchoByWord": False,
    "enableBraille": False,
    "enableSound": False,
    "speechServerFactory": "speechdispatcherfactory",
    "profile": ["Default", "default"],
    "activeProfile": ["Default", "default"],
}


class Session:
    def __init__(self, qv, localservice, orca_settings=None):
        """orca_settings: Orca settings that differ from ORCA_SETTINGS."""
        self.qv = qv
        self.orca_settings = dict(ORCA_SETTINGS, **(orca_settings or {}))
        self.localservice = localservice
        self.dir = tempfile.mkdtemp(prefix="qv-orca-")
        self.spoken_file = os.path.join(self.dir, "spoken.txt")
        self.finished_file = os.path.join(self.dir, "said-to-the-end.txt")
        self.pace_file = os.path.join(self.dir, "speech-pace")
        self.env = {}
        self.procs = []  # (name, Popen), each the leader of its own process group
        self.qv_proc = None
        self.partners = {}
        self.service_started = False
        self.lock = None

    # --- setting up -----------------------------------------------------

    def start(self):
        for tool in ("orca", "speech-dispatcher", "Xvfb", "xdotool", "dbus-daemon"):
            if not shutil.which(tool):
                raise Skip(f"{tool} is not installed (bash scripts/install-deps.sh installs it)")
        self._base_environment()
        self._start_display()
        self._start_buses()
        self._start_speech()
        self._start_service()
        self._start_orca()

    def _path(self, *parts):
        return os.path.join(self.dir, *parts)

    def _base_environment(self):
        home = self._path("home")
        runtime = self._path("run")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        keep = {k: os.environ[k] for k in ("PATH", "LANG", "LSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS")
                if k in os.environ}
        self.env = dict(keep, HOME=home, XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        XDG_DATA_HOME=os.path.join(home, ".local/share"),
                        GSETTINGS_BACKEND="memory", LC_ALL="C.UTF-8")

    def _spawn(self, name, argv, env=None, out=None):
        log = open(out or self._path(name + ".out"), "wb")
        proc = subprocess.Popen(argv, env=env or self.env, stdout=log, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        self.procs.append((name, proc))
        return proc

    def _start_display(self):
        read_end, write_end = os.pipe()
        proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(("Xvfb", proc))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            raise Failure("the virtual X server did not start")
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def _start_buses(self):
        address = "unix:path=" + self._path("run", "bus")
        self._spawn("session-bus", ["dbus-daemon", "--session", "--nofork", "--address=" + address])
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        if not _wait(lambda: os.path.exists(self._path("run", "bus")), 10):
            raise Skip("the session bus does not start")
        self._spawn("atspi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        probe = ["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply", "/org/a11y/bus",
                 "org.a11y.Bus.GetAddress"]
        if not _wait(lambda: subprocess.run(probe, env=self.env, capture_output=True).returncode == 0, 10):
            raise Skip("the accessibility bus does not start")

    def _start_speech(self):
        conf = self._path("speechd")
        os.makedirs(os.path.join(conf, "modules"))
        os.makedirs(self._path("speechd-logs"))
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF.format(logs=self._path("speechd-logs")))
        with open(os.path.join(conf, "modules", "generic.conf"), "w") as f:
            f.write(GENERIC_MODULE.format(spoken=self.spoken_file, finished=self.finished_file, pace=self.pace_file))
        open(self.spoken_file, "w").close()
        open(self.finished_file, "w").close()
        self.speech_takes_time(False)
        sock = self._path("speechd.sock")
        self._spawn("speech-dispatcher", ["speech-dispatcher", "-s", "-t", "0", "-C", conf, "-S", sock,
                                          "-P", self._path("speechd.pid")])
        self.env["SPEECHD_ADDRESS"] = "unix_socket:" + sock
        if not _wait(lambda: os.path.exists(sock), 10):
            raise Skip("speech-dispatcher does not start: " + self._read("speech-dispatcher.out")[-500:])

    def service(self, *args):
        """Runs the local service's script (start, stop, push ...)."""
        env = dict(self.env, QV_LOCAL_SERVICE_DIR=self._path("service"))
        return subprocess.run(["bash", os.path.join(self.localservice, "qv-local-service"), *args], env=env,
                              capture_output=True, text=True, timeout=60)

    def _start_service(self):
        self.port, http_port = _free_ports(2)
        done = self.service("start", "--port", str(self.port), "--http-port", str(http_port), "--quiet")
        if done.returncode != 0:
            raise Failure("the local service did not start:\n" + done.stdout + done.stderr)
        self.service_started = True
        self.accounts = {}
        with open(self._path("service", "demo-accounts.txt")) as f:
            for line in f:
                if line.split():
                    name, password = line.split()[:2]
                    self.accounts[name] = password

    def _other_orcas(self):
        found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True)
        return found.stdout.split()

    def _take_orca_lock(self):
        """Orca allows one instance per user: it refuses to start beside
        another and its --replace kills the others, the user's own screen reader
        among them. So checks wait for each other, and a foreign Orca is left
        alone and the check skipped."""
        # One place for every run of the user: the suite gives each run a
        # temporary folder of its own, which would keep runs apart.
        folder = os.environ.get("XDG_RUNTIME_DIR") or "/tmp"
        self.lock = open(os.path.join(folder, f"qv-orca-check-{os.getuid()}.lock"), "w")
        deadline = time.monotonic() + 300
        while True:
            try:
                fcntl.flock(self.lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                if time.monotonic() > deadline:
                    raise Skip("another Orca check kept the screen reader for five minutes")
                time.sleep(1)
        if not _wait(lambda: not self._other_orcas(), 30):
            raise Skip("another Orca runs for this user; it is left alone")

    def _start_orca(self):
        self._take_orca_lock()
        prefs = self._path("orca")
        os.makedirs(prefs)
        profile = dict(self.orca_settings)
        with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
            json.dump({"general": profile, "profiles": {"default": profile}, "pronunciations": {},
                       "keybindings": {}}, f)
        self._spawn("orca", ["orca", "-u", prefs, "--debug-file", self._path("orca-debug.txt")])
        if not self.wait_for_speech(r"Screen reader on", 0, 90):
            raise Skip("Orca did not start:\n" + self._read("orca.out")[-1500:])
        # The accessibility bus's screen-reader flag stays off, as when Orca is
        # started from a terminal: qv must find Orca by itself.

    def start_qv(self):
        data = self._path("qv")
        temporary = os.path.join(data, "tmp")
        os.makedirs(temporary, mode=0o700)
        env = dict(self.env, XDG_DATA_HOME=data, TMPDIR=temporary, XDG_RUNTIME_DIR=temporary,
                   QV_INSTANCE_NAME="orca-check", QT_QPA_PLATFORM="xcb", SDL_AUDIODRIVER="dummy",
                   QT_LOGGING_RULES="qv.speech.debug=true;qv.focus.debug=true",
                   QV_SERVICE_DOMAIN="qv.localhost", QV_SERVICE_HOST="127.0.0.1", QV_SERVICE_PORT=str(self.port),
                   QV_CA_FILE=self._path("service", "pki", "ca.pem"))
        self.qv_proc = self._spawn("qv", [self.qv], env=env)
        self.qv_data = data

    def start_partner(self, name):
        """A second qv for another demo user, signed in by its remembered
        password, that Orca and the speech log never hear: no accessibility
        bus, no speech. It is played from the keyboard like the first."""
        data = self._path("qv-" + name)
        temporary = os.path.join(data, "tmp")
        os.makedirs(temporary, mode=0o700)
        self._remember(data, name, speech_mode=0)
        env = {k: v for k, v in self.env.items() if k not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
        env.update(XDG_DATA_HOME=data, TMPDIR=temporary, XDG_RUNTIME_DIR=temporary, QV_INSTANCE_NAME="orca-" + name,
                   QT_QPA_PLATFORM="xcb", SDL_AUDIODRIVER="dummy", QT_ACCESSIBILITY="0",
                   QT_LOGGING_RULES="qv.speech.debug=true;qv.focus.debug=true",
                   SPEECHD_ADDRESS="unix_socket:" + os.path.join(temporary, "no-speech.sock"),
                   QV_SERVICE_DOMAIN="qv.localhost", QV_SERVICE_HOST="127.0.0.1", QV_SERVICE_PORT=str(self.port),
                   QV_CA_FILE=self._path("service", "pki", "ca.pem"))
        proc = self._spawn("qv-" + name, [self.qv], env=env)
        self.partners[name] = proc
        return proc

    def partner_has_window(self, name, title_pattern, seconds=30):
        """The second qv's window titled so, once it shows; None when none did."""
        proc = self.partners[name]

        def find():
            found = self.xdotool("search", "--onlyvisible", "--pid", str(proc.pid))
            for window in found.stdout.split():
                if re.search(title_pattern, self.xdotool("getwindowname", window).stdout):
                    return window
            return None
        _wait(lambda: find() is not None, seconds)
        return find()

    def partner_window(self, name, title_pattern, seconds=30):
        """Gives the keyboard focus to a window of the second qv."""
        window = self.partner_has_window(name, title_pattern, seconds)
        if window is None:
            raise Failure(f"no window of {name}'s qv titled like {title_pattern!r} showed")
        self.xdotool("windowfocus", "--sync", window)

    def partner_said(self, name):
        """What the second qv said (its speech log; nobody hears it)."""
        return re.findall(r"qv\.speech: speak[:!] (.*)", self._read("qv-" + name + ".out"))

    def focuses(self, output="qv.out"):
        """Every focus change of a qv (its focus log in that output), as (role, name, window title)."""
        field = r"\t([^\t\n]*)"
        return re.findall(r"qv\.focus: focus" + field * 3, self._read(output))

    def partner_focus(self, name):
        """The second qv's last focus change, or None."""
        found = self.focuses("qv-" + name + ".out")
        return found[-1] if found else None

    def partner_control(self, name, title_pattern, control, seconds=60):
        """Gives the keyboard focus to a window of the second qv and waits
        for its control so named to have it (its focus log says so)."""
        self.partner_window(name, title_pattern, seconds)
        if not _wait(lambda: (self.partner_focus(name) or ("", ""))[1] == control, seconds):
            raise Failure(f"{control!r} in {name}'s qv did not take the focus: {self.partner_focus(name)}")

    def partner_joins(self, name, table_pattern):
        """Ctrl+J in the second qv's main window joins the newest table as a
        viewer. It is pressed once the main interface has the focus (a key
        before it is answered "Please wait"): after the welcome, the main
        window is given the focus and its first control takes it. Whether
        the table window showed."""
        if not _wait(lambda: any(line.startswith("Welcome, ") for line in self.partner_said(name)), 90):
            raise Failure(f"{name}'s qv was not welcomed")
        self.partner_control(name, r"^Nuvik Vuvav - .*\(Online\)", "Open the demo dialog", 90)
        self.keys("ctrl+j")
        return self.partner_has_window(name, table_pattern, 90) is not None

    def orca_ended(self):
        """Orca's exit code once it has ended (a crash, or killed by something else), else None."""
        return next((proc.poll() for name, proc in self.procs if name == "orca"), None)

    def first_run_done(self):
        """The settings of a user who went through the first-run settings once."""
        self._settings(self._path("qv"))

    def signed_in(self, name):
        """The settings of a user who went through the first-run settings,
        leaves the speech to the screen reader and has her password
        remembered, so that qv signs in by itself."""
        self._remember(self._path("qv"), name, speech_mode=1)

    def _remember(self, data, name, speech_mode):
        """Settings in qv's data folder `data` that sign `name` in by the remembered password."""
        self._settings(data, f"speech_mode={speech_mode}\r\nusername={name}\r\n"
                             f"userpw={_stored_password(self.accounts[name])}\r\nremember_password=1\r\n")

    def _settings(self, data, more=""):
        """qv's settings in its data folder `data`: the first-run settings done, and `more`."""
        folder = os.path.join(data, "Nuvik.Vuvav", "config")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "app.ini"), "w") as f:
            f.write("[init]\r\ninit=2\r\n" + more)

    # --- keys and windows -------------------------------------------------

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)

    def qv_window(self, title_pattern=None):
        found = self.xdotool("search", "--onlyvisible", "--pid", str(self.qv_proc.pid))
        for window in found.stdout.split():
            name = self.xdotool("getwindowname", window).stdout.strip()
            if title_pattern is None or re.search(title_pattern, name):
                return window
        return None

    def focus_window(self, title_pattern=None, seconds=30):
        """Gives the keyboard focus to qv's window, as a window manager would."""
        window = None
        if not _wait(lambda: (window := self.qv_window(title_pattern)) is not None, seconds):
            raise Failure(f"no window of qv titled like {title_pattern!r} showed")
        window = self.qv_window(title_pattern)
        self.xdotool("windowfocus", "--sync", window)
        return window

    def keys(self, *names):
        self.xdotool("key", "--delay", "80", *names)

    def type_text(self, text):
        self.xdotool("type", "--delay", "40", text)

    def orca_key(self, key, times=1):
        """The Orca modifier (Insert) held while `key` is pressed `times` times."""
        self.xdotool("keydown", "Insert")
        for _ in range(times):
            self.xdotool("key", key)
        self.xdotool("keyup", "Insert")

    # --- what was heard ---------------------------------------------------

    def _read(self, name):
        try:
            with open(self._path(name), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def spoken(self):
        with open(self.spoken_file, errors="replace") as f:
            return [line.rstrip("\n") for line in f if line.strip()]

    def mark(self):
        return len(self.spoken())

    def speech_takes_time(self, takes_time=True):
        """From the next text on, each text takes as long as it would aloud
        (about fifteen characters a second, Orca's default rate) instead of
        no time, so that a text cut by another is seen cut: it is not said to
        its end."""
        pace = self.pace_file + ".new"
        with open(pace, "w") as f:
            f.write("66\n" if takes_time else "0\n")
        os.replace(pace, self.pace_file)  # the module never reads half a file

    def said_to_the_end(self):
        """The texts said to their end, in order; a text stopped by a cancel
        is only in spoken()."""
        with open(self.finished_file, errors="replace") as f:
            return [line.rstrip("\n") for line in f if line.strip()]

    def wait_for_speech(self, pattern, since, seconds=15):
        def heard():
            return any(re.search(pattern, line) for line in self.spoken()[since:])
        return _wait(heard, seconds)

    def wait_until(self, condition, seconds):
        return _wait(condition, seconds)

    def heard_since(self, since, seconds=10, quiet=1.0):
        """The texts spoken after `since`, once speech has been quiet for `quiet` seconds."""
        slow = patience()
        deadline, quiet = time.monotonic() + seconds * slow, quiet * slow
        count, changed = self.mark(), time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = self.mark()
            if now != count:
                count, changed = now, time.monotonic()
            elif now > since and time.monotonic() - changed >= quiet:
                break
        return self.spoken()[since:]

    def qv_said(self):
        """What qv itself handed to the screen reader (its speech log)."""
        out = self._read("qv.out")
        return re.findall(r"qv\.speech: speak[:!] (.*)", out)

    def report(self):
        partners = "".join(
            f"\n--- {name}'s qv output (tail) ---\n" + self._read("qv-" + name + ".out")[-2000:] +
            f"\n--- {name}'s qv log (tail) ---\n" +
            self._read(os.path.join("qv-" + name, "Nuvik.Vuvav", "logs", "qv.log"))[-2000:]
            for name in self.partners)
        return ("--- everything Orca and qv said ---\n" + "\n".join(self.spoken()) +
                "\n--- qv output (tail) ---\n" + self._read("qv.out")[-4000:] +
                "\n--- orca output (tail) ---\n" + self._read("orca.out")[-1500:] + partners)

    # --- tearing down -----------------------------------------------------

    def stop(self):
        if self.qv_proc and self.qv_proc.poll() is None:
            self.qv_proc.terminate()
            try:
                self.qv_proc.wait(20)
            except subprocess.TimeoutExpired:
                pass
        if self.service_started:
            self.service("stop")
        for _, proc in reversed(self.procs):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for _, proc in reversed(self.procs):
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
        if self.lock:
            self.lock.close()  # after Orca has ended: the next check may start its own
        if os.environ.get("QV_ORCA_KEEP"):
            print("scratch folder kept:", self.dir)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)


class Check:
    """A check's steps against one session: what each step heard, in order,
    and what a user would miss or hear wrong. `heading` introduces the
    problems in the report."""

    heading = "--- what a blind user would miss or hear wrong ---"

    def __init__(self, session):
        self.s = session
        self.problems = []
        self.problems_left_out = []
        self.log = []

    def steps(self):
        raise NotImplementedError

    def step(self, title, action, expected=(), seconds=10, listen=5):
        """Runs the action; each expected pattern must be heard as a whole
        line, in order, within `seconds`; then listens until speech has been
        quiet for a moment (at most `listen` seconds). Returns what was heard."""
        mark = self.s.mark()
        action()
        # Until everything expected was heard (or the time is up), then until
        # speech has been quiet for a moment, to catch what follows.
        self.s.wait_until(lambda: self.missing(expected, self.s.spoken()[mark:]) is None, seconds)
        heard = self.s.heard_since(mark, seconds=listen, quiet=0.8)
        self.log.append((title, heard))
        ended = self.s.orca_ended()
        if ended is not None:
            raise Failure(f"{title}: Orca ended (exit code {ended}); nothing after it can be heard")
        missing = self.missing(expected, heard)
        if missing is not None:
            self.problems.append(f"{title}: expected to hear /{missing}/ (in order), heard {heard}")
        return heard

    def step_aloud(self, title, action, expected, seconds=30):
        """A step whose texts take as long as they would aloud: each expected
        pattern must be said to its end, none cut by another text. Orca's
        lines and qv's come in whichever order they come, so the order is not
        checked. Returns what was said to the end."""
        s = self.s
        mark, finished = s.mark(), len(s.said_to_the_end())

        def said():
            return [line.strip() for line in s.said_to_the_end()[finished:]]

        def unsaid():
            return [pattern for pattern in expected if not any(re.fullmatch(pattern, line) for line in said())]
        s.speech_takes_time()
        try:
            action()
            s.wait_until(lambda: not unsaid(), seconds)
        finally:
            s.speech_takes_time(False)
        self.log.append((title + " (said to the end)", said()))
        if unsaid():
            self.problems.append(f"{title}: not said to the end: {unsaid()}; said to the end: {said()}; "
                                 f"begun: {s.spoken()[mark:]}")
        return said()

    @staticmethod
    def missing(expected, heard):
        """The first expected pattern not heard as a whole line after the one before it."""
        position = 0
        for pattern in expected:
            found = next((i for i in range(position, len(heard)) if re.fullmatch(pattern, heard[i])), None)
            if found is None:
                return pattern
            position = found + 1
        return None

    def transcript(self):
        lines = []
        for title, heard in self.log:
            lines.append(f"== {title}")
            lines += ["   " + h for h in heard]
        return "\n".join(lines)


def run(check):
    """Starts the session, runs the check's steps and stops everything. The
    exit code: 0 when all was heard right, 1 with the transcript, the problems
    and the session's report when not, 77 when Orca cannot run here."""
    session = check.s
    try:
        session.start()
        check.steps()
    except Skip as skip:
        print(f"Orca cannot run here: {skip}: skipped")
        session.stop()
        return SKIPPED
    except Failure as failure:
        check.problems.append(str(failure))
    except Exception:
        session.stop()
        raise
    print(check.transcript())
    for note in check.problems_left_out:
        print("not run:", note)
    if check.problems:
        print("\n" + check.heading)
        print("\n".join(check.problems))
        print(session.report())
    session.stop()
    return 1 if check.problems else 0


def main(check_class, **session_options):
    """A check's program: arguments the qv program and the local service's folder."""
    qv, localservice = sys.argv[1], sys.argv[2]
    return run(check_class(Session(qv, localservice, **session_options)))
