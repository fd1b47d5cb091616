#!/usr/bin/env python3
"""Checks of the release files that scripts/package writes, made from the
files alone (not from the code that wrote them):

  notices PACKAGE LICENCES_DIR   every file of the package belongs to exactly
                                 one component of THIRD-PARTY-NOTICES.txt, and
                                 every licence and notice named is there
  bom PACKAGE BOM                the bill of materials lists every file of the
                                 package with its SHA-256 (a link with its
                                 target), inside a component with a version, a
                                 licence and a package URL
  source FOLDER NOTICES          the unpacked source archive holds the source
                                 packages of the versions that the notices name
  versions BUNDLE NOTICES        the built DLLs say the versions that the
                                 notices name
"""

import fnmatch
import hashlib
import io
import json
import re
import subprocess
import sys
import tarfile
import zipfile
from pathlib import Path

failures = []


def fail(message):
    failures.append(message)
    print(f"  {message}")


def package_files(package):
    """{path: bytes} of the regular files that the package installs."""
    if package.endswith(".zip"):
        with zipfile.ZipFile(package) as archive:
            return {i.filename.split("/", 1)[1]: archive.read(i) for i in archive.infolist() if not i.is_dir()}
    tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", package], check=True, capture_output=True).stdout
    with tarfile.open(fileobj=io.BytesIO(tar)) as archive:
        return {m.name.removeprefix("./"): archive.extractfile(m).read() for m in archive if m.isfile()}


def components(notices):
    """The components of THIRD-PARTY-NOTICES.txt: name, fields, file patterns."""
    found = []
    for block in notices.read_text(encoding="utf-8").split("-" * 78 + "\n")[1:]:
        lines = block.splitlines()
        entry = {"name": lines[0], "files": []}
        in_files = False
        field = None
        for line in lines[1:]:
            if line.startswith("    "):
                if in_files:
                    entry["files"].append(line.strip())
                elif field:  # a field's text goes on
                    entry[field] += " " + line.strip()
                continue
            in_files = line == "  Files:"
            match = re.match(r"  ([A-Z][A-Za-z ]+): (.*)", line)
            field = match.group(1) if match else None
            if match:
                entry[field] = match.group(2)
        found.append(entry)
    return found


def spdx_ids(expression):
    return [t for t in re.split(r"[\s()]+", expression) if t and t not in ("AND", "OR", "WITH")]


def check_notices(package, folder):
    folder = Path(folder)
    listed = components(folder / "THIRD-PARTY-NOTICES.txt")
    files = package_files(package)
    for path in sorted(files):
        owners = [c["name"] for c in listed if any(fnmatch.fnmatchcase(path, p) for p in c["files"])]
        if len(owners) != 1:
            fail(f"{path} belongs to {len(owners)} components: {owners}")
    for c in listed:
        for field in ("Version", "From", "Licence", "Package URL"):
            if not c.get(field):
                fail(f"{c['name']}: no {field}")
        texts = [t.strip() for t in c.get("Licence texts", "").split(",") if t.strip() != "none"]
        notices = [t.strip() for t in c.get("Notices", "").split(",") if t.strip()]
        for name in texts + notices:
            if not (folder / name).is_file() or (folder / name).stat().st_size == 0:
                fail(f"{c['name']}: {name} is missing or empty")
        for identifier in spdx_ids(c.get("Licence", "")):
            stem = re.sub(r"-(only|or-later)$", "", identifier)
            if f"{stem}.txt" not in texts:
                fail(f"{c['name']}: no text for {identifier} among {texts}")
        if not c["files"]:
            fail(f"{c['name']}: no files")
    print(f"  {len(files)} files, {len(listed)} components")


def package_links(package):
    """{path: target} of the symbolic links that the package installs."""
    if package.endswith(".zip"):
        return {}
    tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", package], check=True, capture_output=True).stdout
    with tarfile.open(fileobj=io.BytesIO(tar)) as archive:
        return {m.name.removeprefix("./"): m.linkname for m in archive if m.issym()}


def check_bom(package, bom_file):
    bom = json.loads(Path(bom_file).read_text(encoding="utf-8"))
    files = package_files(package)
    links = package_links(package)
    listed = {}
    listed_links = {}

    def walk(entries, parent):
        for entry in entries:
            if entry["type"] == "file":
                hashes = {h["alg"]: h["content"] for h in entry.get("hashes", [])}
                properties = {p["name"]: p["value"] for p in entry.get("properties", [])}
                if "nemora01:symlink-target" in properties:
                    listed_links[entry["name"]] = properties["nemora01:symlink-target"]
                else:
                    listed[entry["name"]] = (hashes.get("SHA-256"), parent)
            walk(entry.get("components", []), entry)
    walk(bom["components"], None)
    if listed_links != links:
        fail(f"the bill of materials lists the links {listed_links}, the package has {links}")
    for path, data in sorted(files.items()):
        if path not in listed:
            fail(f"{path} is not in the bill of materials")
            continue
        digest, parent = listed[path]
        if digest != hashlib.sha256(data).hexdigest():
            fail(f"{path}: the bill of materials has another SHA-256")
        if parent is None or not all(parent.get(k) for k in ("version", "purl", "licenses")):
            fail(f"{path}: not inside a component with a version, a package URL and a licence")
    for path in sorted(set(listed) - set(files)):
        fail(f"{path} is in the bill of materials but not in the package")
    whole = hashlib.sha256(Path(package).read_bytes()).hexdigest()
    if bom["metadata"]["component"]["hashes"][0]["content"] != whole:
        fail("the bill of materials describes another package file")
    print(f"  {len(files)} files listed with their SHA-256, {len(links)} links with their targets")


# The source archive's folders: the component of the notices, and whether we built
# it (then its recipe is there too) or carry Debian's own file unchanged.
SOURCES = {"qt": ("Qt (qtbase", True), "avrdude": ("AVRDUDE", True), "openssl": ("OpenSSL", True),
           "qttranslations": ("Qt's Japanese texts", False)}


def _component(listed, prefix):
    matching = [c for c in listed if c["name"].startswith(prefix)]
    if len(matching) != 1:
        fail(f"the notices have {len(matching)} components named {prefix}…")
        return {}
    return matching[0]


def check_source(folder, notices):
    listed = components(Path(notices))
    for part, (prefix, built) in SOURCES.items():
        dscs = sorted((Path(folder) / part).glob("*.dsc"))
        if len(dscs) != 1:
            fail(f"{part}: {len(dscs)} .dsc files")
            continue
        version = re.search(r"^Version: (.*)$", dscs[0].read_text(encoding="utf-8"), re.M).group(1)
        component = _component(listed, prefix)
        if built:
            wanted = component.get("Version")
        else:
            # "Debian's binary package … (source package NAME VERSION)"
            named = re.search(r"\(source package \S+ (\S+)\)", component.get("From", ""))
            wanted = named.group(1) if named else None
        if version != wanted:
            fail(f"{part}: the source package is {version}, the notices say {wanted}")
        if built and not list((Path(folder) / part / "recipe").glob(f"{part}-windows")):
            fail(f"{part}: no build recipe")
        print(f"  {part}: {dscs[0].name}, version {version} as in the notices")


def check_versions(bundle, notices):
    listed = components(Path(notices))
    bundle = Path(bundle)
    marks = {"Qt (qtbase": ("Qt6Core.dll", "{0}"), "OpenSSL": ("libcrypto-3-x64.dll", "OpenSSL {0} "),
             "AVRDUDE": ("data/tessel_assets/assets/avrdude/Windows/avrdude.exe", "{0}")}
    for prefix, (name, mark) in marks.items():
        version = _component(listed, prefix).get("Version", "")
        upstream = re.split(r"[+-]", version)[0]
        if mark.format(upstream).encode() not in (bundle / name).read_bytes():
            fail(f"{name} does not say {mark.format(upstream)!r} ({prefix} {version} in the notices)")
        else:
            print(f"  {name} says {upstream}, as the notices")


def main():
    command, *arguments = sys.argv[1:]
    {"notices": check_notices, "bom": check_bom, "source": check_source, "versions": check_versions}[command](*arguments)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
