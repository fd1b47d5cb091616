"""The licenses/ folder of a package: THIRD-PARTY-NOTICES.txt, the full text
of every licence that it names, and each component's notices (Debian's
copyright file of the code it came from); for the Debian package also its
copyright file."""

import re
import shutil
import textwrap
from pathlib import Path

from debian import first_copyright
from licences import FILE_OF, common_file, identifiers, text_of

NOTICES = "THIRD-PARTY-NOTICES.txt"


def _slug(name):
    return re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")


def part_text_file(component, part):
    return f"{component.key}-{_slug(part.name)}.txt"


def _wrap(text, indent, hanging=None):
    return textwrap.fill(text, 78, initial_indent=indent,
                         subsequent_indent=indent if hanging is None else hanging,
                         break_long_words=False, break_on_hyphens=False)


def write_licences(folder, components, sources, product):
    folder = Path(folder)
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    texts = {}
    for component in components:
        for identifier in identifiers(component.licence):
            if identifier != "NOASSERTION":
                texts.setdefault(FILE_OF[identifier], text_of(identifier, sources))
        for name, path in component.notices:
            shutil.copyfile(path, folder / name)
        for part in component.parts:
            text = part.text if isinstance(part.text, str) else "\n\n".join(
                Path(f).read_text(encoding="utf-8", errors="replace") for f in part.text)
            (folder / part_text_file(component, part)).write_text(text.rstrip("\n") + "\n", encoding="utf-8")
    for name, text in texts.items():
        (folder / name).write_text(text, encoding="utf-8")
    (folder / NOTICES).write_text(notices_text(components, product), encoding="utf-8")


def notices_text(components, product):
    lines = [f"{product}: third-party components", "",
             _wrap("This package carries the components below. Each entry gives the exact version that was "
                   "built or copied, where it comes from, its licence as an SPDX expression, and the package's "
                   "files that belong to it. The full text of each licence, and the notices of each component "
                   "(the copyright files of the Debian packages it comes from), are in this folder.", ""), ""]
    for component in components:
        texts = sorted({FILE_OF[i] for i in identifiers(component.licence) if i in FILE_OF})
        lines += ["-" * 78, component.name, "",
                  f"  Version: {component.version}",
                  _wrap(f"From: {component.origin}", "  ", "    "),
                  f"  Licence: {component.licence}",
                  f"  Licence texts: {', '.join(texts) if texts else 'none'}",
                  f"  Package URL: {component.purl}"]
        if component.notices:
            lines.append(f"  Notices: {', '.join(name for name, _ in component.notices)}")
        lines.append("  Files:")
        lines += [f"    {pattern}" for pattern in component.patterns]
        if component.source:
            lines.append(_wrap(f"Source: {component.source}", "  ", "    "))
        for remark in component.remarks:
            lines += ["", _wrap(remark, "  ")]
        if component.parts:
            lines += ["", "  Third-party code inside it (each with its licence text and notice in this folder):"]
            for part in component.parts:
                lines.append(_wrap(f"- {part.name} {part.version}: {part.licence}; "
                                   f"{part_text_file(component, part)}", "  ", "    "))
        lines.append("")
    return "\n".join(lines) + "\n"


def debian_copyright(components, sources):
    """The machine-readable copyright file of the Debian package."""
    out = ["Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
           "Upstream-Name: Nemora01 Firmware Updater", "",
           "Files: *", "Copyright: 2026 com.nemora", "License: LicenseRef-proprietary", " All rights reserved.",
           " .", " The third-party components below, and THIRD-PARTY-NOTICES.txt beside this",
           " file, say what else the package carries and under which licences.", ""]
    for component in components[1:]:
        out.append("Files: " + "\n       ".join(component.patterns))
        holders = first_copyright(component.notices[0][1]).splitlines() if component.notices else ["unknown"]
        out.append("Copyright: " + "\n           ".join(holders))
        out.append(f"License: {component.licence}")
        comment = [f"{component.name} {component.version}, from {component.origin}."]
        if component.source:
            comment.append(f"Source: {component.source}")
        comment.append("Its notices are in " + ", ".join(n for n, _ in component.notices) + " beside this file.")
        out.append(textwrap.fill("Comment: " + " ".join(comment), 78, subsequent_indent=" ",
                                 break_long_words=False, break_on_hyphens=False))
        out.append("")
    seen = set()
    for component in components:
        for identifier in identifiers(component.licence):
            if identifier in seen or identifier == "LicenseRef-proprietary":
                continue
            seen.add(identifier)
            if common_file(identifier):
                # Debian's own files hold these texts; the doc folder has them too.
                text = (f"On Debian systems, the complete text is in {common_file(identifier)}, "
                        f"and beside this file in {FILE_OF[identifier]}.")
            else:
                text = text_of(identifier, sources)
            body = [(" " + l) if l.strip() else " ." for l in text.rstrip("\n").splitlines()]
            out += [f"License: {identifier}"] + body + [""]
    return "\n".join(out)
