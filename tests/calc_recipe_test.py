#!/usr/bin/env python3
"""The Calc recipe of docs/trajectory-file.md, run as it stands on the
program's files in a LibreOffice profile set to Russian (ru-RU), where the
decimal separator is a comma:

    calc_recipe_test.py SOURCE_DIR POLE_BINARY

- the page's `soffice --headless --infilter=...` command, with the profile
  added, turns each Zapis.txt into a sheet whose every cell of X, Y, Z is a
  number equal to the file's text read exactly, one row a line;
- the same import without the language (English (USA), 1033) leaves the
  values with a decimal point as text in that profile: the profile is the
  Russian one a student meets, and the recipe's language is what mends it.

Exit status 0 when everything holds, 1 on a failure, 77 (a skip) without
LibreOffice.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"

# The program's runs: the gyration example, and values with three-digit
# exponents and negative signs (a start far out, a tiny step along z).
RUNS = {
    "gyration": None,
    "exponents": "1\n1234567 -0.5 0.0000001\n0 0 1\n0 0 0\n-7e-5 0 1e6\n3\n1\n",
}

PROFILE = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>ru-RU</value></prop></item>
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooLocale" oor:op="fuse"><value>ru-RU</value></prop></item>
</oor:items>
"""

failures = []


def recipe(src):
    """The page's command, as the student would type it."""
    with open(os.path.join(src, "docs", "trajectory-file.md"), encoding="utf-8") as f:
        m = re.search(r"^(soffice --headless --infilter=\"[^\"]+\" --convert-to ods Zapis\.txt)$", f.read(), flags=re.M)
    if not m:
        failures.append("docs/trajectory-file.md: no soffice recipe")
        return None
    return m.group(1)


def cells(path):
    """The first sheet's rows as lists of (type, value or text)."""
    root = ET.fromstring(zipfile.ZipFile(path).read("content.xml"))
    table = next(root.iter("{%s}table" % TABLE))
    rows = []
    for row in table.iter("{%s}table-row" % TABLE):
        cols = []
        for c in row.findall("{%s}table-cell" % TABLE):
            kind = c.get("{%s}value-type" % OFFICE)
            value = c.get("{%s}value" % OFFICE) if kind == "float" else "".join(c.itertext())
            if kind is None and not value:
                continue            # the empty rest of the row
            cols += [(kind, value)] * int(c.get("{%s}number-columns-repeated" % TABLE, "1"))
        if cols:
            rows += [cols] * int(row.get("{%s}number-rows-repeated" % TABLE, "1"))
    return rows


def convert(command, folder, profile):
    """The command run in folder with the profile; the sheet it wrote."""
    args = command.split(" ", 1)
    line = f"{args[0]} -env:UserInstallation=file://{profile} {args[1]}"
    r = subprocess.run(["bash", "-c", line], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    out = os.path.join(folder, "Zapis.ods")
    if r.returncode != 0 or not os.path.exists(out):
        failures.append(f"{line}: status {r.returncode}, no Zapis.ods: {r.stdout.decode(errors='replace')}")
        return None
    rows = cells(out)
    os.remove(out)
    return rows


def main():
    if len(sys.argv) != 3:
        print(__doc__.splitlines()[5].strip(), file=sys.stderr)
        return 2
    src, pole = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not shutil.which("soffice"):
        print("LibreOffice (soffice) is not installed (Debian: libreoffice-calc): skipped")
        return 77
    command = recipe(src)
    work = tempfile.mkdtemp(prefix="pole-calc-")
    try:
        profile = os.path.join(work, "profile")
        os.makedirs(os.path.join(profile, "user"))
        with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w") as f:
            f.write(PROFILE)
        for name, answers in RUNS.items() if command else ():
            folder = os.path.join(work, name)
            os.makedirs(folder)
            if answers is None:
                subprocess.run([pole, os.path.join(src, "examples", name + ".txt")], cwd=folder,
                               stdout=subprocess.DEVNULL, check=True)
            else:
                subprocess.run([pole], input=answers.encode(), cwd=folder, stdout=subprocess.DEVNULL, check=True)
            with open(os.path.join(folder, "Zapis.txt"), encoding="ascii") as f:
                lines = [l.split() for l in f.read().splitlines()]
            rows = convert(command, folder, profile)
            if rows is None:
                continue
            if len(rows) != len(lines):
                failures.append(f"{name}: {len(rows)} rows for {len(lines)} lines")
            wrong = 0
            for k, (row, line) in enumerate(zip(rows, lines), 1):
                got = [(t, float(v)) if t == "float" else (t, v) for t, v in row]
                want = [("float", float(v)) for v in line]
                if got != want:
                    wrong += 1
                    if wrong <= 3:
                        failures.append(f"{name}: line {k} {' '.join(line)!r} read as {row}")
            if wrong:
                failures.append(f"{name}: {wrong} of {len(lines)} lines not read as the file's numbers")
            print(f"{name}: {len(lines)} lines, {3 * len(lines)} values, {wrong} lines wrong")
            # The same without the language: the Russian profile takes the
            # point for no decimal separator.
            plain = re.sub(r",1033(?=\")", "", command)
            if plain == command:
                failures.append("the recipe names no language 1033")
            rows = convert(plain, folder, profile) if name == "gyration" else None
            if rows is not None:
                text = sum(1 for row in rows for t, _ in row if t != "float")
                print(f"{name} without the language: {text} values as text")
                if text < len(lines):
                    failures.append(f"{name}: without the language only {text} values are text: the profile is not Russian")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
