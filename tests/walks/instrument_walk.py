"""What the instrument walks share: a private home with a fresh profile, the simulated
instruments (quillon-sim) as a process of their own, the program started and closed, the UI
texts by catalogue id, numbered screenshots, and the project page's tree.

A walk derives from InstrumentWalk, names its simulated families and overrides walk().
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import Desktop, WalkError, require_tools, run_walk, wait_for  # noqa: E402
from smoke_walk import SmokeWalk, read_catalogue  # noqa: E402

# A window, a state or the program's end: reached only by a hang.
STATE_TIMEOUT = 60.0
START_TIMEOUT = 120.0


def shown_number(text):
    """A number as the program shows it (decimal point or comma, thousands blank); None when none."""
    match = re.search(r"-?\d[\d.,]*", text or "")
    if not match:
        return None
    digits = match.group(0)
    if "," in digits and "." in digits:
        digits = digits.replace(".", "").replace(",", ".")
    else:
        digits = digits.replace(",", ".")
    try:
        return float(digits)
    except ValueError:
        return None


class Simulator:
    """quillon-sim as a process of its own; it ends when its standard input closes."""

    def __init__(self, program, arguments, profile_dir, socket_path, log_path):
        self.lines = []
        self._log = open(log_path, "w")
        args = [program, *arguments, "--timeout", "0", "--socket", socket_path, "--write-profile", profile_dir]
        self.process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._log,
                                        text=True, bufsize=1)
        os.set_blocking(self.process.stdout.fileno(), False)
        self._pending = ""
        self.wait_line(lambda line: line == "ready", "the simulator to be ready")

    def _read(self):
        try:
            chunk = self.process.stdout.read()
        except (BlockingIOError, TypeError):
            chunk = None
        if chunk:
            self._pending += chunk
            *whole, self._pending = self._pending.split("\n")
            self.lines.extend(whole)
        if self.process.poll() is not None and not chunk:
            raise WalkError(f"quillon-sim ended with status {self.process.returncode}")

    def wait_line(self, accept, what, after=0):
        """Waits for a line (from index `after` on) that `accept` takes; its index."""
        def find():
            self._read()
            return next((i + 1 for i in range(after, len(self.lines)) if accept(self.lines[i])), None)
        return wait_for(find, STATE_TIMEOUT, what) - 1

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._log.close()


class InstrumentWalk:
    """One walk; subclasses set `name` and override sim_arguments() and walk()."""

    name = "instrument"
    program_option = "--program"

    def __init__(self, options):
        self.options = options
        self.shots = options.shots
        self.home = tempfile.mkdtemp(prefix=f"quillon-{self.name}-")
        self.config = os.path.join(self.home, ".config")
        self.catalogues = {language: read_catalogue(os.path.join(options.lang, f"Quillon.{language}.txt"))
                           for language in ("en", "de")}
        self.texts = self.catalogues["en"]
        self.step_number = 0
        self.desktop = None
        self.program = None
        self.sim = None
        self.app = None
        self.main = None
        self.run_number = 0
        self._project_tree = None

    # --- the simulators and the program -------------------------------------------------

    def sim_arguments(self):
        return []

    def start_sim(self, faults=()):
        arguments = list(self.sim_arguments())
        for fault in faults:
            arguments += ["--fault", fault]
        self.sim = Simulator(self.options.sim, arguments, self.config, os.path.join(self.home, "sim.sock"),
                             os.path.join(self.home, "sim.log"))
        self.log("simulator ready: " + "; ".join(self.sim.lines[:-1]))

    def prepare_profile(self):
        """Keys a user would have set once: no tip of the day, the update check never reaches out."""
        folder = os.path.join(self.config, "Quillon")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "Quillon.conf")
        with open(path, "a", encoding="utf-8") as profile:
            profile.write("\n[TipOfDay]\nNewsletter=0\n\n[Update]\nAddress=https://127.0.0.1:9/update\n")

    def environment(self):
        home = self.home
        env = {"HOME": home, "XDG_CONFIG_HOME": self.config, "XDG_DATA_HOME": f"{home}/.local/share",
               "XDG_CACHE_HOME": f"{home}/.cache", "XDG_RUNTIME_DIR": f"{home}/run", "QT_QPA_PLATFORM": "xcb",
               "QUILLON_SIM_SOCKET": os.path.join(home, "sim.sock")}
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        return env

    def start_program(self):
        self.run_number += 1
        os.makedirs(f"{self.home}/run", mode=0o700, exist_ok=True)
        log = os.path.join(self.home, f"program-run{self.run_number}.log")
        self._project_tree = None
        self.program = self.desktop.start_program([self.options.program], env=self.environment(), log=log)
        self.app = self.desktop.application_of(self.program, START_TIMEOUT)
        self.main = self.desktop.find(self.app, "dialog", re.compile(r" V \d"), START_TIMEOUT)
        for texts in self.catalogues.values():
            if self.desktop.all(self.main, "page tab", texts[103]):
                self.texts = texts
                break
        self.log(f"program started (run {self.run_number})")

    def close_program(self):
        d = self.desktop
        d.press(d.find(self.main, "push button", self.texts[102]))
        code = self.program.wait_exit(STATE_TIMEOUT)
        if self.program.sanitizer_lines():
            raise WalkError("sanitizer report at exit:\n" + self.program.log_text()[-8000:])
        if code != 0:
            raise WalkError(f"the program ended with exit status {code}:\n{self.program.log_text()[-4000:]}")
        self.log("program closed cleanly")

    def kill_program(self):
        self.program.kill()
        self.log("program killed")

    # --- steps --------------------------------------------------------------------------

    def log(self, text):
        print(f"[{time.monotonic() - self.started:6.1f} s] {text}", flush=True)

    def shot(self, name):
        """Saves the screen as the picture of the next step."""
        self.step_number += 1
        safe = re.sub(r"[^A-Za-z0-9._-]+", "-", name).strip("-")
        self.desktop.screenshot(os.path.join(self.shots, f"{self.step_number:02d}-{safe}.png"))
        self.program.check_healthy(f"at {name}")
        self.log(name)

    def text(self, number):
        return self.texts[number]

    def expect(self, condition, message):
        if not condition:
            raise WalkError(message)

    # --- windows and widgets ------------------------------------------------------------

    def press(self, role, name, root=None):
        self.desktop.press(self.desktop.find(root or self.main, role, name, STATE_TIMEOUT))

    def button(self, name, root=None):
        return self.desktop.find(root or self.main, "push button", name, STATE_TIMEOUT)

    def enabled(self, acc):
        return acc.getState().contains(self.desktop.atspi.STATE_ENABLED)

    def press_when_enabled(self, name, root=None):
        button = self.button(name, root)
        wait_for(lambda: self.enabled(button), STATE_TIMEOUT, f"button '{name}' to be enabled")
        self.desktop.press(button)

    def page(self, number):
        """Brings the page tab with the catalogue text `number` to the front."""
        self.press("page tab", self.text(number))

    def tabs(self):
        return self.desktop.all(self.main, "page tab", max_depth=8)

    def new_window(self, before, timeout=STATE_TIMEOUT):
        return wait_for(lambda: next((w for w in self.desktop.windows(self.app) if w not in before), None),
                        timeout, "a new window")

    def answer(self, text, button):
        """Answers the message box showing `text` with `button`; the box's whole text."""
        box = self.desktop.message_box(self.app, text, STATE_TIMEOUT)
        body = self.desktop.text_of(box)
        self.desktop.press(self.desktop.find(box, "push button", button, STATE_TIMEOUT))
        wait_for(lambda: box not in self.desktop.windows(self.app), STATE_TIMEOUT, f"message box '{text}' to close")
        return body

    def labels(self, root=None):
        """The names of the showing labels below root."""
        return [label.name or "" for label in self.desktop.all(root or self.main, "label")]

    # --- a device page ------------------------------------------------------------------

    def device_list(self):
        """The showing device page's list of recordings (its first column is "Status")."""
        d = self.desktop
        return wait_for(lambda: next((t for t in d.all(self.main, "tree")
                                      if d.all(t, "table column header", self.text(473), max_depth=1)), None),
                        STATE_TIMEOUT, "the device page's list")

    def connect_button_reads(self, number):
        return bool(self.desktop.all(self.main, "push button", self.text(number)))

    def connect_into_unplug(self, name):
        """Connect, with the simulator set to drop the link during the download: waits for the
        page to name what was not downloaded and to show the link lost; the status line."""
        self.press_when_enabled(self.text(146))
        not_downloaded = self.text(804).split("%s")[0]
        status = wait_for(lambda: next((n for n in self.labels() if n.startswith(not_downloaded)), None),
                          STATE_TIMEOUT, "the page to name what was not downloaded")
        wait_for(lambda: self.connect_button_reads(146), STATE_TIMEOUT, "the page to show the link lost")
        self.shot("unplugged-link-lost")
        self.log(f"status after the unplug: {status}")
        # The instrument is plugged in again on a new terminal.
        self.sim.wait_line(lambda line: line.startswith(name + " /dev/"), "the instrument plugged in again", after=1)
        return status

    # --- the project page ---------------------------------------------------------------

    # The project tree as the smoke walk finds and works it (uses desktop, main, texts, tabs()).
    project_tree = SmokeWalk.project_tree
    tree_cells = SmokeWalk.tree_cells
    tree_cell = SmokeWalk.tree_cell
    reveal = SmokeWalk.reveal
    node_menu = SmokeWalk.node_menu
    expand = SmokeWalk.expand

    def cells_below(self, parent_text):
        """The nodes one level below the expanded node with this text."""
        cells = self.tree_cells()
        names = [c.name for c in cells]
        if parent_text not in names:
            return []
        index = names.index(parent_text)
        left = self.desktop.extents(cells[index])[0]
        below = []
        for cell in cells[index + 1:]:
            x = self.desktop.extents(cell)[0]
            if x <= left:
                break
            if not below or x == self.desktop.extents(below[0])[0]:
                below.append(cell)
        return below

    def open_node(self, text):
        """Expands the node with this text and waits for the nodes below it."""
        if not self.cells_below(text):
            self.expand(self.tree_cell(text))
            wait_for(lambda: self.cells_below(text), STATE_TIMEOUT, f"the nodes below '{text}'")
        return self.cells_below(text)

    def new_project(self):
        """A new project from the project page's button; its node's text."""
        d = self.desktop
        self.project_tree()
        before = [c.name for c in self.tree_cells()]
        self.press("push button", self.text(152))
        cell = wait_for(lambda: next((c for c in self.tree_cells() if c.name not in before), None), STATE_TIMEOUT,
                        "the new project's node")
        return cell.name

    def project_folder(self):
        projects = os.path.join(self.home, "Documents", "Quillon", "Projects")
        folders = [f for f in os.listdir(projects) if os.path.isdir(os.path.join(projects, f))]
        if len(folders) != 1:
            raise WalkError(f"expected one project folder in {projects}, found {folders}")
        return os.path.join(projects, folders[0])

    # --- print preview ------------------------------------------------------------------

    def export_pdf(self, preview, path):
        """The print preview's PDF export into `path`, through its file dialog."""
        d = self.desktop
        if os.path.exists(path):
            os.remove(path)
        before = d.windows(self.app)
        # A click, not the button's action: the file dialog is modal, and the action's call
        # would come back only when it closes.
        d.click(d.find(preview, "push button", self.text(1061), STATE_TIMEOUT))
        dialog = self.new_window(before)
        name = wait_for(lambda: next((t for t in d.all(dialog, "text") if t.name), None), STATE_TIMEOUT,
                        "the file dialog's name field")
        d.set_text(name, path)
        self.shot("pdf-file-dialog")
        d.click(d.find(dialog, "push button", re.compile(r"^&?(Save|Speichern)$"), STATE_TIMEOUT))
        wait_for(lambda: dialog not in d.windows(self.app), STATE_TIMEOUT, "the file dialog to close")
        wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0, STATE_TIMEOUT, "the PDF to be written")
        return path

    def close_preview(self, preview):
        """Closes the print preview with Escape, after a click on its page area."""
        d = self.desktop
        x, y, width, height = d.extents(preview)
        d.click_at(x + 8, y + height - 8)
        d.key("Escape")
        wait_for(lambda: preview not in d.windows(self.app), STATE_TIMEOUT, "the print preview to close")

    def start_with_project(self, faults=()):
        """A fresh profile, the simulator with `faults`, the program and a new project; its node's text."""
        self.prepare_profile()
        self.start_sim(faults)
        self.start_program()
        self.shot("started")
        return self.new_project()

    # --- running ------------------------------------------------------------------------

    def failure_details(self):
        return "--- program log (end) ---\n" + self.program.log_text()[-4000:] if self.program is not None else ""

    def walk(self):
        raise NotImplementedError

    def run(self):
        self.started = time.monotonic()
        shutil.rmtree(self.shots, ignore_errors=True)  # the pictures of this run only
        os.makedirs(self.shots)
        with Desktop(size="1366x768", workdir=self.home) as desktop:
            self.desktop = desktop
            try:
                self.walk()
            except WalkError:
                if self.program is not None and self.program.alive():
                    try:
                        self.shot("FAILED")
                    except Exception:
                        pass
                raise
            finally:
                if self.program is not None:
                    self.program.kill()
                if self.sim is not None:
                    self.sim.stop()
        self.log("walk done")


def main(walk_class, doc):
    return run_walk(walk_class, doc, [("program", "the program (quillon or quillon-e2e)"), ("sim", "quillon-sim")])
