#!/usr/bin/python3
"""The ride analyser's walk: the program with the simulated ride analyser on a pseudo-terminal.

From the administration page: the limit matrix (the device's password asked first; every
limit and name shown checked against the simulator's; one limit changed, applied and read
back), the temperature calibration (a warming from 20 to 30 °C; the factors shown must be the
simulator's drift of 1.5, -0.5 and 2.0 digits per °C, then written), the start-up screen
(the simulator's customer 2 read, customer 3 written and read back). The fault: the device's
first answer never comes, so the first read of the start-up screen fails; the dialog must say
so, and a second read in the same dialog must work. Then the ride monitor's algorithms replay a
recorded ride of three travels (200 Hz) in the ride view, twice.
"""

import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import WalkError, wait_for  # noqa: E402
from family_walk import STATE_TIMEOUT, FamilyWalk, main  # noqa: E402

PASSWORD = "ride 42"  # the simulator's device password
ROWS, COLUMNS = 16, 6
# The recorded ride's length: three travels of 14.2 s and 8 s at rest (quillon-walk-recordings),
# less the 0.2 s the ride view leaves out at the start, rounded.
RIDE_SECONDS = 50
# Its travels' peak speed: 0.8 m/s² reached with a jerk of 1 m/s³ and held for 1 s.
PEAK_SPEED = 1.44


def number(text):
    return float(text.replace(",", "."))


def sim_limit(row, column):
    """The simulator's limit in m/s² (its family's set-up)."""
    return column + 1 + (row + 1) / 100


TEXT_CLOSE = 102
TEXT_OK = 261
TEXT_CANCEL = 262
TEXT_START = 297
TEXT_APPLY = 331
TEXT_NO_START_UP_SCREEN = 851
TEXT_INPUTS = 990
TEXT_START_UP_SCREEN_WRITTEN = 1120
TEXT_CALIBRATION_WRITTEN = 1123
TEXT_EVALUATE = 1135
TEXT_PASSWORD = 1148
TEXT_ALGORITHMS = 1178
TEXT_WRITE_CALIBRATION = 1183
TEXT_CUSTOMER_SCREEN = 1185
TEXT_READ_SETTINGS = 1186
TEXT_WRITE_SETTINGS = 1187
TEXT_OPEN = 1291


class RideAnalyserWalk(FamilyWalk):
    """The ride analyser's walk against quillon-sim --fenwyn."""

    NAME = "ride-analyser"
    SIM_ARGS = ["--fenwyn", "--fault", "fenwyn:*:silence"]

    def customer_screen(self, number):
        """The name of the start-up screen choice for customer screen `number`."""
        return self.text(TEXT_CUSTOMER_SCREEN).replace("%1", str(number))

    def admin_button(self, text_id):
        self.page(326)
        return self.button(self.texts[text_id])

    def fault_start_up_screen(self):
        """The device's first answer never comes: the read must say so, and a second read work."""
        d = self.desktop
        with self.step("start-up-screen-read-fails"):
            dialog = self.open_window(lambda: d.press(self.admin_button(886)))
            self.press(self.text(TEXT_READ_SETTINGS), dialog)
            body = self.answer(self.text_pattern(TEXT_NO_START_UP_SCREEN), self.text(TEXT_OK))
            self.log(f"failed read says: {body!r}")
            radios = d.all(dialog, "radio button")
            self.check(not any(r.getState().contains(d.atspi.STATE_CHECKED) for r in radios),
                       "a start-up screen shows as chosen after a failed read")
        with self.step("start-up-screen-read-again"):
            self.press(self.text(TEXT_READ_SETTINGS), dialog)
            checked = wait_for(lambda: [r.name for r in d.all(dialog, "radio button")
                                        if r.getState().contains(d.atspi.STATE_CHECKED)], STATE_TIMEOUT,
                               "a start-up screen to show as chosen")
            self.check(checked == [self.customer_screen(1)], f"the device's customer 2 shows as {checked}")
        with self.step("start-up-screen-write"):
            d.press(d.find(dialog, "radio button", self.customer_screen(2)))
            self.press(self.text(TEXT_WRITE_SETTINGS), dialog)
            self.answer(self.text_pattern(TEXT_START_UP_SCREEN_WRITTEN, line=0), self.text(TEXT_OK))
            self.press(self.text(TEXT_CLOSE), dialog)
            self.window_gone(dialog, "start-up screen dialog")
        with self.step("start-up-screen-read-back"):
            dialog = self.open_window(lambda: d.press(self.admin_button(886)))
            self.press(self.text(TEXT_READ_SETTINGS), dialog)
            checked = wait_for(lambda: [r.name for r in d.all(dialog, "radio button")
                                        if r.getState().contains(d.atspi.STATE_CHECKED)], STATE_TIMEOUT,
                               "a start-up screen to show as chosen")
            self.check(checked == [self.customer_screen(2)], f"the written customer 3 reads back as {checked}")
            self.press(self.text(TEXT_CLOSE), dialog)
            self.window_gone(dialog, "start-up screen dialog")

    def limit_fields(self, dialog):
        """The name fields and the value fields (row by row) of the limit matrix dialog."""
        fields = self.desktop.all(dialog, "text", max_depth=3)
        if len(fields) != COLUMNS + ROWS * COLUMNS:
            raise WalkError(f"the limit matrix shows {len(fields)} fields")
        return fields[:COLUMNS], fields[COLUMNS:]

    def field_text(self, field):
        text = field.queryText()
        return text.getText(0, text.characterCount)

    def field_number(self, field):
        """A number as the dialog shows it, in the UI's locale (a decimal comma in German)."""
        return number(self.field_text(field))

    def open_limits(self, step):
        d = self.desktop
        with self.step(step + "-password"):
            prompt = self.open_window(lambda: d.press(self.admin_button(662)))
            self.check(self.text(TEXT_PASSWORD).lower() in (prompt.name or "").lower(), f"the password prompt is '{prompt.name}'")
            field = d.find(prompt, "password text")
            d.set_text(field, PASSWORD)
            before = [w for w in d.windows(self.app) if w != prompt]
            self.press(self.text(TEXT_APPLY), prompt)
            self.window_gone(prompt, "the password prompt")
            return self.new_window(before)

    def limits(self):
        d = self.desktop
        dialog = self.open_limits("limits")
        with self.step("limits-shown"):
            names, values = wait_for(lambda: self.limit_fields(dialog), STATE_TIMEOUT, "the limit matrix")
            shown_names = [self.field_text(f) for f in names]
            self.check(shown_names == [f"C{c + 1}" for c in range(COLUMNS)], f"names shown: {shown_names}")
            wrong = []
            for row in range(ROWS):
                for column in range(COLUMNS):
                    shown = self.field_number(values[row * COLUMNS + column])
                    if abs(shown - sim_limit(row, column)) > 1e-4:
                        wrong.append((row, column, shown))
            self.check(not wrong, f"limits unlike the device's: {wrong[:5]}")
            self.log("all 96 limits and 6 names equal the device's")
        with self.step("limits-changed-and-applied"):
            d.set_text(values[2 * COLUMNS + 4], "7" + self.decimal_point() + "25")
            self.press(self.text(TEXT_APPLY), dialog)
            self.window_gone(dialog, "the limit matrix")
        dialog = self.open_limits("limits-again")
        with self.step("limits-read-back"):
            names, values = wait_for(lambda: self.limit_fields(dialog), STATE_TIMEOUT, "the limit matrix")
            shown = self.field_number(values[2 * COLUMNS + 4])
            self.check(shown == 7.25, f"the changed limit reads back as {shown}")
            self.check(abs(self.field_number(values[2 * COLUMNS + 3]) - sim_limit(2, 3)) < 1e-4,
                       "a limit beside the changed one moved")
            self.press(self.text(TEXT_CANCEL), dialog)
            self.window_gone(dialog, "the limit matrix")

    def calibration(self):
        d = self.desktop
        with self.step("calibration-run"):
            dialog = self.open_window(lambda: d.press(self.admin_button(888)))
            self.press(self.text(TEXT_START), dialog)
            write = self.button(self.text(TEXT_WRITE_CALIBRATION), dialog)
            # The run ends by itself once the device has warmed by five degrees.
            wait_for(lambda: write.getState().contains(d.atspi.STATE_ENABLED) and
                     self.button(self.text(TEXT_START), dialog).getState().contains(d.atspi.STATE_ENABLED) and
                     self.factors(dialog)[0] not in ("- ", "-", ""), STATE_TIMEOUT, "the calibration run to end")
            factors = self.factors(dialog)
            self.log(f"factors shown: {factors}")
            expected = [1.5, -0.5, 2.0]
            for axis, (shown, wanted) in enumerate(zip(factors, expected)):
                self.check(abs(number(shown) - wanted) < 0.01, f"factor of axis {axis}: {shown}, the device drifts {wanted}")
        with self.step("calibration-written"):
            self.press(self.text(TEXT_WRITE_CALIBRATION), dialog)
            self.answer(self.text_pattern(TEXT_CALIBRATION_WRITTEN), self.text(TEXT_OK))
            self.press(self.text(TEXT_CLOSE), dialog)
            self.window_gone(dialog, "the calibration dialog")

    def factors(self, dialog):
        """The three factors the dialog shows: each sits before its axis's name."""
        labels = [label.name or "" for label in self.desktop.all(dialog, "label", max_depth=3)]
        return [labels[labels.index(self.texts[axis]) - 1] for axis in (274, 275, 276)]  # X, Y and Z axis

    def file_ride(self):
        """The recorded ride (200 Hz, three travels) filed into the project's acceleration folder."""
        out = os.path.join(self.home, "recordings")
        subprocess.run([self.options.recordings, out], check=True)
        target = os.path.join(self.project_folder(), "ACC", "VR3")
        os.makedirs(target, exist_ok=True)
        shutil.copy(os.path.join(out, "ride", "RIDE200.TML"), target)

    def replay(self):
        """The ride monitor's algorithms over the recorded ride: each confirmed run goes one
        travel further, so the first counts one ride and the second two; the recording's
        length is the run's sample time."""
        d = self.desktop
        with self.step("ride-view"):
            cell = self.open_node([self.texts[278]])
            if self.cell_below(cell.name) is None:
                self.expand(cell)
            recording = wait_for(lambda: self.cell_below(self.texts[278]), STATE_TIMEOUT, "the recording's node")
            view = self.new_tab(lambda: self.node_menu(recording, self.text(TEXT_OPEN)))
            simulate = self.button(self.text(TEXT_ALGORITHMS))
            wait_for(lambda: simulate.getState().contains(d.atspi.STATE_ENABLED), STATE_TIMEOUT,
                     "the ride to load")
        for run in (1, 2):
            with self.step(f"replay-{run}-settings"):
                settings = self.open_window(lambda: d.press(self.button(self.text(TEXT_ALGORITHMS))))
                # The recording carries no door, reference or levelling inputs: their ports are
                # set to none (255).
                inputs = d.find(settings, "panel", self.text(TEXT_INPUTS))
                fields = d.all(inputs, "text", max_depth=2)
                for index in (0, 2, 4, 6):
                    d.set_text(fields[index], "255")
            with self.step(f"replay-{run}-summary"):
                self.press(self.text(TEXT_EVALUATE), settings)
                body = self.answer(self.text_pattern(687), self.text(TEXT_OK))
                self.log(f"summary: {body!r}")
                rides = re.search(re.escape(self.texts[687]) + r"\D*?(\d+)", body)
                self.check(rides and int(rides.group(1)) == run, f"run {run} counts {rides and rides.group(1)} rides")
                seconds = re.search(re.escape(self.texts[947]) + r"\D*?(\d+) s", body)
                self.check(seconds and int(seconds.group(1)) == RIDE_SECONDS,
                           f"the sample time is {seconds and seconds.group(1)} s, the ride lasts {RIDE_SECONDS} s")
                # The last travel counted: up in the first run, down in the second, each at the
                # recording's peak speed.
                speed = re.search(re.escape(self.texts[951]) + r"\D*?(-?\d+[.,]\d+) m/s", body)
                wanted = PEAK_SPEED if run == 1 else -PEAK_SPEED
                self.check(speed and abs(float(speed.group(1).replace(",", ".")) - wanted) < 0.03,
                           f"the travel's speed is {speed and speed.group(1)} m/s, the ride's {wanted} m/s")
        self.close_tab(view)

    def walk(self):
        self.start_first()
        self.check(self.sim.line("fenwyn-login") is not None, "the simulator names no device password")
        self.fault_start_up_screen()
        self.limits()
        self.calibration()
        self.new_project()
        self.close_program()
        self.file_ride()
        self.start()
        self.replay()
        self.close_program()


if __name__ == "__main__":
    sys.exit(main(RideAnalyserWalk))
