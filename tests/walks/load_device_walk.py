#!/usr/bin/python3
"""The load device's walk: the program users start (quillon; the device is a Bluetooth serial
port) against quillon-sim's load device, driven from outside through the accessibility interface.

A new project. The first connect downloads into a link that drops in the middle of the first
file (the instrument unplugged): the page shows the link lost, names what stayed on the
device, and files nothing. The simulator plugs the instrument in again on a new terminal;
the next connect, in the same run of the program, shows the identity, calibration and
firmware the simulator was given and downloads all six kinds. They are moved into the
project, each lands in its kind's folder byte for byte, and the weight measurement's report
goes through the print preview to a PDF whose total is the simulator's: the sum of the
recording's rope loads (the channels with a sensor) times its suspension.
"""

import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import wait_for  # noqa: E402
from family_walk import STATE_TIMEOUT, FamilyWalk, main, shown_number  # noqa: E402

# The device's measurement folders, the fixture each holds (as <letter>1.TML) and the
# catalogue id of the kind's text in the page's list and the project tree.
LOAD_KINDS = [("ADJUST", "ADJUST.TML", 135), ("BALANCE", "BALANCE.TML", 137), ("TRACTION", "BALANCE.TML", 396),
              ("COMBPLAT", "COMBPLAT.TML", 763), ("MEAS", "MEAS313.TML", 138), ("SINGLE", "SINGLE.TML", 136)]
# What the simulated load device says about itself.
DEVICE_ID = "001122334455"
DEVICE_FIRMWARE = "3.75"
CALIBRATION_DATE = (2024, 5, 17)
# The fault: the link drops 100 bytes into the first file's first block.
UNPLUG_FAULT = "load:DFr:disconnect:100"
# The catalogue id of the recording menu's entry that opens it.
TEXT_OPEN_MENU_ITEM = 1291


def expected_values(data):
    """The fixtures' known values, by file and key (tests/data/tml/tav/expected.txt)."""
    values = {}
    with open(os.path.join(data, "tml", "tav", "expected.txt"), encoding="utf-8") as expected:
        for line in expected:
            parts = line.split(" ", 2)
            if len(parts) == 3:
                values[(parts[0], parts[1])] = parts[2].strip()
    return values


class LoadDeviceWalk(FamilyWalk):
    NAME = "load-device"

    def sim_arguments(self):
        self.recordings = {}
        folder = os.path.join(self.home, "load-device")
        for kind, fixture, _ in LOAD_KINDS:
            os.makedirs(os.path.join(folder, kind), exist_ok=True)
            name = kind[0] + "1.TML"
            shutil.copy(os.path.join(self.options.data, "tml", "tav", fixture), os.path.join(folder, kind, name))
            with open(os.path.join(folder, kind, name), "rb") as recording:
                self.recordings[name] = recording.read()
        return ["--load", folder]

    # --- the page ---------------------------------------------------------------------

    def list_rows(self):
        """The list's rows of recordings, as lists of their five cells (group rows left out)."""
        cells = self.desktop.all(self.device_list(), "table cell", max_depth=1)
        rows = [cells[i:i + 5] for i in range(0, len(cells) - 4, 5)]
        return [row for row in rows if row[1].name]

    def status_text(self):
        return " | ".join(name for name in self.labels() if name)

    def check_all_rows(self):
        """Ticks every recording's box with a click on it (the box sits at the first cell's left end)."""
        for row in self.list_rows():
            x, y, _, height = self.desktop.extents(row[0])
            self.desktop.click_at(x + height // 2 + 2, y + height // 2)

    # --- the walk ---------------------------------------------------------------------

    def unplugged_during_download(self):
        """The first connect meets the unplug: link lost, the missing files named, nothing filed."""
        status = self.connect_into_unplug("load")
        missing = [name for name in self.recordings if name in status]
        self.check(missing, f"the status names none of the recordings: {status}")
        kept = len(self.list_rows())
        self.check(kept + len(missing) == len(self.recordings),
                   f"{kept} rows listed and {len(missing)} named missing of {len(self.recordings)}: {status}")
        filed = os.path.join(self.project_folder(), "Load")
        self.check(not os.path.isdir(filed) or not any(files for _, _, files in os.walk(filed)),
                   "the unplug filed something into the project")

    def replugged_download(self):
        """The instrument back on a new terminal; the next connect gets everything."""
        self.press_when_enabled(self.text(146))
        wait_for(lambda: len(self.list_rows()) == len(LOAD_KINDS), STATE_TIMEOUT, "all six recordings listed")
        wait_for(lambda: self.connect_button_reads(106), STATE_TIMEOUT, "the page to show the link")
        labels = self.labels()
        self.check(DEVICE_ID in labels, f"the device id {DEVICE_ID} is not shown: {labels}")
        self.check(f"V {DEVICE_FIRMWARE}" in labels, f"firmware {DEVICE_FIRMWARE} is not shown: {labels}")
        calibrated = [n for n in labels if self.date_pattern(*CALIBRATION_DATE).search(n)]
        self.check(calibrated, f"the calibration date {CALIBRATION_DATE} is not shown in the UI language's form: {labels}")
        kinds = sorted({row[3].name for row in self.list_rows()})
        self.check(kinds == sorted(self.text(number) for _, _, number in LOAD_KINDS), f"kinds listed: {kinds}")
        self.shot("replugged-downloaded")

    def move_into_project(self, project):
        self.check_all_rows()
        # The page fits its tab at 1366 pixels: the button is in sight. Its text names the
        # project (text 1560) and is broken over two lines where the page is narrow.
        head, tail = self.text(1560).split("%1")
        words = lambda text: r"\s*".join(re.escape(word) for word in text.split())
        move = self.button(re.compile("^" + words(head) + ".+" + words(tail) + "$", re.S))
        wait_for(lambda: self.enabled(move), STATE_TIMEOUT, "the move button to be enabled")
        x, y, width, height = self.desktop.extents(move)
        screen_width, screen_height = self.desktop.screen_size()
        self.check(0 <= x and x + width <= screen_width and y + height <= screen_height,
                   f"the move button lies outside the screen: {x},{y} size {width}x{height}")
        self.desktop.press(move)
        filed = os.path.join(self.project_folder(), "Load")

        def all_filed():
            found = {}
            for folder, _, files in os.walk(filed):
                for name in files:
                    found[name] = os.path.join(folder, name)
            return found if len(found) == len(self.recordings) else None

        found = wait_for(all_filed, STATE_TIMEOUT, "the six recordings in the project's folders")
        for name, path in found.items():
            with open(path, "rb") as filed_file:
                self.check(filed_file.read() == self.recordings[name], f"{path} differs from the instrument's")
        # The instrument keeps its recordings (no automatic deletion): their rows stay, marked
        # as moved, so that nothing is moved twice.
        wait_for(lambda: all(row[0].name == self.text(1530) for row in self.list_rows()), STATE_TIMEOUT,
                 "every moved row marked as moved")
        self.shot("moved-rows-marked")
        self.open_children(project)
        below = [c.name for c in self.open_children(self.text(145))]
        self.check(all(self.text(number) in below for _, _, number in LOAD_KINDS),
                   f"the load folder's nodes: {below}")
        self.shot("filed-into-project")

    def weight_report(self):
        """The weight measurement opens as its report's preview; exported to PDF and read back."""
        d = self.desktop
        kind = self.text(136)
        recording = self.open_children(kind)[0]
        before = d.windows(self.app)
        self.node_menu(recording, self.text(TEXT_OPEN_MENU_ITEM))
        text = self.export_preview_pdf("weight-report", self.new_window(before))
        # The rope loads of the channels that carry a sensor, times the suspension.
        values = expected_values(self.options.data)
        ratio = float(values[("SINGLE.TML", "ratio")])
        loads = [int(values[("SINGLE.TML", f"weight_{channel}")]) * ratio for channel in range(12)
                 if ("SINGLE.TML", f"sensor_serial_{channel}") in values]
        total = sum(loads)
        for load in loads:
            self.check(re.search(rf"\b{load:.0f} kg", text), f"the report shows no rope load of {load:.0f} kg")
        line = next((line for line in text.splitlines() if line.strip().startswith(self.text(168))), "")
        printed = shown_number(line[line.index(self.text(168)) + len(self.text(168)):] if line else "")
        self.check(printed is not None and abs(printed - total) < 0.5,
                   f"the report's total {printed} (line '{line.strip()}') is not the simulator's {total:.0f} kg")
        self.check(DEVICE_ID[:4] + " " + DEVICE_ID[4:] in text, "the report does not name the load device")
        self.log(f"report total {printed:.0f} kg, as the recording holds")

    def walk(self):
        project = self.start_fresh([UNPLUG_FAULT])
        self.page(104)
        self.unplugged_during_download()
        self.replugged_download()
        self.move_into_project(project)
        self.weight_report()
        self.close_program()


if __name__ == "__main__":
    sys.exit(main(LoadDeviceWalk))
