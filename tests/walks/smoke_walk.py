#!/usr/bin/python3
"""The smoke walk: the program users get (its own main, start-up, language loading, device
character tables, the real hidapi and libusb), with no instrument attached, on a private X
server with a fresh profile, driven from outside through the accessibility interface.

First run: the tip of the day is closed for good and a project is made with the project
page's "New project" button; the program is closed with its Close button. Between the runs
the walk files one recording of every kind the test fixtures hold into that project's
folders. Second run: every page tab; the project tree's menus (project node, each kind
folder, each recording); the administration page's tools; the settings page. Each page,
view and dialog stays open a few seconds while its device searches run, and each view or
dialog is closed again within a time-out. A screenshot is saved at every step.

The walk fails when the program ends early or cannot be closed, when a close does not
come back within its time-out, or when a sanitizer or the C library reports a memory fault
on the program's standard error.
"""

import argparse
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import Desktop, WalkError, name_matches, require_tools, wait_for  # noqa: E402

# How long each page, view and dialog stays open while its device searches run.
KEEP_OPEN_SECONDS = 2.0
# A close, a window to appear, the program to end: reached only by a hang.
CLOSE_TIMEOUT = 60.0
START_TIMEOUT = 120.0

# The recordings filed into the project between the two runs: fixture below tests/data,
# folder below the project folder, and the catalogue id of the kind folder's node text
# (or a literal name where the node has no catalogue text).
# The load kinds sit in the load group's node (145).
RECORDINGS = [
    ("tml/tav/SINGLE.TML", "Load/SINGLE", [145, 136]),
    ("tml/tav/ADJUST.TML", "Load/ADJUST", [145, 135]),
    ("tml/tav/BALANCE.TML", "Load/BALANCE", [145, 137]),
    ("tml/tav/BALANCE.TML", "Load/TRACTION", [145, 396]),
    ("tml/tav/COMBPLAT.TML", "Load/COMBPLAT", [145, 763]),
    ("tml/tav/MEAS313.TML", "Load/MEAS", [145, 138]),
    ("tml/caldrix/v105.yxr", "YX", [451]),
    ("tml/wearmon/QV_513235.TML", "OSTREL", ["Ostrel"]),
]
# Nodes between a kind folder and its recordings (the wear monitor's day groups), at most.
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


class SmokeWalk:
    def __init__(self, options):
        self.options = options
        self.shots = options.shots
        self.home = tempfile.mkdtemp(prefix="quillon-smoke-")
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
        self._project_tree = None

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
        self.program = self.desktop.start_program([self.options.program], env=self.environment(), log=log)
        self.app = self.desktop.application_of(self.program, START_TIMEOUT)
        self.main = self.desktop.find(self.app, "dialog", re.compile(r" V \d"), START_TIMEOUT)
        # The program's language: the catalogue whose project tab text shows.
        for language, texts in self.catalogues.items():
            if self.desktop.all(self.main, "page tab", texts[103]):
                self.texts = texts
                break
        self.log(f"run {self.run_number}: started, {'German' if self.texts is self.catalogues['de'] else 'English'} UI")

    def close_program(self):
        """Closes the main window with its Close button; the program must end cleanly."""
        with self.step("close-program"):
            self.desktop.press(self.desktop.find(self.main, "push button", self.texts[102]))
            code = self.program.wait_exit(CLOSE_TIMEOUT)
        faults = self.program.sanitizer_lines()
        if faults:
            raise WalkError("sanitizer report at exit:\n" + self.program.log_text()[-8000:])
        if code != 0:
            raise WalkError(f"the program ended with exit status {code}:\n{self.program.log_text()[-4000:]}")
        self.log(f"run {self.run_number}: ended cleanly")

    # --- steps ---------------------------------------------------------------------------

    def log(self, text):
        print(f"[{time.monotonic() - self.started:7.1f} s] {text}", flush=True)

    def shot(self, name):
        self.step_number += 1
        safe = re.sub(r"[^A-Za-z0-9._-]+", "-", name).strip("-")
        return self.desktop.screenshot(os.path.join(self.shots, f"run{self.run_number}-{self.step_number:02d}-{safe}.png"))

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

    def keep_open(self, name):
        """Leaves what was opened alone while its device searches run, then checks the program."""
        time.sleep(KEEP_OPEN_SECONDS)  # the deliberate pause: the searches run meanwhile
        self.program.check_healthy(f"while {name} was open")
        self.shot(name)

    # --- windows -------------------------------------------------------------------------

    def new_window(self, before, timeout=CLOSE_TIMEOUT):
        """A top-level window of the program that was not there before."""
        return wait_for(lambda: next((w for w in self.desktop.windows(self.app) if w not in before), None),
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
        # The tab bars sit a few levels below the main window (the panes scroll, which adds
        # levels); nothing deeper is searched.
        return self.desktop.all(self.main, "page tab", max_depth=8)

    def open_and_close_view(self, name, open_it, expect_tab=True):
        """A step that opens a view as a tab, keeps it open and closes its tab; a dialog or
        message box that comes instead is shot and closed."""
        with self.step(name):
            before_tabs = [t.name for t in self.tabs()]
            before_windows = self.desktop.windows(self.app)

            def opened():
                new_tabs = [t for t in self.tabs() if t.name not in before_tabs]
                if new_tabs:
                    return ("tab", new_tabs[0])
                new_windows = [w for w in self.desktop.windows(self.app) if w not in before_windows]
                return ("window", new_windows[0]) if new_windows else None

            opening = time.monotonic()
            open_it()
            kind, what = wait_for(opened, CLOSE_TIMEOUT, f"{name} to open")
            self.log(f"{name}: open after {time.monotonic() - opening:.1f} s")
            if kind == "window":
                self.keep_open(name)
                text = self.desktop.text_of(what).replace("\n", " | ")[:300]
                self.log(f"{name}: opened a window instead of a tab: {text}")
                if expect_tab:
                    self.findings.append(f"{name}: a window instead of a view: {text}")
                self.close_window(what, name)
                return
            title = what.name
            self.keep_open(name)
            closing = time.monotonic()
            if self.desktop.close_tab(what, self.program.pid):
                finding = "a view's tab close button lies beyond the right edge of a 1366 pixel screen"
                if finding not in self.findings:
                    self.findings.append(finding)
            wait_for(lambda: title not in [t.name for t in self.tabs()], CLOSE_TIMEOUT, f"tab '{title}' to close")
            self.log(f"{name}: closed in {time.monotonic() - closing:.1f} s")

    # --- the walk --------------------------------------------------------------------------

    def first_run(self):
        """Fresh profile: the tip of the day, a new project, a clean exit."""
        self.start()
        d = self.desktop
        with self.step("tip-of-the-day"):
            tip = self.new_window([self.main])
            self.shot("tip-of-the-day")
            dont_show = d.all(tip, "check box")
            if dont_show:
                d.press(dont_show[0])
            self.close_window(tip, "tip of the day")
        with self.step("new-project"):
            d.press(d.find(self.main, "push button", self.texts[152]))
            d.find(self.main, "table cell", None, CLOSE_TIMEOUT)
            self.shot("new-project")
        self.close_program()

    def project_folder(self):
        projects = os.path.join(self.home, "Documents", "Quillon", "Projects")
        folders = [f for f in os.listdir(projects) if os.path.isdir(os.path.join(projects, f))]
        if len(folders) != 1:
            raise WalkError(f"expected one project folder in {projects}, found {folders}")
        return os.path.join(projects, folders[0])

    def file_recordings(self):
        project = self.project_folder()
        for fixture, folder, _ in RECORDINGS:
            target = os.path.join(project, folder)
            os.makedirs(target, exist_ok=True)
            shutil.copy(os.path.join(self.options.data, fixture), os.path.join(target, os.path.basename(fixture)))
        self.log(f"filed {len(RECORDINGS)} recordings into {project}")

    def page_tabs(self):
        for number in (104, 270, 385, 475, 326, 231, 103):
            text = self.texts[number]
            with self.step(f"page-{text}"):
                self.desktop.press(self.desktop.find(self.main, "page tab", text))
                self.keep_open(f"page-{text}")

    def project_tree(self):
        """The project page's tree: the tree whose column is headed "Project"."""
        d = self.desktop
        project_tab = next(t for t in self.tabs() if t.name == self.texts[103])
        if not project_tab.getState().contains(d.atspi.STATE_SELECTED):
            d.press(project_tab)
        if self._project_tree is None:
            self._project_tree = wait_for(lambda: next((tree for tree in d.all(self.main, "tree", max_depth=10)
                                                        if d.all(tree, "table column header", self.texts[139],
                                                                 max_depth=1)), None),
                                          CLOSE_TIMEOUT, "the project tree")
        return self._project_tree

    def tree_cells(self):
        return self.desktop.all(self.project_tree(), "table cell", max_depth=1)

    def tree_cell(self, text):
        return wait_for(lambda: next((c for c in self.tree_cells() if c.name == text), None), CLOSE_TIMEOUT,
                        f"the project tree's node '{text}'")

    def project_node(self):
        cells = self.tree_cells()
        if not cells:
            raise WalkError("the project tree shows no project")
        return cells[0]

    def node_menu(self, cell, item=None):
        """The context menu of a tree node; the right click goes onto the node's text."""
        return self.desktop.context_menu(cell, item, at=(30, self.desktop.extents(cell)[3] // 2))

    def project_menu(self):
        d = self.desktop
        node = self.project_node()
        menu = self.node_menu(node)
        entries = [item.name for item in d.menu_items(menu)]
        d.key("Escape")
        self.log(f"project menu: {entries}")
        # Views of the project: the online measurement page, the force page, batch processing.
        for text in (self.texts[374], self.texts[882], self.texts[553]):
            if text in entries:
                self.open_and_close_view(f"project-menu-{text}", lambda t=text: self.node_menu(self.project_node(), t))
        # Export asks for a file; Delete asks first: both are answered so that nothing changes.
        if self.texts[282] in entries:
            self.open_and_close_dialog("project-menu-export",
                                       lambda: self.node_menu(self.project_node(), self.texts[282]))
        if self.texts[280] in entries:
            self.open_and_close_dialog("project-menu-delete-declined",
                                       lambda: self.node_menu(self.project_node(), self.texts[280]))

    def expand_project(self):
        node = self.project_node()
        d = self.desktop
        if len(self.tree_cells()) <= 1:
            self.expand(node)
            wait_for(lambda: len(self.tree_cells()) > 1, CLOSE_TIMEOUT, "the project's folders")
        self.shot("project-expanded")

    def expand(self, cell, key="Right"):
        """Opens (Right) or closes (Left) a tree node from the keyboard, after a click on its text."""
        x, y, _, height = self.desktop.extents(cell)
        self.desktop.click_at(x + 30, y + height // 2)
        self.desktop.key(key)

    def folder_text(self, label):
        return label if isinstance(label, str) else self.texts[label]

    def recordings_and_folders(self):
        d = self.desktop
        self.expand_project()
        for _, folder, labels in RECORDINGS:
            texts = [self.folder_text(label) for label in labels]
            name = folder.replace("/", "-")
            for parent in texts[:-1]:
                if self.cell_below(parent) is None:
                    self.expand(self.tree_cell(parent))
                    wait_for(lambda p=parent: self.cell_below(p) is not None, CLOSE_TIMEOUT, f"the nodes below {parent}")
            text = texts[-1]
            # The folder's menu: Import asks for a file and is cancelled.
            entries = self.menu_entries(self.tree_cell(text))
            self.log(f"folder {text}: {entries}")
            if self.texts[283] in entries:
                self.open_and_close_dialog(f"folder-{name}-import",
                                           lambda t=text: self.node_menu(self.tree_cell(t), self.texts[283]))
            opened = self.open_first_recording(text, name)
            # Closed again, deepest first, so that the tree stays short enough to show every node.
            for node in reversed(texts[:-1] + [text] + opened):
                self.expand(self.tree_cell(node), "Left")

    def menu_entries(self, cell):
        """The texts of a node's context menu, which is closed again."""
        menu = self.node_menu(cell)
        entries = [item.name for item in self.desktop.menu_items(menu)]
        self.desktop.key("Escape")
        return entries

    def open_first_recording(self, folder_text, name):
        """Opens the first recording below a kind folder, through group nodes where it has them;
        the group nodes that were opened on the way."""
        parent = folder_text
        groups = []
        for _ in range(MAX_GROUP_DEPTH):
            if self.cell_below(parent) is None:
                self.expand(self.tree_cell(parent))
                wait_for(lambda: self.cell_below(parent) is not None, CLOSE_TIMEOUT, f"a node below {parent}")
            child = self.cell_below(parent)
            if "Open" in self.menu_entries(child):
                child_text = child.name
                self.open_and_close_view(f"open-{name}",
                                         lambda: self.node_menu(self.cell_below(parent), "Open"))
                self.log(f"opened {child_text} below {folder_text}")
                return groups
            parent = child.name
            groups.append(parent)
        raise WalkError(f"no recording to open below {folder_text}")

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

    def admin_tools(self):
        d = self.desktop
        d.press(d.find(self.main, "page tab", self.texts[326]))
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
        self.project_menu()
        self.recordings_and_folders()
        self.admin_tools()
        self.close_program()

    def run(self):
        self.started = time.monotonic()
        os.makedirs(self.shots, exist_ok=True)
        for old in os.listdir(self.shots):
            if old.endswith(".png"):
                os.remove(os.path.join(self.shots, old))
        with Desktop(size="1366x768", workdir=self.home) as desktop:
            self.desktop = desktop
            try:
                self.first_run()
                self.file_recordings()
                self.second_run()
            finally:
                if self.program is not None:
                    self.program.kill()
        for finding in self.findings:
            self.log(f"finding: {finding}")
        self.log("walk done")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the quillon executable")
    parser.add_argument("--data", required=True, help="the test fixtures (tests/data)")
    parser.add_argument("--lang", required=True, help="the UI text catalogues (resources/lang)")
    parser.add_argument("--shots", required=True, help="folder for the screenshots")
    options = parser.parse_args()
    missing = require_tools()
    if missing:
        print("missing programs: " + ", ".join(missing) + " (scripts/setup installs them)")
        return 1
    walk = SmokeWalk(options)
    try:
        walk.run()
    except WalkError as error:
        print(f"WALK FAILED: {error}")
        return 1
    finally:
        shutil.rmtree(walk.home, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
