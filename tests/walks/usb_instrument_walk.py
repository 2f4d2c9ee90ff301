"""What the instrument walks share: quillon-sim as a process of its own, the program linked
against the stand-in hidapi and libusb (quillon-e2e) started on a fresh profile that points at
the simulators, a project to file into, the print preview's PDF export read back with
pdftotext, and the killing and restarting of the program for the fault walks.

A walk subclasses InstrumentWalk, names its simulator families in SIM_ARGS and writes its
steps in walk(); main(WalkClass) parses the common options and runs it.
"""

import argparse
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import WalkError, require_tools, run_walk, wait_for  # noqa: E402
from smoke_walk import CLOSE_TIMEOUT, SmokeWalk  # noqa: E402
from atspi_driver import Desktop  # noqa: E402

# A transfer, an evaluation or a report: reached only by a hang.
WORK_TIMEOUT = 120.0


class Simulator:
    """quillon-sim with the walk's families, its profile keys written into the walk's profile;
    the lines it prints (how to reach each device, the known values) are kept."""

    def __init__(self, program, args, home):
        self.socket = os.path.join(home, "sim.sock")
        self.lines = []
        self._ready = threading.Event()
        self._log = open(os.path.join(home, "sim.log"), "wb")
        self.process = subprocess.Popen(
            [program, *args, "--timeout", "0", "--socket", self.socket, "--write-profile", os.path.join(home, ".config")],
            stdout=subprocess.PIPE, stderr=self._log, stdin=subprocess.PIPE, text=True, start_new_session=True)
        threading.Thread(target=self._read, daemon=True).start()
        wait_for(lambda: self._ready.is_set() or self.process.poll() is not None, CLOSE_TIMEOUT, "quillon-sim to be ready")
        if not self._ready.is_set():
            raise WalkError(f"quillon-sim ended with status {self.process.poll()}: {self.log_text()}")

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))
            if line.strip() == "ready":
                self._ready.set()

    def log_text(self):
        if not self._log.closed:
            self._log.flush()
        with open(self._log.name, "rb") as log:
            return log.read().decode("utf-8", "replace")

    def truth(self, prefix):
        """The known values of the "truth PREFIX ..." line as a dict of its NAME VALUE pairs."""
        for line in self.lines:
            if line.startswith("truth " + prefix + " "):
                words = line[len("truth " + prefix) + 1:].split()
                return dict(zip(words[0::2], words[1::2]))
        raise WalkError(f"quillon-sim printed no known values for '{prefix}': {self.lines}")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._log.close()


class InstrumentWalk(SmokeWalk):
    """One family's walk through the program users start, against quillon-sim."""

    NAME = "instrument"
    SIM_ARGS = []

    def __init__(self, options):
        super().__init__(options)
        shutil.rmtree(self.home, ignore_errors=True)
        self.home = tempfile.mkdtemp(prefix=f"quillon-{self.NAME}-")
        self.sim = None

    def environment(self):
        env = super().environment()
        env["QUILLON_SIM_SOCKET"] = self.sim.socket
        return env

    def start_simulator(self, args=None):
        if self.sim is not None:
            self.sim.stop()
        self.sim = Simulator(self.options.sim, self.SIM_ARGS if args is None else args, self.home)

    # --- the program -----------------------------------------------------------------------

    def start_fresh(self):
        """The first start on the fresh profile: the tip of the day closed for good and a new
        project made, which the walk files into."""
        self.start()
        with self.step("tip-of-the-day"):
            tip = self.new_window([self.main])
            self.shot("tip-of-the-day")
            dont_show = self.desktop.all(tip, "check box")
            if dont_show:
                self.desktop.press(dont_show[0])
            self.close_window(tip, "tip of the day")
        with self.step("new-project"):
            self.desktop.press(self.desktop.find(self.main, "push button", self.texts[152]))
            self.desktop.find(self.project_tree(), "table cell", None, CLOSE_TIMEOUT)
            self.shot("new-project")

    def project_tree(self):
        # Right after the start the page tabs may not all be shown yet.
        wait_for(lambda: any(t.name == self.texts[103] for t in self.tabs()), CLOSE_TIMEOUT, "the project page's tab")
        return super().project_tree()

    def kill_program(self):
        """Ends the program at once, as a power cut or a crash would."""
        self.program.kill()
        self.log(f"run {self.run_number}: killed")

    def page(self, number):
        """Shows the page whose tab has the text of catalogue id `number`."""
        self.desktop.press(self.desktop.find(self.main, "page tab", self.texts[number]))

    def button(self, text, root=None):
        return self.desktop.find(root or self.main, "push button", text)

    def wait_text(self, root, pattern, what, timeout=WORK_TIMEOUT):
        """Waits until the text below root matches; the match."""
        regex = re.compile(pattern) if isinstance(pattern, str) else pattern
        return wait_for(lambda: regex.search(self.desktop.text_of(root)), timeout, what)

    # --- reports ---------------------------------------------------------------------------

    def export_preview_pdf(self, name):
        """In the open print preview: its PDF export to a file of the walk's folder, the preview
        closed again; the text of the PDF (pdftotext -layout)."""
        d = self.desktop
        preview = wait_for(lambda: next((w for w in d.windows(self.app) if d.all(w, "push button", self.texts[1061])
                                         or d.all(w, "push button", "PDF…")), None), WORK_TIMEOUT, "the print preview")
        self.shot(f"{name}-preview")
        pdf = os.path.join(self.home, f"{name}.pdf")
        before = d.windows(self.app)
        pdf_button = next(iter(d.all(preview, "push button", self.texts[1061]) or d.all(preview, "push button", "PDF…")))
        # A click, not the button's action: the action would wait for the modal file dialog.
        d.click(pdf_button)
        chooser = self.new_window(before)
        self.save_in_file_dialog(chooser, pdf)
        wait_for(lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, WORK_TIMEOUT, "the PDF to be written")
        # The preview has no button to close it: Escape, once it has the keyboard again (a
        # click on its first tool bar switch, which only changes the zoom).
        d.click(d.all(preview, "check box")[0])
        d.key("Escape")
        wait_for(lambda: preview not in d.windows(self.app), CLOSE_TIMEOUT, "the print preview to close")
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], stdout=subprocess.PIPE, check=True,
                              text=True).stdout
        with open(os.path.join(self.shots, f"{name}.txt"), "w", encoding="utf-8") as copy:
            copy.write(text)
        return text

    def save_in_file_dialog(self, chooser, path):
        """Types the path into a save dialog's file name field and accepts it."""
        d = self.desktop
        # The file name field: the dialog's one text field outside its combo boxes.
        field = wait_for(lambda: next((f for f in d.all(chooser, "text", max_depth=1)), None), CLOSE_TIMEOUT,
                         "the file name field")
        d.set_text(field, path)
        self.shot("file-dialog")
        d.key("Return")
        wait_for(lambda: chooser not in d.windows(self.app), CLOSE_TIMEOUT, "the file dialog to close")

    # --- the database ----------------------------------------------------------------------

    def database_path(self):
        root = os.path.join(self.home, "Documents", "Quillon")
        for folder, _, files in os.walk(root):
            for name in files:
                if name.lower().endswith((".db", ".sqlite", ".sqlite3")):
                    return os.path.join(folder, name)
        raise WalkError(f"no project database below {root}")

    def integrity_check(self):
        """The project database's own check; WalkError unless it says "ok"."""
        with sqlite3.connect(f"file:{self.database_path()}?mode=ro", uri=True) as db:
            result = [row[0] for row in db.execute("PRAGMA integrity_check")]
        if result != ["ok"]:
            raise WalkError(f"the project database fails its integrity check: {result}")
        self.log("database integrity check: ok")

    # --- the run ---------------------------------------------------------------------------

    def failure_details(self):
        if self.sim is None:
            return ""
        return "quillon-sim said:\n" + "\n".join(self.sim.lines[-20:]) + "\n" + self.sim.log_text()[-2000:]

    def walk(self):
        raise NotImplementedError

    def run(self):
        self.started = time.monotonic()
        os.makedirs(self.shots, exist_ok=True)
        for old in os.listdir(self.shots):
            if old.endswith((".png", ".txt")):
                os.remove(os.path.join(self.shots, old))
        with Desktop(size="1366x768", workdir=self.home) as desktop:
            self.desktop = desktop
            try:
                self.start_simulator()
                self.walk()
            finally:
                if self.program is not None:
                    self.program.kill()
                if self.sim is not None:
                    self.sim.stop()
        self.log("walk done")


def main(walk_class):
    return run_walk(walk_class, walk_class.__doc__, [("program", "quillon-e2e"), ("sim", "quillon-sim")],
                    tools=("pdftotext",))
