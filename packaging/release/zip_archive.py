"""The Windows zip, made so that the same folder always gives the same
bytes: entries in name order, every time the commit's (SOURCE_DATE_EPOCH),
fixed modes, and no owner or other extra fields."""

import os
import time
import zipfile
from pathlib import Path


def write_zip(folder, top, out):
    folder = Path(folder)
    epoch = max(int(os.environ.get("SOURCE_DATE_EPOCH", "0")), 315532800)  # zip dates start in 1980
    stamp = time.gmtime(epoch)[:6]
    paths = sorted(p.relative_to(folder).as_posix() for p in folder.rglob("*"))
    with zipfile.ZipFile(out, "w") as archive:
        for name in [""] + paths:
            path = folder / name
            entry = f"{top}/{name}" if name else f"{top}/"
            if path.is_dir():
                entry = entry.rstrip("/") + "/"
            info = zipfile.ZipInfo(entry, stamp)
            info.create_system = 3
            if path.is_dir():
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
            else:
                info.external_attr = 0o100644 << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, path.read_bytes(), compresslevel=9)
