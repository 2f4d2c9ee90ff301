#!/usr/bin/python3
"""The wear monitor's walk: the program with the simulated wear-monitor cloud (HTTPS on
127.0.0.1 with an authority of its own that the profile makes the program trust).

On a new project's wear-monitor folder: the online settings (the simulator's login typed,
the connection tested, the device's ini file fetched), the sensor status refreshed, the file
list read (the simulator's four raw files with their sizes), every file downloaded through the
download queue (the files on disk must hold the simulator's bytes), the wear report generated
and printed through the print preview to a PDF. The faults: the cloud sends the first file's
content (the sensor status) with a wrong digest; the page must say so, and fetching it again
must work without a restart. During the downloads the cloud stops answering for one file:
the program names that file and why in a box, marks its node as failed ("!"), and queued again
it comes. Answering Yes to taking the lift's data over from the device, whose ini file holds
none, is answered with why nothing changed.
"""

import datetime
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import wait_for  # noqa: E402
from family_walk import STATE_TIMEOUT, WORK_TIMEOUT, FamilyWalk, main, words_pattern  # noqa: E402

# The simulator's login.
LOGIN = {"user": "tech", "password": "pass word", "serial": "011412345678"}
# The device's raw files that the cloud lists: two wear-monitor recordings of the fixtures under
# the cloud's names (the Unix time of the recording) and the sensor status file (the
# acceleration sensor works, the position encoder is missing, the first door's current sensor
# has a fault).
RECORDINGS = {"1718000000.TML": "QV_513235.TML", "1718003600.TML": "QV_51323.TML"}
STATUS_FILE = "_status_.qvh"
STATUS = "[sensor_health]\r\nsens_acc=OK\r\nsens_aps=NA\r\nsens_cur_door1=ERR\r\n"
OSTREL_FOLDER = "Ostrel"
# How long the program waits for a cloud answer (a hang bound for a loaded machine).
READ_TIMEOUT_MS = 15000


TEXT_OK = 261
TEXT_ACC_SENSOR = 270
TEXT_APPLY = 331
TEXT_RATED_SPEED = 348
TEXT_DOOR = 535
TEXT_FILES_FOUND = 646
TEXT_GENERATE_REPORT = 675
TEXT_REPORT_SERIAL = 681
TEXT_AUTHENTICATION = 1144
TEXT_ONLINE_SETTINGS = 1146
TEXT_SERIAL = 1147
TEXT_CONNECTED = 1151
TEXT_TEST = 1152
TEXT_USER_CREDENTIALS = 1153
TEXT_TAKE_OVER = 1157
TEXT_POSITION_SYSTEM = 1160
TEXT_SENSOR_STATUS = 1161
TEXT_FILE_LIST_DONE = 1263
TEXT_NO_SENSOR_STATUS = 1266
TEXT_READ_FILE_LIST = 1294
TEXT_DOWNLOAD_ALL = 1295
TEXT_NO_LIFT_DATA = 1399
TEXT_CLOUD_SILENT = 1442
TEXT_DOWNLOADS_FAILED = 1443
TEXT_YES = 259


class WearMonitorWalk(FamilyWalk):
    """The wear monitor's walk against quillon-sim --cloud."""

    NAME = "wear-monitor"

    def sim_arguments(self):
        # The first file's content comes with a wrong digest; the fourth request for a file's
        # content (the second of the downloads) is never answered.
        return ["--cloud", self.cloud_folder(), "--fault", "cloud:bad-md5:ZB_GetRawDataFileContent",
                "--fault", "cloud:silence+2:ZB_GetRawDataFileContent"]

    def prepare_profile(self):
        """A request the cloud does not answer fails after 15 s instead of the default three
        minutes."""
        super().prepare_profile()
        with open(os.path.join(self.home, ".config", "Quillon", "Quillon.conf"), "a", encoding="utf-8") as profile:
            profile.write(f"\n[WearMonitor]\nReadTimeoutMs={READ_TIMEOUT_MS}\n")

    def cloud_folder(self):
        """The simulator's cloud folder: the device's raw files."""
        raw = os.path.join(self.home, "cloud", "raw")
        os.makedirs(raw)
        for name, fixture in RECORDINGS.items():
            shutil.copy(os.path.join(self.options.data, "tml", "wearmon", fixture), os.path.join(raw, name))
        with open(os.path.join(raw, STATUS_FILE), "w", newline="") as status:
            status.write(STATUS)
        return os.path.dirname(raw)

    def yes(self):
        """The Yes button of a message box: the catalogue's "yes" as a button writes it."""
        return self.text(TEXT_YES)[:1].upper() + self.text(TEXT_YES)[1:]

    def folder(self):
        return self.open_node([OSTREL_FOLDER])

    def online_settings(self):
        d = self.desktop
        with self.step("online-settings"):
            dialog = self.open_window(lambda: self.node_menu(self.folder(), self.text(TEXT_ONLINE_SETTINGS)))
            # The server as the simulator names it ("cloud HOST AUTHORITY").
            host = self.sim.line("cloud ").split()[1]
            d.set_text(d.all(dialog, "text", max_depth=1)[0], host)
            d.set_text(d.find(dialog, "text", self.text(TEXT_SERIAL)), LOGIN["serial"])
            d.press(d.find(dialog, "radio button", self.text(TEXT_USER_CREDENTIALS)))
            d.set_text(d.find(dialog, "text", self.text(TEXT_AUTHENTICATION)), LOGIN["user"])
            d.set_text(d.find(dialog, "password text"), LOGIN["password"])
        with self.step("online-settings-tested"):
            self.press(self.text(TEXT_TEST), dialog)
            self.answer(self.text(TEXT_CONNECTED), self.text(TEXT_OK))
            ini = os.path.join(self.project_folder(), "OSTREL", "qv.ini")
            self.check(os.path.exists(ini) or any(f.lower() == "qv.ini" for f in os.listdir(os.path.dirname(ini))),
                       "the test fetched no qv.ini")
        with self.step("online-settings-applied"):
            self.press(self.text(TEXT_APPLY), dialog)
            self.answer(self.text(TEXT_TAKE_OVER), self.yes())
            self.answer(self.text(TEXT_NO_LIFT_DATA), self.text(TEXT_OK))
            self.window_gone(dialog, "the online settings")

    def sensor_status(self):
        """The first refresh gets the status file with a wrong digest: the page says so. The
        second one shows the sensors as the status file has them."""
        d = self.desktop
        with self.step("sensor-status-fails"):
            self.node_menu(self.folder(), self.text(TEXT_SENSOR_STATUS))
            self.answer(self.text(TEXT_NO_SENSOR_STATUS), self.text(TEXT_OK))
        with self.step("sensor-status-again"):
            dialog = self.open_window(lambda: self.node_menu(self.folder(), self.text(TEXT_SENSOR_STATUS)))
            self.shot("sensor-status-shown")
            lines = [b.name for b in d.all(dialog, "push button")]
            for wanted in (self.text(TEXT_ACC_SENSOR) + ": OK", self.text(TEXT_POSITION_SYSTEM) + ": NA",
                           self.text(TEXT_DOOR).replace("%1", "1") + ": ERR"):
                self.check(wanted in lines, f"the sensor status lacks '{wanted}': {lines[:6]}")
            self.close_window(dialog, "the sensor status")

    def file_list(self):
        with self.step("file-list"):
            self.node_menu(self.folder(), self.text(TEXT_READ_FILE_LIST))
            body = self.answer(self.text(TEXT_FILE_LIST_DONE), self.text(TEXT_OK))
            found = re.search(r"(\d+) " + re.escape(self.text(TEXT_FILES_FOUND)), body)
            self.check(found and int(found.group(1)) == len(RECORDINGS) + 1, f"the file list says {body!r}")
            folder = self.folder()
            if self.cell_below(folder.name) is None:
                self.expand(folder)
            # The listed recordings show in the day group of their names' UTC date, written as
            # the UI language writes a date.
            self.tree_cell(re.compile("^" + self.date_pattern(2024, 6, 10).pattern + r" \(UTC\)$"))
            self.shot("file-list")

    def downloads(self):
        """Every listed file through the download queue. The cloud does not answer one download:
        the box names that file and why, its node shows the failed mark; queued again, it comes.
        The files on disk hold the cloud's bytes."""
        with self.step("download-one-fails"):
            self.node_menu(self.folder(), self.text(TEXT_DOWNLOAD_ALL))
            # The box tells how many failed; the files and why are in its details.
            summary = self.text_pattern(TEXT_DOWNLOADS_FAILED)
            box = self.desktop.message_box(self.app, summary, STATE_TIMEOUT)
            self.desktop.press(self.desktop.find(box, "push button", re.compile(r"Show Details|Details einblenden"),
                                                 STATE_TIMEOUT))
            silent = r"^(\S+): " + self.text_pattern(TEXT_CLOUD_SILENT).pattern
            wait_for(lambda: re.search(silent, self.desktop.text_of(box), re.M),
                     STATE_TIMEOUT, "the failed files in the box's details")
            body = self.answer(summary, self.text(TEXT_OK))
            failed = re.findall(silent, body, re.M)
            self.check(len(failed) == 1 and failed[0] in list(RECORDINGS) + [STATUS_FILE],
                       f"the box names the failed files {failed}: {body!r}")
            self.log(f"failed download named: {failed[0]}")
            # The day groups opened, so that the failed file's mark shows.
            for day in [c.name for c in self.tree_cells() if c.name.endswith("(UTC)")]:
                self.expand(self.tree_cell(day))
            # The failed file is still listed as a cloud file, under its name's UTC time.
            if failed[0] in RECORDINGS:
                at = datetime.datetime.fromtimestamp(int(failed[0].split(".")[0]), datetime.timezone.utc)
                shown = re.compile(self.time_pattern(at.hour, at.minute, at.second).pattern + r" \(UTC\)")
                wait_for(lambda: next((c for c in self.tree_cells() if shown.search(c.name or "")), None),
                         STATE_TIMEOUT, f"the failed file's node ({at:%H:%M:%S} UTC)")
            self.shot("download-failed-marked")
        with self.step("download-all-again"):
            self.node_menu(self.folder(), self.text(TEXT_DOWNLOAD_ALL))
            for name, fixture in RECORDINGS.items():
                with open(os.path.join(self.options.data, "tml", "wearmon", fixture), "rb") as fixture:
                    wanted = fixture.read()
                path = os.path.join(self.project_folder(), "OSTREL", name)
                wait_for(lambda p=path: os.path.exists(p) and open(p, "rb").read() == wanted, STATE_TIMEOUT,
                         f"{name} to arrive with the cloud's bytes")

    def report(self):
        d = self.desktop
        with self.step("report-tab"):
            tab = self.new_tab(lambda: self.node_menu(self.folder(), self.text(TEXT_GENERATE_REPORT)))
            self.log(f"report tab: {tab.name}")
        with self.step("report-pdf"):
            before = d.windows(self.app)
            self.press(self.text(TEXT_GENERATE_REPORT))
            text = self.export_preview_pdf("wear-report", self.new_window(before, WORK_TIMEOUT))
            # The cloud's device: its serial, its ini file's rated speed of 1.6 m/s, car weight of
            # 1200 kg and UCM thresholds (20 mm, 1.5 s), and the six floors -1..4 of its lift.
            point = re.escape(self.decimal_point())
            shown = {number: words_pattern(self.text(number)) for number in (TEXT_REPORT_SERIAL, TEXT_RATED_SPEED,
                                                                             754, 755, 756, 757)}  # the UCM line
            for wanted in (shown[TEXT_REPORT_SERIAL] + r"\s+011412345678", shown[TEXT_RATED_SPEED] + rf"\s+1{point}60\s",
                           r"\(1200(?:\s+kg)?\)", rf"{shown[754]}\s+20\s+mm\s+{shown[755]}\s+{shown[756]},\s+{shown[757]}\s+1{point}50"):
                self.check(re.search(wanted, text), f"the report lacks /{wanted}/")
            floors = re.findall(r"^\*?\s*(-?\d)\s+0\s+0\s+0\s", text, re.M)
            self.check(sorted(set(floors), key=int) == ["-1", "0", "1", "2", "3", "4"],
                       f"the door statistics list the floors {sorted(set(floors))}")

    def walk(self):
        self.start_fresh()
        self.online_settings()
        self.sensor_status()
        self.file_list()
        self.downloads()
        self.report()
        self.close_program()


if __name__ == "__main__":
    sys.exit(main(WearMonitorWalk))
