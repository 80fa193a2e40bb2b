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
- every apt-get line of the READMEs and docs/*.md (in a code block or in
  prose) names the packages of whole groups of .ci/packages.txt, the one
  package list, which .ci/run installs from: the set-up command
  ("apt-get install -y ...") exactly the set-up groups, any other line one
  or more whole groups; each README has the set-up command;
- every program text quoted in prose (an inline code span of the READMEs and
  docs pages that holds a Cyrillic letter, and a quoted string of the same
  in a header's comments, src/ and tests/) is one of the texts the tests
  hold (tests/texts.txt), or a piece of one: the values in its named places
  of the shapes those places take ({count} digits, {what} one of the
  question names, ...), "..." or "…" standing for any of them, "{name}"
  for its own.  The answers a person types, quoted as such, are listed
  below (ANSWERS); the pages' own words (the viewer's and the program
  page's, held to their catalogues by the pages' tests) are taken from
  their sources (PAGE_TEXTS);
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


# The package list: {group: (kind, [packages])}, kind "set-up" or "extra".
def package_groups(src):
    groups = {}
    current = None
    for n, line in enumerate(read(src, ".ci/packages.txt").splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        m = re.fullmatch(r"\[([\w-]+)\]\s+(set-up|extra):.*", line)
        if m:
            current = m.group(1)
            groups[current] = (m.group(2), [])
        elif current is None or not re.fullmatch(r"[a-z0-9][a-z0-9+.-]*", line):
            fail(".ci/packages.txt", f"line {n}: {line!r} is neither a group nor a package")
        else:
            groups[current][1].append(line)
    return groups


def apt_lines(text):
    """(line number, set-up?, packages) of every apt-get install in a text:
    its words up to the end of the line, of the code span or of a shell
    comment, a line ending with a backslash continued on the next;
    options, files (./x.deb) and an ellipsis are no packages."""
    out = []
    lines = text.splitlines()
    for n, line in enumerate(lines, 1):
        if n > 1 and lines[n - 2].endswith("\\"):
            continue
        k = n
        while line.endswith("\\") and k < len(lines):
            line = line[:-1] + " " + lines[k]
            k += 1
        for m in re.finditer(r"\bapt(?:-get)? install\b([^`#\n]*)", line):
            words = re.split(r"[\s)]+|&&|;", m.group(1))
            words = [w for w in words if w]
            setup = "-y" in words
            names = [w for w in words if not w.startswith(("-", ".", "/")) and w not in ("...", "…")]
            if names:
                out.append((n, setup, names))
    return out


def check_apt_lines(src, names):
    groups = package_groups(src)
    listed = {p for _, ps in groups.values() for p in ps}
    setup = {p for kind, ps in groups.values() if kind == "set-up" for p in ps}
    readme_setup = {}
    for name in names:
        if name != "README.md" and name != "README.ru.md" and not name.startswith("docs/"):
            continue
        for n, is_setup, pkgs in apt_lines(read(src, name)):
            got = set(pkgs)
            where = f"{name}:{n}"
            unknown = sorted(got - listed)
            if unknown:
                fail(where, f"apt-get names {' '.join(unknown)}, which .ci/packages.txt does not list")
            if is_setup:
                readme_setup[name] = True
                if got != setup:
                    fail(where, "the set-up command differs from the set-up groups of .ci/packages.txt: "
                         f"missing {' '.join(sorted(setup - got)) or 'nothing'}, "
                         f"extra {' '.join(sorted(got - setup)) or 'nothing'}")
                continue
            whole = set()
            for _, ps in groups.values():
                if set(ps) <= got:
                    whole |= set(ps)
            part = sorted(got & listed - whole)
            if part:
                fail(where, f"apt-get names {' '.join(part)} without the rest of its group in .ci/packages.txt")
    for name in ("README.md", "README.ru.md"):
        if name not in readme_setup:
            fail(name, "no set-up command (apt-get install -y ...)")


# Quoted texts that are no texts of the program: what a person types (the
# answers and the characters the hints are about), the screen of a wrong
# code page, and the values the program writes in its texts' places.
ANSWERS = {"5м/с", "1 0 0 м/с", "1е-3", "е", "о", "д", "да", "н", "нет", "ещё",
           "Ёж «1»", "один", "абв", "®¤Ё\xad", "н․"}
VALUE = re.compile(r"\d+ (с|мин|ч|Б|КБ|МБ|ГБ)( \d+ (с|мин))?")

CYRILLIC = re.compile("[\u0400-\u04ff]")
# The pages' texts, which are not the program's: a quote found within one
# string of these sources (or the text of an element) is a word of a page.
PAGE_TEXTS = ["tools/viewer/texts.js", "tools/web/web.js", "tools/web/web.html"]
ELISION = r"(?:\.\.\.|…)"


def texts_catalogue(src):
    texts = {}
    for line in read(src, "tests/texts.txt").split("\n"):
        if not line or line.startswith("#") or " = " not in line:
            continue
        name, value = line.split(" = ", 1)
        texts[name] = value.replace("\\n", "\n")
    return texts


def place_shapes(texts):
    """The shape of what fills each named place; the rest is any text on
    one line."""
    def alt(names):
        return "(?:" + "|".join(re.escape(texts[n]) for n in names if n in texts) + ")"
    znak = []
    for name in sorted(n for n in texts if n.startswith("znak_")):
        parts = re.split(r"\{(\w+)\}", texts[name])
        znak.append("".join(re.escape(p) if k % 2 == 0 else
                            (r"U\+[0-9A-F]{4,6}" if p == "code" else ".")
                            for k, p in enumerate(parts)))
    znak_one = "(?:" + "|".join(znak) + ")"
    shapes = {name: r"\d+" for name in ("count", "done", "total", "lines", "pid", "percent")}
    # Sizes and times as the program writes them (size_text, the time left).
    for name in ("size", "free", "memory", "duration"):
        shapes[name] = VALUE.pattern
    shapes["word"] = alt(["chislo_1", "chisla_2_4", "chisel_5"])
    shapes["names"] = r"(?: \([a-z](?: [a-z])*\))?"
    shapes["which"] = alt([f"ordinal_{k}" for k in range(1, 7)])
    shapes["what"] = alt([n for n in texts if n.startswith("chto_")])
    shapes["list"] = (f"{znak_one}(?:, {znak_one})*(?:{re.escape(texts['i_eshche'])}{znak_one})?"
                      if znak else "[^\n]+?")
    return {k: f"(?:{v}|{ELISION})" for k, v in shapes.items()}


def suffixes(lit):
    """A pattern of every suffix of lit but the empty one (the empty string
    when lit is empty)."""
    s = ""
    for ch in lit:
        s = f"(?:{s + '?' if s else ''}{re.escape(ch)})"
    return s


def prefixes(lit):
    """A pattern of every prefix of lit but the empty one."""
    s = ""
    for ch in reversed(lit):
        s = f"(?:{re.escape(ch)}{s + '?' if s else ''})"
    return s


class Catalogue:
    """The texts of tests/texts.txt as patterns that a quote may match: the
    whole of a text or a piece of it, from within one literal part to within
    another, the places between them filled by their shapes.  A piece begins
    and ends with a character of the text itself or with a place of a shape
    (unless the text begins or ends with a place): a quote is never held by
    a place of any text alone."""

    def __init__(self, src):
        texts = texts_catalogue(src)
        shapes = place_shapes(texts)
        self.literals = []
        self.patterns = []
        for value in texts.values():
            parts = re.split(r"\{(\w+)\}", value)
            lits, places = parts[0::2], parts[1::2]
            self.literals += lits
            for i in range(len(lits)):
                for j in range(i + 1, len(lits)):
                    # A place of a shape (digits, a word of a few) may end
                    # the piece; one of any text may not.
                    body = suffixes(lits[i])
                    if places[i] in shapes:
                        body = f"(?:{body})?"
                    for k in range(i, j):
                        # A quote may show the place as the text has it.
                        body += shapes.get(places[k], f"(?:[^\n]+?|{ELISION})")[:-1]
                        body += "|" + re.escape("{" + places[k] + "}") + ")"
                        if k + 1 < j:
                            body += re.escape(lits[k + 1])
                        elif places[k] in shapes:
                            body += f"(?:{prefixes(lits[j])})?"
                        else:
                            body += prefixes(lits[j])
                    self.patterns.append(re.compile(body))

    def holds(self, quote):
        return (any(quote in lit for lit in self.literals)
                or any(p.fullmatch(quote) for p in self.patterns))


def header_quotes(text):
    """(line number, text) of every quoted string with a Cyrillic letter in
    the comments of a C++ header, a comment of several lines read as one
    (its lines joined by a blank, a comment after code on the line too),
    \\n read as a line end."""
    out = []
    block = []  # (line number, text) of the comment's lines
    lines = text.split("\n") + [""]
    for n, line in enumerate(lines, 1):
        m = re.match(r"\s*//\s?(.*)", line)
        if m:
            block.append((n, re.sub(r"\s+//\s*", " ", m.group(1)).strip()))
            continue
        if block:
            joined, starts = "", []
            for k, part in block:
                starts.append((len(joined), k))
                joined += part + " "
            for q in re.finditer(r'"((?:[^"\\]|\\.)*)"', joined):
                if CYRILLIC.search(q.group(1)):
                    at = max(k for offset, k in starts if offset <= q.start())
                    out.append((at, q.group(1).replace("\\n", "\n").replace('\\"', '"')))
            block = []
    return out


def check_quoted_texts(src, names):
    catalogue = Catalogue(src)
    page_words = []  # the strings of the pages' sources and the texts of their elements
    for f in PAGE_TEXTS:
        if os.path.exists(os.path.join(src, f)):
            text = read(src, f)
            page_words += re.findall(r'"((?:[^"\\\n]|\\.)*)"', text)
            page_words += re.findall(r"'((?:[^'\\\n]|\\.)*)'", text)
            page_words += re.findall(r">([^<>]+)<", text)
    page_words = [w for w in page_words if CYRILLIC.search(w)]
    quotes = []
    for name in names:
        for n, line in enumerate(strip_code_blocks_keep_lines(read(src, name)).split("\n"), 1):
            for q in re.findall(r"`([^`\n]+)`", line):
                if CYRILLIC.search(q):
                    quotes.append((f"{name}:{n}", q))
    for folder in ("src", "src/extended", "tests"):
        for h in sorted(os.listdir(os.path.join(src, folder))):
            if h.endswith(".h"):
                for n, q in header_quotes(read(src, f"{folder}/{h}")):
                    quotes.append((f"{folder}/{h}:{n}", q))
    for where, q in quotes:
        if q in ANSWERS or VALUE.fullmatch(q) or any(q in w for w in page_words):
            continue
        if not catalogue.holds(q) and not catalogue.holds(q.rstrip("\n")):
            fail(where, f"the quoted text {q!r} is no text of tests/texts.txt, nor a piece of one")
    return len(quotes)


def strip_code_blocks_keep_lines(text):
    """The text with its fenced blocks blanked, line numbers kept."""
    return re.sub(r"^```.*?^```", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S | re.M)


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
    check_apt_lines(src, names)
    quoted = check_quoted_texts(src, names)
    for f in failures:
        print("FAIL " + f)
    for k in skipped:
        print("skipped " + k)
    print(f"{len(names)} pages, {runs} runs, {quoted} quoted texts, {len(skipped)} skipped: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
