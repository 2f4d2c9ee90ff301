"""Drives a program from outside, as a person would, through the accessibility interface.

A walk gets a private X server (Xvfb), a private D-Bus session and the accessibility bus
that D-Bus starts on demand (at-spi-bus-launcher with at-spi2-registryd). The program runs
as a separate process with Qt's AT-SPI bridge switched on; the walk finds its widgets by
role and name, does their actions (or clicks them with xdotool where a widget offers no
action), answers message boxes by their text and saves screenshots. Every wait is for a
condition with a time-out that only a hang reaches.

Typical use:

    with Desktop(size="1366x768") as desktop:
        program = desktop.start_program([path], home=folder, log=folder + "/program.log")
        window = desktop.wait_for_window(program, "Quillon")
        desktop.press(desktop.find(window, "push button", "Close"))
        program.wait_exit(60)
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

# Lines of a sanitizer's report on the program's standard error.
SANITIZER_REPORT = re.compile(
    r"ERROR: (AddressSanitizer|LeakSanitizer|ThreadSanitizer|MemorySanitizer)|runtime error:|"
    r"SUMMARY: (AddressSanitizer|UndefinedBehaviorSanitizer|LeakSanitizer)|"
    r"double free or corruption|free\(\): invalid|malloc\(\): |Segmentation fault|corrupted size|"
    r"corrupted double-linked list")

# How long a widget or a state may take to appear; reached only when something hangs.
DEFAULT_TIMEOUT = 60.0
POLL_SECONDS = 0.1
# How long a question to the program over the accessibility bus waits for its answer.
ATSPI_REPLY_TIMEOUT_MS = 60000


class WalkError(AssertionError):
    """A step of a walk that did not come about."""


def wait_for(condition, timeout=DEFAULT_TIMEOUT, what="condition", poll=POLL_SECONDS):
    """Calls condition until it returns something true and returns that; WalkError after timeout."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            result = condition()
            if result:
                return result
        except Exception as error:  # a widget that went away while it was looked at
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise WalkError(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(poll)


def name_matches(name, wanted):
    """Whether an accessible name matches: a string compares exactly (ignoring '&' marks and
    blanks at the ends), a compiled pattern searches, a callable decides."""
    name = name or ""
    if wanted is None:
        return True
    if callable(wanted) and not isinstance(wanted, str):
        return bool(wanted(name))
    if isinstance(wanted, re.Pattern):
        return wanted.search(name) is not None
    shown = name.replace("&", "").strip()
    return shown == wanted.replace("&", "").strip()


class Program:
    """The program under walk: a separate process whose standard error is kept in a file."""

    def __init__(self, args, env, log_path):
        self.args = args
        self.log_path = log_path
        self._log = open(log_path, "wb")
        self.process = subprocess.Popen(args, env=env, stdout=self._log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        self.pid = self.process.pid

    def alive(self):
        return self.process.poll() is None

    def returncode(self):
        return self.process.poll()

    def log_text(self):
        if not self._log.closed:
            self._log.flush()
        with open(self.log_path, "rb") as log:
            return log.read().decode("utf-8", "replace")

    def sanitizer_lines(self):
        """Lines of the log that a sanitizer or the C library wrote about a memory fault."""
        return [line for line in self.log_text().splitlines() if SANITIZER_REPORT.search(line)]

    def check_healthy(self, step=""):
        """WalkError when the program is gone or a sanitizer has reported."""
        faults = self.sanitizer_lines()
        if faults:
            raise WalkError(f"sanitizer report {step}:\n" + "\n".join(faults[:20]))
        if not self.alive():
            raise WalkError(f"the program ended {step} with exit status {self.returncode()}")

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise WalkError(f"the program did not end within {timeout:.0f} s; its threads:\n{self.thread_stacks()}")

    def thread_stacks(self):
        """The call stacks of the program's threads, for a program that hangs (gdb attached
        for a moment)."""
        try:
            out = subprocess.run(["gdb", "-p", str(self.process.pid), "-batch", "-nx", "-ex", "set pagination off",
                                  "-ex", "thread apply all bt 25"], capture_output=True, text=True, timeout=120)
        except (OSError, subprocess.TimeoutExpired) as error:
            return f"(no stacks: {error})"
        lines = [line for line in out.stdout.splitlines() if line.startswith(("Thread ", "#"))]
        return "\n".join(lines)[-12000:] or out.stderr[-2000:]

    def kill(self):
        if self.alive():
            os.killpg(self.pid, signal.SIGKILL)
            self.process.wait()
        self._log.close()


class Desktop:
    """A private X server and D-Bus session, and the accessibility calls on them."""

    def __init__(self, size="1366x768", workdir=None):
        self.size = size
        self.workdir = workdir or tempfile.mkdtemp(prefix="atspi-walk-")
        self._processes = []
        self.display = None
        self.env = dict(os.environ)
        self.atspi = None
        self._focus_listener = None
        self._focus_events = []

    # --- set-up ------------------------------------------------------------------------------

    def __enter__(self):
        self._start_x()
        self._start_bus()
        # The accessibility library reads the bus address when it is first imported.
        os.environ.update({"DISPLAY": self.display, "DBUS_SESSION_BUS_ADDRESS": self.env["DBUS_SESSION_BUS_ADDRESS"]})
        import pyatspi  # noqa: E402 (needs the session above)
        from gi.repository import Atspi  # noqa: E402
        self.atspi = pyatspi
        # A question to the program waits until it answers: the library's own limit (under a
        # second) fails a walk whenever the program is busy a moment on a loaded machine; only
        # a hang reaches this one.
        Atspi.set_timeout(ATSPI_REPLY_TIMEOUT_MS, ATSPI_REPLY_TIMEOUT_MS)
        return self

    def __exit__(self, *exc):
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        return False

    def _start_x(self):
        read_end, write_end = os.pipe()
        width, height = self.size.split("x")
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                                 "-nolisten", "tcp", "-noreset"],
                                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self._processes.append(xvfb)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise WalkError("Xvfb did not start")
        self.display = ":" + number
        self.env["DISPLAY"] = self.display

    def _start_bus(self):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env, text=True)
        self._processes.append(bus)
        address = bus.stdout.readline().strip()
        if not address:
            raise WalkError("the D-Bus session did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        # Programs started here ask this session for the accessibility bus.
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.env["NO_AT_BRIDGE"] = "0"

    def start_program(self, args, env=None, log=None):
        """Starts the program on this display and bus; env adds to or overrides the walk's."""
        full_env = dict(self.env)
        full_env.update(env or {})
        return Program(args, full_env, log or os.path.join(self.workdir, "program.log"))

    # --- finding -----------------------------------------------------------------------------

    def application_of(self, program, timeout=DEFAULT_TIMEOUT):
        """The accessible application of a program started here, once its bridge is up."""
        desktop = self.atspi.Registry.getDesktop(0)

        def find():
            program.check_healthy("while starting")
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                if app is not None and app.get_process_id() == program.pid:
                    return app
            return None

        return wait_for(find, timeout, "the program's accessible application")

    def application(self, name_pattern, timeout=DEFAULT_TIMEOUT):
        """The accessible application whose name matches."""
        desktop = self.atspi.Registry.getDesktop(0)

        def find():
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                if app is not None and name_matches(app.name, name_pattern):
                    return app
            return None

        return wait_for(find, timeout, f"application {name_pattern}")

    @staticmethod
    def _showing(acc, states):
        state = acc.getState()
        return all(state.contains(s) for s in states)

    def all(self, root, role=None, name=None, showing=True, max_depth=40):
        """Every descendant of root with the role (AT-SPI role name) and name, depth first.
        Hidden subtrees are skipped when showing is set."""
        found = []
        wanted_states = [self.atspi.STATE_SHOWING] if showing else []

        def visit(acc, depth):
            if acc is None or depth > max_depth:
                return
            try:
                count = acc.childCount
            except Exception:
                return
            for index in range(min(count, 2000)):
                try:
                    child = acc.getChildAtIndex(index)
                    if child is None:
                        continue
                    if wanted_states and not self._showing(child, wanted_states):
                        continue
                    # Each property is a question to the program: the name is asked only when it decides.
                    if (role is None or child.getRoleName() == role) and (name is None or name_matches(child.name, name)):
                        found.append(child)
                    visit(child, depth + 1)
                except Exception:
                    continue

        visit(root, 0)
        return found

    def find(self, root, role=None, name=None, timeout=DEFAULT_TIMEOUT, showing=True):
        """The first showing descendant of root with the role and name, waiting until there is one."""
        return wait_for(lambda: next(iter(self.all(root, role, name, showing)), None), timeout,
                        f"{role or 'widget'} '{name}'")

    def gone(self, root, role=None, name=None, timeout=DEFAULT_TIMEOUT):
        """Waits until no showing descendant of root has the role and name."""
        wait_for(lambda: not self.all(root, role, name), timeout, f"{role or 'widget'} '{name}' to close")

    def windows(self, app):
        """The program's showing top-level windows (main window, dialogs, menus). The list is
        read one child at a time while the program runs on: a window made or dropped between
        two reads shifts the others, so that one may be missed and taken for new later. It is
        read again until two readings agree."""
        def reading():
            children = [app.getChildAtIndex(i) for i in range(app.childCount)]
            return [child for child in children
                    if child is not None and self._showing(child, [self.atspi.STATE_SHOWING])]

        last = reading()
        for _ in range(20):
            current = reading()
            if sorted(map(window_key, current)) == sorted(map(window_key, last)):
                return current
            last = current
        return last

    def new_windows(self, app, before):
        """The showing top-level windows of app that are not among `before` (a list from windows())."""
        known = set(map(window_key, before))
        return [w for w in self.windows(app) if window_key(w) not in known]

    def text_of(self, root):
        """The names and text of root and every showing descendant, one per line."""
        parts = [root.name or ""]
        for acc in self.all(root):
            parts.append(acc.name or "")
            try:
                text = acc.queryText()
                parts.append(text.getText(0, text.characterCount))
            except Exception:
                pass
        return "\n".join(p for p in parts if p)

    # --- acting --------------------------------------------------------------------------

    def actions(self, acc):
        try:
            action = acc.queryAction()
        except NotImplementedError:
            return []
        return [action.getName(i) for i in range(action.nActions)]

    def do_action(self, acc, names):
        """Does the first of the named actions the widget offers; False when it offers none."""
        try:
            action = acc.queryAction()
        except NotImplementedError:
            return False
        offered = [action.getName(i).lower() for i in range(action.nActions)]
        for wanted in names:
            if wanted.lower() in offered:
                return action.doAction(offered.index(wanted.lower()))
        return False

    def centre(self, acc):
        extents = acc.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        return extents.x + extents.width // 2, extents.y + extents.height // 2

    def extents(self, acc):
        e = acc.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def xdotool(self, *args):
        subprocess.run(["xdotool", *[str(a) for a in args]], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def click_at(self, x, y, button=1):
        # No --sync: it waits for the pointer to move, which never comes when it is there already.
        self.xdotool("mousemove", x, y, "click", button)

    def click(self, acc, button=1):
        """A mouse click in the middle of the widget."""
        x, y = self.centre(acc)
        self.click_at(x, y, button)

    def press(self, acc):
        """Presses a button, tab, menu item or check box: its own action where it has one, else a click."""
        if not self.do_action(acc, ["Press", "click", "Toggle", "activate"]):
            self.click(acc)

    def screen_size(self):
        width, height = self.size.split("x")
        return int(width), int(height)

    def window_ids(self, pid):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        return result.stdout.split()

    def click_on_screen(self, acc, x, y, pid, button=1):
        """Clicks a point of a widget; where the program's window reaches beyond the screen and
        the point lies outside it, the window is moved left (there is no window manager to
        fit it) until the point shows, and moved back after the click."""
        screen_width, _ = self.screen_size()
        if x < screen_width - 2:
            self.click_at(x, y, button)
            return False
        shift = x - (screen_width - 40)
        left_before = self.extents(acc)[0]
        windows = self.window_ids(pid)
        for window in windows:
            self.xdotool("windowmove", window, -shift, 0)
        wait_for(lambda: self.extents(acc)[0] <= left_before - shift, DEFAULT_TIMEOUT, "the window to move")
        self.click_at(x - shift, y, button)
        for window in windows:
            self.xdotool("windowmove", window, 0, 0)
        # The program must know its window is back before the next widget's place is asked.
        wait_for(lambda: self._window_at_origin(pid), DEFAULT_TIMEOUT, "the window to move back")
        return True

    def _window_at_origin(self, pid):
        desktop = self.atspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == pid:
                return all(self.extents(window)[0] >= 0 for window in self.windows(app))
        return False

    def close_tab(self, tab, pid):
        """Clicks the close button of a Qt tab: the tab bar does not list it as a widget of
        its own, and it sits at the tab's right end, centred in height. True when the window
        had to be moved to reach it."""
        self._scroll_into_view(tab, 23)
        x, y, width, height = self.extents(tab)
        return self.click_on_screen(tab, x + width - 23, y + height // 2, pid)

    def scroll_into_view(self, acc, margin=10):
        """Scrolls the pane around acc sideways until acc's right end shows, as a user does."""
        self._scroll_into_view(acc, margin)

    def _scroll_into_view(self, acc, margin):
        """Where acc's right end lies past the visible part of the scroll area around it, the
        area's horizontal scroll bar is moved, as a user scrolls to reach it. Qt's scroll
        areas show as fillers: the scroll area is the nearest ancestor with a horizontal bar."""
        area, bar = acc.parent, None
        while area is not None and area.getRoleName() not in ("split pane", "dialog", "frame"):
            # Qt gives its scroll bars no orientation state: the horizontal one is wider than high.
            bar = next((child for child in self.all(area, "scroll bar", max_depth=2)
                        if self.extents(child)[2] > self.extents(child)[3]), None)
            if bar is not None:
                break
            area = area.parent
        if bar is None:
            return
        ax, _, awidth, _ = self.extents(area)
        x, _, width, _ = self.extents(acc)
        overshoot = (x + width) - (ax + awidth) + margin
        if overshoot <= 0:
            return
        value = bar.queryValue()
        value.currentValue = min(value.maximumValue, value.currentValue + overshoot)
        wait_for(lambda: self.extents(acc)[0] < x, DEFAULT_TIMEOUT, "the pane to scroll")

    def key(self, *keys):
        """Keys as xdotool names them ("Escape", "ctrl+w")."""
        self.xdotool("key", "--clearmodifiers", *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", "20", text)

    def set_text(self, acc, text):
        """Replaces the text of an editable text field."""
        editable = acc.queryEditableText()
        editable.setTextContents(text)

    def _pump_events(self):
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def _focused_menu_item(self):
        """The menu item that last took the keyboard focus, from the focus events."""
        self._pump_events()
        while self._focus_events:
            source = self._focus_events.pop()
            self._focus_events.clear()
            try:
                if source.getRoleName() in ("menu item", "check menu item", "radio menu item"):
                    return source
            except Exception:
                continue
        return None

    def open_menu(self, open_it, timeout=DEFAULT_TIMEOUT):
        """Opens a menu with open_it() and returns it (its role is "popup menu").
        Qt keeps pop-up menus out of the application's window list, so the menu is found
        through its first item, which takes the focus when the cursor key moves into it."""
        self._watch_focus()
        self._pump_events()
        self._focus_events.clear()
        open_it()

        def first_item():
            self.key("Down")
            # A Down sent before the menu showed is repeated; more Downs only move within it.
            return wait_for(self._focused_menu_item, 0.4, "a focused menu item", poll=0.05)

        item = wait_for(first_item, timeout, "the menu to open")
        return item.parent

    def _watch_focus(self):
        """Collects the widgets that take the keyboard focus, from here on."""
        if self._focus_listener is None:
            self._focus_events = []

            def on_focus(event):
                if event.detail1:
                    self._focus_events.append(event.source)

            self._focus_listener = on_focus
            self.atspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")

    def popup_after(self, app, act, seconds):
        """What act() brings up within the given seconds, for a command that may open a menu,
        a window or nothing: ("menu", the pop-up menu) once a menu item takes the focus after
        a cursor key, ("window", it) for a new top-level window of app, else None."""
        self._watch_focus()
        self._pump_events()
        self._focus_events.clear()
        before = self.windows(app)
        act()
        deadline = time.monotonic() + seconds
        while True:
            fresh = self.new_windows(app, before)
            if fresh:
                return ("window", fresh[0])
            self.key("Down")
            time.sleep(POLL_SECONDS)
            item = self._focused_menu_item()
            if item is not None:
                return ("menu", item.parent)
            if time.monotonic() >= deadline:
                return None

    def menu_items(self, menu):
        return [menu.getChildAtIndex(i) for i in range(menu.childCount)]

    def pick_menu_item(self, menu, text):
        """Chooses the item of an open menu by its text, with a click: Qt's own action on a
        menu item triggers it without closing the menu, so the menu would not report it."""
        items = [item for item in self.menu_items(menu) if name_matches(item.name, text)]
        if not items:
            names = [item.name for item in self.menu_items(menu)]
            raise WalkError(f"menu has no item '{text}' (it has {names})")
        self.click(items[0])
        return items[0]

    def context_menu(self, acc, item_text=None, at=None, timeout=DEFAULT_TIMEOUT):
        """Opens the widget's context menu with a right click (at a point given relative to
        the widget's top left corner, else in its middle) and chooses the item, when given.
        Returns the menu."""
        def right_click():
            if at is None:
                self.click(acc, button=3)
            else:
                x, y, _, _ = self.extents(acc)
                self.click_at(x + at[0], y + at[1], button=3)

        menu = self.open_menu(right_click, timeout)
        if item_text is not None:
            self.pick_menu_item(menu, item_text)
        return menu

    def message_box(self, app, text, timeout=DEFAULT_TIMEOUT):
        """The showing dialog or alert whose text contains `text` (a string or a pattern)."""
        def find():
            for window in self.windows(app):
                if window.getRoleName() not in ("dialog", "alert", "window", "frame"):
                    continue
                body = self.text_of(window)
                if isinstance(text, re.Pattern):
                    if text.search(body):
                        return window
                elif text in body:
                    return window
            return None

        return wait_for(find, timeout, f"message box with '{text}'")

    def answer(self, app, text, button, timeout=DEFAULT_TIMEOUT):
        """Answers the message box that shows `text` with the button named `button`."""
        box = self.message_box(app, text, timeout)
        self.press(self.find(box, "push button", button, timeout))
        wait_for(lambda: box not in self.windows(app), timeout, f"message box '{text}' to close")

    # --- pictures ------------------------------------------------------------------------

    def screenshot(self, path):
        """Saves the whole screen as a PNG."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # zlib level 1: the same pixels, encoded in under half the time of the default level.
        subprocess.run(["import", "-window", "root", "-quality", "11", path], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path


def require_tools():
    """The programs a walk needs; a list of those missing."""
    return [tool for tool in ("Xvfb", "dbus-daemon", "xdotool", "import") if shutil.which(tool) is None]


def window_key(window):
    """What names a window of the program across readings: its object path on the bus (the
    proxy objects of one window may differ between readings)."""
    return getattr(window, "path", None) or id(window)


def dump(desktop, root, max_depth=12, showing=True):
    """The showing widget tree below root as indented "role 'name' [actions]" lines, for
    writing a walk."""
    lines = []

    def visit(acc, depth):
        if depth > max_depth:
            return
        for index in range(min(acc.childCount, 500)):
            child = acc.getChildAtIndex(index)
            if child is None:
                continue
            if showing and not child.getState().contains(desktop.atspi.STATE_SHOWING):
                continue
            actions = desktop.actions(child)
            lines.append("  " * depth + f"{child.getRoleName()} '{child.name}'" + (f" {actions}" if actions else ""))
            visit(child, depth + 1)

    visit(root, 0)
    return "\n".join(lines)


def export_preview_pdf(desktop, app, preview, path, button="PDF…", timeout=DEFAULT_TIMEOUT):
    """Exports the report shown in a print preview to the PDF file `path` (absolute) with the
    preview's PDF button and its file dialog (the file name typed into the dialog's name field and taken
    with Enter), waits for the file, and closes the preview with Escape."""
    before = desktop.windows(app)
    # A click: the button's own action would wait for the modal file dialog to end.
    desktop.click(desktop.find(preview, "push button", button, timeout))
    dialog = wait_for(lambda: next(iter(desktop.new_windows(app, before)), None), timeout,
                      "the file dialog")
    answer_file_dialog(desktop, app, dialog, path, timeout)
    wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0, timeout, f"the PDF {path}")
    # Without a window manager the preview gets the keyboard back only with a click into it:
    # on its first tool bar switch, which only changes the zoom.
    switches = desktop.all(preview, "check box")
    if switches:
        desktop.click(switches[0])
    desktop.key("Escape")
    wait_for(lambda: preview not in desktop.windows(app), timeout, "the preview to close")


def pdf_text(path):
    """The text of a PDF as pdftotext lays it out."""
    result = subprocess.run(["pdftotext", "-layout", path, "-"], stdout=subprocess.PIPE, check=True)
    return result.stdout.decode("utf-8", "replace")


def answer_file_dialog(desktop, app, dialog, path, timeout=DEFAULT_TIMEOUT):
    """Chooses the file `path` (absolute) in a file dialog: typed into its name field, the
    editable text that has the focus, and taken with Enter; waits for the dialog to close."""
    field = wait_for(lambda: next((f for f in desktop.all(dialog, "text")
                                   if f.getState().contains(desktop.atspi.STATE_FOCUSED)), None), timeout,
                     "the file dialog's name field")
    desktop.set_text(field, path)
    desktop.key("Return")
    wait_for(lambda: dialog not in desktop.windows(app), timeout, "the file dialog to close")


def run_walk(make_walk, description, arguments, tools=()):
    """The command line every walk shares: the programs it names in `arguments` ((name, help)
    pairs, each required), --data, --lang, --shots and --keep; checks the tools, runs the walk
    and cleans its home up. 0 when the walk passed. A walk may offer failure_details() for what
    to print after a failure."""
    import argparse
    import shutil

    parser = argparse.ArgumentParser(description=description.splitlines()[0])
    for name, help_text in arguments:
        parser.add_argument(f"--{name}", required=True, help=help_text)
    parser.add_argument("--data", required=True, help="the test fixtures (tests/data)")
    parser.add_argument("--lang", required=True, help="the UI text catalogues (resources/lang)")
    parser.add_argument("--shots", required=True, help="folder for the screenshots")
    parser.add_argument("--keep", action="store_true", help="keep the walk's home folder")
    options = parser.parse_args()
    missing = require_tools() + [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        print("missing programs: " + ", ".join(missing) + " (scripts/setup installs them)")
        return 1
    walk = make_walk(options)
    try:
        walk.run()
    except WalkError as error:
        print(f"WALK FAILED: {error}")
        details = getattr(walk, "failure_details", None)
        if details is not None:
            print(details())
        return 1
    finally:
        if options.keep:
            print(f"home kept: {walk.home}")
        else:
            shutil.rmtree(walk.home, ignore_errors=True)
    return 0
