"""What Debian says about the outside code that the packages carry: source
packages kept by the cache scripts, binary packages installed on the build
machine, and the licence paragraphs of their copyright files."""

import re
import subprocess
from dataclasses import dataclass
from pathlib import Path

COMMON_LICENSES = Path("/usr/share/common-licenses")


@dataclass(frozen=True)
class SourcePackage:
    name: str
    version: str
    files: tuple  # the .dsc first, then the tarballs it names

    @property
    def dsc(self):
        return self.files[0]


def kept_source_package(cache_folder):
    """The Debian source package that a cache script fetched and built, from
    the .dsc in its folder's debian-source/ (cache_folder is the script's
    folder in the cache, or the result folder inside it)."""
    folder = Path(cache_folder)
    if not (folder / "debian-source").is_dir():
        folder = folder.parent
    dscs = sorted((folder / "debian-source").glob("*.dsc"))
    if len(dscs) != 1:
        raise SystemExit(f"release: {folder}/debian-source holds {len(dscs)} .dsc files, not one "
                         "(a cache built before the sources were kept: remove it and build again)")
    fields = parse_control(dscs[0].read_text(encoding="utf-8"))
    named = [line.split()[2] for line in fields["Checksums-Sha256"].splitlines() if line.strip()]
    files = [dscs[0]] + [dscs[0].parent / name for name in named]
    missing = [str(f) for f in files if not f.exists()]
    if missing:
        # avrdude-windows builds Debian's upstream tarball alone when the
        # mirror does not serve Debian's part; such a build has no complete
        # source package to publish.
        raise SystemExit(f"release: the source package lacks {', '.join(missing)} (the mirror did not serve "
                         f"it when {folder} was built: remove that folder and build again)")
    return SourcePackage(fields["Source"], fields["Version"], tuple(files))


@dataclass(frozen=True)
class BinaryPackage:
    name: str
    version: str
    architecture: str
    source: str
    source_version: str

    @property
    def copyright(self):
        return Path("/usr/share/doc") / self.name / "copyright"


def owning_package(path):
    """The installed Debian package that ships the file (by its own path, or
    the one it resolves to)."""
    for candidate in dict.fromkeys([str(path), str(Path(path).resolve())]):
        found = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True)
        if found.returncode == 0:
            name = found.stdout.splitlines()[0].split(":")[0]
            return installed_package(name)
    raise SystemExit(f"release: no installed Debian package ships {path}")


def installed_package(name):
    out = subprocess.run(
        ["dpkg-query", "-W", "-f", "${Package}\t${Version}\t${Architecture}\t${source:Package}\t${source:Version}",
         name], check=True, capture_output=True, text=True).stdout
    return BinaryPackage(*out.split("\t"))


def parse_control(text):
    """The fields of one deb822 paragraph; continuation lines are kept."""
    fields, key = {}, None
    for line in text.splitlines():
        if line.startswith("-----BEGIN PGP SIGNED"):
            continue
        if line.startswith("-----BEGIN PGP SIGNATURE"):
            break
        if line[:1] in (" ", "\t") and key:
            fields[key] += "\n" + line
        elif ":" in line:
            key, value = line.split(":", 1)
            fields[key] = value.strip()
        elif not line.strip() and fields:
            if "Source" in fields or "Version" in fields:
                break
    return fields


def licence_paragraph(copyright_file, name):
    """The text of the licence NAME in a machine-readable copyright file, as
    plain text: the indented lines under the first "License: NAME" line that
    has any, whether it stands alone or in a Files paragraph."""
    lines = Path(copyright_file).read_text(encoding="utf-8").splitlines()
    for at, line in enumerate(lines):
        if line.strip() != f"License: {name}":
            continue
        text = []
        for following in lines[at + 1:]:
            if following[:1] not in (" ", "\t") or not following.strip():
                break
            text.append("" if following.strip() == "." else following[1:])
        if text:
            return "\n".join(text) + "\n"
    raise SystemExit(f"release: {copyright_file} has no text for the licence {name!r}")


def first_copyright(copyright_file):
    """The Copyright field of the first Files paragraph (the upstream work
    as a whole) of a machine-readable copyright file."""
    for block in re.split(r"\n\s*\n", Path(copyright_file).read_text(encoding="utf-8")):
        if block.lstrip().startswith("Files:"):
            fields = parse_control(block.strip("\n"))
            if "Copyright" in fields:
                return "\n".join(l.strip() for l in fields["Copyright"].splitlines() if l.strip())
    raise SystemExit(f"release: {copyright_file} names no copyright holder")


def purl(name, version, architecture):
    """A package URL for a Debian package; the version's "+" is escaped, as
    package URLs write it."""
    return f"pkg:deb/debian/{name}@{version.replace('+', '%2B')}?arch={architecture}"
