#!/usr/bin/python3
"""The smoke walk: the program users get (its own main, start-up, language loading, device
character tables, the real hidapi and libusb), with no instrument attached, on a private X
server with a fresh profile, driven from outside through the accessibility interface.

First run: the tip of the day is closed for good and two projects are made with the project
page's "New project" button; the program is closed with its Close button. Between the runs
the walk names the projects, makes the second an escalator installation, and files one
recording of every kind into their folders: the fixtures below tests/data (every version of
a family they hold) and, for the kinds without one, the recordings in tests/data/walks.
Second run: every page tab; the project tree's menus (project node, each kind folder, each
recording); every recording, opened and closed again, the ride view's buttons with the
menus, dialogs and report previews they open; the escalator project's sets and their
recordings; the administration page's tools; the settings page. Each page, view and dialog
stays open a little while its device searches run, and each view or dialog is closed again
within a time-out. A screenshot is saved at every step.

The walk fails when the program ends early or cannot be closed, when a close does not
come back within its time-out, when a sanitizer or the C library reports a memory fault
on the program's standard error, or when a window showed a figure or month that is not in
the UI language's form (the program starts in the UI language crossed to the process locale).
"""

import argparse
import gzip
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import Desktop, WalkError, name_matches, require_tools, run_walk, wait_for  # noqa: E402

# How long each page, view and dialog stays open while its device searches run; a recording's
# view has no device search and stays open a shorter while (its loading and evaluation are
# waited for where the walk uses their result).
KEEP_OPEN_SECONDS = 1.0
KEEP_RECORDING_OPEN_SECONDS = 0.5
# How long the online measurement page stays open while its two device threads search.
ONLINE_SEARCH_SECONDS = 30.0
# How long a press of one of the ride view's buttons is watched for a menu or a window it
# opens; a button that only changes the charts opens neither.
BUTTON_SETTLE_SECONDS = 0.6
# A close, a window to appear, the program to end: reached only by a hang.
CLOSE_TIMEOUT = 60.0
START_TIMEOUT = 120.0
# A click that did not take is given again after this long (the tab close of a busy view).
CLICK_RETRY_SECONDS = 10.0
# The recording menu's "Open".
TEXT_OPEN = 1291
# The heading of a list's firmware version column.
TEXT_VERSION = 356

# The fixtures below tests/data filed into the lift project: fixture, folder below the project
# folder. Every version of the inspection device's file is filed; of the continuous load
# recordings only the 12-channel unit's, as their chart view takes long to open (half a
# minute in the sanitizer build).
LIFT_FIXTURES = [
    ("tml/tav/SINGLE.TML", "Load/SINGLE"),
    ("tml/tav/ADJUST.TML", "Load/ADJUST"),
    ("tml/tav/BALANCE.TML", "Load/BALANCE"),
    ("tml/tav/BALANCE.TML", "Load/TRACTION"),
    ("tml/tav/COMBPLAT.TML", "Load/COMBPLAT"),
    ("tml/tav/MEASPV12.TML", "Load/MEAS"),
    ("tml/caldrix/v101.yxr", "YX"),
    ("tml/caldrix/v103.yxr", "YX"),
    ("tml/caldrix/v105.yxr", "YX"),
    ("tml/wearmon/GK_RAW.TML", "Fenwyn"),
]
# The recordings of the kinds without a fixture of their own (`quillon-walk-recordings --smoke`
# wrote them), as project folders: one for the lift project, one for the escalator project.
# Files ending in ".gz" are unpacked.
WALK_RECORDINGS = "walks/recordings"
# The kind folders of the lift project whose recordings are opened, as the node texts from the
# project node down: catalogue ids, or literal names where the node has no catalogue text.
LIFT_FOLDERS = [
    [145, 136], [145, 135], [145, 137], [145, 396], [145, 763], [145, 138],
    [278], [380], [385], [451], ["BRKForce"], [397], ["Ostrel"], ["Fenwyn"],
]
# The load-device kinds whose recordings open as a report preview rather than a view.
REPORT_FOLDERS = [[145, 136], [145, 135], [145, 137], [145, 396], [145, 763]]
# The folder whose ride recording has its view's buttons walked.
RIDE_FOLDER = [278]
# The names of the two projects (set in the database between the runs); the tree sorts by name.
LIFT_PROJECT, ESCALATOR_PROJECT = "Walk lift", "Walk escalator"
# Nodes between a kind folder and its recordings (day groups, escalator sets), at most.
MAX_GROUP_DEPTH = 3


def read_catalogue(path):
    """The UI texts of one catalogue file, by id."""
    texts = {}
    with open(path, encoding="utf-8") as catalogue:
        for line in catalogue:
            line = line.rstrip("\n")
            if not line or line.startswith("#") or "\t" not in line:
                continue
            number, text = line.split("\t", 1)
            if number.isdigit():
                texts[int(number)] = text.replace("\\n", "\n").replace("\\t", "\t").replace("\\\\", "\\")
    return texts


# Figures and months in the form of the UI language (the screen check's rule): the German UI
# writes no decimal point and no English month, the English UI no decimal comma and no German
# month. Versions after "V" or "Version", dates with points and thousands groups are no figures.
POINT_FIGURE = re.compile(r"(?<![\d.,])(\d+\.\d+)(?![\d]|[.,]\d)")
COMMA_FIGURE = re.compile(r"(?<![\d.,])(\d+,\d+)(?![\d]|[.,]\d)")
THOUSANDS = re.compile(r"[1-9]\d{0,2}\.\d{3}")
VERSION_BEFORE = re.compile(r"(version|\bv|\bnadr)\s*$", re.IGNORECASE)
ENGLISH_MONTH = re.compile(r"\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|January|February|March|April|June|"
                           r"July|August|September|October|November|December)\b")
GERMAN_MONTH = re.compile(r"\b(Januar|Februar|März|Mai|Juni|Juli|Oktober|Dezember|Mär|Okt|Dez)\b")


def figure_faults(text, german):
    """The figures and months of text that do not belong to the UI language."""
    faults = []
    for line in text.splitlines():
        for match in (POINT_FIGURE if german else COMMA_FIGURE).finditer(line):
            if german and THOUSANDS.fullmatch(match.group(1)):
                continue
            if VERSION_BEFORE.search(line[:match.start()].rstrip()):
                continue
            faults.append(f"decimal {'point' if german else 'comma'} in '{line.strip()[:80]}'")
        for match in (ENGLISH_MONTH if german else GERMAN_MONTH).finditer(line):
            faults.append(f"{'English' if german else 'German'} month in '{line.strip()[:80]}'")
    return faults


# The UI language a walk is told to start the program in ("en" or "de"), e.g. by
# scripts/sweep-shots, which photographs every language with every process locale.
UI_LANGUAGE_VARIABLE = "QUILLON_WALK_UI_LANGUAGE"
# When set, every screenshot gets the texts of the program's windows beside it.
KEEP_TEXTS_VARIABLE = "QUILLON_WALK_KEEP_TEXTS"
LANGUAGE_IDS = {"en": 1, "de": 2}


def chosen_ui_language():
    """The language setting QUILLON_WALK_UI_LANGUAGE asks for; None when it asks for none."""
    wanted = os.environ.get(UI_LANGUAGE_VARIABLE, "")
    if wanted and wanted not in LANGUAGE_IDS:
        raise WalkError(f"{UI_LANGUAGE_VARIABLE} must be one of {sorted(LANGUAGE_IDS)}, not '{wanted}'")
    return LANGUAGE_IDS.get(wanted)


def crossed_ui_language():
    """The language setting the walk starts the program with: the one asked for, or else the UI
    language that is not the process locale's (English in a German locale, German otherwise),
    so that a figure or date that follows the process locale instead of the UI language shows."""
    chosen = chosen_ui_language()
    if chosen is not None:
        return chosen
    locale = os.environ.get("LC_ALL") or os.environ.get("LC_NUMERIC") or os.environ.get("LANG") or ""
    return 1 if locale.startswith("de") else 2


class SmokeWalk:
    NAME = "smoke"

    def __init__(self, options):
        self.options = options
        self.shots = options.shots
        self.home = tempfile.mkdtemp(prefix=f"quillon-{self.NAME}-")
        self.catalogues = {language: read_catalogue(os.path.join(options.lang, f"Quillon.{language}.txt"))
                           for language in ("en", "de")}
        self.texts = self.catalogues["en"]
        self.step_number = 0
        self.run_number = 0
        self.desktop = None
        self.program = None
        self.app = None
        self.main = None
        self.findings = []
        self.figure_faults = []
        self._project_tree = None
        self._project_tab = None
        self._tab_bars = None

    # --- the program ---------------------------------------------------------------------

    def environment(self):
        home = self.home
        env = {"HOME": home, "XDG_CONFIG_HOME": f"{home}/.config", "XDG_DATA_HOME": f"{home}/.local/share",
               "XDG_CACHE_HOME": f"{home}/.cache", "XDG_RUNTIME_DIR": f"{home}/run", "QT_QPA_PLATFORM": "xcb"}
        # A sanitizer report ends the program; the walk finds it in the log.
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        return env

    def start(self):
        self.run_number += 1
        self.step_number = 0
        os.makedirs(f"{self.home}/run", mode=0o700, exist_ok=True)
        log = os.path.join(self.home, f"program-run{self.run_number}.log")
        self._project_tree = None
        self._project_tab = None
        self._tab_bars = None
        self.program = self.desktop.start_program([self.options.program], env=self.environment(), log=log)
        self.app = self.desktop.application_of(self.program, START_TIMEOUT)
        self.main = self.desktop.find(self.app, "dialog", re.compile(r" V \d"), START_TIMEOUT)
        # The program's language: the catalogue whose project tab text shows, compared as it
        # stands (a photographing run lets a text match its other-language form too).
        for language, texts in self.catalogues.items():
            if any(tab.name.replace("&", "").strip() == texts[103] for tab in self.tabs()):
                self.texts = texts
                break
        self.log(f"run {self.run_number}: started, {'German' if self.texts is self.catalogues['de'] else 'English'} UI")

    def close_program(self):
        """Closes the main window with its Close button; the program must end cleanly."""
        with self.step("close-program"):
            code = self.press_close_until_ended()
        faults = self.program.sanitizer_lines()
        if faults:
            raise WalkError("sanitizer report at exit:\n" + self.program.log_text()[-8000:])
        if code != 0:
            raise WalkError(f"the program ended with exit status {code}:\n{self.program.log_text()[-4000:]}")
        self.log(f"run {self.run_number}: ended cleanly")

    def press_close_until_ended(self):
        """Presses the main window's Close button again while the program runs on, as a user
        does when a press did not take; the exit status once it ended. Only a hang reaches the
        time-out."""
        deadline = time.monotonic() + CLOSE_TIMEOUT
        while True:
            close = next(iter(self.desktop.all(self.main, "push button", self.texts[102])), None)
            if close is not None:
                try:
                    self.desktop.press(close)
                except Exception as error:  # the window went while it was pressed
                    self.log(f"close-program: the press came as the window went ({error})")
            left = deadline - time.monotonic()
            if left <= CLICK_RETRY_SECONDS:
                return self.program.wait_exit(max(left, 0.1))
            try:
                return self.program.process.wait(timeout=CLICK_RETRY_SECONDS)
            except subprocess.TimeoutExpired:
                self.log("close-program: the program runs on; Close pressed again")

    # --- steps ---------------------------------------------------------------------------

    def log(self, text):
        print(f"[{time.monotonic() - self.started:7.1f} s] {text}", flush=True)

    def shot(self, name):
        self.step_number += 1
        safe = re.sub(r"[^A-Za-z0-9._-]+", "-", name).strip("-")
        path = self.desktop.screenshot(os.path.join(self.shots, f"run{self.run_number}-{self.step_number:02d}-{safe}.png"))
        if os.environ.get(KEEP_TEXTS_VARIABLE):
            self.keep_window_texts(os.path.splitext(path)[0] + ".txt")
        return path

    def keep_window_texts(self, path):
        """The texts of the program's windows at a screenshot, beside it, for reading them
        through (scripts/sweep-shots looks them up in the dictionaries)."""
        with open(path, "w", encoding="utf-8") as out:
            for window in self.desktop.windows(self.app):
                try:
                    out.write(self.desktop.text_of(window) + "\n")
                except Exception:  # the window went while it was read
                    continue

    class _Step:
        def __init__(self, walk, name):
            self.walk, self.name = walk, name

        def __enter__(self):
            self.walk.program.check_healthy(f"before {self.name}")
            self.begun = time.monotonic()
            return self

        def __exit__(self, kind, error, trace):
            if kind is not None:
                try:
                    self.walk.shot(f"{self.name}-FAILED")
                except Exception:
                    pass
                if self.walk.program.alive() is False or self.walk.program.sanitizer_lines():
                    raise WalkError(f"{self.name}: {error}\n{self.walk.program.log_text()[-6000:]}") from error
                return False
            self.walk.log(f"{self.name}: {time.monotonic() - self.begun:.1f} s")
            return False

    def step(self, name):
        return self._Step(self, name)

    def keep_open(self, name, seconds=KEEP_OPEN_SECONDS):
        """Leaves what was opened alone while its device searches run, then checks the program."""
        time.sleep(seconds)  # the deliberate pause: the searches run meanwhile
        self.program.check_healthy(f"while {name} was open")
        self.shot(name)
        self.check_figures(name)

    def check_figures(self, name):
        """Notes the figures and months of every window of the program that are not in the
        form of the UI language (listed at the end of the walk)."""
        german = self.texts is self.catalogues["de"]
        for window in self.desktop.windows(self.app):
            try:
                text = self.desktop.text_of(window)
                faults = figure_faults(text, german)
                if faults:  # the lists are read only where a figure looks wrong
                    versions = self.version_cells(window)
                    faults = figure_faults("\n".join(line for line in text.splitlines() if line.strip() not in versions),
                                           german)
            except Exception:  # the window went while it was read
                continue
            for fault in faults:
                entry = f"{name}: {fault}"
                if entry not in self.figure_faults:
                    self.figure_faults.append(entry)

    def version_cells(self, window):
        """The texts of the list cells below a "Version" heading (a sensor's firmware version
        keeps its point in either language, as "V 2.03" does in a line)."""
        heading = self.texts[TEXT_VERSION]
        cells = set()
        for role in ("tree", "tree table", "table"):
            for table in self.desktop.all(window, role):
                try:
                    grid = table.queryTable()
                except NotImplementedError:  # a tree without columns
                    continue
                for column in range(grid.nColumns):
                    if grid.getColumnDescription(column) != heading:
                        continue
                    for row in range(grid.nRows):
                        cell = grid.getAccessibleAt(row, column)
                        if cell is not None and cell.name:
                            cells.add(cell.name.strip())
        return cells

    # --- windows -------------------------------------------------------------------------

    def new_window(self, before, timeout=CLOSE_TIMEOUT):
        """A top-level window of the program that was not there before."""
        return wait_for(lambda: next(iter(self.desktop.new_windows(self.app, before)), None),
                        timeout, "a new window")

    def close_window(self, window, name):
        """Closes a dialog with its Close, Cancel or OK button, or with Escape, and waits for it to go."""
        buttons = [self.texts[102], self.texts[262], self.texts[261], "Close", "Cancel", "OK", "&Close", "&Cancel", "&OK",
                   "Abbrechen", "Schließen"]
        offered = self.desktop.all(window, "push button", max_depth=6)
        for label in buttons:
            found = [button for button in offered if name_matches(button.name, label)]
            if found:
                self.desktop.press(found[0])
                break
        else:
            self.desktop.key("Escape")
        wait_for(lambda: window not in self.desktop.windows(self.app), CLOSE_TIMEOUT, f"{name} to close")

    def open_and_close_dialog(self, name, open_it):
        """A step that opens a dialog, keeps it open and closes it."""
        with self.step(name):
            before = self.desktop.windows(self.app)
            opening = time.monotonic()
            open_it()
            window = self.new_window(before)
            self.log(f"{name}: open after {time.monotonic() - opening:.1f} s")
            self.keep_open(name)
            closing = time.monotonic()
            self.close_window(window, name)
            self.log(f"{name}: closed in {time.monotonic() - closing:.1f} s")

    def tabs(self):
        """The showing tabs of the main window's tab bars, which every page and view opens in.
        The bars sit a few levels below the main window (the panes scroll, which adds levels)
        and stay for the program's run: they are searched once, and after that only their
        tabs are read (a search of the whole window costs hundreds of questions to the
        program, each poll)."""
        d = self.desktop
        if self._tab_bars is None:
            self._tab_bars = wait_for(lambda: d.all(self.main, "page tab list", max_depth=7), CLOSE_TIMEOUT,
                                      "the main window's tab bars")
        return [tab for bar in self._tab_bars for tab in d.all(bar, "page tab", max_depth=0)]

    def page_tab(self, text, timeout=CLOSE_TIMEOUT):
        """The showing tab of the main window with this text, waiting until there is one."""
        return wait_for(lambda: next((tab for tab in self.tabs() if name_matches(tab.name, text)), None), timeout,
                        f"page tab '{text}'")

    def open_and_close_view(self, name, open_it, expect_tab=True, keep=KEEP_OPEN_SECONDS, while_open=None):
        """A step that opens a view as a tab, keeps it open (and runs while_open(tab) on it) and
        closes its tab; a dialog or message box that comes instead is shot and closed."""
        with self.step(name):
            before_tabs = [t.name for t in self.tabs()]
            before_windows = self.desktop.windows(self.app)

            def opened():
                if not self.program.alive():
                    return ("ended", None)
                new_tabs = [t for t in self.tabs() if t.name not in before_tabs]
                if new_tabs:
                    return ("tab", new_tabs[0])
                new_windows = self.desktop.new_windows(self.app, before_windows)
                return ("window", new_windows[0]) if new_windows else None

            opening = time.monotonic()
            open_it()
            kind, what = wait_for(opened, CLOSE_TIMEOUT, f"{name} to open")
            self.program.check_healthy(f"while {name} opened")
            self.log(f"{name}: open after {time.monotonic() - opening:.1f} s")
            if kind == "window":
                self.keep_open(name, keep)
                text = self.desktop.text_of(what).replace("\n", " | ")[:300]
                self.log(f"{name}: opened a window instead of a tab: {text}")
                if expect_tab:
                    self.findings.append(f"{name}: a window instead of a view: {text}")
                self.close_window(what, name)
                return
            self.keep_open(name, keep)
            if while_open is not None:
                while_open(what)
            closing = time.monotonic()
            self.close_view_tab(what, name, before_windows)
            self.log(f"{name}: closed in {time.monotonic() - closing:.1f} s")

    def close_view_tab(self, tab, name, before_windows):
        """Clicks the tab's close button until the tab goes, as a user does when a click did
        not take: a dialog that a command of the view brought up late (on a loaded machine,
        after the walk had moved on) takes the click, so it is closed first. Only a hang
        reaches the time-out."""
        title = tab.name
        deadline = time.monotonic() + CLOSE_TIMEOUT
        while True:
            if title not in [t.name for t in self.tabs()]:
                return
            if self.desktop.close_tab(tab, self.program.pid):
                finding = "a view's tab close button lies beyond the right edge of a 1366 pixel screen"
                if finding not in self.findings:
                    self.findings.append(finding)
            try:
                wait_for(lambda: title not in [t.name for t in self.tabs()], CLICK_RETRY_SECONDS,
                         f"tab '{title}' to close")
                return
            except WalkError:
                if time.monotonic() >= deadline:
                    raise WalkError(f"timed out after {CLOSE_TIMEOUT:.0f} s waiting for tab '{title}' to close")
            for window in self.desktop.new_windows(self.app, before_windows):
                self.log(f"{name}: a window came late and took the close: {self.desktop.text_of(window)[:120]}")
                self.shot(f"{name}-late-window")
                self.close_window(window, f"{name}'s late window")

    # --- the walk --------------------------------------------------------------------------

    def first_run(self):
        """Fresh profile (with the UI language crossed to the process locale): the tip of the
        day, two new projects, a clean exit."""
        folder = os.path.join(self.home, ".config", "Quillon")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "Quillon.conf"), "a", encoding="utf-8") as profile:
            profile.write(f"\n[Language]\nLanguageID={crossed_ui_language()}\n")
        self.start()
        d = self.desktop
        self.close_tip_of_day()
        with self.step("new-projects"):
            for count in (1, 2):
                d.press(d.find(self.main, "push button", self.texts[152]))
                wait_for(lambda c=count: len(self.project_folders()) >= c and len(self.tree_cells()) >= c,
                         CLOSE_TIMEOUT, f"project {count}")
            self.shot("new-projects")
        self.close_program()

    def close_tip_of_day(self):
        """The tip of the day a fresh profile shows first, closed for good with its check box."""
        with self.step("tip-of-the-day"):
            tip = self.new_window([self.main])
            self.shot("tip-of-the-day")
            dont_show = self.desktop.all(tip, "check box")
            if dont_show:
                self.desktop.press(dont_show[0])
            self.close_window(tip, "tip of the day")

    def project_folders(self):
        """The project folders, oldest project first."""
        projects = os.path.join(self.home, "Documents", "Quillon", "Projects")
        if not os.path.isdir(projects):
            return []
        folders = [f for f in os.listdir(projects) if os.path.isdir(os.path.join(projects, f))]
        return [os.path.join(projects, f) for f in sorted(folders, key=lambda f: int(re.sub(r"\D", "", f) or 0))]

    def prepare_projects(self):
        """Names the two projects, makes the second an escalator installation (written into the
        project database while the program is closed, which spares typing into the project
        form) and files the recordings into their folders."""
        folders = self.project_folders()
        if len(folders) != 2:
            raise WalkError(f"expected two project folders, found {folders}")
        databases = [os.path.join(root, name) for root, _, names in os.walk(self.home) for name in names
                     if name == "QuillonDB.sqlite"]
        if len(databases) != 1:
            raise WalkError(f"expected one project database below {self.home}, found {databases}")
        database = sqlite3.connect(databases[0])
        try:
            for folder, name, installation in ((folders[0], LIFT_PROJECT, 0), (folders[1], ESCALATOR_PROJECT, 1)):
                changed = database.execute("UPDATE Projekte SET Name = ?, Installation_Type = ? WHERE DataDir = ?",
                                           (name, installation, os.path.basename(folder))).rowcount
                if changed != 1:
                    raise WalkError(f"no project row names the folder {folder}")
            database.commit()
        finally:
            database.close()
        lift, escalator = folders
        for fixture, folder in LIFT_FIXTURES:
            target = os.path.join(lift, folder)
            os.makedirs(target, exist_ok=True)
            shutil.copy(os.path.join(self.options.data, fixture), os.path.join(target, os.path.basename(fixture)))
        filed = len(LIFT_FIXTURES)
        for source, target in (("lift", lift), ("escalator", escalator)):
            filed += self.copy_tree(os.path.join(self.options.data, WALK_RECORDINGS, source), target)
        self.log(f"filed {filed} recordings into {lift} and {escalator}")

    @staticmethod
    def copy_tree(source, target):
        """Copies the files below source into target, unpacking those that end in ".gz"."""
        copied = 0
        for root, _, names in os.walk(source):
            folder = os.path.join(target, os.path.relpath(root, source))
            os.makedirs(folder, exist_ok=True)
            for name in names:
                if name.endswith(".gz"):
                    with gzip.open(os.path.join(root, name), "rb") as packed, \
                            open(os.path.join(folder, name[:-3]), "wb") as unpacked:
                        shutil.copyfileobj(packed, unpacked)
                else:
                    shutil.copy(os.path.join(root, name), os.path.join(folder, name))
                copied += 1
        return copied

    def page_tabs(self):
        for number in (104, 270, 385, 475, 326, 231, 103):
            text = self.texts[number]
            with self.step(f"page-{text}"):
                self.desktop.press(self.page_tab(text))
                self.keep_open(f"page-{text}")

    def project_tree(self):
        """The project page's tree: the tree whose column is headed "Project"."""
        d = self.desktop
        project_tab = self._project_tab
        if project_tab is None or not self._still_named(project_tab, self.texts[103]):
            project_tab = self._project_tab = wait_for(
                lambda: next((t for t in self.tabs() if t.name == self.texts[103]), None), CLOSE_TIMEOUT,
                "the project page's tab")
        if not project_tab.getState().contains(d.atspi.STATE_SELECTED):
            d.press(project_tab)
        if self._project_tree is None:
            self._project_tree = wait_for(lambda: next((tree for tree in d.all(self.main, "tree", max_depth=10)
                                                        if d.all(tree, "table column header", self.texts[139],
                                                                 max_depth=1)), None),
                                          CLOSE_TIMEOUT, "the project tree")
        return self._project_tree

    @staticmethod
    def _still_named(acc, name):
        """Whether a widget found earlier is still there with this name."""
        try:
            return acc.name == name
        except Exception:  # the widget went away
            return False

    def tree_cells(self):
        """The rows of the tree, also those scrolled out of its view (reveal() brings one in):
        the tree's children but its column header, two questions a row."""
        tree = self.project_tree()
        cells = []
        for index in range(tree.childCount):
            try:
                child = tree.getChildAtIndex(index)
                if child is not None and child.getRoleName() == "table cell":
                    cells.append(child)
            except Exception:  # a row that went away while it was looked at
                continue
        return cells

    def reveal(self, cell):
        """Scrolls the tree (one step a row) until the row shows between its header and its
        horizontal scroll bar."""
        d = self.desktop
        tree = self.project_tree()
        _, tree_y, _, tree_height = d.extents(tree)
        top, bottom = tree_y + 20, tree_y + tree_height - 20

        def shown():
            _, y, _, height = d.extents(cell)
            return top <= y and y + height <= bottom

        if shown():
            return
        bars = [b for b in d.all(tree, "scroll bar", max_depth=2) if d.extents(b)[3] > d.extents(b)[2]]
        if not bars:
            return
        value = bars[0].queryValue()
        _, y, _, height = d.extents(cell)
        rows = (y - (top + (bottom - top) // 3)) // max(height, 1)
        value.currentValue = max(value.minimumValue, min(value.maximumValue, value.currentValue + rows))
        wait_for(shown, CLOSE_TIMEOUT, f"the tree to scroll to '{cell.name}'")

    def project_node(self):
        """The first project of the tree (the family walks make one project)."""
        cells = self.tree_cells()
        if not cells:
            raise WalkError("the project tree shows no project")
        return cells[0]

    def expand_project(self):
        """Opens the only project's node (the family walks make one project)."""
        if len(self.tree_cells()) <= 1:
            self.expand(self.project_node())
            wait_for(lambda: len(self.tree_cells()) > 1, CLOSE_TIMEOUT, "the project's folders")
        self.shot("project-expanded")

    def project_folder(self):
        """The folder of the only project (the family walks make one project)."""
        projects = os.path.join(self.home, "Documents", "Quillon", "Projects")
        folders = [f for f in os.listdir(projects) if os.path.isdir(os.path.join(projects, f))]
        if len(folders) != 1:
            raise WalkError(f"expected one project folder in {projects}, found {folders}")
        return os.path.join(projects, folders[0])

    def cell_below(self, parent_text):
        """The first node one level below the node with this text, when it is expanded."""
        cells = self.tree_cells()
        names = [c.name for c in cells]
        if parent_text not in names:
            return None
        index = names.index(parent_text)
        if index + 1 >= len(cells):
            return None
        below = cells[index + 1]
        # A child sits further right than its parent.
        if self.desktop.extents(below)[0] <= self.desktop.extents(cells[index])[0]:
            return None
        return below

    def tree_cell(self, text):
        return wait_for(lambda: next((c for c in self.tree_cells() if name_matches(c.name, text)), None), CLOSE_TIMEOUT,
                        f"the project tree's node '{text}'")

    def node_menu(self, cell, item=None):
        """The context menu of a tree node; the right click goes onto the node's text."""
        self.reveal(cell)
        return self.desktop.context_menu(cell, item, at=(30, self.desktop.extents(cell)[3] // 2))

    def project_menu(self, project):
        d = self.desktop
        entries = self.menu_entries(self.tree_cell(project))
        self.log(f"project menu: {entries}")
        # Views of the project: the online measurement page, the force page, batch processing.
        # The online measurement page stays open longer: its load and acceleration threads
        # search for their devices side by side all the while (which is what made the program
        # abort within seconds when the USB libraries were not locked).
        for text in (self.texts[374], self.texts[882], self.texts[553]):
            if text in entries:
                self.open_and_close_view(f"project-menu-{text}", lambda t=text: self.node_menu(self.tree_cell(project), t),
                                         keep=ONLINE_SEARCH_SECONDS if text == self.texts[374] else KEEP_OPEN_SECONDS)
        # Export asks for a file; Delete asks first: both are answered so that nothing changes.
        if self.texts[282] in entries:
            self.open_and_close_dialog("project-menu-export",
                                       lambda: self.node_menu(self.tree_cell(project), self.texts[282]))
        if self.texts[280] in entries:
            self.open_and_close_dialog("project-menu-delete-declined",
                                       lambda: self.node_menu(self.tree_cell(project), self.texts[280]))

    def expand(self, cell, key="Right"):
        """Opens (Right) or closes (Left) a tree node from the keyboard, after a click on its text."""
        self.reveal(cell)
        x, y, _, height = self.desktop.extents(cell)
        self.desktop.click_at(x + 30, y + height // 2)
        self.desktop.key(key)

    def double_click(self, cell):
        self.reveal(cell)
        x, y, _, height = self.desktop.extents(cell)
        self.desktop.xdotool("mousemove", x + 30, y + height // 2, "click", "--repeat", "2", "--delay", "50", "1")

    def double_click_until_open(self, place):
        """Double-clicks a node until a view opens: on a loaded machine the program may take
        the pair for two single clicks (which only select), and then it is given again."""
        before = [t.name for t in self.tabs()]
        for _ in range(3):
            self.double_click(self.tree_cells()[place])
            try:
                wait_for(lambda: [t for t in self.tabs() if t.name not in before], CLOSE_TIMEOUT / 6, "a view")
                return
            except WalkError:
                self.log("a double-click selected the node only; given again")

    def folder_text(self, label):
        return label if isinstance(label, str) else self.texts[label]

    # Nodes are addressed by their place in the tree's list of shown rows: texts repeat (two
    # recordings of one day, the kind folders of two projects), places do not.

    def cells_below(self, index):
        """The places of the nodes one level below the node at index; none while it is closed."""
        d = self.desktop
        cells = self.tree_cells()
        left = d.extents(cells[index])[0]
        children, level = [], None
        for place in range(index + 1, len(cells)):
            x = d.extents(cells[place])[0]
            if x <= left:
                break
            level = x if level is None else level
            if x == level:
                children.append(place)
        return children

    def shows_nodes_below(self, index):
        """Whether the node at index is open: the row after it sits further right. Asks for
        those two rows only, as it is polled while a node opens or closes."""
        tree = self.project_tree()
        count = tree.childCount
        headers = 0
        while headers < count and tree.getChildAtIndex(headers).getRoleName() != "table cell":
            headers += 1
        if headers + index + 1 >= count:
            return False
        node, below = tree.getChildAtIndex(headers + index), tree.getChildAtIndex(headers + index + 1)
        return self.desktop.extents(below)[0] > self.desktop.extents(node)[0]

    def expand_at(self, index):
        self.key_on_node_until(index, "Right", lambda: self.shows_nodes_below(index),
                               f"the nodes below {self.tree_cells()[index].name}")

    def collapse_at(self, index):
        self.key_on_node_until(index, "Left", lambda: not self.shows_nodes_below(index), "a node to close")

    def key_on_node_until(self, index, key, done, what):
        """Clicks the node and presses the key again until the node opens or closes, as a user
        does when a key did not take (a late window of the program had the focus). Only a hang
        reaches the time-out."""
        deadline = time.monotonic() + CLOSE_TIMEOUT
        while not done():
            self.expand(self.tree_cells()[index], key)
            try:
                wait_for(done, min(CLICK_RETRY_SECONDS, max(0.1, deadline - time.monotonic())), what)
            except WalkError:
                if time.monotonic() >= deadline:
                    raise WalkError(f"timed out after {CLOSE_TIMEOUT:.0f} s waiting for {what}")
                self.log(f"{what}: the key did not take; given again")

    def place_of(self, texts):
        """The places of the nodes on the way from a project node (texts[0]) down, each opened."""
        names = [c.name for c in self.tree_cells()]
        places = [names.index(texts[0])]
        for text in texts[1:]:
            self.expand_at(places[-1])
            cells = self.tree_cells()
            found = [p for p in self.cells_below(places[-1]) if cells[p].name == text]
            if not found:
                raise WalkError(f"no node '{text}' below '{cells[places[-1]].name}'")
            places.append(found[0])
        return places

    def menu_entries(self, cell):
        """The texts of a node's context menu, which is closed again."""
        menu = self.node_menu(cell)
        entries = [item.name for item in self.desktop.menu_items(menu)]
        self.desktop.key("Escape")
        return entries

    def walk_folder(self, project, labels, opened_by_menu=True, ride_buttons=False, import_dialog=False,
                    report=False, next_labels=()):
        """A kind folder's menu (with import_dialog: its Import, which asks for a file and is
        cancelled; every kind folder offers the same dialog) and every recording below it. The
        folder is closed again afterwards, and so are the groups above it that the next folder
        (next_labels) does not share."""
        texts = [project] + [self.folder_text(label) for label in labels]
        name = "-".join(t.replace(" ", "") for t in texts[1:])
        places = self.place_of(texts)
        if import_dialog:
            entries = self.menu_entries(self.tree_cells()[places[-1]])
            self.log(f"folder {texts[-1]}: {entries}")
            if self.texts[283] in entries:
                self.open_and_close_dialog(f"folder-{name}-import",
                                           lambda: self.node_menu(self.tree_cells()[places[-1]], self.texts[283]))
        self.open_recordings_below(places[-1], name, opened_by_menu, ride_buttons, report)
        # Closed again, deepest first, so that the tree stays short.
        shared = 0
        while shared < len(labels) - 1 and shared < len(next_labels) and labels[shared] == next_labels[shared]:
            shared += 1
        for place in reversed(places[1 + shared:]):
            self.collapse_at(place)

    def is_group(self, text):
        """A node that only groups recordings: a day of wear-monitor rides, the handrail or
        step folder of an escalator set."""
        return text.endswith("(UTC)") or text in (self.texts[513], self.texts[514])

    def open_recordings_below(self, index, name, opened_by_menu=True, ride_buttons=False, report=False, depth=0):
        """Opens every recording below the node at index with its menu's Open (force
        recordings, whose menu has none, with a double-click). Group nodes are opened and
        walked in turn, and so is an escalator set after its own view."""
        if depth > MAX_GROUP_DEPTH:
            raise WalkError(f"no recording within {MAX_GROUP_DEPTH} levels below {name}")
        self.expand_at(index)
        # The places stay: every group below is closed again before the next node.
        cells = self.tree_cells()
        for number, place in enumerate(self.cells_below(index)):
            caption = cells[place].name
            step = f"open-{name}-{number + 1}"
            if not self.is_group(caption):
                if opened_by_menu:
                    opening = lambda p=place: self.node_menu(self.tree_cells()[p], self.texts[TEXT_OPEN])  # noqa: E731
                else:
                    opening = lambda p=place: self.double_click_until_open(p)  # noqa: E731
                self.open_and_close_view(step, opening, expect_tab=not report, keep=KEEP_RECORDING_OPEN_SECONDS,
                                         while_open=self.walk_ride_view if ride_buttons and number == 0 else None)
                self.log(f"opened '{caption}'")
            if self.is_group(caption) or self.is_expandable(cells[place]):
                self.open_recordings_below(place, f"{name}-{number + 1}", depth=depth + 1)
                self.collapse_at(place)
                cells = self.tree_cells()

    def is_expandable(self, cell):
        return cell.getState().contains(self.desktop.atspi.STATE_EXPANDABLE)

    # --- the ride view's buttons -------------------------------------------------------------

    def walk_ride_view(self, tab):
        """Presses each of the ride view's buttons once the evaluation has ended; a menu a
        button offers gets its first item chosen (the second for the boundaries, whose first
        is "none"), and every dialog, file chooser and report preview that comes is closed."""
        d = self.desktop
        done, error = self.texts[293], self.texts[292]
        page = self.view_page(tab)
        wait_for(lambda: any(done in t or error in t for t in self.label_texts(page)), CLOSE_TIMEOUT,
                 "the ride evaluation to end")
        status = [t for t in self.label_texts(page) if done in t or error in t]
        self.log(f"ride view: {status}")
        if not any(done in t for t in status):
            self.findings.append(f"the walk's ride recording did not evaluate: {status}")
        # The filter button filters at the frequency typed beside it.
        filter_edit = next(iter(d.all(page, "entry", max_depth=1) + d.all(page, "text", max_depth=1)), None)
        if filter_edit is not None:
            d.set_text(filter_edit, "10")
        # The report commands print into a preview, after an evaluation of their own for some.
        reports = {self.texts[354], self.texts[353], self.texts[506], self.texts[605]}
        names = [b.name for b in d.all(page, "push button") if b.getState().contains(d.atspi.STATE_ENABLED)]
        self.log(f"ride view buttons: {names}")
        for text in names:
            with self.step(f"ride-button-{text}"):
                button = next((b for b in d.all(page, "push button") if b.name == text), None)
                if button is None or not button.getState().contains(d.atspi.STATE_ENABLED):
                    continue
                settle = CLOSE_TIMEOUT if text in reports else BUTTON_SETTLE_SECONDS
                came = d.popup_after(self.app, lambda: d.press(button), settle)
                if came is not None and came[0] == "menu":
                    items = d.menu_items(came[1])
                    self.log(f"ride view: '{text}' offers {[i.name for i in items]}")
                    chosen = items[1 if text == self.texts[607] and len(items) > 1 else 0].name
                    came = d.popup_after(self.app, lambda: d.pick_menu_item(came[1], chosen), BUTTON_SETTLE_SECONDS)
                    # A menu item that opens a further menu (none does today) is left with Escape.
                    if came is not None and came[0] == "menu":
                        d.key("Escape")
                        came = None
                if came is None and text in reports:
                    self.findings.append(f"the ride view's '{text}' opened no report")
                self.shot(f"ride-button-{text}")
                if came is not None:
                    self.close_window(came[1], text)

    def window_within(self, before, seconds):
        """A new window of the program that shows within the given seconds, else None."""
        try:
            return self.new_window(before, seconds)
        except WalkError:
            return None

    def view_page(self, tab):
        """The ride view's widget: the parent of its command buttons (its "Print charts")."""
        return self.desktop.find(self.main, "push button", self.texts[354], CLOSE_TIMEOUT).parent

    def label_texts(self, root):
        return [label.name or "" for label in self.desktop.all(root, "label")]

    def admin_tools(self):
        d = self.desktop
        d.press(self.page_tab(self.texts[326]))
        page_buttons = [b.name for b in d.all(self.main, "push button")]
        self.log(f"administration buttons: {page_buttons}")
        for number in (327, 455, 461, 552):
            # A view that is open already (the sensor list opens itself at start-up when a
            # calibration is due) is closed first, so that the button opens it anew.
            for tab in [t for t in self.tabs() if t.name == self.texts[number]]:
                d.close_tab(tab, self.program.pid)
                wait_for(lambda n=number: self.texts[n] not in [t.name for t in self.tabs()], CLOSE_TIMEOUT,
                         f"tab '{self.texts[number]}' to close")
            self.open_and_close_view(f"admin-{self.texts[number]}",
                                     lambda n=number: d.press(d.find(self.main, "push button", self.texts[n])))
        for text in (self.texts[770], self.texts[881], self.texts[662], self.texts[888], self.texts[886],
                     self.texts[887]):
            self.open_and_close_dialog(f"admin-{text}", lambda t=text: d.press(d.find(self.main, "push button", t)))

    def second_run(self):
        self.start()
        self.shot("started")
        self.page_tabs()
        self.project_menu(LIFT_PROJECT)
        for number, labels in enumerate(LIFT_FOLDERS):
            self.walk_folder(LIFT_PROJECT, labels, opened_by_menu=labels != ["BRKForce"],
                             ride_buttons=labels == RIDE_FOLDER, import_dialog=number == 0,
                             report=labels in REPORT_FOLDERS, next_labels=(LIFT_FOLDERS + [[]])[number + 1])
        self.open_recordings_below(self.place_of([ESCALATOR_PROJECT])[0], "Escalators")
        self.collapse_at(self.place_of([ESCALATOR_PROJECT])[0])
        self.admin_tools()
        self.close_program()

    def walk(self):
        self.first_run()
        self.prepare_projects()
        self.second_run()

    def stop_processes(self):
        if self.program is not None:
            self.program.kill()

    def run(self):
        """The walk on a private desktop; the pictures and texts of an earlier run removed first."""
        self.started = time.monotonic()
        os.makedirs(self.shots, exist_ok=True)
        for old in os.listdir(self.shots):
            if old.endswith((".png", ".txt")):
                os.remove(os.path.join(self.shots, old))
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
                self.stop_processes()
        for finding in self.findings:
            self.log(f"finding: {finding}")
        for fault in self.figure_faults:
            self.log(f"finding: figure {fault}")
        if self.figure_faults:
            raise WalkError(f"{len(self.figure_faults)} figures or months not in the UI language's form (the findings above)")
        self.log("walk done")


def main():
    return run_walk(SmokeWalk, __doc__, [("program", "the quillon executable")])


if __name__ == "__main__":
    sys.exit(main())
