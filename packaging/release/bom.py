"""The bill of materials of a package, as a CycloneDX 1.5 JSON document:
every file that the package installs, with its SHA-256 (a symbolic link with
the path that it names), inside the component that it belongs to; each component with its version, licence and
package URL. The same package gives the same document."""

import datetime
import hashlib
import json
import os
import subprocess
import tarfile
import uuid
import zipfile

from components import assign


def package_files(package):
    """(path, bytes) of each regular file that the package installs, by its
    path in the installed tree (a zip: below its top folder)."""
    if package.endswith(".zip"):
        with zipfile.ZipFile(package) as archive:
            for info in archive.infolist():
                if not info.is_dir():
                    yield info.filename.split("/", 1)[1], archive.read(info)
        return
    fsys = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", package], stdout=subprocess.PIPE)
    with tarfile.open(fileobj=fsys.stdout, mode="r|") as archive:
        for member in archive:
            if member.isfile():
                yield member.name.removeprefix("./"), archive.extractfile(member).read()
    if fsys.wait() != 0:
        raise SystemExit(f"release: dpkg-deb could not read {package}")


def package_links(package):
    """{path: target} of each symbolic link that the package installs (a zip
    holds none)."""
    if package.endswith(".zip"):
        return {}
    fsys = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", package], stdout=subprocess.PIPE)
    with tarfile.open(fileobj=fsys.stdout, mode="r|") as archive:
        links = {m.name.removeprefix("./"): m.linkname for m in archive if m.issym()}
    if fsys.wait() != 0:
        raise SystemExit(f"release: dpkg-deb could not read {package}")
    return links


def _link_owner(path, target, owners, components):
    """A link belongs where the file that it names belongs."""
    named = os.path.normpath(os.path.join("/", os.path.dirname(path), target)).lstrip("/")
    return owners[named] if named in owners else assign(components, [path])[path]


def _sha256(data):
    return [{"alg": "SHA-256", "content": hashlib.sha256(data).hexdigest()}]


def _licences(expression):
    return [] if expression == "NOASSERTION" else [{"expression": expression}]


def write_bom(package, components, out):
    with open(package, "rb") as f:
        package_bytes = f.read()
    files = dict(package_files(package))
    owners = assign(components, sorted(files))
    links = package_links(package)
    link_owners = {path: _link_owner(path, target, owners, components) for path, target in links.items()}
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    name = os.path.basename(package)
    entries = []
    for component in components:
        entry = {"type": "application" if component.key == components[0].key else "library",
                 "bom-ref": component.key, "name": component.name, "version": component.version,
                 "purl": component.purl}
        licences = _licences(component.licence)
        if licences:
            entry["licenses"] = licences
        inside = [{"type": "library", "bom-ref": f"{component.key}/{i}", "name": part.name,
                   "version": part.version, "licenses": [{"expression": part.licence}],
                   "copyright": part.copyright} for i, part in enumerate(component.parts)]
        inside += [{"type": "file", "bom-ref": f"file:{path}", "name": path, "hashes": _sha256(files[path])}
                   for path in sorted(files) if owners[path] is component]
        # A link has no bytes of its own to hash: what it names is its content.
        inside += [{"type": "file", "bom-ref": f"file:{path}", "name": path,
                    "properties": [{"name": "nemora01:symlink-target", "value": links[path]}]}
                   for path in sorted(links) if link_owners[path] is component]
        entry["components"] = inside
        entries.append(entry)
    document = {
        "$schema": "http://cyclonedx.org/schema/bom-1.5.schema.json",
        "bomFormat": "CycloneDX",
        "specVersion": "1.5",
        # Follows from the package's bytes, so that a rebuild gives the same document.
        "serialNumber": uuid.uuid5(uuid.NAMESPACE_URL, "sha256:" + hashlib.sha256(package_bytes).hexdigest()).urn,
        "version": 1,
        "metadata": {
            "timestamp": datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
            "component": {"type": "application", "bom-ref": "package", "name": name,
                          "version": components[0].version, "hashes": _sha256(package_bytes)},
        },
        "components": entries,
        "dependencies": [{"ref": "package", "dependsOn": [c.key for c in components]}],
    }
    with open(out, "w", encoding="utf-8") as f:
        json.dump(document, f, indent=2, ensure_ascii=False)
        f.write("\n")
