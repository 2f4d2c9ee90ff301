#!/usr/bin/python3
"""The online page's walk: the program with the stand-in hidapi and libusb (quillon-e2e)
against quillon-sim's acceleration and load devices on the HID bridge and a sound level meter
on the USBXpress bus, driven from outside through the accessibility interface.

A new project; its menu opens the online measurement page, whose three panels find their
devices ready and name them as the simulator made them. The frequency analysis is set to
the y axis (which alone shows chosen) and a recording with an id of its own runs while the acceleration device is
unplugged in the middle of it: its panel shows it absent, the load device and the meter
record on. Stopped, the project holds all three recordings with their sync files; the
acceleration recording keeps exactly the records the device sent before the unplug, the
sound recording's levels are the meter's, and the load recording carries the id. Opened
from the project tree, the load recording's chart window spans the seconds it was recorded
(a shot to look at).
"""

import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import WalkError, wait_for  # noqa: E402
from family_walk import STATE_TIMEOUT, FamilyWalk, main  # noqa: E402

# The fault: the acceleration device drops its link after this many records of its stream
# (1000 a second): past the page's second sync pass, 5 s into the recording, so that every
# device defines a sync point even when one starts streaming after the first pass.
UNPLUG_AFTER = 7000
UNPLUG_FAULT = f"online:accel-unplug:{UNPLUG_AFTER}"
# What the simulated devices say about themselves.
ACCEL_ID = "0A362C3D4E5F"
LOAD_ID = "001122334455"
# Bytes of one stored acceleration record and one sound level record.
ACCEL_RECORD = 24
SOUND_RECORD = 15
MEASUREMENT_ID = "SHAFT 7"
# Catalogue ids: the panels' titles, their states, the record button, the y axis.
ACCEL_PANEL, SOUND_PANEL = 270, 379
READY, ABSENT = 376, 377
NEW_MEASUREMENT, STOP = 374, 298
X_AXIS, Y_AXIS = 274, 275
MEASUREMENT_ID_LABEL = 122
# The tree's folders of load measurements and of continuous load recordings.
LOAD_MEASUREMENTS, CONTINUOUS_LOAD = 145, 138


def tml_records(path):
    """The records of a measurement file: (tag, payload), each '<' uint32 length tag '>' payload."""
    with open(path, "rb") as stored:
        data = stored.read()
    records = []
    at = 0
    while at + 5 <= len(data):
        if data[at:at + 1] != b"<":
            raise WalkError(f"{path}: no record at offset {at}")
        length = struct.unpack_from("<I", data, at + 1)[0]
        end = data.index(b">", at + 5)
        tag = data[at + 5:end].decode("latin-1")
        records.append((tag, data[end + 1:end + 1 + length]))
        if tag == "EndOfFile":
            break
        at = end + 1 + length
    return records


def measurement(path):
    return next((payload for tag, payload in tml_records(path) if tag == "Measurement"), None)


class OnlineWalk(FamilyWalk):
    NAME = "online"
    SIM_ARGS = ["--online", "--sound", "bcd"]

    # --- the page ---------------------------------------------------------------------

    def panel(self, number):
        """The page's group of one device, by its title."""
        title = self.text(number) if isinstance(number, int) else number
        return wait_for(lambda: next((p for p in self.desktop.all(self.main, name=title)
                                      if self.desktop.all(p, "label", max_depth=2)), None),
                        STATE_TIMEOUT, f"the panel '{title}'")

    def panels(self):
        """The three device panels: acceleration, sound, load (the page's order)."""
        accel, sound = self.panel(ACCEL_PANEL), self.panel(SOUND_PANEL)
        groups = [p for p in self.desktop.all(self.main, "panel")
                  if p.name and p.name not in (accel.name, sound.name, self.text(300))
                  and self.desktop.all(p, "label", self.text(READY), max_depth=2) + self.desktop.all(
                      p, "label", self.text(ABSENT), max_depth=2) + self.desktop.all(
                      p, "label", self.text(378), max_depth=2)]
        if len(groups) != 1:
            raise WalkError(f"the load device's panel is not found: {[g.name for g in groups]}")
        return accel, sound, groups[0]

    def field_beside(self, label_text):
        """The text field on the right of the label with this text."""
        x, y, _, height = self.desktop.extents(self.desktop.find(self.main, "label", label_text, STATE_TIMEOUT))
        fields = [f for f in self.desktop.all(self.main, "text")
                  if self.desktop.extents(f)[0] > x and abs(self.desktop.extents(f)[1] - y) <= height]
        if not fields:
            raise WalkError(f"no text field beside '{label_text}'")
        return min(fields, key=lambda f: self.desktop.extents(f)[0])

    def checked_axes(self):
        axes = [self.text(number) for number in range(X_AXIS, X_AXIS + 4)]
        return [box.name for box in self.desktop.all(self.main, "check box")
                if box.name in axes and box.getState().contains(self.desktop.atspi.STATE_CHECKED)]

    def scroll_page_right(self):
        """Scrolls the page's pane to its right end, where the device states and the axis choice
        sit when the pane is narrower than its pages (as a user would, with its scroll bar)."""
        page_x = self.desktop.extents(self.desktop.find(self.main, "label", self.text(MEASUREMENT_ID_LABEL)))[0]
        for bar in self.desktop.all(self.main, "scroll bar"):
            x, _, width, height = self.desktop.extents(bar)
            if width > height and x < page_x < x + width:
                value = bar.queryValue()
                value.currentValue = value.maximumValue

    def state_of(self, panel):
        states = {self.text(READY), self.text(ABSENT), self.text(378)}
        return next((n for n in self.labels(panel) if n in states), "")

    def project_files(self, folder, suffix):
        path = os.path.join(self.project_folder(), folder)
        if not os.path.isdir(path):
            return []
        return sorted(os.path.join(path, f) for f in os.listdir(path) if f.upper().endswith(suffix))

    # --- the walk ---------------------------------------------------------------------

    def open_page(self, project):
        self.node_menu(self.tree_cell(project), self.text(NEW_MEASUREMENT))
        self.button(self.text(NEW_MEASUREMENT))
        wait_for(lambda: all(self.state_of(p) == self.text(READY) for p in self.panels()), STATE_TIMEOUT,
                 "all three devices ready")
        accel, sound, load = self.panels()
        self.check(ACCEL_ID in self.labels(accel), f"the acceleration device's id is not shown: {self.labels(accel)}")
        self.check(LOAD_ID in self.labels(load), f"the load device's id is not shown: {self.labels(load)}")
        self.shot("online-page-ready")
        return accel, sound, load

    def record_with_unplug(self, accel, load):
        d = self.desktop
        # The axis choices are radio buttons that the page itself keeps exclusive: check boxes
        # to the accessibility interface.
        d.press(d.find(self.main, "check box", self.text(Y_AXIS), STATE_TIMEOUT))
        wait_for(lambda: self.checked_axes() == [self.text(Y_AXIS)], STATE_TIMEOUT,
                 "the y axis alone to show chosen for the frequency analysis")
        d.set_text(self.field_beside(self.text(MEASUREMENT_ID_LABEL)), MEASUREMENT_ID)
        self.press_when_enabled(self.text(NEW_MEASUREMENT))
        self.button(self.text(STOP))
        self.shot("recording")
        wait_for(lambda: self.state_of(accel) == self.text(ABSENT), STATE_TIMEOUT,
                 "the acceleration device to show absent")
        self.check(self.state_of(load) == self.text(READY), f"the load device's panel reads {self.state_of(load)}")
        self.scroll_page_right()
        self.shot("recording-acceleration-device-unplugged")
        self.press_when_enabled(self.text(STOP))
        self.button(self.text(NEW_MEASUREMENT))

    def check_stored(self):
        folders = {"ACC/VR3": "acceleration", "Sound": "sound", "Load/MEAS": "load"}

        def stored():
            found = {f: (self.project_files(f, ".TML"), self.project_files(f, ".SNC")) for f in folders}
            return found if all(len(t) == 1 and len(s) == 1 for t, s in found.values()) else None

        try:
            found = wait_for(stored, STATE_TIMEOUT, "the three recordings with their sync files in the project")
        except WalkError:
            listing = [os.path.relpath(os.path.join(f, n), self.project_folder())
                       for f, _, names in os.walk(self.project_folder()) for n in names]
            raise WalkError(f"the project holds {listing}, not one recording and one sync file per device")
        self.log("stored: " + ", ".join(os.path.relpath(p, self.project_folder())
                                        for t, s in found.values() for p in t + s))
        accel = measurement(found["ACC/VR3"][0][0])
        self.check(accel is not None and len(accel) == UNPLUG_AFTER * ACCEL_RECORD,
                   f"the acceleration recording holds {len(accel or b'') / ACCEL_RECORD} records, "
                   f"the device sent {UNPLUG_AFTER} before the unplug")
        sound = measurement(found["Sound"][0][0])
        levels = [sound[i + 5:i + 13].decode("latin-1") for i in range(0, len(sound or b"") - SOUND_RECORD + 1,
                                                                         SOUND_RECORD)]
        self.check(len(levels) >= 20, f"the sound recording holds {len(levels)} levels")
        for text in levels:
            match = re.fullmatch(r":\s*(\d+\.\d)dB.*", text, re.S)
            self.check(match and 60.0 <= float(match.group(1)) <= 69.9,
                       f"a stored level '{text}' is not one the meter sends (60.0 to 69.9 dB)")
        load = tml_records(found["Load/MEAS"][0][0])
        self.check(any(MEASUREMENT_ID.encode("utf-16-le") in payload for _, payload in load),
                   "the load recording does not carry the measurement id")
        self.log(f"{UNPLUG_AFTER} acceleration records kept, {len(levels)} sound levels between 60.0 and 69.9 dB")

    def open_load_chart(self):
        """Opens the stored load recording (its node ends with the measurement id) from the
        project tree in the chart window."""
        self.expand_project()
        self.expand(self.tree_cell(self.text(LOAD_MEASUREMENTS)))
        self.expand(self.tree_cell(self.text(CONTINUOUS_LOAD)))
        recording = self.tree_cell(re.compile(re.escape(MEASUREMENT_ID) + "$"))
        self.double_click_until_open([c.name for c in self.tree_cells()].index(recording.name))
        self.shot("load-chart")

    def walk(self):
        project = self.start_fresh([UNPLUG_FAULT])
        accel, sound, load = self.open_page(project)
        self.record_with_unplug(accel, load)
        self.check_stored()
        self.shot("stored")
        self.open_load_chart()
        self.close_program()


if __name__ == "__main__":
    sys.exit(main(OnlineWalk))
