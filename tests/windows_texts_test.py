#!/usr/bin/env python3
"""The texts of the Windows release archive, staged as the archive has them
(cmake/windows-texts.cmake run on its own), checked as a reader of the
unpacked archive meets them.

    windows_texts_test.py SOURCE_DIR VERSION

- every relative link of README.txt, README.ru.txt, docs/*.txt and
  examples/README.txt names a file the archive holds (a page is a .txt
  there: no link names a .md);
- README-windows.txt names the version in its first line, and its English
  half says everything its Russian half says: each command (a line holding
  pole.exe, a backslash path or a file name of the archive) of the one is in
  the other, and they have as many lines within a few;
- every text starts with a UTF-8 byte-order mark and has CRLF line ends only.

Exit status 0 when everything holds; otherwise each failure is printed and
the status is 1.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

failures = []


def fail(where, what):
    failures.append(f"{where}: {what}")


def staged(src, version, stage):
    r = subprocess.run(["cmake", f"-DSOURCE_DIR={src}", f"-DSTAGE={stage}", f"-DVERSION={version}",
                        "-P", os.path.join(src, "cmake", "windows-texts.cmake")],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        fail("cmake/windows-texts.cmake", "failed:\n" + r.stdout.decode(errors="replace"))
        return False
    return True


def texts(stage):
    names = ["README.txt", "README.ru.txt", "README-windows.txt", "examples/README.txt"]
    names += sorted("docs/" + n for n in os.listdir(os.path.join(stage, "docs")) if n.endswith(".txt"))
    return names


def check_bytes(stage, name):
    with open(os.path.join(stage, name), "rb") as f:
        data = f.read()
    if not data.startswith(b"\xef\xbb\xbf"):
        fail(name, "no UTF-8 byte-order mark")
    if re.search(rb"(?<!\r)\n", data) or re.search(rb"\r(?!\n)", data):
        fail(name, "a line end that is not CRLF")
    return data[3:].decode("utf-8").replace("\r\n", "\n")


def check_links(stage, name, text):
    text = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
    text = re.sub(r"`[^`\n]*`", "", text)
    base = os.path.dirname(os.path.join(stage, name))
    for target in re.findall(r"\]\(([^)\s]+)\)", text):
        if re.match(r"[a-z]+:", target) or target.startswith("#"):
            continue
        if target.endswith(".md") or ".md#" in target:
            fail(name, f"link to {target}: the archive holds the pages as .txt")
        elif not os.path.exists(os.path.normpath(os.path.join(base, target))):
            fail(name, f"link to {target}: the archive holds no such file")


def check_readme_windows(text, version):
    lines = text.split("\n")
    if f"pole {version} " not in lines[0]:
        fail("README-windows.txt", f"the first line does not name version {version}: {lines[0]!r}")
    # The halves: the Russian one up to the first line of the English one.
    english = next((k for k, l in enumerate(lines) if l.startswith("pole.exe moves")), None)
    if english is None:
        fail("README-windows.txt", "no English half (a line starting \"pole.exe moves\")")
        return
    ru = [l for l in lines[1:english] if l.strip()]
    en = [l for l in lines[english:] if l.strip()]
    if abs(len(ru) - len(en)) > 3:
        fail("README-windows.txt", f"the Russian half has {len(ru)} lines, the English one {len(en)}")
    def commands(half):
        out = set()
        for l in half:
            out |= set(re.findall(r"[\w.-]*\\[\w.\\-]*|\S+\.(?:exe|txt|html)\b|\.\\\S+", l))
        return out
    for word in sorted(commands(ru) ^ commands(en)):
        side = "Russian" if word in commands(ru) else "English"
        fail("README-windows.txt", f"{word!r} is only in the {side} half")


def main():
    if len(sys.argv) != 3:
        print(__doc__.splitlines()[4].strip(), file=sys.stderr)
        return 2
    src, version = os.path.abspath(sys.argv[1]), sys.argv[2]
    stage = tempfile.mkdtemp(prefix="pole-windows-texts-")
    try:
        if staged(src, version, stage):
            names = texts(stage)
            for name in names:
                text = check_bytes(stage, name)
                if name == "README-windows.txt":
                    check_readme_windows(text, version)
                else:
                    check_links(stage, name, text)
            print(f"{len(names)} texts of the archive")
    finally:
        shutil.rmtree(stage, ignore_errors=True)
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
