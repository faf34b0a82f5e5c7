#!/usr/bin/env python3
"""Checks that a script that makes committed files from the parameters it
holds still makes what the tree holds: runs it from a scratch folder shaped
like the tree's data/ folder (its own output paths are relative to the
tree's root) and compares every file it wrote, byte for byte, with the
tree's file of the same path. A file that differs, or that the tree does not
hold, fails; so does a script that writes nothing.

    check-made-files.py <tree root> <script> [argument ...]

An argument "{data}" stands for the scratch data folder."""
import filecmp
import os
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) < 3:
        print('usage: check-made-files.py <tree root> <script> [argument ...]', file=sys.stderr)
        return 2
    root, script = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    data = os.path.join(root, 'data')
    with tempfile.TemporaryDirectory(prefix='made-files-') as scratch:
        for folder, _, _ in os.walk(data):
            os.makedirs(os.path.join(scratch, os.path.relpath(folder, root)), exist_ok=True)
        args = [a.replace('{data}', os.path.join(scratch, 'data')) for a in sys.argv[3:]]
        run = subprocess.run([sys.executable, script] + args, cwd=scratch)
        if run.returncode != 0:
            print('%s failed with exit code %d' % (script, run.returncode), file=sys.stderr)
            return 1
        made, faults = 0, 0
        for folder, _, files in os.walk(scratch):
            for name in sorted(files):
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, scratch)
                kept = os.path.join(root, rel)
                made += 1
                if not os.path.isfile(kept):
                    print('%s makes %s, which the tree does not hold' % (os.path.basename(script), rel))
                    faults += 1
                elif not filecmp.cmp(path, kept, shallow=False):
                    print('%s makes %s other than the tree holds it' % (os.path.basename(script), rel))
                    faults += 1
        if made == 0:
            print('%s makes nothing' % os.path.basename(script))
            return 1
        print('%s: %d files, %d differ' % (os.path.basename(script), made, faults))
        return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
