#!/usr/bin/python3
"""The acceleration device's walk: the program users start (quillon; the device is a Bluetooth
serial port) against quillon-sim's acceleration device holding a ride of known kinematics
(ride_recording.py), driven from outside through the accessibility interface.

A new project. The first connect meets the instrument unplugged in the middle of the ride's
download: the page shows the link lost and names the ride as not downloaded. The simulator
plugs it in again; the next connect, in the same run of the program, lists the ride, which is
dragged onto the project's node and lands in the project byte for byte; the device keeps it and
its row reads "Moved". Opened, the ride view
evaluates it (lift ride evaluation) and finds its two travels; the ISO report, exported to PDF
through the print preview, prints the ride's speed, acceleration, jerk and travel height; the
CSV export holds the ride's vertical acceleration. The project's batch evaluation with a
limit set writes a workbook, read back with openpyxl: one row per travel with the ride's travel
height, speed and acceleration and a verdict.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ride_recording  # noqa: E402
from atspi_driver import wait_for  # noqa: E402
from family_walk import STATE_TIMEOUT, WORK_TIMEOUT, FamilyWalk, main, shown_number  # noqa: E402

RIDE_NAME = "RIDE0001.TML"
# The fault: the link drops 200 bytes into the ride's first block.
UNPLUG_FAULT = "accel:DFr:disconnect:200"
TEXT_TIME = 190
TEXT_OPEN_MENU_ITEM = 1291  # the recording menu's entry that opens it
TEXT_MOVED = 1530
# How close the printed figures come to the ride's kinematics (they are rounded and filtered).
TOLERANCE = {"speed": 0.02, "acceleration": 0.02, "jerk": 0.05, "height": 0.05}
# The batch view's texts, and the workbook's column headings (its layout's own, not the UI's).
BATCH_FILE_COLUMN = 555
BATCH_SELECT_FILES = 762
WORKBOOK_HEIGHT = "测试提升高度"
WORKBOOK_SPEED = "测试最大速度"
WORKBOOK_ACCELERATION = "最大加速"
WORKBOOK_VERDICT = "达标情况"



class AccelerationDeviceWalk(FamilyWalk):
    NAME = "acceleration-device"

    def sim_arguments(self):
        folder = os.path.join(self.home, "acceleration-device")
        os.makedirs(folder)
        self.ride = ride_recording.write_ride(os.path.join(folder, RIDE_NAME))
        return ["--accel", folder]

    # --- the page ---------------------------------------------------------------------

    def listed_ride(self):
        return next(iter(self.desktop.all(self.device_list(), "table cell", ride_recording.RIDE_ID,
                                          max_depth=1)), None)

    def ride_status_is(self, status):
        """Whether the ride's status cell (three columns left of its id) reads `status`."""
        cells = self.desktop.all(self.device_list(), "table cell", max_depth=1)
        ids = [i for i, cell in enumerate(cells) if cell.name == ride_recording.RIDE_ID]
        return bool(ids) and ids[0] >= 3 and cells[ids[0] - 3].name == status

    def ride_downloaded(self):
        """The ride's row once its status reads OK: the page lists a ride as soon as its header
        came and lets it be dragged away only whole."""
        return self.ride_status_is("OK")

    # --- the walk ---------------------------------------------------------------------

    def unplugged_during_download(self):
        status = self.connect_into_unplug("accel")
        self.check(RIDE_NAME in status, f"the status does not name the ride: {status}")
        self.check(self.listed_ride() is None, "the ride is listed although its download broke off")

    def replugged_download(self):
        self.press_when_enabled(self.text(146))
        wait_for(self.listed_ride, STATE_TIMEOUT, "the ride listed")
        wait_for(lambda: self.connect_button_reads(106), STATE_TIMEOUT, "the page to show the link")
        wait_for(self.ride_downloaded, WORK_TIMEOUT, "the ride downloaded")
        self.shot("replugged-downloaded")

    def press_by_keyboard(self, button):
        """Presses a button with the space bar once it has the focus: for buttons that open a
        modal dialog (their action's call would come back only when it closes) and lie where
        a click cannot reach them."""
        d = self.desktop
        # Without a window manager a window gets the keyboard back only with a click into it.
        x, y, _, _ = d.extents(self.main)
        d.click_at(x + 4, y + 4)
        d.do_action(button, ["SetFocus"])
        wait_for(lambda: button.getState().contains(d.atspi.STATE_FOCUSED), STATE_TIMEOUT, "the button's focus")
        d.key("space")

    def drag_onto_project(self, project):
        """Drags the ride's row onto the project's node."""
        self.drag(self.listed_ride(), self.tree_cell(project))
        folder = os.path.join(self.project_folder(), "ACC")

        def filed():
            for place, _, files in os.walk(folder):
                for name in files:
                    path = os.path.join(place, name)
                    if os.path.getsize(path) == len(self.ride):
                        return path
            return None

        path = wait_for(filed, STATE_TIMEOUT, "the ride in the project's folder")
        self.filed_ride = path
        with open(path, "rb") as filed_ride:
            self.check(filed_ride.read() == self.ride, f"{path} differs from the instrument's ride")
        # The device keeps the ride (no automatic deletion): its row says it was moved.
        wait_for(lambda: self.ride_status_is(self.text(TEXT_MOVED)), STATE_TIMEOUT, "the ride's row marked as moved")
        self.open_children(project)
        self.ride_node = self.open_children(self.text(278))[0].name
        self.shot("dragged-into-project")

    def ride_view(self):
        self.node_menu(self.tree_cell(self.ride_node), self.text(TEXT_OPEN_MENU_ITEM))
        evaluated = self.text(293)
        wait_for(lambda: evaluated in self.labels(), STATE_TIMEOUT, "the ride's evaluation")
        sections = wait_for(lambda: next((n for n in self.labels() if re.fullmatch(r"\d+ / \d+", n)), None),
                            STATE_TIMEOUT, "the travel count")
        self.check(sections.endswith("/ 2"), f"the ride view counts '{sections}' travels, the ride has two")
        self.shot("ride-view-evaluated")

    def iso_report(self):
        d = self.desktop
        before = d.windows(self.app)
        d.click(self.button(self.text(353)))
        text = self.export_preview_pdf("iso-report", self.new_window(before))
        # Each figure's line: its name (catalogue id) and unit.
        figures = {"speed": (235, "m/s", ride_recording.SPEED), "acceleration": (233, "m/s²", ride_recording.ACCELERATION),
                   "jerk": (234, "m/s³", ride_recording.JERK), "height": (236, "m", ride_recording.HEIGHT)}
        figures = {name: (r"^\s*" + re.escape(f"{self.text(number)} ({unit})"), known)
                   for name, (number, unit, known) in figures.items()}
        for name, (pattern, known) in figures.items():
            lines = [line for line in text.splitlines() if re.search(pattern, line)]
            self.check(len(lines) == 2, f"the report has {len(lines)} '{name}' lines, one per travel expected")
            for line in lines:
                printed = shown_number(re.sub(pattern, "", line))
                self.check(printed is not None and abs(abs(printed) - known) <= TOLERANCE[name],
                           f"the report's {name} {printed} is not the ride's {known}: '{line.strip()}'")
        self.log("ISO report: speed, acceleration, jerk and height as the ride was made")
        self.report_text = text

    def csv_export(self):
        d = self.desktop
        path = os.path.join(self.home, "ride.csv")
        before = d.windows(self.app)
        menu = d.open_menu(lambda: d.click(self.button(self.text(282))))
        d.pick_menu_item(menu, self.text(212))
        self.fill_file_dialog(self.new_window(before), path)
        wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0, STATE_TIMEOUT, "the CSV file")
        # The export is written in UTF-16 (little-endian), comma-separated, one row a sample.
        with open(path, "rb") as export:
            lines = export.read().decode("utf-16-le").splitlines()
        # The separators as the header shows them: a semicolon where the figures carry a comma.
        separator = ";" if ";" in lines[0] else ","
        rows = [[shown_number(cell) for cell in line.rstrip(separator).split(separator)] for line in lines[1:] if line]
        self.check(lines[0].startswith(self.text(TEXT_TIME)) and len(rows) > 20000, f"the CSV export: {lines[:2]}, {len(rows)} rows")
        speed = max(abs(row[1]) for row in rows)
        height = max(row[2] for row in rows)
        vertical = max(row[5] for row in rows)
        for name, value, known in (("speed", speed, ride_recording.SPEED), ("height", height, ride_recording.HEIGHT),
                                   ("acceleration", vertical, ride_recording.ACCELERATION)):
            self.check(abs(value - known) <= TOLERANCE[name],
                       f"the CSV export's largest {name} {value} is not the ride's {known}")
        self.log(f"CSV export: {len(rows)} rows, speed {speed:.3f}, height {height:.3f}, vertical {vertical:.3f}")

    def batch_evaluation(self):
        """The project's first limit set chosen and saved; the filed ride evaluated in the batch
        view; its workbook read back: one row per travel with the ride's figures and a verdict."""
        d = self.desktop
        self.project_tree()
        combo = d.find(self.main, "combo box", "", STATE_TIMEOUT)
        d.click(combo)
        d.key("Down")
        d.key("Return")
        wait_for(lambda: combo.name, STATE_TIMEOUT, "a limit set in the project's list")
        # A limit set in the list is a change to save. Save is the page's default button: on a
        # loaded machine the Return may come after the pop-up closed and press it itself.
        save = self.button(self.text(147))
        if self.enabled(save):
            d.press(save)
        wait_for(lambda: not self.enabled(save), STATE_TIMEOUT, "the project saved")
        self.log(f"limit set: {combo.name}")
        self.node_menu(self.tree_cell(self.project), self.text(553))
        batch_list = wait_for(lambda: next((t for t in d.all(self.main, "tree")
                                            if d.all(t, "table column header", self.text(BATCH_FILE_COLUMN),
                                                     max_depth=1)), None), STATE_TIMEOUT, "the batch view's list")
        before = d.windows(self.app)
        self.press_by_keyboard(self.button(self.text(BATCH_SELECT_FILES)))
        self.fill_file_dialog(self.new_window(before), self.filed_ride)
        # The row is read and evaluated: its two result cells say so.
        wait_for(lambda: len([c for c in d.all(batch_list, "table cell", "OK", max_depth=1)]) >= 2, STATE_TIMEOUT,
                 "the ride read and evaluated in the batch view")
        self.shot("batch-evaluated")
        workbook = os.path.join(self.home, "batch.xlsx")
        before = d.windows(self.app)
        self.press_by_keyboard(self.button(self.text(553)))
        self.fill_file_dialog(self.new_window(before), workbook)
        wait_for(lambda: os.path.exists(workbook) and os.path.getsize(workbook) > 0, STATE_TIMEOUT, "the workbook")
        self.shot("batch-workbook-written")
        self.check_workbook(workbook)

    def check_workbook(self, path):
        import openpyxl  # noqa: E402 (Debian's python3-openpyxl)
        sheet = openpyxl.load_workbook(path, read_only=True).worksheets[0]
        rows = list(sheet.iter_rows(values_only=True))
        header = rows[0]
        travels = [row for row in rows[1:] if RIDE_NAME in row]
        self.check(len(travels) == 2, f"the workbook has {len(travels)} rows of the ride, two travels expected")
        for label, known, tolerance in ((WORKBOOK_HEIGHT, ride_recording.HEIGHT, TOLERANCE["height"]),
                                        (WORKBOOK_SPEED, ride_recording.SPEED, TOLERANCE["speed"]),
                                        (WORKBOOK_ACCELERATION, ride_recording.ACCELERATION, TOLERANCE["acceleration"])):
            self.check(label in header, f"the workbook has no column '{label}'")
            column = header.index(label)
            for row in travels:
                value = shown_number(str(row[column]))
                self.check(value is not None and abs(abs(value) - known) <= tolerance,
                           f"the workbook's '{label}' {value} is not the ride's {known}")
        verdicts = [row[header.index(WORKBOOK_VERDICT)] for row in travels]
        self.check(all(v in ("OK", "NG") for v in verdicts), f"the travels' verdicts: {verdicts}")
        self.log(f"workbook: two travels with the ride's height, speed and acceleration, verdicts {verdicts}")

    def walk(self):
        project = self.start_fresh([UNPLUG_FAULT])
        self.page(270)
        self.unplugged_during_download()
        self.replugged_download()
        self.project = project
        self.drag_onto_project(project)
        self.ride_view()
        self.iso_report()
        self.csv_export()
        self.batch_evaluation()
        self.close_program()


if __name__ == "__main__":
    sys.exit(main(AccelerationDeviceWalk))
