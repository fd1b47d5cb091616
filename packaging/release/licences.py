"""Where the full text of each licence that the notices name comes from:
Debian's common licences, or the copyright files of the Debian packages
that the code came from. Nothing here is typed in by hand but our own
licence."""

import re
from pathlib import Path

from debian import COMMON_LICENSES, licence_paragraph

HERE = Path(__file__).resolve().parent

# The file in licenses/ that holds each licence's text; the "-only" and
# "-or-later" forms share the one text.
FILE_OF = {
    "GPL-2.0-only": "GPL-2.0.txt",
    "GPL-2.0-or-later": "GPL-2.0.txt",
    "GPL-3.0-only": "GPL-3.0.txt",
    "GPL-3.0-or-later": "GPL-3.0.txt",
    "LGPL-3.0-only": "LGPL-3.0.txt",
    "Apache-2.0": "Apache-2.0.txt",
    "GCC-exception-3.1": "GCC-exception-3.1.txt",
    "Qt-GPL-exception-1.0": "Qt-GPL-exception-1.0.txt",
    "MIT": "MIT.txt",
    "BSD-3-Clause": "BSD-3-Clause.txt",
    "IPA": "IPA.txt",
    "LicenseRef-proprietary": "LicenseRef-proprietary.txt",
}


def identifiers(expression):
    """The licence and exception identifiers of an SPDX expression."""
    return [t for t in re.split(r"[\s()]+", expression) if t and t not in ("AND", "OR", "WITH")]


# The texts that Debian keeps in /usr/share/common-licenses, by their file here.
COMMON = {"GPL-2.0.txt": "GPL-2", "GPL-3.0.txt": "GPL-3", "LGPL-3.0.txt": "LGPL-3", "Apache-2.0.txt": "Apache-2.0"}


def common_file(identifier):
    """Debian's file of the licence's text, or None."""
    name = COMMON.get(FILE_OF[identifier])
    return COMMON_LICENSES / name if name else None


def _between(text, start, end):
    begin = text.index(start)
    return text[begin:text.index(end, begin) + len(end)] + "\n"


def text_of(identifier, sources):
    """The full text of the licence IDENTIFIER; sources names the copyright
    files that hold the texts which Debian has no common file for."""
    if common_file(identifier):
        return common_file(identifier).read_text(encoding="utf-8")
    if identifier == "GCC-exception-3.1":
        return _between(sources["gcc"].read_text(encoding="utf-8"), "GCC RUNTIME LIBRARY EXCEPTION",
                        "requirements of the license of GCC.")
    if identifier == "Qt-GPL-exception-1.0":
        paragraph = licence_paragraph(sources["qt-translations"], "GPL-3 with Qt-1.0 exception")
        return paragraph[paragraph.index("The Qt Company GPL Exception 1.0"):]
    if identifier == "MIT":
        return licence_paragraph(sources["mit"], sources.get("mit-name", "expat"))
    if identifier == "BSD-3-Clause":
        return licence_paragraph(sources["bsd"], "BSD-3-clause")
    if identifier == "IPA":
        return Path(sources["ipa"]).read_text(encoding="utf-8")
    if identifier == "LicenseRef-proprietary":
        return (HERE / "LicenseRef-proprietary.txt").read_text(encoding="utf-8")
    raise SystemExit(f"release: no text for the licence {identifier}")
