"""What each package carries, component by component: the name, the exact
version built or copied, where it comes from, its licence as an SPDX
expression, its package URL and the package's files that belong to it.
Versions are read from what was built (the cache scripts' kept Debian source
packages) and from the Debian packages that files were copied from."""

import fnmatch
import json
import re
import subprocess
from dataclasses import dataclass, field
from pathlib import Path

from debian import first_copyright, kept_source_package, owning_package, purl

SOURCE_ARCHIVE = "Nemora01FirmwareUpdater-{version}-third-party-source.tar.xz"


@dataclass
class Part:
    """Third-party code that a component has inside it (Qt's bundled
    libraries), with its own licence text and notice."""
    name: str
    version: str
    licence: str
    copyright: str
    text: object  # the licence files, or the notice itself as a string


@dataclass
class Component:
    key: str
    name: str
    version: str
    origin: str
    purl: str
    licence: str
    patterns: list
    notices: list = field(default_factory=list)  # (file name in licenses/, path): copied whole
    parts: list = field(default_factory=list)
    source: str = ""  # how to get the corresponding source
    remarks: list = field(default_factory=list)
    debian_source: object = None  # the SourcePackage built, for the source archive

    def owns(self, path):
        return any(fnmatch.fnmatchcase(path, p) for p in self.patterns)


def assign(components, paths):
    """Each path with the one component it belongs to; a path that belongs
    to none, or to more than one, is an error."""
    owners, problems = {}, []
    for path in paths:
        matching = [c for c in components if c.owns(path)]
        if len(matching) != 1:
            problems.append(f"{path}: {'no component' if not matching else ', '.join(c.key for c in matching)}")
        else:
            owners[path] = matching[0]
    if problems:
        raise SystemExit("release: files without exactly one component:\n  " + "\n  ".join(problems))
    return owners


def _mingw_file(name):
    return subprocess.run(["x86_64-w64-mingw32-g++-posix", f"-print-file-name={name}"],
                          check=True, capture_output=True, text=True).stdout.strip()


def _icu_library():
    for line in subprocess.run(["ldconfig", "-p"], check=True, capture_output=True, text=True).stdout.splitlines():
        if "libicudata.so." in line and "x86-64" in line:
            return line.split("=>")[-1].strip()
    raise SystemExit("release: libicudata not found")


def _snapshot(name, version):
    return f"https://snapshot.debian.org/package/{name}/{version}/"


def _spdx(expression, name):
    """Qt's licence field as an SPDX expression: its operators in capitals,
    and a LicenseRef for what names no SPDX licence."""
    expression = re.sub(r"\s+or\s+", " OR ", re.sub(r"\s+and\s+", " AND ", expression))
    tokens = [t for t in re.split(r"[\s()]+", expression) if t]
    if not tokens or re.search(r"public domain", expression, re.I):
        return "LicenseRef-Public-Domain"
    if not all(re.fullmatch(r"[A-Za-z0-9.+-]+", t) for t in tokens) or \
            any(t.lower() in ("license", "licence") for t in tokens):
        return "LicenseRef-qt-" + re.sub(r"[^A-Za-z0-9.-]+", "-", name or expression).strip("-")
    return expression


def _qt_parts(qt_work, qt_version):
    """Qt's bundled third-party code that went into the shipped DLLs: each
    qt_attribution.json of the source whose files the build compiled in
    (scripts/qt-windows lists them in sources-used.txt)."""
    work = Path(qt_work)
    source = work / "source"
    used = (work / "sources-used.txt").read_text(encoding="utf-8").split()
    parts = []
    for attribution in sorted(source.glob("src/**/qt_attribution.json")):
        folder = attribution.parent.relative_to(source).as_posix()
        entries = json.loads(attribution.read_text(encoding="utf-8"), strict=False)
        for entry in entries if isinstance(entries, list) else [entries]:
            files = entry.get("Files", "").split()
            if files:
                inside = any(u == f"{folder}/{f}" or u.startswith(f"{folder}/{f}/") for u in used for f in files)
            else:
                inside = any(u.startswith(folder + "/") for u in used)
            if not inside:
                continue
            licence_files = entry.get("LicenseFile", [])
            if isinstance(licence_files, str):
                licence_files = [licence_files]
            texts = [attribution.parent / f for f in licence_files]
            # Without a licence file (Qt's public-domain hashes), the entry's
            # own words are the notice.
            notice = "\n".join(f"{key}: {entry[key]}" for key in ("Name", "License", "Copyright") if entry.get(key))
            parts.append(Part(entry["Name"], entry.get("Version", f"as in qtbase {qt_version}"),
                              _spdx(entry.get("LicenseId") or entry.get("License", ""), entry.get("Id", "")),
                              entry.get("Copyright", ""), texts or notice))
    return parts


def _ours(version, patterns):
    return Component(
        "nemora01-firmware-updater", "Nemora01 Firmware Updater", version,
        "this source tree (the programs, libraries, pictures and sealed payloads of the updater)",
        f"pkg:generic/nemora01-firmware-updater@{version}", "LicenseRef-proprietary", patterns)


def _font(font_file, font_licence, prefix):
    package = owning_package(font_file)
    return Component(
        "ipaexfont", "IPAexGothic font", package.version,
        f"Debian's binary package {package.name} {package.version} (source package {package.source} "
        f"{package.source_version}), copied unchanged",
        purl(package.name, package.version, package.architecture), "IPA",
        [prefix + "data/tessel_assets/assets/fonts/*"], notices=[("ipaexfont-copyright.txt", package.copyright)],
        remarks=["ipaexg-license.txt beside the font is the same licence, as the licence asks."])


def _icu(prefix):
    package = owning_package(_icu_library())
    return Component(
        "icu-data", "ICU common data (header only)", package.version,
        f"cut by ICU's icupkg from the data of Debian's binary package {package.name} {package.version} "
        f"(source package {package.source} {package.source_version}) to the items that the program reads (none)",
        purl(package.name, package.version, package.architecture), "MIT",
        [prefix + "data/icudtl.dat"], notices=[("icu-copyright.txt", package.copyright)],
        remarks=[f"{first_copyright(package.copyright).rstrip('.')}; Debian's copyright file "
                 "(icu-copyright.txt) holds Unicode's licence as Debian gives it."])


def windows_components(args):
    version = args.version
    source_archive = SOURCE_ARCHIVE.format(version=version)
    qt = kept_source_package(args.qt_prefix)
    openssl = kept_source_package(args.openssl_dir)
    avrdude = kept_source_package(args.avrdude_dir)
    qt_work = Path(args.qt_prefix).parent
    translations = owning_package(args.qt_translation)
    gcc = owning_package(_mingw_file("libstdc++-6.dll"))
    winpthreads = owning_package(_mingw_file("libwinpthread-1.dll"))
    in_archive = (f"The exact Debian source package (.dsc with its tarballs) and our build recipe are in "
                  f"{source_archive}, published beside this zip; the same source package is also at ")
    offer = (f"For three years after we publish this release, {args.maintainer} sends a copy of that archive "
             "on request, for no more than the cost of sending it.")
    ours = [
        "nemora01_firmware_update_app.exe", "nemora01-flash.exe", "tessel_engine.dll", "serial_port_plugin.dll",
        "window_size_plugin.dll", "data/app.so", "data/tessel_assets/assets/images/*",
        "data/tessel_assets/assets/avrdude/Nemora01_V1100.enc", "licenses/*"]
    components = [_ours(version, ours)]
    if args.serialport_dll:
        components.append(Component(
            "serialport", "serialport.dll (named by NEMORA_SERIALPORT_DLL)", "unknown", args.serialport_dll,
            "pkg:generic/serialport", "NOASSERTION", ["serialport.dll"],
            remarks=["This build carries a serialport.dll from outside the tree; its notices must be added."]))
    else:
        ours.append("serialport.dll")
    components += [
        Component(
            "qtbase", "Qt (qtbase: Qt Core, Qt Gui, Qt Widgets, the windows platform and style plug-ins)",
            qt.version,
            f"Debian's source package {qt.name} {qt.version}, built for Windows with mingw-w64 by "
            "scripts/qt-windows with our options",
            purl(qt.name, qt.version, "source"), "LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only",
            ["Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "platforms/qwindows.dll",
             "styles/qwindowsvistastyle.dll"],
            notices=[("qtbase-copyright.txt", qt_work / "source/debian/copyright")], parts=_qt_parts(qt_work, qt.version),
            source=in_archive + _snapshot(qt.name, qt.version) + ". " + offer,
            remarks=[
                "We distribute Qt under the LGPL-3.0 (LGPL-3.0.txt with GPL-3.0.txt, which it builds on).",
                "To use your own Qt: build qtbase 6.4.2 for 64-bit Windows with mingw-w64 (g++ 12, posix "
                "threads; scripts/qt-windows in the source archive has the options we used, or change them), "
                "and replace Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, platforms/qwindows.dll and "
                "styles/qwindowsvistastyle.dll in this folder with yours. The program loads them from beside "
                "itself and uses only Qt's public interface, so nothing of ours needs to be rebuilt or relinked."],
            debian_source=qt),
        Component(
            "qttranslations", "Qt's Japanese texts (qtbase_ja.qm)", translations.version,
            f"Debian's binary package {translations.name} {translations.version} (source package "
            f"{translations.source} {translations.source_version}), copied unchanged",
            purl(translations.name, translations.version, translations.architecture),
            "GPL-3.0-only WITH Qt-GPL-exception-1.0", ["translations/qtbase_ja.qm"],
            notices=[("qttranslations-copyright.txt", translations.copyright)],
            source=(f"The exact Debian source package {translations.source} {translations.source_version} "
                    f"(.dsc with its tarballs) is in {source_archive}, published beside this zip; the same "
                    f"source package is also at {_snapshot(translations.source, translations.source_version)}. "
                    + offer)),
        Component(
            "avrdude", "AVRDUDE", avrdude.version,
            f"Debian's source package {avrdude.name} {avrdude.version}, built for Windows with clang and "
            "mingw-w64 by scripts/avrdude-windows",
            purl(avrdude.name, avrdude.version, "source"), "GPL-2.0-or-later",
            ["data/tessel_assets/assets/avrdude/Windows/*", "data/tessel_assets/assets/avrdude/avrdude.enc"],
            notices=[("avrdude-copyright.txt", Path(args.avrdude_dir).parent / "source/debian/copyright")],
            source=in_archive + _snapshot(avrdude.name, avrdude.version) + ". " + offer,
            remarks=["avrdude.enc is AVRDUDE's avrdude.conf of this build, sealed with the updater's key; the "
                     "updater opens it for each write."],
            debian_source=avrdude),
        Component(
            "openssl", "OpenSSL libcrypto", openssl.version,
            f"Debian's source package {openssl.name} {openssl.version}, built for Windows with mingw-w64 by "
            "scripts/openssl-windows",
            purl(openssl.name, openssl.version, "source"), "Apache-2.0", ["libcrypto-3-x64.dll"],
            notices=[("openssl-copyright.txt", Path(args.openssl_dir).parent / "source/debian/copyright")],
            source=in_archive + _snapshot(openssl.name, openssl.version) + ".",
            debian_source=openssl),
        Component(
            "gcc-runtime", "GCC runtime libraries (libstdc++, libgcc)", gcc.version,
            f"Debian's binary package {gcc.name} {gcc.version} (source package {gcc.source} "
            f"{gcc.source_version}), copied unchanged",
            purl(gcc.name, gcc.version, gcc.architecture), "GPL-3.0-or-later WITH GCC-exception-3.1",
            ["libstdc++-6.dll", "libgcc_s_seh-1.dll"],
            notices=[("gcc-runtime-copyright.txt", gcc.copyright)],
            source=f"Debian's source package {gcc.source} {gcc.source_version}: "
                   f"{_snapshot(gcc.source, gcc.source_version)}"),
        Component(
            "winpthreads", "mingw-w64 winpthreads", winpthreads.version,
            f"Debian's binary package {winpthreads.name} {winpthreads.version} (source package "
            f"{winpthreads.source} {winpthreads.source_version}), copied unchanged",
            purl(winpthreads.name, winpthreads.version, winpthreads.architecture), "MIT AND BSD-3-Clause",
            ["libwinpthread-1.dll"], notices=[("mingw-w64-copyright.txt", winpthreads.copyright)],
            remarks=["mingw-w64's start-up code and C runtime are also linked into every program and library "
                     "here; mingw-w64-copyright.txt holds their notices."]),
        _icu(""),
        _font(args.font_file, args.font_license, ""),
    ]
    sources = {"gcc": gcc.copyright, "qt-translations": translations.copyright, "mit": winpthreads.copyright,
               "mit-name": "expat", "bsd": winpthreads.copyright, "ipa": args.font_license}
    return components, sources


def linux_components(args):
    version = args.version
    prefix = "opt/nemora01-firmware-updater/"
    avrdude = owning_package(args.avrdude_binary)
    source = (f"Debian's source package {avrdude.source} {avrdude.source_version} (apt-get source "
              f"{avrdude.source}={avrdude.source_version}, or {_snapshot(avrdude.source, avrdude.source_version)})")
    if args.avrdude_dir and kept_source_package(args.avrdude_dir).version == avrdude.source_version:
        source += (f"; it is also in {SOURCE_ARCHIVE.format(version=version)}, published beside this package, "
                   f"and for three years after we publish this release {args.maintainer} sends a copy of that "
                   "archive on request, for no more than the cost of sending it")
    ours = [prefix + p for p in ("nemora01_firmware_update_app", "nemora01-flash", "lib*.so", "data/app.so",
                                 "data/tessel_assets/assets/images/*",
                                 "data/tessel_assets/assets/avrdude/Nemora01_V1100.enc")]
    ours += ["usr/bin/*", "usr/share/applications/*", "usr/share/icons/*", "usr/share/metainfo/*",
             "usr/share/man/*", "usr/share/lintian/*", "usr/share/doc/nemora01-firmware-updater/*"]
    components = [
        _ours(version, ours),
        Component(
            "avrdude", "AVRDUDE", avrdude.version,
            f"Debian's binary package {avrdude.name} {avrdude.version} (source package {avrdude.source} "
            f"{avrdude.source_version}): its program, copied unchanged, and its avrdude.conf",
            purl(avrdude.name, avrdude.version, avrdude.architecture), "GPL-2.0-or-later",
            [prefix + "data/tessel_assets/assets/avrdude/Linux/avrdude",
             prefix + "data/tessel_assets/assets/avrdude/avrdude.enc"],
            notices=[("avrdude-copyright.txt", avrdude.copyright)],
            source=source + ".",
            remarks=["avrdude.enc is avrdude.conf sealed with the updater's key; the updater opens it for each "
                     "write."]),
        _icu(prefix),
        _font(args.font_file, args.font_license, prefix),
    ]
    sources = {"mit": owning_package(_icu_library()).copyright, "mit-name": "MIT", "ipa": args.font_license}
    return components, sources
