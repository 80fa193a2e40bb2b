#!/usr/bin/env python3
"""The READMEs and the docs pages, checked against the files and the program.

    docs_test.py SOURCE_DIR POLE_BINARY

- every relative link (and image) of README.md, README.ru.md, docs/*.md and
  examples/README.md names a file that exists, and a "#part" of a Markdown
  file names one of its headings;
- the two READMEs link each other in their first line, have the same
  number of sections and the same code blocks, and stay short (under 200
  lines each: a student reads them in a few minutes);
- every code block marked as a run is run again and must match byte for
  byte.  The mark is an HTML comment on the line before the block:

      <!-- run -->              the block is a shell session: each line
                                 "$ COMMAND" is run by bash in a scratch
                                 folder (the examples copied in as
                                 examples/, the program as build/pole and
                                 on the PATH as pole, with the two tools), and the
                                 lines after it, up to the next "$ ", are
                                 its standard output and standard error;
      <!-- run typed: [JSON] -->  the same, but the first command that runs
                                 pole (or build/pole) runs at
                                 a pseudo-terminal and is given the JSON
                                 list's answers one by one, each when the
                                 program waits for input ("^D" is Ctrl-D,
                                 "^C" Ctrl-C);
                                 the block is then the screen as a person
                                 sees it, the typed answers echoed.

      <!-- run needs: WHAT[, WHAT] -->  a run that needs a tool beside the
                                 program: WHAT is a command on the PATH, or
                                 python3:MODULE; a block whose tool is not
                                 installed is counted as skipped, and says so
  The scratch folder is shown as /home/student/pole in a run's output;
- every line of a README's block marked <!-- recipes --> (the recipes for
  reading Zapis.txt in other programs) is a command shown in
  docs/trajectory-file.md, where its run blocks run them;
- every section of docs/performance.md that gives figures says when they
  were measured (a date, YYYY-MM-DD), and so does the READMEs' paragraph on
  how long the test command takes.

Exit status 0 when everything holds; otherwise each failure is printed
and the status is 1.
"""

import json
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SHOWN_FOLDER = "/home/student/pole"

failures = []
skipped = []


def fail(where, what):
    failures.append(f"{where}: {what}")


def pages(src):
    names = ["README.md", "README.ru.md", "examples/README.md"]
    docs = os.path.join(src, "docs")
    names += sorted("docs/" + n for n in os.listdir(docs) if n.endswith(".md"))
    return names


def read(src, name):
    try:
        with open(os.path.join(src, name), encoding="utf-8") as f:
            return f.read()
    except OSError as e:
        fail(name, f"cannot be read: {e.strerror}")
        return "\n"


def strip_code(text):
    """The text without its fenced blocks and inline code (links in code are
    not links)."""
    text = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
    return re.sub(r"`[^`\n]*`", "", text)


def slug(heading):
    """The anchor a Markdown renderer gives a heading (GitHub's rule)."""
    s = heading.strip().lower()
    s = re.sub(r"[^\w\- ]", "", s)
    return s.replace(" ", "-")


def anchors(text):
    out = set()
    for line in strip_code_blocks(text).splitlines():
        m = re.match(r"#+\s+(.*)", line)
        if m:
            out.add(slug(m.group(1)))
    return out


def strip_code_blocks(text):
    return re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)


def check_links(src, name, text):
    base = os.path.dirname(os.path.join(src, name))
    for target in re.findall(r"\]\(([^)\s]+)\)", strip_code(text)):
        if re.match(r"[a-z]+:", target):
            continue
        path, _, part = target.partition("#")
        full = os.path.normpath(os.path.join(base, path)) if path else os.path.join(src, name)
        if not os.path.exists(full):
            fail(name, f"link to {target}: no such file")
            continue
        if part and full.endswith(".md"):
            with open(full, encoding="utf-8") as f:
                if part not in anchors(f.read()):
                    fail(name, f"link to {target}: no heading #{part} there")


def check_readmes(src):
    en, ru = read(src, "README.md"), read(src, "README.ru.md")
    if "(README.ru.md)" not in en.splitlines()[0]:
        fail("README.md", "line 1 does not link README.ru.md")
    if "(README.md)" not in ru.splitlines()[0]:
        fail("README.ru.md", "line 1 does not link README.md")
    for name, text in (("README.md", en), ("README.ru.md", ru)):
        lines = text.count("\n")
        if lines >= 200:
            fail(name, f"{lines} lines: a README is read in a few minutes, keep it under 200")
    heads = [re.findall(r"^## .*", strip_code_blocks(t), flags=re.M) for t in (en, ru)]
    if len(heads[0]) != len(heads[1]):
        fail("README.ru.md", f"{len(heads[1])} sections, README.md has {len(heads[0])}")
    blocks = [re.findall(r"^```.*?^```", t, flags=re.S | re.M) for t in (en, ru)]
    if blocks[0] != blocks[1]:
        fail("README.ru.md", "its code blocks differ from README.md's")


def check_dates(src):
    text = read(src, "docs/performance.md")
    date = re.compile(r"\b20\d\d-\d\d-\d\d\b")
    figure = re.compile(r"\d\s*(ns|µs|ms|s|min|minutes|MiB|KiB|MB)\b")
    for section in re.split(r"^(?=#{2,3} )", text, flags=re.M):
        body = strip_code_blocks(section)
        if figure.search(body) and not date.search(body):
            title = section.splitlines()[0] if section else "(top)"
            fail("docs/performance.md", f"figures without a date in section {title!r}")
    for name in ("README.md", "README.ru.md"):
        paragraphs = [p for p in strip_code_blocks(read(src, name)).split("\n\n")
                      if re.search(r"\d+\s*(min|мин)", p)]
        if not paragraphs:
            fail(name, "no paragraph says how long the test command takes")
        for p in paragraphs:
            if not date.search(p):
                fail(name, f"a time without its date: {' '.join(p.split())!r}")


def marked_blocks(name, text):
    """(line number, mark, block text) of every block marked as a run."""
    lines = text.split("\n")
    out = []
    for i, line in enumerate(lines):
        m = re.fullmatch(r"<!-- run( typed: (.*)| needs: (.*))? -->", line.strip())
        if not m:
            continue
        if i + 1 >= len(lines) or not lines[i + 1].startswith("```"):
            fail(f"{name}:{i + 1}", "a run mark not followed by a code block")
            continue
        end = i + 2
        while end < len(lines) and not lines[end].startswith("```"):
            end += 1
        answers = None
        if m.group(3):
            missing = [w for w in (n.strip() for n in m.group(3).split(",")) if not installed(w)]
            if missing:
                skipped.append(f"{name}:{i + 1} (no {', '.join(missing)})")
                continue
        elif m.group(1):
            try:
                answers = json.loads(m.group(2))
            except ValueError as e:
                fail(f"{name}:{i + 1}", f"the answers of a typed run are no JSON list: {e}")
                continue
        out.append((i + 1, answers, "\n".join(lines[i + 2:end]) + "\n"))
    return out


def installed(what):
    """Is the tool a run needs there: a command on the runs' PATH, or
    python3:MODULE, a module the runs' python3 imports?"""
    if what.startswith("python3:"):
        python = shutil.which("python3", path="/usr/bin:/bin")
        return bool(python) and subprocess.run([python, "-c", "import " + what[8:]],
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    return shutil.which(what, path="/usr/bin:/bin") is not None


def check_recipes(src):
    """Each README's recipes are commands that the file format's page shows,
    with their output where its runs run them."""
    page = read(src, "docs/trajectory-file.md")
    shown = set()
    for block in re.findall(r"^```.*?\n(.*?)^```", page, flags=re.S | re.M):
        for line in block.splitlines():
            shown.add(line[2:] if line.startswith("$ ") else line)
    for name in ("README.md", "README.ru.md"):
        m = re.search(r"^<!-- recipes -->\n```.*?\n(.*?)^```", read(src, name), flags=re.S | re.M)
        if not m:
            fail(name, "no block of recipes (<!-- recipes -->)")
            continue
        for line in m.group(1).splitlines():
            if line not in shown:
                fail(name, f"the recipe {line!r} is not shown in docs/trajectory-file.md")


def sessions(block):
    """The commands of a block, each with the text that follows it."""
    out = []
    for line in block.splitlines(keepends=True):
        if line.startswith("$ "):
            out.append([line[2:].rstrip("\n"), ""])
        elif out:
            out[-1][1] += line
    return out


def environment(src, folder, pole):
    """The scratch folder as a source folder with its build: build/pole and
    examples/ in it; on its PATH pole and the two tools, then the system."""
    bindir = os.path.join(folder, ".bin")
    os.makedirs(bindir)
    os.makedirs(os.path.join(folder, "build"))
    for where in (bindir, os.path.join(folder, "build")):
        os.symlink(os.path.abspath(pole), os.path.join(where, "pole"))
    for tool in ("plot-trajectory", "view-trajectory"):
        os.symlink(os.path.join(os.path.abspath(src), "tools", tool), os.path.join(bindir, tool))
    env = dict(os.environ)
    env["PATH"] = bindir + ":/usr/bin:/bin"
    env.pop("PRINTF_EXPONENT_DIGITS", None)
    env["XDG_STATE_HOME"] = os.path.join(folder, ".state")
    return env


def shell_run(commands, status, folder, env):
    """The commands run one after another by one bash, as typed at a shell
    (so that `echo $?` sees the command before it, `status` before the
    first), each with its standard output and standard error together."""
    mark = "\x00command-done\x00\n"
    script = "exec 2>&1\n(exit %d)\n" % status
    for c in commands:
        script += c + "\ns=$?; printf '\\0command-done\\0\\n'; (exit $s)\n"
    r = subprocess.run(["bash", "-c", script], cwd=folder, env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=120)
    parts = r.stdout.split(mark.encode())
    parts = parts[:len(commands)]
    return parts + [b""] * (len(commands) - len(parts))


def quiet_output(fd, wait):
    """What the terminal shows until it has been quiet for `wait` seconds."""
    data = b""
    while True:
        ready, _, _ = select.select([fd], [], [], wait)
        if not ready:
            return data, True
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return data, False
        if not chunk:
            return data, False
        data += chunk


def typed_run(command, answers, folder, env):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execve("/bin/bash", ["bash", "-c", "exec " + command], env)
    screen = b""
    echoed = 0  # the bytes of the terminal's own echo of the last answer
    alive = True
    for answer in answers:
        # The program waits for the answer once it has printed more than the
        # echo and then been quiet for a while; a slow start or a busy
        # machine only makes this wait longer, never sends an answer early.
        got = b""
        deadline = time.time() + 30
        while alive and time.time() < deadline:
            data, alive = quiet_output(fd, 0.4)
            got += data
            if len(got) > echoed:
                break
        screen += got
        if not alive:
            break
        keys = {"^D": b"\x04", "^C": b"\x03"}
        key = keys.get(answer, answer.encode() + b"\n")
        echoed = 0 if answer in keys else len(key) + 1
        os.write(fd, key)
    deadline = time.time() + 60
    while time.time() < deadline:
        data, alive = quiet_output(fd, 0.4)
        screen += data
        if not alive:
            break
    else:
        os.kill(pid, signal.SIGKILL)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    code = os.waitstatus_to_exitcode(status)
    return screen.replace(b"\r\n", b"\n"), code if code >= 0 else 128 - code


def check_runs(src, pole, name, text):
    blocks = marked_blocks(name, text)
    for line, answers, block in blocks:
        folder = tempfile.mkdtemp(prefix="pole-docs-")
        try:
            shutil.copytree(os.path.join(src, "examples"), os.path.join(folder, "examples"))
            env = environment(src, folder, pole)
            commands = [c for c, _ in sessions(block)]
            typed = len(commands)
            if answers is not None:
                typed = next((k for k, c in enumerate(commands) if re.match(r"(build/)?pole\b", c)),
                             len(commands))
                if typed == len(commands):
                    fail(f"{name}:{line}", "a typed run with no command that runs pole")
            outputs = shell_run(commands[:typed], 0, folder, env)
            if typed < len(commands):
                screen, status = typed_run(commands[typed], answers, folder, env)
                # Ctrl-D on a line of its own: the line editor (libedit)
                # shows the key as "^D", the terminal alone shows nothing.
                # The pages show the screen without the line editor's echo,
                # which holds for both builds.
                screen = re.sub(rb"(?m)^\^D\n", b"", screen)
                outputs += [screen] + shell_run(commands[typed + 1:], status, folder, env)
            got = b"".join(b"$ " + c.encode() + b"\n" + o for c, o in zip(commands, outputs))
            got = got.replace(folder.encode(), SHOWN_FOLDER.encode())
            if got != block.encode():
                fail(f"{name}:{line}", "the program's output differs from the block:\n"
                     + "".join(unified(block, got.decode(errors="replace"))))
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return len(blocks)


def unified(want, got):
    import difflib
    return difflib.unified_diff(want.splitlines(keepends=True), got.splitlines(keepends=True),
                                "in the page", "the program")


def main():
    if len(sys.argv) != 3:
        print(__doc__.splitlines()[2].strip(), file=sys.stderr)
        return 2
    src, pole = sys.argv[1], sys.argv[2]
    names = pages(src)
    runs = 0
    for name in names:
        text = read(src, name)
        check_links(src, name, text)
        runs += check_runs(src, pole, name, text)
    check_readmes(src)
    check_recipes(src)
    check_dates(src)
    for f in failures:
        print("FAIL " + f)
    for k in skipped:
        print("skipped " + k)
    print(f"{len(names)} pages, {runs} runs, {len(skipped)} skipped: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
