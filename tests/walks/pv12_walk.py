#!/usr/bin/python3
"""The 12-channel unit's walk: its configuration read, changed and written back, a recording
filed into the project, and a unit that answers a write with a corrupt reply.

quillon-sim runs the unit (version "1.05", an empty configuration). First run: a fresh profile
and a project; the page connects and shows the unit's version; the number of sensors, the
suspension and the tare are set and written; the program is restarted and reads them back
from the unit; in measurement mode a recording is made into the project and shows once below
its continuous load folder. Second run, against a unit that answers the write with two wrong
bytes: the page says the settings were not written and stays connected.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import WalkError, wait_for  # noqa: E402
from family_walk import WORK_TIMEOUT, FamilyWalk, main  # noqa: E402

TEXT_PV12_PAGE = 475
TEXT_CONNECT = 146
TEXT_DISCONNECT = 106
TEXT_CONTINUOUS_LOADS = 138
# The unit's version as the simulator gives it.
UNIT_VERSION = "1.05"
TEXT_WRITE_SETTINGS = 492
TEXT_MEASUREMENT_MODE = 1078
TEXT_NOT_WRITTEN = 603
TEXT_OK = 261
# The settings typed, by the catalogue id of their caption.
SETTINGS = {477: "4", 161: "2", 478: "150"}
# How long the user records: the unit sends its frames many times a second.
RECORDING_SECONDS = 2.0


class PV12Walk(FamilyWalk):
    """The 12-channel unit's walk (see the module's text)."""

    NAME = "pv12"
    SIM_ARGS = ["--pv12"]

    def field(self, caption):
        """The text field on the row of a caption (its catalogue id), right of it."""
        d = self.desktop
        label = d.find(self.main, "label", self.text(caption))
        x, y, _, height = d.extents(label)
        return wait_for(lambda: next((f for f in d.all(self.main, "text") if d.extents(f)[0] > x and
                                      abs(d.extents(f)[1] + d.extents(f)[3] // 2 - (y + height // 2)) <= 4), None),
                        WORK_TIMEOUT, f"the field of {caption}")

    def value(self, caption):
        return self.field(caption).queryText().getText(0, -1)

    def type_into(self, caption, text):
        d = self.desktop
        d.click(self.field(caption))
        d.key("ctrl+a")
        d.type_text(text)
        d.key("Tab")

    def connect_unit(self):
        d = self.desktop
        self.page(TEXT_PV12_PAGE)
        d.press(self.button(self.texts[TEXT_CONNECT]))
        self.button(self.texts[TEXT_DISCONNECT])
        wait_for(lambda: UNIT_VERSION in self.desktop.text_of(self.main), WORK_TIMEOUT, "the unit's version")

    def write_settings(self):
        d = self.desktop
        for caption, text in SETTINGS.items():
            self.type_into(caption, text)
        self.shot("settings-typed")
        d.click(self.button(self.text(TEXT_WRITE_SETTINGS)))

    def walk(self):
        d = self.desktop
        self.start_fresh()
        with self.step("configuration-read"):
            self.connect_unit()
            self.shot("connected")
        with self.step("written-back"):
            self.write_settings()
            wait_for(lambda: not self.button(self.text(TEXT_WRITE_SETTINGS)).getState().contains(d.atspi.STATE_ENABLED),
                     WORK_TIMEOUT, "the settings to be written")
            self.close_program()
            self.start()
            self.connect_unit()
            wait_for(lambda: all(self.value(c) == t for c, t in SETTINGS.items()), WORK_TIMEOUT,
                     f"the unit's settings to read back as {SETTINGS}")
            self.shot("read-back")
        with self.step("recording"):
            mode = d.find(self.main, "check box", self.text(TEXT_MEASUREMENT_MODE))
            d.click(mode)
            d.click(self.project_node())
            self.page(TEXT_PV12_PAGE)
            record = wait_for(lambda: next((b for b in d.all(self.main, "push button")
                                            if b.name.startswith(self.texts[1561].split("%1")[0])), None),
                              WORK_TIMEOUT, "the record button naming the project")
            d.click(record)
            stop = self.button(self.texts[298])
            self.shot("recording")
            time.sleep(RECORDING_SECONDS)  # the recording's length, as the user chooses it
            d.click(stop)
            wait_for(lambda: next((b for b in d.all(self.main, "push button")
                                   if b.name.startswith(self.texts[1561].split("%1")[0])), None), WORK_TIMEOUT, "the recording to end")
            folder = os.path.join(self.project_folder(), "Load", "MEAS")
            files = wait_for(lambda: os.listdir(folder) if os.path.isdir(folder) else [], WORK_TIMEOUT,
                             "the recording's file")
            self.expand_project()
            self.expand(self.tree_cell(self.texts[145]))
            self.expand(self.tree_cell(self.texts[TEXT_CONTINUOUS_LOADS]))
            wait_for(lambda: self.cell_below(self.texts[TEXT_CONTINUOUS_LOADS]) is not None, WORK_TIMEOUT,
                     "the recording in the tree")
            if len(files) != 1:
                raise WalkError(f"one recording filed as {files}")
            self.shot("filed")
        with self.step("corrupt-reply"):
            self.kill_program()
            self.start_simulator(["--pv12", "--fault", "pv12:prog-answer:XY"])
            self.start()
            self.connect_unit()
            self.write_settings()
            self.answer(self.text_pattern(TEXT_NOT_WRITTEN, line=1), self.text(TEXT_OK))
            self.button(self.texts[TEXT_DISCONNECT])
            self.shot("corrupt-reply")


if __name__ == "__main__":
    sys.exit(main(PV12Walk))
