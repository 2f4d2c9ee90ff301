#!/usr/bin/python3
"""The force converter's walk: the live force, the measuring range, the tare and a recording
filed into the project, then the converter sending corrupt samples.

quillon-sim runs the force converter with a raw reading of 400 (constants 1000, 2000, 1: a
signal of 0.2 mV/V). First run: a fresh profile and a project; the project's force page shows
0.2 mV/V at 2.0 mV/V over 10 kN, 1000 N; with a range of 20 kN it shows 2000 N; the tare brings
it to 0 N; a recording is started and stopped and shows once below the project's force folder,
its file holding samples. Second run, against a converter whose samples all end wrongly: the
page shows no figure ("- N") rather than a wrong one.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import WalkError, wait_for  # noqa: E402
from family_walk import WORK_TIMEOUT, FamilyWalk, main  # noqa: E402

TEXT_FORCE_PAGE = 882
TEXT_TARE = 871
TEXT_START = 872
TEXT_STOP = 873
TEXT_RANGE = 876
# How long the user records: the converter sends about five samples a second.
RECORDING_SECONDS = 2.0
# The force file's header before its samples, and the bytes of one sample.
FORCE_HEADER_BYTES = 241
SAMPLE_BYTES = 8
RAW_READING = 400
# Force = raw / c1 × 1000 / (c2 / c3) × range / sensitivity, in whole newtons.
SIGNAL_MV_PER_V = RAW_READING / 1000 * 1000 / (2000 / 1)


def force_text(range_kn, sensitivity=2.0):
    return f"{int(SIGNAL_MV_PER_V * range_kn * 1000 / sensitivity)} N"


class ForceWalk(FamilyWalk):
    """The force converter's walk (see the module's text)."""

    NAME = "force"
    SIM_ARGS = ["--brk", str(RAW_READING)]

    def open_force_page(self):
        before = [t.name for t in self.tabs()]
        self.node_menu(self.project_node(), self.texts[TEXT_FORCE_PAGE])
        wait_for(lambda: next((t for t in self.tabs() if t.name not in before), None), WORK_TIMEOUT, "the force page")

    def wait_force(self, text):
        return wait_for(lambda: self.desktop.all(self.main, "label", text), WORK_TIMEOUT, f"the force to read {text}")

    def range_field(self):
        """The measuring range's field: the text field on the row of its caption."""
        d = self.desktop
        caption = d.find(self.main, "label", self.text(TEXT_RANGE))
        _, y, _, height = d.extents(caption)
        return next(f for f in d.all(self.main, "text")
                    if abs(d.extents(f)[1] + d.extents(f)[3] // 2 - (y + height // 2)) <= 4)

    def force_files(self):
        folder = os.path.join(self.project_folder(), "BRKForce")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def walk(self):
        d = self.desktop
        self.start_fresh()
        with self.step("live-value"):
            self.open_force_page()
            self.wait_force(force_text(10))
            self.shot("live-value")
        with self.step("range"):
            field = self.range_field()
            d.click(field)
            d.key("ctrl+a")
            d.type_text("20")
            d.key("Return")
            self.wait_force(force_text(20))
            self.shot("range-20kN")
        with self.step("tare"):
            d.press(self.button(self.text(TEXT_TARE)))
            self.wait_force("0 N")
            self.shot("tared")
        with self.step("record"):
            d.press(self.button(self.text(TEXT_START)))
            stop = self.button(self.text(TEXT_STOP))
            self.shot("recording")
            time.sleep(RECORDING_SECONDS)  # the recording's length, as the user chooses it
            d.press(stop)
            self.button(self.text(TEXT_START))
            self.expand_project()
            self.expand(self.tree_cell("BRKForce"))
            wait_for(lambda: self.cell_below("BRKForce") is not None, WORK_TIMEOUT, "the recording in the tree")
            below = [c.name for c in self.tree_cells() if c.name.endswith("ID: 00000000")]
            files = self.force_files()
            if len(below) != 1 or len(files) != 1:
                raise WalkError(f"one recording filed as {below} in the tree and {files} in the folder")
            size = os.path.getsize(os.path.join(self.project_folder(), "BRKForce", files[0]))
            self.log(f"recording {files[0]}: {size} bytes")
            if size < FORCE_HEADER_BYTES + SAMPLE_BYTES:
                raise WalkError(f"the recording of {RECORDING_SECONDS} s holds no sample ({size} bytes)")
            self.shot("filed")
        with self.step("corrupt-samples"):
            self.kill_program()
            self.start_simulator(["--brk", str(RAW_READING), "--fault", "brk:bad-sample-end"])
            self.start()
            self.open_force_page()
            self.wait_force("- N")
            # The page keeps trying; it never shows a figure from a broken sample.
            for label in d.all(self.main, "label"):
                if label.name.endswith(" N") and label.name != "- N":
                    raise WalkError(f"the page shows {label.name} from corrupt samples")
            self.shot("corrupt-samples")


if __name__ == "__main__":
    sys.exit(main(ForceWalk))
