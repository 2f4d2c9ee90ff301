"""The frame of a walk of the program against quillon-sim: a private desktop, the simulator as a
process of its own with the families and faults the walk names (its profile keys written into
the program's fresh profile), the program started as users start it, steps that save a
screenshot each, and the UI texts of the catalogues.

A walk derives from SimulatedWalk, names its families in `sim_args`, and writes `walk()`.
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
from atspi_driver import Desktop, WalkError, dump, name_matches, require_tools, run_walk, wait_for  # noqa: E402
from smoke_walk import SmokeWalk, read_catalogue  # noqa: E402

# A window to appear, the program to end, a device exchange: reached only by a hang.
STEP_TIMEOUT = 60.0
START_TIMEOUT = 120.0


class Simulator:
    """quillon-sim as a process of its own; its lines (how to reach each device) are kept."""

    def __init__(self, program, args, home, log_path):
        self.socket = os.path.join(home, "sim.sock")
        self.log_path = log_path
        self._log = open(log_path, "w")
        self.process = subprocess.Popen([program, *args, "--timeout", "0", "--socket", self.socket,
                                         "--write-profile", os.path.join(home, ".config")],
                                        stdout=subprocess.PIPE, stderr=self._log, text=True, start_new_session=True)
        self.lines = []
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))
            if line.strip() == "ready":
                break
        else:
            raise WalkError(f"quillon-sim did not come up: {self.lines} {self.log_text()}")

    def log_text(self):
        self._log.flush()
        with open(self.log_path) as log:
            return log.read()

    def line(self, prefix):
        """The first line the simulator printed that starts with prefix."""
        return next((line for line in self.lines if line.startswith(prefix)), None)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._log.close()


class SimulatedWalk:
    """Subclasses set `name` and `sim_args` and write walk(); run() does the rest."""

    name = "walk"
    sim_args = []

    def __init__(self, options):
        self.options = options
        self.shots = options.shots
        self.home = tempfile.mkdtemp(prefix=f"quillon-{self.name}-")
        self.catalogues = {language: read_catalogue(os.path.join(options.lang, f"Quillon.{language}.txt"))
                           for language in ("en", "de")}
        self.texts = self.catalogues["en"]
        self.step_number = 0
        self.runs = 0
        self.desktop = None
        self.program = None
        self.sim = None
        self.app = None
        self.main = None
        self.started = time.monotonic()
        self._project_tree = None

    # --- processes ---------------------------------------------------------------------

    def environment(self):
        home = self.home
        env = {"HOME": home, "XDG_CONFIG_HOME": f"{home}/.config", "XDG_DATA_HOME": f"{home}/.local/share",
               "XDG_CACHE_HOME": f"{home}/.cache", "XDG_RUNTIME_DIR": f"{home}/run", "QT_QPA_PLATFORM": "xcb",
               "QUILLON_SIM_SOCKET": os.path.join(home, "sim.sock")}
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        return env

    def start_sim(self, extra=()):
        os.makedirs(os.path.join(self.home, ".config"), exist_ok=True)
        self.sim = Simulator(self.options.sim, [*self.sim_args, *extra], self.home,
                             os.path.join(self.home, "sim.log"))
        self.log("simulator: " + " | ".join(self.sim.lines))

    def start_program(self):
        os.makedirs(f"{self.home}/run", mode=0o700, exist_ok=True)
        self.program = self.desktop.start_program([self.options.program], env=self.environment(),
                                                  log=os.path.join(self.home, "program.log"))
        self._project_tree = None
        self.app = self.desktop.application_of(self.program, START_TIMEOUT)
        self.main = self.desktop.find(self.app, "dialog", re.compile(r" V \d"), START_TIMEOUT)
        self.runs += 1
        if self.runs > 1:
            self.shot(f"started-again")
            return
        # A fresh profile shows the tip of the day first; it is closed for good.
        tip = wait_for(lambda: next((w for w in self.desktop.windows(self.app) if w != self.main), None),
                       STEP_TIMEOUT, "the tip of the day")
        boxes = self.desktop.all(tip, "check box")
        if boxes:
            self.desktop.press(boxes[0])
        self.close_window(tip, "tip of the day")
        self.shot("started")

    def close_program(self):
        with self.step("close-program"):
            self.desktop.press(self.desktop.find(self.main, "push button", self.texts[102]))
            code = self.program.wait_exit(STEP_TIMEOUT)
        if self.program.sanitizer_lines():
            raise WalkError("sanitizer report at exit:\n" + self.program.log_text()[-8000:])
        if code != 0:
            raise WalkError(f"the program ended with exit status {code}:\n{self.program.log_text()[-4000:]}")

    # --- steps ---------------------------------------------------------------------------

    log = SmokeWalk.log

    def shot(self, name):
        self.step_number += 1
        safe = re.sub(r"[^A-Za-z0-9._-]+", "-", name).strip("-")
        return self.desktop.screenshot(os.path.join(self.shots, f"{self.step_number:02d}-{safe}.png"))

    class _Step(SmokeWalk._Step):
        """The smoke walk's step, which also writes the widget trees when it fails and saves a
        screenshot when it succeeds."""

        def __exit__(self, kind, error, trace):
            if kind is not None:
                try:
                    self.walk.dump_windows(f"{self.name}-FAILED")
                except Exception:
                    pass
                super().__exit__(kind, error, trace)
                raise WalkError(f"{self.name}: {error}\n--- program log:\n{self.walk.program.log_text()[-4000:]}") \
                    from error
            self.walk.shot(self.name)
            return super().__exit__(kind, error, trace)

    def dump_windows(self, name):
        """The widget trees of the program's windows into a text file beside the screenshots."""
        with open(os.path.join(self.shots, f"{name}.txt"), "w") as out:
            for window in self.desktop.windows(self.app):
                out.write(f"{window.getRoleName()} '{window.name}'\n{dump(self.desktop, window)}\n\n")

    def step(self, name):
        """A step: the program must be healthy before it; a screenshot when it ends."""
        return self._Step(self, name)

    def check(self, condition, what):
        if not condition:
            raise WalkError(what)

    # --- windows -------------------------------------------------------------------------

    new_window = SmokeWalk.new_window
    close_window = SmokeWalk.close_window

    def open_window(self, open_it, timeout=STEP_TIMEOUT):
        before = self.desktop.windows(self.app)
        open_it()
        return self.new_window(before, timeout)

    def window_gone(self, window, name):
        wait_for(lambda: window not in self.desktop.windows(self.app), STEP_TIMEOUT, f"{name} to close")

    def button(self, root, text, timeout=STEP_TIMEOUT):
        return self.desktop.find(root, "push button", text, timeout)

    def press(self, root, text):
        self.desktop.press(self.button(root, text))

    def page(self, text_id):
        """Shows the main window's page whose tab has the catalogue text."""
        self.desktop.press(self.desktop.find(self.main, "page tab", self.texts[text_id]))

    def answer(self, text, button):
        """Answers the message box that shows text (string or pattern) with a button; its whole text."""
        box = self.desktop.message_box(self.app, text, STEP_TIMEOUT)
        body = self.desktop.text_of(box)
        self.shot("box-" + (text.pattern if isinstance(text, re.Pattern) else text)[:40])
        self.desktop.press(self.desktop.find(box, "push button", button, STEP_TIMEOUT))
        self.window_gone(box, f"message box '{text}'")
        return body

    # --- the project page: the smoke walk's ways through the main window's tabs and the tree
    tabs = SmokeWalk.tabs
    project_tree = SmokeWalk.project_tree
    tree_cells = SmokeWalk.tree_cells
    tree_cell = SmokeWalk.tree_cell
    reveal = SmokeWalk.reveal
    project_node = SmokeWalk.project_node
    node_menu = SmokeWalk.node_menu
    menu_entries = SmokeWalk.menu_entries
    expand = SmokeWalk.expand
    cell_below = SmokeWalk.cell_below

    def new_project(self):
        """A new project made with the project page's button; its folder."""
        with self.step("new-project"):
            self.page(103)
            self.press(self.main, self.texts[152])
            self.desktop.find(self.project_tree(), "table cell", None, STEP_TIMEOUT)
        return SmokeWalk.project_folder(self)

    def open_node(self, path):
        """Expands the tree along the node texts of path (the project node first, by its
        position) and answers the last node's cell."""
        cell = self.project_node()
        for text in path:
            parent = cell.name
            if self.cell_below(parent) is None:
                self.expand(cell)
                wait_for(lambda p=parent: self.cell_below(p) is not None, STEP_TIMEOUT, f"the nodes below {parent}")
            cell = self.tree_cell(text)
        return cell

    def new_tab(self, open_it, timeout=STEP_TIMEOUT):
        """A tab of the main window that open_it() opens."""
        before = [t.name for t in self.tabs()]
        open_it()
        return wait_for(lambda: next((t for t in self.tabs() if t.name not in before), None), timeout, "a new tab")

    def close_tab(self, tab):
        title = tab.name
        self.desktop.close_tab(tab, self.program.pid)
        wait_for(lambda: title not in [t.name for t in self.tabs()], STEP_TIMEOUT, f"tab '{title}' to close")

    # --- the run -------------------------------------------------------------------------

    def walk(self):
        raise NotImplementedError

    def run(self):
        os.makedirs(self.shots, exist_ok=True)
        for old in os.listdir(self.shots):
            if old.endswith(".png"):
                os.remove(os.path.join(self.shots, old))
        with Desktop(size="1366x768", workdir=self.home) as desktop:
            self.desktop = desktop
            try:
                self.walk()
            finally:
                if self.program is not None:
                    self.program.kill()
                if self.sim is not None:
                    self.sim.stop()
        self.log("walk done")


def main(walk_class):
    return run_walk(walk_class, walk_class.__doc__,
                    [("program", "the quillon or quillon-e2e executable"), ("sim", "the quillon-sim executable"),
                     ("recordings", "the quillon-walk-recordings executable")])
