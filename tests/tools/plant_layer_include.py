#!/usr/bin/env python3
"""Plants one include into a copy of the source tree and runs the layer check on the copy.

    plant_layer_include.py CHECK SOURCE_ROOT FILE HEADER

copies SOURCE_ROOT to a temporary folder, appends `#include "HEADER"` to FILE (relative to
the root) there, runs the layer check CHECK on the copy and passes on its output and exit
code. The real tree is never touched.
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile


def main() -> int:
    check, source, planted, header = sys.argv[1:5]
    with tempfile.TemporaryDirectory() as folder:
        copy = pathlib.Path(folder) / "src"
        shutil.copytree(source, copy)
        target = copy / planted
        if not target.is_file():
            print(f"plant_layer_include: {planted} is no file under {source}")
            return 2
        with target.open("a", encoding="utf-8") as stream:
            stream.write(f'#include "{header}"\n')
        run = subprocess.run([sys.executable, check, str(copy)], capture_output=True, text=True)
        sys.stdout.write(run.stdout.replace(str(copy), "src"))
        sys.stderr.write(run.stderr)
        return run.returncode


if __name__ == "__main__":
    sys.exit(main())
