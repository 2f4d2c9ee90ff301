#!/usr/bin/python3
"""The inspection system's walk: three units, read-all, the test set stored in a project by
drag and drop, the inspection view with a test of every traction-lift kind, the inspection
report per standard, and the program killed during a second store.

quillon-sim runs the three units with a project of a safeties, emergency-brake, machine-brake,
unintended-movement, traction and buffer test made from kinematic scripts; it prints the
scripts' known values. First run: a fresh profile and a project; the inspection-system page
shows the three units' versions and ids as the simulator has them after read-all; the row is
dragged onto the project and the unit's project data taken; the view evaluates every test
(the unintended movement too), the safeties, brake and buffer panels show the scripts'
decelerations, stopping distances and impact speed, the unintended-movement panel the empty
car's top speed and travel; for two standards the list's verdicts are the ones the printed report shows. Then the units
are read again, the row dropped again and the program killed at once, while the set is moved.
Second run: the database passes its integrity check, the first set shows once and whole, the
second whole or not at all, and the project tree shows what the project folder holds.
The fault: third run, the load device's link drops in the middle of a file it sends during
read-all; the page must name the load device in its box and status line, put out the load
device's lamp only (its button back to "Connect"), and give its buttons back.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import WalkError, wait_for  # noqa: E402
from family_walk import DATE_TIME, STATE_TIMEOUT, WORK_TIMEOUT, FamilyWalk, main, shown_number  # noqa: E402

# Catalogue ids of the texts the walk looks for.
TEXT_NADR_PAGE = 385
TEXT_PRINT = 195
TEXT_CONNECT = 146
TEXT_DISCONNECT = 106
TEXT_TAV_NOT_READ = 836  # "Reading all stopped: the TAV unit could not be read."
TEXT_LIFT_SERIAL = 140
TEXT_RESULTS = 183
TEXT_EVALUATED = 293
TEXT_APPLY = 331
TEXT_EVALUATION = 421
TEXT_CODE = 450
TEXT_DATA_DIFFER = 1222
TEXT_OPEN = 1291
# The fault: the load device's link drops 200 bytes into the first file block it sends.
LOAD_DEVICE_LOST = "nadr:TAV:DFr:disconnect:200"
# The units as the simulator presents them: the version each section shows and its id.
UNITS = [("V 1.44", "0A1B2C3D4E5F"), ("V 2.42", "202600000742"), ("V 3.74", "120000000099")]
# The tests of the simulated project, in the order the view groups them.
# By catalogue id; the unintended-movement test is "UIM" in every language.
TESTS = [395, 394, 398, 396, 397, "UIM"]
GRAVITY = 9.80665


class InspectionWalk(FamilyWalk):
    """The inspection system's walk (see the module's text)."""

    NAME = "inspection"
    SIM_ARGS = ["--nadr", "every-kind"]

    # --- the inspection-system page ------------------------------------------------------

    def unit_list(self):
        """The page's project list: the tree whose columns include "Lift serial no."."""
        d = self.desktop
        return wait_for(lambda: next((t for t in d.all(self.main, "tree")
                                      if d.all(t, "table column header", self.text(TEXT_LIFT_SERIAL), max_depth=1)), None),
                        WORK_TIMEOUT, "the inspection-system page's list")

    def read_all(self):
        d = self.desktop
        with self.step("read-all"):
            self.page(TEXT_NADR_PAGE)
            self.shot("nadr-page")
            d.press(self.button(self.read_all_text()))
            # The three percentages at 100 and the tests listed: every unit read.
            row = wait_for(lambda: self.list_row("L 4711"), WORK_TIMEOUT, "the project's row")
            wait_for(lambda: [c.name for c in self.list_row("L 4711")].count("100 %") == 3, WORK_TIMEOUT,
                     "weighing, sync and measurement data read")
            self.shot("read-all")
            page = self.desktop.text_of(self.main)
            for version, unit_id in UNITS:
                if version not in page or unit_id not in page:
                    raise WalkError(f"the page does not show the unit {unit_id} {version}:\n{page[:2000]}")
            tests = next(c.name for c in self.list_row("L 4711") if c.name.startswith("1x "))
            for name in self.test_names():
                if f"1x {name}" not in tests:
                    raise WalkError(f"the row's tests lack {name}: {tests}")
            notes = [c.name for c in self.list_row("L 4711")][-1]
            self.log(f"read-all: {len(row)} cells; tests: {tests}; message column: '{notes}'")
            if notes:
                self.findings.append(f"read-all says: {notes}")

    def measurement(self):
        """The stored test set's node: its date (3 November 2026, 09:00) and the lift's name."""
        return re.compile(rf"^(?:{self.date_pattern(2026, 11, 3).pattern}|3 Nov 2026),? 0?9:00(?::00)?(?: AM)? SIM LIFT$")

    def shown_figure(self, value, decimals):
        """A figure as a panel shows it: its decimals and the UI language's separator."""
        return f"{float(value):.{decimals}f}".replace(".", self.decimal_point())

    def test_names(self):
        """The tests' names as the view and the list show them."""
        return [self.text(test) if isinstance(test, int) else test for test in TESTS]

    def list_row(self, text):
        """The cells of the list row that has a cell with this text (the group rows aside), also
        those scrolled out of the list's view."""
        cells = self.desktop.all(self.unit_list(), "table cell", showing=False, max_depth=1)
        for index, cell in enumerate(cells):
            if cell.name == text and index > 0 and DATE_TIME.match(cells[index - 2].name or ""):
                return cells[index - 2:index + 6]
        return None

    def drag_row_to_project(self):
        """Drags the row onto the project node, as the user files a test set."""
        self.drag(self.list_row("L 4711")[2], self.project_node())

    def store(self):
        """Drops the row on the project and takes the unit's project data into the project."""
        d = self.desktop
        with self.step("store"):
            self.drag_row_to_project()
            box = d.message_box(self.app, self.text(TEXT_DATA_DIFFER), WORK_TIMEOUT)
            self.shot("store-question")
            d.press(d.find(box, "radio button", "SIM LIFT"))
            d.press(d.find(box, "push button", self.text(TEXT_APPLY)))
            wait_for(lambda: self.project_node().name == "SIM LIFT", WORK_TIMEOUT, "the project to take the lift's name")
            self.shot("stored")

    def store_and_kill(self):
        """Reads the units again, drops the row on the project once more and kills the program
        as soon as the drop is made, while the set is being moved into the project."""
        with self.step("store-killed"):
            self.read_all_again()
            self.drag_row_to_project()
        self.kill_program()

    def read_all_again(self):
        self.page(TEXT_NADR_PAGE)
        self.desktop.press(self.button(self.read_all_text()))
        wait_for(lambda: self.list_row("L 4711") and [c.name for c in self.list_row("L 4711")].count("100 %") == 3,
                 WORK_TIMEOUT, "the units read again")

    # --- after the restart -----------------------------------------------------------------

    def measurement_folders(self):
        nadr = os.path.join(self.project_folder(), "NADR")
        return sorted(f for f in os.listdir(nadr) if os.path.isdir(os.path.join(nadr, f))) if os.path.isdir(nadr) else []

    def check_store_survived(self):
        """The database is sound; the first store is filed once and whole, and the killed one
        whole or not at all."""
        with self.step("after-kill"):
            self.integrity_check()
            folders = self.measurement_folders()
            if len(folders) not in (1, 2):
                raise WalkError(f"two stores left {len(folders)} test sets in the project: {folders}")
            for folder in folders:
                path = os.path.join(self.project_folder(), "NADR", folder)
                names = [name.upper() for _, _, files in os.walk(path) for name in files]
                if "PROJDATA.TML" not in names or sum(n.startswith("ACCEL") for n in names) < len(TESTS) - 1:
                    raise WalkError(f"the stored test set {folder} is not whole: {sorted(names)}")
            self.expand_project()
            self.expand(self.tree_cell(self.texts[TEXT_NADR_PAGE]))
            wait_for(lambda: self.cell_below(self.texts[TEXT_NADR_PAGE]) is not None, WORK_TIMEOUT, "the stored sets")
            shown = sum(1 for c in self.tree_cells() if self.measurement().search(c.name or ""))
            if shown != len(folders):
                raise WalkError(f"the project tree shows {shown} test sets, its folder holds {len(folders)}")
            self.log(f"after the kill: {len(folders)} test sets, each whole")
            self.shot("stored-after-kill")

    def read_all_load_device_lost(self):
        """Read-all with the load device's link dropping during a file read: the box and the
        status line name the load device, its lamp goes out while the sensor unit and the
        test-control unit stay linked, and the read-all buttons are the user's again."""
        d = self.desktop
        with self.step("read-all-load-device-lost"):
            self.kill_program()
            self.start_simulator(["--nadr", "every-kind", "--fault", LOAD_DEVICE_LOST])
            self.start()
            self.page(TEXT_NADR_PAGE)
            d.press(self.button(self.read_all_text()))
            stopped = self.texts[TEXT_TAV_NOT_READ]
            # The status line says it too: the box is the window other than the main window.
            box = wait_for(lambda: next((w for w in d.windows(self.app)
                                         if w != self.main and stopped in d.text_of(w)), None),
                           WORK_TIMEOUT, f"the box '{stopped}'")
            self.shot("load-device-lost-box")
            d.press(d.find(box, "push button", "OK", STATE_TIMEOUT))
            wait_for(lambda: box not in d.windows(self.app), STATE_TIMEOUT, "the box to close")
            self.check(stopped in self.labels(), f"the status line does not say '{stopped}': {self.labels()}")
            # The sections stand one under another: test-control unit, sensor unit, load device.
            buttons = wait_for(lambda: self.unit_buttons(), STATE_TIMEOUT, "the three connect buttons back")
            wanted = [self.texts[TEXT_DISCONNECT], self.texts[TEXT_DISCONNECT], self.texts[TEXT_CONNECT]]
            wait_for(lambda: [b.name for b in self.unit_buttons() or []] == wanted, STATE_TIMEOUT,
                     f"the units' buttons to read {wanted}")
            self.button(self.read_all_text())
            wait_for(lambda: self.enabled(self.button(self.read_all_text())), STATE_TIMEOUT,
                     "the read-all button to be enabled again")
            self.shot("load-device-lost")
            self.log(f"load device lost: '{stopped}'; buttons {[b.name for b in buttons]}")

    def read_all_text(self):
        """The caption of the read-all button for units on USB: its first line."""
        return re.compile("^" + re.escape(self.texts[560]))

    def unit_buttons(self):
        """The three units' connect buttons, top to bottom; None while they are hidden."""
        d = self.desktop
        names = (self.texts[TEXT_CONNECT], self.texts[TEXT_DISCONNECT])
        buttons = [b for b in d.all(self.main, "push button") if b.name in names]
        if len(buttons) != 3:
            return None
        return sorted(buttons, key=lambda b: d.extents(b)[1])

    # --- the inspection view ---------------------------------------------------------------

    def open_view(self):
        with self.step("open-view"):
            before = [t.name for t in self.tabs()]
            self.node_menu(self.tree_cell(self.measurement()), self.text(TEXT_OPEN))
            self.view_tab = wait_for(lambda: next((t for t in self.tabs() if t.name not in before), None),
                                     WORK_TIMEOUT, "the inspection view")
            self.wait_text(self.main, re.escape(self.text(TEXT_EVALUATED)), "the evaluation")
            self.shot("view-evaluated")

    def test_list(self):
        d = self.desktop
        return wait_for(lambda: next((t for t in d.all(self.main, "tree")
                                      if d.all(t, "table column header", self.text(TEXT_EVALUATION), max_depth=1)), None),
                        WORK_TIMEOUT, "the view's test list")

    def test_rows(self):
        """Per test (in list order): its kind, date cell, evaluation and verdict."""
        cells = self.desktop.all(self.test_list(), "table cell", max_depth=1)
        rows = []
        for index, cell in enumerate(cells):
            if DATE_TIME.match(cell.name or "") and index + 3 < len(cells):
                rows.append({"kind": cells[index + 1].name, "cell": cell, "evaluation": cells[index + 2].name,
                             "verdict": cells[index + 3].name})
        return rows

    def panel_line(self, label):
        """The values beside a result panel's label, left to right."""
        d = self.desktop
        caption = d.find(self.main, "label", label)
        _, y, _, height = d.extents(caption)
        x = d.extents(caption)[0]
        fields = [f for f in d.all(self.main, "text") if d.extents(f)[0] > x and
                  abs(d.extents(f)[1] + d.extents(f)[3] // 2 - (y + height // 2)) <= 4]
        fields.sort(key=lambda f: d.extents(f)[0])
        return [f.queryText().getText(0, -1) for f in fields]

    def panel_showing(self, label, accept, what):
        """The values beside a result panel's label once accept(values) holds: the panel of the
        row just activated may still be on its way, and the panels share some labels (the last
        one shown must not be read for the new one). WalkError names what it showed last."""
        seen = []

        def values():
            seen[:] = [v for v in self.panel_line(label) if v]
            return list(seen) if seen and accept(seen) else None
        try:
            return wait_for(values, WORK_TIMEOUT, what)
        except WalkError as error:
            raise WalkError(f"{error}; '{label}' shows {seen}") from error

    def panel_number(self, label, expected, tolerance, what):
        """The first value beside a result panel's label, once it is within tolerance of expected."""
        return shown_number(self.panel_showing(
            label, lambda v: shown_number(v[0]) is not None and abs(shown_number(v[0]) - expected) <= tolerance,
            f"{what} to show {expected:.3f}")[0])

    def show_test(self, kind):
        self.activate_row(next(r for r in self.test_rows() if r["kind"] == kind)["cell"])

    def check_panels(self):
        truth = {code: self.sim.truth(f"test {number}") for number, code in
                 ((1, "safeties"), (2, "emergency"), (3, "machine"), (4, "uim"), (5, "traction"), (6, "buffer"))}
        rows = self.test_rows()
        self.log("tests: " + "; ".join(f"{r['kind']} {r['evaluation']} {r['verdict']}" for r in rows))
        if [r["kind"] for r in rows] != self.test_names():
            raise WalkError(f"the view lists {[r['kind'] for r in rows]}, not {self.test_names()}")
        for kind, key in ((self.text(394), "emergency"), (self.text(398), "machine")):
            with self.step(f"panel-{kind}"):
                self.show_test(kind)
                expected = [self.shown_figure(truth[key]["deceleration"], 1), self.shown_figure(truth[key]["stop-distance"], 2)]
                self.panel_showing(self.text(979), lambda v, e=expected: v == e,
                                   f"the {kind} panel to show the script's deceleration and stopping distance {expected}")
                self.shot(f"panel-{kind}")
        with self.step("panel-buffer"):
            self.show_test(self.text(397))
            impact = self.shown_figure(abs(float(truth["buffer"]["impact-speed"])), 2)
            retardation = self.shown_figure(truth["buffer"]["mean-retardation"], 1)
            # The impact speed's line is the buffer panel's own.
            self.panel_showing(self.text(1019), lambda v: v[0] == impact, f"the buffer panel to show the impact {impact}")
            self.panel_showing(self.text(1020), lambda v: v[0] == retardation,
                               f"the buffer panel to show the retardation {retardation}")
            self.shot("panel-buffer")
        with self.step("panel-Safeties"):
            self.show_test(self.text(395))
            # Shown in g, to two places.
            self.panel_number(self.text(1020),
                              float(truth["safeties"]["deceleration"]) / GRAVITY, 0.006, "the safeties panel")
        with self.step("panel-Traction"):
            self.show_test(self.text(396))
        with self.step("panel-UIM"):
            self.show_test("UIM")
            # The empty car's movement: its top speed, and its travel from rest to rest.
            self.panel_number(self.text(981), float(truth["uim"]["speed"]), 0.01,
                              "the unintended-movement panel's top speed")
            self.panel_number(self.text(982), float(truth["uim"]["travel"]), 0.01,
                              "the unintended-movement panel's travel")
        uim = next(r for r in self.test_rows() if r["kind"] == "UIM")
        if uim["evaluation"] != "100 %":
            raise WalkError(f"the unintended-movement test evaluates to '{uim['evaluation']}'")

    def choose_standard(self, name, heading):
        """Clicks a standard's radio button, as the user does, and waits for the list's
        verdict column to be headed by it and the evaluation to end."""
        d = self.desktop
        radio = d.find(self.main, "radio button", name)
        d._scroll_into_view(radio, 20)
        d.click(radio)
        wait_for(lambda: d.all(self.test_list(), "table column header", f"{self.text(TEXT_RESULTS)} {heading}", max_depth=1),
                 WORK_TIMEOUT, f"the verdicts by {heading}")
        self.wait_text(self.main, re.escape(self.text(TEXT_EVALUATED)), "the evaluation")

    def check_report(self, name, heading, printed):
        """The report printed for the standard shows each checked test with the list's verdict."""
        with self.step(f"report-{name}"):
            self.choose_standard(name, heading)
            rows = self.test_rows()
            self.shot(f"verdicts-{heading}")
            self.desktop.press(self.button(self.texts[TEXT_PRINT]))
            text = self.export_preview_pdf(f"report-{heading}")
            if f"{self.text(TEXT_CODE)} {printed}" not in text:
                raise WalkError(f"the report does not name the standard {printed}")
            for row in rows:
                if row["evaluation"] != "100 %":
                    continue
                # The unintended-movement test's heading is "UIM - " and its name; its verdict
                # follows it, and a test without one (the list's "-") has none after its heading.
                verdicts = "|".join(re.escape(self.text(n)) for n in (423, 424))
                section = re.search(r"^\s*(?:UIM - )?" + re.escape(row["kind"]) + r"(?:\s+(" + verdicts + r"|-))?[ \t]*$",
                                    text, re.M)
                printed_verdict = (section.group(1) or "-") if section else None
                if printed_verdict != row["verdict"]:
                    raise WalkError(f"{heading}: the list shows {row['kind']} {row['verdict']}, the report "
                                    f"{printed_verdict or 'no such test'}")
            self.log(f"report {heading}: " + ", ".join(f"{r['kind']} {r['verdict']}" for r in rows))

    # --- the walk --------------------------------------------------------------------------

    def walk(self):
        self.start_fresh()
        self.read_all()
        self.store()
        self.expand_project()
        self.expand(self.tree_cell(self.texts[TEXT_NADR_PAGE]))
        self.open_view()
        self.check_panels()
        self.check_report("A17/B44", "A17", "A17.1/B44")
        self.check_report("EN81", "EN81", "EN 81")
        self.store_and_kill()
        self.start()
        self.check_store_survived()
        self.read_all_load_device_lost()
        for finding in self.findings:
            self.log(f"finding: {finding}")


if __name__ == "__main__":
    sys.exit(main(InspectionWalk))
