#!/usr/bin/env python3
"""Writes what a release carries besides the programs: the licences folder
(and the Debian copyright file), the reproducible Windows zip, and the bill
of materials of a package. Arguments may come from a file: @FILE, one a
line, as the build writes them (release-inputs.txt)."""

import argparse
import sys
from pathlib import Path

# The source tree stays as checked out: no compiled modules beside these.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))

from bom import write_bom  # noqa: E402
from components import linux_components, windows_components  # noqa: E402
from notices import debian_copyright, write_licences  # noqa: E402
from zip_archive import write_zip  # noqa: E402


def _inputs(parser):
    parser.add_argument("--kind", choices=["windows", "linux"], required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--maintainer", required=True)
    parser.add_argument("--font-file", required=True)
    parser.add_argument("--font-license", required=True)
    parser.add_argument("--qt-prefix")
    parser.add_argument("--openssl-dir")
    parser.add_argument("--avrdude-dir")
    parser.add_argument("--qt-translation")
    parser.add_argument("--serialport-dll", default="")
    parser.add_argument("--avrdude-binary")


def _components(args):
    return (windows_components if args.kind == "windows" else linux_components)(args)


def main():
    parser = argparse.ArgumentParser(fromfile_prefix_chars="@", description=__doc__)
    commands = parser.add_subparsers(dest="command", required=True)
    notices = commands.add_parser("notices", fromfile_prefix_chars="@")
    _inputs(notices)
    notices.add_argument("--out", required=True, help="the licences folder, written anew")
    notices.add_argument("--copyright", help="also write the Debian copyright file here")
    notices.add_argument("--stamp", help="touched when done")
    bom = commands.add_parser("bom", fromfile_prefix_chars="@")
    _inputs(bom)
    bom.add_argument("--package", required=True)
    bom.add_argument("--out", required=True)
    archive = commands.add_parser("zip")
    archive.add_argument("--folder", required=True)
    archive.add_argument("--top", required=True)
    archive.add_argument("--out", required=True)
    args = parser.parse_args()

    if args.command == "zip":
        write_zip(args.folder, args.top, args.out)
        return
    components, sources = _components(args)
    if args.command == "notices":
        write_licences(args.out, components, sources, f"Nemora01 Firmware Updater {args.version}")
        if args.copyright:
            Path(args.copyright).write_text(debian_copyright(components, sources), encoding="utf-8")
        if args.stamp:
            Path(args.stamp).touch()
    else:
        write_bom(args.package, components, args.out)


if __name__ == "__main__":
    main()
