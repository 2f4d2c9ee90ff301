#!/usr/bin/python3
"""One copy of the program per profile: a second start on the profile of a running copy tells
the user and ends, and a copy killed as by a crash does not keep the next start out.

First run: a fresh profile and a project (so that the project database exists). A second
process of the program on the same profile shows "Quillon is already running with this
profile" and, once the box is answered, ends with status 0; every file of the profile and of
the data folder is as before, byte for byte and in its time of change, and the first copy still
runs. The first copy is then killed (SIGKILL): its lock file stays behind, naming a process
that is gone. The next start, with the German UI chosen in the profile, comes up as usual; a
second start beside it shows the German message and ends the same way. The program is closed
with its button at the end, which removes the lock file.
"""

import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import WalkError, wait_for  # noqa: E402
from family_walk import STATE_TIMEOUT, FamilyWalk, main  # noqa: E402

TEXT_ALREADY_RUNNING = 1386
LOCK_FILE = "Quillon.lock"
# The profile's language setting: 2 chooses German.
LANGUAGE_GERMAN = 2


class SingleCopyWalk(FamilyWalk):
    """The single-copy walk (see the module's text)."""

    NAME = "single-copy"

    def profile_folder(self):
        return os.path.join(self.home, ".config", "Quillon")

    def snapshot(self):
        """Every file of the profile's folder (but the lock) and of the data folder: its bytes'
        digest and its time of change, by path."""
        files = {}
        for root in (self.profile_folder(), os.path.join(self.home, "Documents")):
            for folder, _, names in os.walk(root):
                for name in names:
                    if name.startswith(LOCK_FILE):
                        continue
                    path = os.path.join(folder, name)
                    with open(path, "rb") as data:
                        digest = hashlib.sha256(data.read()).hexdigest()
                    files[path] = (digest, os.stat(path).st_mtime_ns)
        return files

    def second_copy(self, name, texts):
        """Starts a second process on the profile: it must say that the program runs already,
        end with status 0 once the box is answered, and change no file."""
        before = self.snapshot()
        log = os.path.join(self.home, f"second-copy-{name}.log")
        second = self.desktop.start_program([self.options.program], env=self.environment(), log=log)
        try:
            app = self.desktop.application_of(second, STATE_TIMEOUT)
            first_line = texts[TEXT_ALREADY_RUNNING].split("\n")[0]
            box = self.desktop.message_box(app, first_line, STATE_TIMEOUT)
            self.log(f"second copy says: {self.desktop.text_of(box)!r}")
            self.shot(f"second-copy-{name}")
            # The copy ends as soon as its box is answered, so its end, not the box's closing
            # (which the accessibility bus may no longer report), shows that OK was taken.
            self.desktop.press(self.desktop.find(box, "push button", "OK", STATE_TIMEOUT))
            code = second.wait_exit(STATE_TIMEOUT)
        finally:
            second.kill()
        if code != 0:
            raise WalkError(f"the second copy ended with status {code}:\n{second.log_text()[-3000:]}")
        if second.sanitizer_lines():
            raise WalkError("sanitizer report in the second copy:\n" + second.log_text()[-6000:])
        after = self.snapshot()
        changed = sorted(path for path in set(before) | set(after) if before.get(path) != after.get(path))
        if changed:
            raise WalkError(f"the second copy changed files: {changed}")
        self.program.check_healthy("after the second copy ended")
        self.log(f"second copy ({name}): told the user, ended with 0, {len(after)} files unchanged")

    def choose_german(self):
        """Sets the profile's language to German (the program is not running)."""
        path = os.path.join(self.profile_folder(), "Quillon.conf")
        with open(path, encoding="utf-8") as profile:
            lines = profile.read().splitlines()
        out, section, done = [], None, False
        for line in lines:
            if line.startswith("[") and line.endswith("]"):
                if section == "[Language]" and not done:
                    out.append(f"LanguageID={LANGUAGE_GERMAN}")
                    done = True
                section = line
            if section == "[Language]" and line.startswith("LanguageID="):
                continue
            out.append(line)
        if section == "[Language]" and not done:
            out.append(f"LanguageID={LANGUAGE_GERMAN}")
            done = True
        if not done:
            out += ["", "[Language]", f"LanguageID={LANGUAGE_GERMAN}"]
        with open(path, "w", encoding="utf-8") as profile:
            profile.write("\n".join(out) + "\n")

    def walk(self):
        lock = os.path.join(self.profile_folder(), LOCK_FILE)
        self.start_fresh()
        with self.step("second-copy-english"):
            self.check(os.path.exists(lock), f"no lock file {lock} while the program runs")
            self.second_copy("en", self.catalogues["en"])
        with self.step("start-after-kill"):
            self.kill_program()
            self.check(os.path.exists(lock), "the killed copy's lock file is gone; the next start proves nothing")
            self.choose_german()
            self.start()
            self.check(self.texts is self.catalogues["de"], "the program did not start in German")
        with self.step("second-copy-german"):
            self.second_copy("de", self.catalogues["de"])
        self.close_program()
        wait_for(lambda: not os.path.exists(lock), STATE_TIMEOUT, "the lock file to go with the program")


if __name__ == "__main__":
    sys.exit(main(SingleCopyWalk))
