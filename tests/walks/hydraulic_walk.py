#!/usr/bin/python3
"""The pressure sensor's walk with the optical input box: a new hydraulic test of a project,
the live pressure, a recording in the hydraulic view cut short by the sensor being pulled out,
then a static-pressure recording that is filed and evaluated.

quillon-sim runs the pressure sensor at a fixed pressure (it prints the last sample's and the
frame mean's pressure) and the optical input box with inputs 1 and 3 on, its modem lines
reached through the stand-in ioctl of quillon-e2e; the sensor is pulled out once it has
streamed 100 frames of a recording and plugged in again when the walk has seen the view show
it gone (the walk asks the simulator on its standard input); later the walk pulls it out
while the test-kind menu is open. One run on a fresh profile
and a project: the project's inspection folder makes a new hydraulic test; the rated load and
the piston area are typed into its panel; the view shows the sensor's live pressure. A
static-pressure recording is started; the sensor drops out: the view says so in a message,
shows no pressure, ends the recording and files and lists what came until then. Once the
sensor is back the live value returns. The sensor pulled out while the test-kind menu is
open: the choice starts nothing and a box says why; plugged in again, the live value returns
and a second recording is made: its file holds one
optical input word per sample, each the box's inputs; evaluated, its panel shows the mean of
the sensor's samples and the measured static pressure (the rated load's share plus the mean).
Then the user picks each of the three standards in turn: its radio stays checked, the list's
results are headed by it, each test's verdict reads "-" in the list and the printed report
names it as its code with no "passed" or "failed" (a hydraulic test is measured, never
judged), and the view closed and opened again from the project tree has it checked still. Last,
the parameter block of the measurement's PROJDATA.TML is damaged: the next pick is refused
with a box that names the file, and the file stays byte for byte.
"""

import glob
import math
import os
import re
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import WalkError, wait_for  # noqa: E402
from family_walk import DATE_TIME, WORK_TIMEOUT, FamilyWalk, main  # noqa: E402

TEXT_RATED_LOAD = 187
TEXT_EVALUATION = 421
TEXT_PISTON_AREA = 890
TEXT_NADR_FOLDER = 385
TEXT_NEW_HYDRAULIC_TEST = 571
TEXT_RECORD = 374
TEXT_STOP = 298
TEXT_STATIC_PRESSURE = 574
TEXT_AVERAGE_PRESSURE = 1032
TEXT_SENSOR_LOST = 806
TEXT_NOT_RECORDED = 807
TEXT_RELEVELLING = 591
TEXT_MEASURED = 1029
TEXT_PRINT = 195
TEXT_PASSED = 423
TEXT_FAILED = 424
TEXT_RESULTS = 183
TEXT_OPEN_MENU_ITEM = 1291
TEXT_STANDARD_NOT_CHANGED = 1686
# The standards: the radio's text, the list's results heading, the report's code.
STANDARDS = (("EN81", "EN81", "EN 81"), ("A17/B44", "A17", "A17.1/B44"), ("SS 550", "SS550", "SS 550"))
# The lift's rated load (kg) and total effective piston area (mm²), typed into the view: the
# static pressure test adds the load's share to the mean it measures.
RATED_LOAD = 1000
PISTON_AREA = 20000
GRAVITY = 9.80665
# The sensor's counts: 25.0 bar, with no byte in its frames' samples that the program's frame
# search takes for a line end or a frame start. The box's inputs: 1 and 3 on.
COUNTS = 10212
INPUTS = 5
# The sensor streams a frame every 20 ms: it is pulled out about 2 s into the first recording
# and stays out until the walk has seen the view show it gone.
UNPLUG_FRAMES = 100
# How long the user records the second time.
RECORDING_SECONDS = 3.0
# The pressure in the units the view may show, from bar.
UNIT_FACTORS = {"bar": 1.0, "kPa": 100.0, "MPa": 0.1, "psi": 14.503773773}
PRESSURE = re.compile(r"^(-?\d+(?:[.,]\d+)?) (bar|kPa|MPa|psi)$")


class HydraulicWalk(FamilyWalk):
    """The pressure sensor's walk with the optical input box (see the module's text)."""

    NAME = "hydraulic"
    SIM_ARGS = ["--bq1", str(COUNTS), "--ombr", str(INPUTS), "--fault", f"bq1:unplug:{UNPLUG_FRAMES}"]

    def check_pressure(self, text, what, truth="bar"):
        """A pressure text of the view against the sensor's (its last sample's, or the mean of its
        samples'), to the view's last digit."""
        match = PRESSURE.match(text or "")
        if match is None:
            raise WalkError(f"{what}: '{text}' is no pressure")
        number, unit = match.group(1).replace(",", "."), match.group(2)
        decimals = len(number.split(".")[1]) if "." in number else 0
        expected = float(self.sim.truth("bq1")[truth]) * UNIT_FACTORS[unit]
        if abs(float(number) - expected) > 0.5 * 10 ** -decimals + 1e-9:
            raise WalkError(f"{what}: the view shows {text}, the sensor gives {expected:.4f} {unit}")
        self.log(f"{what}: {text} (the sensor: {expected:.4f} {unit})")

    def live_pressure(self):
        """The live pressure label's text, once it shows a pressure."""
        d = self.desktop
        return wait_for(lambda: next((l.name for l in d.all(self.main, "label") if PRESSURE.match(l.name or "")), None),
                        WORK_TIMEOUT, "the live pressure")

    def record_button(self, text):
        return wait_for(lambda: next((b for b in self.desktop.all(self.main, "push button") if b.name == text
                                      and b.getState().contains(self.desktop.atspi.STATE_ENABLED)), None),
                        WORK_TIMEOUT, f"the button '{text}' enabled")

    def record_button_named(self, text):
        """The record button, enabled or not, once it has this text."""
        return wait_for(lambda: next((b for b in self.desktop.all(self.main, "push button") if b.name == text), None),
                        WORK_TIMEOUT, f"the button '{text}'")

    def start_recording(self, stops=True):
        """Starts a static-pressure recording; waits for the Stop button unless the recording
        may be over before the walk looks (stops False: the sensor is pulled out 2 s in)."""
        d = self.desktop
        button = self.record_button(self.texts[TEXT_RECORD])
        # The view is wider than the pane at this screen size: the button is scrolled to first.
        d._scroll_into_view(button, 20)
        menu = d.open_menu(lambda: d.click(button), WORK_TIMEOUT)
        self.shot("test-kinds")
        d.pick_menu_item(menu, self.texts[TEXT_STATIC_PRESSURE])
        if stops:
            self.record_button(self.texts[TEXT_STOP])

    def recordings(self):
        """The static-pressure recordings filed in the project."""
        return sorted(glob.glob(os.path.join(self.project_folder(), "NADR", "*", "TATS", "*.TML")))

    def open_view(self):
        with self.step("new-hydraulic-test"):
            self.expand_project()
            before = [t.name for t in self.tabs()]
            self.node_menu(self.tree_cell(self.texts[TEXT_NADR_FOLDER]), self.texts[TEXT_NEW_HYDRAULIC_TEST])
            self.view_tab = wait_for(lambda: next((t for t in self.tabs() if t.name not in before), None),
                                     WORK_TIMEOUT, "the hydraulic view")
            self.shot("view")

    def right_of(self, label, role):
        """The widgets of a role on the row of a label, right of it, nearest first."""
        d = self.desktop
        x, y, _, height = d.extents(label)
        return sorted((w for w in d.all(self.main, role) if d.extents(w)[0] > x and
                       abs(d.extents(w)[1] + d.extents(w)[3] // 2 - (y + height // 2)) <= 6),
                      key=lambda w: d.extents(w)[0])

    def view_label(self, text):
        """The view's label of this text (the rightmost: the project page left of it may have one too)."""
        d = self.desktop
        labels = wait_for(lambda: d.all(self.main, "label", text), WORK_TIMEOUT, f"the label '{text}'")
        return max(labels, key=lambda l: d.extents(l)[0])

    def type_lift_data(self):
        with self.step("lift-data"):
            d = self.desktop
            for caption, value in ((self.text(TEXT_RATED_LOAD), RATED_LOAD), (self.text(TEXT_PISTON_AREA), PISTON_AREA)):
                field = self.right_of(self.view_label(caption), "text")[0]
                d.click(field)
                d.key("ctrl+a")
                d.type_text(str(value))
                d.key("Tab")
                wait_for(lambda f=field, v=value: f.queryText().getText(0, -1) == str(v), WORK_TIMEOUT,
                         f"{caption} to read {value}")
            self.shot("lift-data")

    def panel_value(self, caption):
        """The value and unit of a result panel's line, as one text."""
        label = self.view_label(caption)
        fields, units = self.right_of(label, "text"), self.right_of(label, "label")
        if not fields or not units:
            raise WalkError(f"the panel line '{caption}' shows no value")
        return f"{fields[0].queryText().getText(0, -1)} {units[0].name}"

    def live(self, name):
        """The sensor ready: the record button enabled and the live pressure the sensor's."""
        with self.step(name):
            self.record_button(self.texts[TEXT_RECORD])
            self.check_pressure(self.live_pressure(), name)
            self.shot(name)

    def unplugged_recording(self):
        with self.step("sensor-pulled-out"):
            # Taken before the recording starts: the cut recording may be filed before the
            # walk is back from starting it.
            before = self.recordings()
            self.start_recording(stops=False)
            box = self.desktop.message_box(self.app, self.texts[TEXT_SENSOR_LOST], WORK_TIMEOUT)
            # The link shown as lost while the sensor is out, the recording ended.
            if any(PRESSURE.match(label.name or "") for label in self.desktop.all(self.main, "label")):
                raise WalkError("the view still shows a pressure while the sensor is out")
            self.record_button_named(self.texts[TEXT_RECORD])
            self.shot("sensor-lost")
            self.sim.send("plug-in bq1")
            self.desktop.press(self.desktop.find(box, "push button", "OK"))
            # What came until the sensor went is filed and listed.
            files = wait_for(lambda: [f for f in self.recordings() if f not in before], WORK_TIMEOUT,
                             "the cut recording's file")
            wait_for(lambda: len(self.test_rows()) == 1, WORK_TIMEOUT, "the cut recording listed")
            self.log(f"cut recording filed: {os.path.relpath(files[0], self.project_folder())}, "
                     f"{os.path.getsize(files[0])} bytes")
        self.live("sensor-back")

    def refused_recording(self):
        with self.step("sensor-gone-in-the-menu"):
            d = self.desktop
            before = self.recordings()
            button = self.record_button(self.texts[TEXT_RECORD])
            d._scroll_into_view(button, 20)
            menu = d.open_menu(lambda: d.click(button), WORK_TIMEOUT)
            self.sim.send("pull-out bq1")
            wait_for(lambda: not any(PRESSURE.match(label.name or "") for label in d.all(self.main, "label")),
                     WORK_TIMEOUT, "the view to show the sensor gone")
            d.pick_menu_item(menu, self.texts[TEXT_RELEVELLING])
            box = d.message_box(self.app, self.texts[TEXT_NOT_RECORDED], WORK_TIMEOUT)
            self.shot("nothing-recorded")
            self.record_button_named(self.texts[TEXT_RECORD])
            self.sim.send("plug-in bq1")
            d.press(d.find(box, "push button", "OK"))
            if self.recordings() != before:
                raise WalkError("a recording was filed although none started")
        self.live("sensor-back-again")

    def recording(self):
        with self.step("recording"):
            before = self.recordings()
            self.start_recording()
            time.sleep(RECORDING_SECONDS)  # the recording's length, as the user chooses it
            self.desktop.click(self.record_button(self.texts[TEXT_STOP]))
            files = wait_for(lambda: [f for f in self.recordings() if f not in before], WORK_TIMEOUT,
                             "the recording's file")
            self.shot("recorded")
            self.check_optical_words(files[0])

    def test_cells(self):
        """The test list's cells, row after row: date, kind, evaluation, verdict."""
        d = self.desktop
        tree = wait_for(lambda: next((t for t in d.all(self.main, "tree")
                                      if d.all(t, "table column header", self.text(TEXT_EVALUATION), max_depth=1)), None),
                        WORK_TIMEOUT, "the view's test list")
        return d.all(tree, "table cell", max_depth=1)

    def test_rows(self):
        """The test list's rows: evaluation cell (the date is scrolled out of sight), kind, evaluation."""
        cells = self.test_cells()
        return [(cells[i + 2], cells[i + 1].name, cells[i + 2].name) for i, cell in enumerate(cells[:-2])
                if DATE_TIME.match(cell.name or "")]

    def test_verdicts(self):
        """The test list's verdict texts, one per test row."""
        cells = self.test_cells()
        return [cells[i + 3].name for i, cell in enumerate(cells[:-3]) if DATE_TIME.match(cell.name or "")]

    def evaluated(self):
        with self.step("evaluated"):
            rows = wait_for(lambda: (lambda r: r if len(r) == 2 and all(e == "100 %" for _, _, e in r) else None)(
                self.test_rows()), WORK_TIMEOUT, "both recordings listed and evaluated")
            self.log("tests: " + "; ".join(f"{k} {e}" for _, k, e in rows))
            self.activate_row(rows[-1][0])
            average = wait_for(lambda: PRESSURE.match(self.safe_panel_value(self.texts[TEXT_AVERAGE_PRESSURE]) or "")
                               and self.safe_panel_value(self.texts[TEXT_AVERAGE_PRESSURE]), WORK_TIMEOUT,
                               "the result panel")
            self.shot("evaluated")
            self.check_pressure(average, "mean static pressure", truth="mean-bar")
            # The measured static pressure: the rated load's share (whole kPa) plus the mean.
            mean_kpa = float(self.sim.truth("bq1")["mean-bar"]) * 100
            expected = math.trunc(math.trunc(RATED_LOAD * GRAVITY / (PISTON_AREA / 1000)) + mean_kpa)
            measured = self.panel_value(f"{self.texts[TEXT_STATIC_PRESSURE]} ({self.texts[TEXT_MEASURED]})")
            if measured != f"{expected} kPa":
                raise WalkError(f"the measured static pressure reads {measured}, expected {expected} kPa")
            self.log(f"measured static pressure: {measured}")

    def safe_panel_value(self, caption):
        try:
            return self.panel_value(caption)
        except WalkError:
            return None

    def check_optical_words(self, path):
        """The optical input words stored with the samples: one per sample, each the box's inputs."""
        with open(path, "rb") as file:
            data = file.read()
        def record(name):
            at = data.find(name.encode() + b">")
            if at < 5 or data[at - 5:at - 4] != b"<":
                raise WalkError(f"{os.path.basename(path)} has no record {name}")
            length = struct.unpack_from("<I", data, at - 4)[0]
            return data[at + len(name) + 1:at + len(name) + 1 + length]
        samples = len(record("Measurement")) // 45 * 20
        words = struct.unpack(f"<{len(record('Ombr4')) // 4}I", record("Ombr4"))
        if len(words) != samples or set(words) != {INPUTS}:
            raise WalkError(f"{len(words)} optical words {sorted(set(words))} for {samples} samples, the box's inputs {INPUTS}")
        self.log(f"optical words: {len(words)}, each {INPUTS}")

    def radio(self, name):
        d = self.desktop
        return wait_for(lambda: next(iter(d.all(self.main, "radio button", name)), None), WORK_TIMEOUT,
                        f"the radio '{name}'")

    def checked_standards(self):
        d = self.desktop
        return [name for name, _, _ in STANDARDS if self.radio(name).getState().contains(d.atspi.STATE_CHECKED)]

    def results_heading(self, heading):
        """Waits until the list's verdict column is headed by the standard and each test is evaluated."""
        d = self.desktop
        wait_for(lambda: d.all(self.main, "table column header", f"{self.texts[TEXT_RESULTS]} {heading}"), WORK_TIMEOUT,
                 f"the results by {heading}")
        wait_for(lambda: (lambda r: len(r) == 2 and all(e == "100 %" for _, _, e in r))(self.test_rows()),
                 WORK_TIMEOUT, "both tests evaluated again")

    def reopen_view(self):
        """Closes the view's tab and opens the measurement again from the project tree."""
        self.close_tab(self.view_tab)
        before = [t.name for t in self.tabs()]
        folder = self.texts[TEXT_NADR_FOLDER]
        if self.cell_below(folder) is None:
            self.expand(self.tree_cell(folder))
        measurement = wait_for(lambda: self.cell_below(folder), WORK_TIMEOUT, "the hydraulic measurement's node")
        self.node_menu(measurement, self.texts[TEXT_OPEN_MENU_ITEM])
        self.view_tab = wait_for(lambda: next((t for t in self.tabs() if t.name not in before), None), WORK_TIMEOUT,
                                 "the hydraulic view opened again")

    def standards(self):
        for name, heading, code in STANDARDS:
            with self.step(f"standard-{heading}"):
                d = self.desktop
                radio = self.radio(name)
                wait_for(lambda r=radio: r.getState().contains(d.atspi.STATE_ENABLED), WORK_TIMEOUT,
                         f"the radio '{name}' enabled")
                d._scroll_into_view(radio, 20)
                d.click(radio)
                self.results_heading(heading)
                checked = self.checked_standards()
                if checked != [name]:
                    raise WalkError(f"after picking {name} the radios checked are {checked}")
                self.shot(f"standard-{heading}")
                d.press(self.button(self.texts[TEXT_PRINT]))
                text = self.export_preview_pdf(f"report-{heading}")
                if f"Code {code}" not in " ".join(text.split()):
                    raise WalkError(f"the report does not name the standard {code}")
                listed = self.test_verdicts()
                if listed != ["-", "-"]:
                    raise WalkError(f"the list under {code} shows the verdicts {listed}, not '-' for each test")
                verdicts = sum(len(re.findall(rf"\b{self.texts[t]}\b", text)) for t in (TEXT_PASSED, TEXT_FAILED))
                if verdicts != 0:
                    raise WalkError(f"the report under {code} shows {verdicts} verdict(s) for 2 hydraulic tests")
                self.reopen_view()
                self.results_heading(heading)
                checked = self.checked_standards()
                if checked != [name]:
                    raise WalkError(f"opened again, the view has {checked} checked, not {name}")
                self.shot(f"standard-{heading}-reopened")
                self.log(f"standard {name}: checked, list verdicts {listed}, report code {code} without a verdict, "
                         "kept on reopening")

    def project_file(self):
        """The measurement's PROJDATA.TML."""
        for place, _, files in os.walk(self.project_folder()):
            for name in files:
                if name.upper() == "PROJDATA.TML" and os.path.basename(place).upper() == "DOV":
                    return os.path.join(place, name)
        raise WalkError("the hydraulic measurement has no PROJDATA.TML")

    def damaged_block(self):
        """The parameter block the first pick gave PROJDATA.TML is damaged (a byte of it changed,
        its checksum no longer holds): the next pick is refused with a box that names the file
        and why, the radio of the standard the file holds stays checked and the file is left
        byte for byte."""
        with self.step("damaged-parameter-block"):
            d = self.desktop
            path = self.project_file()
            with open(path, "rb") as source:
                data = bytearray(source.read())
            block = data.find(b"Parameters>") + len(b"Parameters>")
            if block < len(b"Parameters>"):
                raise WalkError(f"{path} has no parameter block")
            data[block + 231] ^= 0x5A
            with open(path, "wb") as damaged:
                damaged.write(data)
            name = STANDARDS[0][0]
            radio = self.radio(name)
            d._scroll_into_view(radio, 20)
            d.click(radio)
            box = d.message_box(self.app, self.texts[TEXT_STANDARD_NOT_CHANGED].split(":")[0], WORK_TIMEOUT)
            body = d.text_of(box)
            if os.path.basename(path) not in body:
                raise WalkError(f"the box does not name the file: {body}")
            self.shot("damaged-parameter-block")
            d.press(d.find(box, "push button", "OK", WORK_TIMEOUT))
            wait_for(lambda: box not in d.windows(self.app), WORK_TIMEOUT, "the box closed")
            with open(path, "rb") as left:
                if left.read() != bytes(data):
                    raise WalkError("the pick changed the file with the damaged block")
            checked = self.checked_standards()
            if checked != [STANDARDS[-1][0]]:
                raise WalkError(f"after the refused pick the radios checked are {checked}")
            self.log(f"damaged block: refused with '{' '.join(body.split())}', the file left as it was")

    def walk(self):
        self.start_fresh()
        self.open_view()
        self.type_lift_data()
        self.live("live-pressure")
        self.unplugged_recording()
        self.refused_recording()
        self.recording()
        self.evaluated()
        self.standards()
        self.damaged_block()


if __name__ == "__main__":
    sys.exit(main(HydraulicWalk))
