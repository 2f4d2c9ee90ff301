#!/usr/bin/python3
"""The escalator campaign's walk: the program users start, an escalator project and its
measurement set, recordings of the acceleration device imported and labelled.

An escalator project gets a new measurement set; a step recording and a handrail recording
(quillon-walk-recordings: 8 s of running with a 5 Hz sine of 0.5 m/s² on every axis) are
imported into it, each labelled through the import's question; the campaign evaluates them;
its ISO 8100-34 report and its in-situ form are exported from their previews as PDFs and read
back. The fault: a recording cut short is imported first; the campaign must say it could not
be evaluated, and once it is deleted the good recordings evaluate without a restart.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import wait_for  # noqa: E402
from family_walk import STATE_TIMEOUT, WORK_TIMEOUT, FamilyWalk, main  # noqa: E402

TEXT_SAVE = 147
TEXT_OK = 261
TEXT_INVALID_FORMAT = 284
TEXT_EVALUATED = 293
TEXT_APPLY = 331
TEXT_ISO_REPORT = 353
TEXT_RUNNING_DIRECTION = 501
TEXT_UP = 502
TEXT_QUESTION_TITLE = 508
TEXT_HANDRAIL = 513
TEXT_STEPS = 514
TEXT_LEFT = 538
TEXT_STEPS_HEADING = 547
TEXT_HANDRAIL_HEADING = 548
TEXT_IN_SITU_FORM = 551
TEXT_OPEN = 1291


class EscalatorWalk(FamilyWalk):
    """The escalator campaign's walk."""

    NAME = "escalator"

    def recordings(self):
        out = os.path.join(self.home, "recordings")
        subprocess.run([self.options.recordings, out], check=True)
        return os.path.join(out, "escalator")

    def escalator_project(self):
        d = self.desktop
        self.new_project()
        with self.step("escalator-project"):
            # The installation kind: the lift and escalator choices carry only their pictures;
            # the second is the escalator.
            kinds = d.all(self.main, "check box", max_depth=10)
            self.check(len(kinds) == 2, f"the project page shows {len(kinds)} installation kinds")
            d.click(kinds[1])
            save = self.button(self.text(TEXT_SAVE))
            wait_for(lambda: save.getState().contains(d.atspi.STATE_ENABLED), STATE_TIMEOUT, "Save to be offered")
            d.press(save)
            wait_for(lambda: not save.getState().contains(d.atspi.STATE_ENABLED), STATE_TIMEOUT, "the project to be saved")
            self.check(kinds[1].getState().contains(d.atspi.STATE_CHECKED), "the project is no escalator")
        with self.step("new-measurement-set"):
            tab = self.new_tab(lambda: self.node_menu(self.project_node(), self.texts[374]))
            self.log(f"campaign tab: {tab.name}")
            self.campaign = tab
        with self.step("set-in-tree"):
            project = self.project_node()
            if self.cell_below(project.name) is None:
                self.expand(project)
            set_node = wait_for(lambda: self.cell_below(project.name), STATE_TIMEOUT, "the measurement set's node")
            self.expand(set_node)
            wait_for(lambda: self.cell_below(set_node.name), STATE_TIMEOUT, "the set's folders")

    def import_recording(self, folder, path, answers):
        """Imports a recording into the set's folder through its file dialog and labels it in
        the import's question (the choices' texts in `answers`)."""
        d = self.desktop
        with self.step(f"import-{os.path.basename(path)}"):
            dialog = self.open_window(lambda: self.node_menu(self.tree_cell(folder), self.texts[283]))
            self.fill_file_dialog(dialog, path)
            question = wait_for(lambda: next((w for w in d.windows(self.app) if w.name == self.text(TEXT_QUESTION_TITLE)),
                                             None), STATE_TIMEOUT, "the import's question")
            for text in answers:
                choice = d.find(question, "radio button", self.text(text))
                wait_for(lambda c=choice: c.getState().contains(d.atspi.STATE_ENABLED), STATE_TIMEOUT, f"'{self.text(text)}'")
                d.click(choice)
            self.shot(f"question-{os.path.basename(path)}")
            self.press(self.text(TEXT_APPLY), question)
            self.window_gone(question, "the import's question")

    def set_folder(self):
        """The measurement set's folder below the project's escalator folder."""
        sets = os.path.join(self.project_folder(), "Escalators")
        names = os.listdir(sets)
        self.check(len(names) == 1, f"the project holds the sets {names}")
        return os.path.join(sets, names[0])

    def fault_cut_recording(self):
        """A step recording cut short in its samples (a transfer that broke off): its import
        must say what is wrong and add nothing."""
        cut = os.path.join(self.home, "CUT.TML")
        with open(os.path.join(self.recordings_folder, "STEPS.TML"), "rb") as whole:
            data = whole.read()
        with open(cut, "wb") as out:
            out.write(data[:len(data) // 3])
        with self.step("import-cut-recording"):
            dialog = self.open_window(lambda: self.node_menu(self.tree_cell(self.text(TEXT_STEPS)), self.texts[283]))
            self.fill_file_dialog(dialog, cut)
            body = self.answer(self.text(TEXT_INVALID_FORMAT), self.text(TEXT_OK))
            self.check(cut in body, f"the import's message names no file: {body!r}")
            self.check(self.cell_below(self.text(TEXT_STEPS)) is None, "the cut recording shows in the tree")
            steps = os.path.join(self.set_folder(), "Steps")
            self.check(not os.path.isdir(steps) or not os.listdir(steps), f"the cut recording was filed: {os.listdir(steps)}")

    def evaluate(self):
        """The campaign opened anew evaluates every recording of the set."""
        d = self.desktop
        with self.step("campaign-evaluated"):
            self.close_tab(self.campaign)
            set_node = self.cell_below(self.project_node().name)
            self.campaign = self.new_tab(lambda: self.node_menu(set_node, self.text(TEXT_OPEN)))
            wait_for(lambda: d.all(self.main, "label", self.text(TEXT_EVALUATED), max_depth=12), WORK_TIMEOUT,
                     "the evaluation to end")
            rows = [c.name for c in d.all(self.main, "table cell", max_depth=14)]
            # Each recording's row carries the labels the import's question gave it.
            for recording, labels in (("ID: HANDRAIL", [self.text(TEXT_HANDRAIL), self.text(TEXT_LEFT), self.text(TEXT_UP)]),
                                      ("ID: STEPS", [self.text(TEXT_STEPS), "", self.text(TEXT_UP)])):
                index = next((i for i, name in enumerate(rows) if name.endswith(recording)), None)
                self.check(index is not None and rows[index + 1:index + 4] == labels,
                           f"the campaign's row of {recording}: {rows[index:index + 5] if index is not None else rows}")

    def report(self, button, name):
        """A campaign report through its preview to a PDF; its text."""
        d = self.desktop
        with self.step(f"{name}-pdf"):
            before = d.windows(self.app)
            self.press(button)
            return self.export_preview_pdf(name, self.new_window(before, WORK_TIMEOUT))

    def walk(self):
        self.recordings_folder = self.recordings()
        self.start_first()
        self.escalator_project()
        self.fault_cut_recording()
        self.import_recording(self.text(TEXT_STEPS), os.path.join(self.recordings_folder, "STEPS.TML"), [TEXT_STEPS, TEXT_UP])
        self.import_recording(self.text(TEXT_HANDRAIL), os.path.join(self.recordings_folder, "HANDRAIL.TML"),
                              [TEXT_HANDRAIL, TEXT_UP, TEXT_LEFT])
        self.evaluate()
        iso = self.report(self.text(TEXT_ISO_REPORT), "iso-report")
        form = self.report(self.text(TEXT_IN_SITU_FORM), "in-situ-form")
        # The instrument as the recordings' calibration block names it: serial 01001234,
        # calibrated on 1 January 2024, file version 1.00.
        for text in (iso, form):
            self.check(re.search(r"VR3\s+01001234\s+" + self.date_pattern(2024, 1, 1).pattern + r"\s+1\.00", text),
                       "the reports name another instrument")
        # One row per evaluated recording, with its labels and its figures: the RMS of the
        # running sine (0.5 m/s² on every axis), at most its unweighted vector of 0.61 m/s²
        # and the maximum at least the average.
        up = re.escape(self.text(TEXT_UP))
        for heading, label, rid in ((self.text(TEXT_STEPS_HEADING), up, "STEPS"),
                                    (self.text(TEXT_HANDRAIL_HEADING), rf"{up} \({re.escape(self.text(TEXT_LEFT))}\)", "HANDRAIL")):
            row = re.search(re.escape(heading) + r".*?\n1\s+" + label + r"\s+(\d+[.,]\d+) m/s²\s+(\d+[.,]\d+) m/s²\s+.*ID:\s*" + rid[:1],
                            iso, re.S)
            self.check(row, f"the ISO report has no row '{label}' of {rid}")
            high, mean = (float(row.group(n).replace(",", ".")) for n in (1, 2))
            self.check(0.05 < mean <= high < 0.62, f"{rid}: max. RMS {high}, avg. RMS {mean}")
        self.check(re.search(re.escape(self.text(TEXT_STEPS)) + r"\s*\n" + re.escape(self.text(TEXT_RUNNING_DIRECTION)), form), "the in-situ form lacks its step table")
        self.close_program()


if __name__ == "__main__":
    sys.exit(main(EscalatorWalk))
