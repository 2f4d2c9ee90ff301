"""The frame of every family walk: the program users start (quillon, or quillon-e2e against the
stand-in hidapi and libusb) on a fresh profile that points at quillon-sim, the simulator as a
process of its own (its lines and known values kept), steps that save a screenshot each, the
UI texts of the catalogues, the project page's tree (the smoke walk's helpers), the device
pages' lists, print previews exported to PDF and read back, and the program killed and
started again for the fault walks.

A walk derives from FamilyWalk, sets NAME and SIM_ARGS (or overrides sim_arguments() when the
arguments need files of the walk), writes its steps in walk() and ends with
`sys.exit(main(WalkClass))`.
"""

import datetime
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import (WalkError, answer_file_dialog, dump,  # noqa: E402
                          export_preview_pdf, pdf_text, run_walk, wait_for)
from smoke_walk import CLOSE_TIMEOUT, SmokeWalk, chosen_ui_language  # noqa: E402

# When set, a failed check is listed and the walk goes on (scripts/sweep-shots).
PHOTOGRAPH_VARIABLE = "QUILLON_WALK_PHOTOGRAPH"
# A window, a state, the program's end: reached only by a hang.
STATE_TIMEOUT = CLOSE_TIMEOUT
# A transfer, an evaluation or a report: reached only by a hang.
WORK_TIMEOUT = 120.0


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


# A list's date and time cell in either UI language's form: 17.05.24 09:00, 5/17/24 9:00 AM,
# 17 May 2024 09:00:00 (the year with two digits or four, the seconds shown or not).
DATE_TIME = re.compile(r"^(?:\d{1,2}\.\d{1,2}\.\d{2,4}|\d{1,2}/\d{1,2}/\d{2,4}|\d{1,2} \w{3} \d{4}),? "
                       r"\d{1,2}:\d\d(?::\d\d)?(?: [AP]M)?$")


def words_pattern(text):
    """A pattern of a text's words as a page or a PDF shows them: any blanks or a line break
    between two words."""
    return r"\s+".join(re.escape(word) for word in text.split())


class Simulator:
    """quillon-sim with the walk's families, its profile keys written into the walk's profile;
    the lines it prints (how to reach each device, the known values) are kept. It ends when its
    standard input closes."""

    def __init__(self, program, args, home):
        self.socket = os.path.join(home, "sim.sock")
        self.lines = []
        self._ready = threading.Event()
        self._log = open(os.path.join(home, "sim.log"), "wb")
        os.makedirs(os.path.join(home, ".config"), exist_ok=True)
        self.process = subprocess.Popen(
            [program, *args, "--timeout", "0", "--socket", self.socket, "--write-profile", os.path.join(home, ".config")],
            stdout=subprocess.PIPE, stderr=self._log, stdin=subprocess.PIPE, text=True, start_new_session=True)
        threading.Thread(target=self._read, daemon=True).start()
        wait_for(lambda: self._ready.is_set() or self.process.poll() is not None, STATE_TIMEOUT, "quillon-sim to be ready")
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

    def line(self, prefix):
        """The first line the simulator printed that starts with prefix; None when none."""
        return next((line for line in self.lines if line.startswith(prefix)), None)

    def wait_line(self, accept, what, after=0):
        """Waits for a line (from index `after` on) that `accept` takes; its index."""
        return wait_for(lambda: next((i for i in range(after, len(self.lines)) if accept(self.lines[i])), None),
                        STATE_TIMEOUT, what)

    def truth(self, prefix):
        """The known values of the "truth PREFIX ..." line as a dict of its NAME VALUE pairs."""
        line = self.line("truth " + prefix + " ")
        if line is None:
            raise WalkError(f"quillon-sim printed no known values for '{prefix}': {self.lines}")
        words = line[len("truth " + prefix) + 1:].split()
        return dict(zip(words[0::2], words[1::2]))

    def send(self, line):
        """A request on the simulator's standard input ("plug-in bq1")."""
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.terminate()
                try:
                    self.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
        self._log.close()


class FamilyWalk(SmokeWalk):
    """One family's walk through the program users start, against quillon-sim."""

    NAME = "family"
    SIM_ARGS = []

    def __init__(self, options):
        super().__init__(options)
        self.sim = None
        self.shots_taken = 0  # over every run of the program (the step numbers start again with each)

    # --- the simulator and the program -------------------------------------------------------

    def sim_arguments(self):
        """The simulator's families and their set-up."""
        return list(self.SIM_ARGS)

    def start_simulator(self, args=None, faults=()):
        """quillon-sim (again) with `args` (the walk's own by default) and `faults`."""
        if self.sim is not None:
            self.sim.stop()
        arguments = list(self.sim_arguments() if args is None else args)
        for fault in faults:
            arguments += ["--fault", fault]
        self.sim = Simulator(self.options.sim, arguments, self.home)
        self.log("simulator: " + " | ".join(self.sim.lines))

    def environment(self):
        env = super().environment()
        env["QUILLON_SIM_SOCKET"] = os.path.join(self.home, "sim.sock")
        return env

    def prepare_profile(self):
        """The update check of the fresh profile never reaches out; the UI language is the one
        QUILLON_WALK_UI_LANGUAGE asks for, else the process locale's."""
        folder = os.path.join(self.home, ".config", "Quillon")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "Quillon.conf"), "a", encoding="utf-8") as profile:
            profile.write("\n[Update]\nAddress=https://127.0.0.1:9/update\n")
            language = chosen_ui_language()
            if language is not None:
                profile.write(f"\n[Language]\nLanguageID={language}\n")

    def start_first(self, faults=()):
        """The first start on a fresh profile, against the simulator (with `faults`) when the
        walk names families: the tip of the day closed for good."""
        self.prepare_profile()
        if self.sim is None:
            arguments = self.sim_arguments()
            if arguments or faults:
                self.start_simulator(arguments, faults)
        self.start()
        self.close_tip_of_day()

    def start_fresh(self, faults=()):
        """The first start (start_first) and a new project; the project node's text."""
        self.start_first(faults)
        return self.new_project()

    def new_project(self):
        """A new project made with the project page's button; its node's text."""
        with self.step("new-project"):
            self.page(103)
            before = [c.name for c in self.tree_cells()]
            self.press(self.texts[152])
            cell = wait_for(lambda: next((c for c in self.tree_cells() if c.name not in before), None),
                            STATE_TIMEOUT, "the new project's node")
        return cell.name

    def kill_program(self):
        """Ends the program at once, as a power cut or a crash would."""
        self.program.kill()
        self.log(f"run {self.run_number}: killed")

    def stop_processes(self):
        super().stop_processes()
        if self.sim is not None:
            self.sim.stop()

    def failure_details(self):
        details = ""
        if self.program is not None:
            details += "--- program log (end):\n" + self.program.log_text()[-4000:] + "\n"
        if self.sim is not None:
            details += "--- quillon-sim said:\n" + "\n".join(self.sim.lines[-20:]) + "\n" + self.sim.log_text()[-2000:]
        return details

    # --- steps ---------------------------------------------------------------------------------

    def shot(self, name):
        """Saves the screen as the picture of the next step; the program must still be sound."""
        path = super().shot(name)
        self.shots_taken += 1
        self.program.check_healthy(f"at {name}")
        return path

    class _Step(SmokeWalk._Step):
        """The smoke walk's step, which also writes the widget trees when it fails and saves a
        screenshot when it succeeds (unless it saved its own)."""

        def __enter__(self):
            self.shots_before = self.walk.shots_taken
            return super().__enter__()

        def __exit__(self, kind, error, trace):
            if kind is not None:
                try:
                    self.walk.dump_windows(f"{self.name}-FAILED")
                except Exception:
                    pass
                super().__exit__(kind, error, trace)
                raise WalkError(f"{self.name}: {error}\n--- program log:\n{self.walk.program.log_text()[-4000:]}") \
                    from error
            if self.walk.shots_taken == self.shots_before and self.walk.program.alive():
                self.walk.shot(self.name)
            return super().__exit__(kind, error, trace)

    def dump_windows(self, name):
        """The widget trees of the program's windows into a text file beside the screenshots."""
        with open(os.path.join(self.shots, f"{name}.txt"), "w") as out:
            for window in self.desktop.windows(self.app):
                out.write(f"{window.getRoleName()} '{window.name}'\n{dump(self.desktop, window)}\n\n")

    def text(self, number):
        """The catalogue text of id `number` in the UI language the program shows."""
        return self.texts[number]

    def text_pattern(self, number, line=None):
        """A pattern for the catalogue text of id `number` as the program shows it: each
        placeholder (%1, %s, %d...) stands for any text, a line break for any blanks; `line`
        takes only that line of a text of several lines."""
        text = self.texts[number]
        if line is not None:
            text = text.split("\n")[line]
        parts = re.split(r"(%\d|%[sd]|\s*\n\s*)", text.replace("&", ""))
        pattern = "".join(".*?" if re.fullmatch(r"%\d|%[sd]", part) else r"\s*" if part.strip() == "" and "\n" in part
                          else re.escape(part) for part in parts)
        return re.compile(pattern, re.DOTALL)

    def date_pattern(self, year, month, day):
        """A pattern for a date in the UI language's short form (17.05.2024 in German, 5/17/2024
        in English), its year written with four digits or two. An English UI that no setting
        chose writes the plain form (17 May 2024): it is taken too."""
        years = f"(?:{year}|{year % 100:02d})"
        if self.texts is self.catalogues["de"]:
            return re.compile(rf"(?<!\d){day:02d}\.{month:02d}\.{years}(?!\d)")
        plain = f"{day} {datetime.date(year, month, day):%b} {year}"
        return re.compile(rf"(?<!\d)(?:{month}/{day}/{years}|{plain})(?!\d)")

    def time_pattern(self, hour, minute, second):
        """A pattern for a time of day as the UI language writes it (07:13:20 in German, 7:13:20 AM
        in English; an English UI that no setting chose writes 07:13:20)."""
        hours = f"{hour:02d}:{minute:02d}:{second:02d}"
        if self.texts is self.catalogues["de"]:
            return re.compile(rf"(?<!\d){hours}")
        twelve = f"{(hour + 11) % 12 + 1}:{minute:02d}:{second:02d} {'AM' if hour < 12 else 'PM'}"
        return re.compile(rf"(?<!\d)(?:{twelve}|{hours})")

    def decimal_point(self):
        """The decimal separator of the UI language, as the user types it and the program shows it."""
        return "," if self.texts is self.catalogues["de"] else "."

    def check(self, condition, what):
        """Fails the walk unless condition holds; a photographing run (QUILLON_WALK_PHOTOGRAPH set,
        as scripts/sweep-shots does) only lists it ("check failed" in the walk's log) and goes on,
        so that the screens after it are photographed too."""
        if condition:
            return
        if os.environ.get(PHOTOGRAPH_VARIABLE):
            self.findings.append(f"check: {what[:300]}")
            self.log(f"check failed, the photographing run goes on: {what[:300]}")
            return
        raise WalkError(what)

    # --- windows and widgets -------------------------------------------------------------------

    def button(self, text, root=None, timeout=STATE_TIMEOUT):
        """The push button with this text (a string or a pattern) below root (the main window)."""
        return self.desktop.find(root or self.main, "push button", text, timeout)

    def press(self, text, root=None):
        self.desktop.press(self.button(text, root))

    def enabled(self, acc):
        return acc.getState().contains(self.desktop.atspi.STATE_ENABLED)

    def press_when_enabled(self, text, root=None):
        button = self.button(text, root)
        wait_for(lambda: self.enabled(button), STATE_TIMEOUT, f"button '{text}' to be enabled")
        self.desktop.press(button)

    def page(self, number):
        """Shows the main window's page whose tab has the text of catalogue id `number`."""
        self.desktop.press(self.page_tab(self.texts[number], STATE_TIMEOUT))

    def labels(self, root=None):
        """The texts of the showing labels below root (the main window)."""
        return self.label_texts(root or self.main)

    def wait_text(self, root, pattern, what, timeout=WORK_TIMEOUT):
        """Waits until the text below root matches; the match."""
        regex = re.compile(pattern) if isinstance(pattern, str) else pattern
        return wait_for(lambda: regex.search(self.desktop.text_of(root)), timeout, what)

    def open_window(self, open_it, timeout=STATE_TIMEOUT):
        """The window of the program that open_it() opens."""
        before = self.desktop.windows(self.app)
        open_it()
        return self.new_window(before, timeout)

    def window_gone(self, window, name):
        wait_for(lambda: window not in self.desktop.windows(self.app), STATE_TIMEOUT, f"{name} to close")

    def answer(self, text, button):
        """Answers the message box that shows text (string or pattern) with a button; its whole text."""
        body = self.desktop.text_of(self.desktop.message_box(self.app, text, STATE_TIMEOUT))
        self.shot("box-" + (text.pattern if isinstance(text, re.Pattern) else text)[:40])
        self.desktop.answer(self.app, text, button, STATE_TIMEOUT)
        return body

    def new_tab(self, open_it, timeout=STATE_TIMEOUT):
        """The tab of the main window that open_it() opens."""
        before = [t.name for t in self.tabs()]
        open_it()
        return wait_for(lambda: next((t for t in self.tabs() if t.name not in before), None), timeout, "a new tab")

    def close_tab(self, tab):
        title = tab.name
        self.desktop.close_tab(tab, self.program.pid)
        wait_for(lambda: title not in [t.name for t in self.tabs()], STATE_TIMEOUT, f"tab '{title}' to close")

    def activate_row(self, cell):
        """Activates a list's row from the keyboard: a click on its cell selects it and gives the
        list the keyboard, then Return. A double-click counts only when its two clicks come
        within the double-click time, which a loaded machine does not keep."""
        d = self.desktop
        d.click(cell)
        wait_for(lambda: cell.getState().contains(d.atspi.STATE_SELECTED), STATE_TIMEOUT, "the row selected")
        d.key("Return")

    def drag(self, source, target):
        """Drags one widget onto another with the mouse, its button held down on the way (the
        first small moves start the drag)."""
        d = self.desktop
        (x, y), (tx, ty) = d.centre(source), d.centre(target)
        d.xdotool("mousemove", x, y)
        d.xdotool("mousedown", 1)
        for fraction in (0.02, 0.05, *(step / 20 for step in range(1, 21))):
            d.xdotool("mousemove", int(x + (tx - x) * fraction), int(y + (ty - y) * fraction))
        d.xdotool("mouseup", 1)

    # --- the project tree --------------------------------------------------------------------

    def open_node(self, path):
        """Expands the tree along the node texts of path (from the project node down) and
        answers the last node's cell (not expanded itself)."""
        cell = self.project_node()
        for text in path:
            parent = cell.name
            if self.cell_below(parent) is None:
                self.expand(cell)
                wait_for(lambda p=parent: self.cell_below(p) is not None, STATE_TIMEOUT, f"the nodes below {parent}")
            cell = self.tree_cell(text)
        return cell

    def open_children(self, text):
        """Expands the node with this text; the cells one level below it."""
        self.tree_cell(text)
        place = [c.name for c in self.tree_cells()].index(text)
        self.expand_at(place)
        cells = self.tree_cells()
        return [cells[p] for p in self.cells_below(place)]

    # --- a device page -----------------------------------------------------------------------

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

    # --- files and reports ---------------------------------------------------------------------

    def fill_file_dialog(self, dialog, path):
        """Types the path into a file dialog's name field and takes it; waits for the dialog to close."""
        answer_file_dialog(self.desktop, self.app, dialog, path, STATE_TIMEOUT)

    def export_preview_pdf(self, name, preview=None):
        """The print preview (the one showing when None) exported to the PDF NAME.pdf of the
        walk's folder and closed; the PDF's text (pdftotext -layout), also kept beside the
        screenshots."""
        d = self.desktop
        pdf_button = self.texts[1061]
        if preview is None:
            preview = wait_for(lambda: next((w for w in d.windows(self.app) if d.all(w, "push button", pdf_button)),
                                            None), WORK_TIMEOUT, "the print preview")
        self.shot(f"{name}-preview")
        pdf = os.path.join(self.home, f"{name}.pdf")
        if os.path.exists(pdf):
            os.remove(pdf)
        export_preview_pdf(d, self.app, preview, pdf, pdf_button, WORK_TIMEOUT)
        text = pdf_text(pdf)
        with open(os.path.join(self.shots, f"{name}.txt"), "w", encoding="utf-8") as copy:
            copy.write(text)
        shutil.copy(pdf, os.path.join(self.shots, f"{name}.pdf"))
        return text

    # --- the database ------------------------------------------------------------------------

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

    def walk(self):
        raise NotImplementedError


def main(walk_class):
    return run_walk(walk_class, sys.modules[walk_class.__module__].__doc__ or walk_class.__doc__,
                    [("program", "the quillon or quillon-e2e executable"), ("sim", "the quillon-sim executable"),
                     ("recordings", "the quillon-walk-recordings executable")], tools=("pdftotext",))
