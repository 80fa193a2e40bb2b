"""tools/table-trajectory: the workbooks of the examples' runs (the built
program's files, with their answers) and of files with every kind of
number pole can write, read by openpyxl and by LibreOffice Calc in a
Russian and an English profile, every value against the file's text; the
chart found and rendered; files that are not trajectories refused.

    workbook_test.py POLE SOURCE_DIR WORK_DIR
WORKBOOK_TEST_KEEP=DIR keeps the rendered charts, for a person to look at.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import workbook_check as wc  # noqa: E402

pole, src = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
work = tempfile.mkdtemp(prefix="workbook-", dir=sys.argv[3] if len(sys.argv) > 3 else None)
tool = os.path.join(src, "tools", "table-trajectory")
passes = fails = 0


def check(ok, what):
    global passes, fails
    if ok:
        passes += 1
    else:
        fails += 1
        print("FAIL " + what, flush=True)
    return ok


def run(args, lang="C.UTF-8", cwd=work):
    env = dict(os.environ, LANG=lang, LC_ALL=lang)
    return subprocess.run([tool] + args, cwd=cwd, env=env, capture_output=True, text=True)


# ---- The examples' runs, with their answers.
cases = []   # (xlsx, expected, lang of its texts)
traj = os.path.join(work, "runs")
os.makedirs(traj)
for ex in sorted(os.listdir(os.path.join(src, "examples"))):
    if not ex.endswith(".txt"):
        continue
    answers = os.path.join(src, "examples", ex)
    with open(answers, "rb") as f:
        subprocess.run([pole], stdin=f, cwd=work, stdout=subprocess.DEVNULL, check=True)
    zapis = os.path.join(traj, ex)
    shutil.move(os.path.join(work, "Zapis.txt"), zapis)
    lang = "ru" if ex.startswith("gyration") else "en"
    out = os.path.join(work, ex[:-4] + ".xlsx")
    r = run([zapis, "-o", out, "-a", answers], lang="ru_RU.UTF-8" if lang == "ru" else "C.UTF-8")
    check(r.returncode == 0 and r.stdout.startswith(out + ": "), "%s: status %d, %r %r" % (ex, r.returncode, r.stdout, r.stderr))
    cases.append((out, wc.expected(zapis, answers), lang))

# ---- Files with every kind of number the reader takes: three-digit
# exponents, subnormals, a negative zero, inf and nan (and an overflow,
# which is inf), a CRLF file with a byte-order mark, blank lines at the
# end; no answers (no time column).
odd = os.path.join(work, "odd.txt")
with open(odd, "wb") as f:
    f.write(b"\xef\xbb\xbf1.23457e+006 -1.5e-320 -0\r\n"
            b"0.1 4.9e-324 1e-300\r\n"
            b"inf -inf nan\r\n"
            b"1e400 2 -3.75\r\n"
            b"-2.22507e-308 1.79769e+308 0.333333\r\n"
            b"-2.22507e-308 1.79769e+308 0.333333\r\n\r\n")
r = run([odd, "-o", "odd.xlsx"])
check(r.returncode == 0, "odd.txt: status %d %r" % (r.returncode, r.stderr))
check("no answers file" in r.stdout, "odd.txt: the tool says the answers were not given: %r" % r.stdout)
cases.append((os.path.join(work, "odd.xlsx"), wc.expected(odd), "en"))
# The default names: Zapis.txt in, trajectory.xlsx out.
shutil.copy(os.path.join(traj, "exb-drift.txt"), os.path.join(work, "Zapis.txt"))
r = run([])
check(r.returncode == 0 and os.path.exists(os.path.join(work, "trajectory.xlsx")),
      "no arguments: Zapis.txt into trajectory.xlsx: %d %r" % (r.returncode, r.stderr))
cases.append((os.path.join(work, "trajectory.xlsx"), wc.expected(os.path.join(work, "Zapis.txt")), "en"))

# ---- Every workbook in openpyxl, then in Calc in both profiles.
axes = {}
for path, e, lang in cases:
    axes[path] = wc.check_openpyxl(check, path, e, lang)
    import openpyxl
    wb = openpyxl.load_workbook(path)
    values = [list(r) for r in wb["Ответы"].iter_rows(values_only=True)]
    wc.answers_sheet(check, values, e, "openpyxl %s Ответы" % path)
# The planar examples are drawn in their plane, the helix across its axis.
want_axes = {"gyration": ("x", "y"), "exb-drift": ("x", "y"), "point-orbit": ("x", "y"), "inverse-square": ("x", "y")}
for path, e, lang in cases:
    base = os.path.basename(path)[:-5]
    if base in want_axes:
        check(axes[path] == want_axes[base], "%s: the chart is the %s projection: %r" % (path, want_axes[base], axes[path]))

keep = os.environ.get("WORKBOOK_TEST_KEEP")
for locale in ("ru-RU", "en-US"):
    with wc.Calc(work, locale) as calc:
        for path, e, lang in cases:
            png = path[:-5] + "-" + locale + ".png" if "odd" not in path else None
            calc.check(check, path, e, lang, png=png, axes=axes[path])
            if png and keep and os.path.exists(png):
                os.makedirs(keep, exist_ok=True)
                shutil.copy(png, keep)

# ---- Refused: a file that is not a trajectory, and the like; no workbook
# is left behind, an output that was there is as it was.
bad = os.path.join(work, "bad")
os.makedirs(bad)
with open(os.path.join(bad, "comma.txt"), "w") as f:
    f.write("1,5 2 3\n")
with open(os.path.join(bad, "two.txt"), "w") as f:
    f.write("1 2 3\n4 5\n")
open(os.path.join(bad, "empty.txt"), "w").close()
with open(os.path.join(bad, "answers.txt"), "w") as f:
    f.write("hello\n")
with open(os.path.join(bad, "kept.xlsx"), "w") as f:
    f.write("as it was")
good = os.path.join(traj, "gyration.txt")
table = [
    (["comma.txt", "-o", "x.xlsx"], 1, "comma.txt: not a trajectory file (line 1: not a number: 1,5)", "x.xlsx"),
    (["two.txt", "-o", "x.xlsx"], 1, "two.txt: not a trajectory file (line 2: expected three numbers)", "x.xlsx"),
    (["empty.txt", "-o", "x.xlsx"], 1, "empty.txt: the file is empty (no step was written)", "x.xlsx"),
    (["missing.txt", "-o", "x.xlsx"], 1, "missing.txt: no such file", "x.xlsx"),
    ([".", "-o", "x.xlsx"], 1, ".: not a readable file", "x.xlsx"),
    (["comma.txt", "-o", "kept.xlsx"], 1, "comma.txt: not a trajectory file (line 1: not a number: 1,5)", None),
    ([good, "-o", "x.xlsx", "-a", "answers.txt"], 1,
     "answers.txt: not the answers of a run of pole (as the program reads them, they end or leave the menu before a run)", "x.xlsx"),
    ([good, "-o", "x.xlsx", "-a", "none.txt"], 1, "none.txt: the answers file cannot be read (No such file or directory)", "x.xlsx"),
    (["comma.txt", "-o", "comma.txt"], 2, "-o comma.txt is the trajectory file comma.txt itself; choose another output", None),
    ([good, "--every", "0"], 2, "--every needs a whole number from 1 up, not 0", None),
    ([good, "-x"], 2, "unknown option -x (see --help)", None),
]
for args, status, message, absent in table:
    r = run(args, cwd=bad)
    check(r.returncode == status and r.stderr == "table-trajectory: " + message + "\n" and r.stdout == "",
          "%r: status %d, %r (expected %d, %r)" % (args, r.returncode, r.stderr, status, message))
    if absent:
        check(not os.path.exists(os.path.join(bad, absent)), "%r: no %s left behind" % (args, absent))
with open(os.path.join(bad, "kept.xlsx")) as f:
    check(f.read() == "as it was", "a refused file leaves the output that was there as it was")
check(sorted(os.listdir(bad)) == ["answers.txt", "comma.txt", "empty.txt", "kept.xlsx", "two.txt"],
      "nothing else left behind: %r" % sorted(os.listdir(bad)))
# --every: the choice is written on the sheet.
r = run([good, "-o", "every.xlsx", "--every", "100"])
if check(r.returncode == 0 and "every 100th position" in r.stdout, "--every 100: %r %r" % (r.stdout, r.stderr)):
    import openpyxl
    ws = openpyxl.load_workbook(os.path.join(work, "every.xlsx"))["gyration"]
    steps = [row[0] for row in ws.iter_rows(min_row=2, max_col=1, values_only=True) if row[0] is not None]
    check(set(range(1, 2142, 100)) <= set(steps) and steps[-1] == 2141 and len(steps) < 22 + 40,
          "--every 100: the start, the end, every 100-th and the turning points: %d rows, %r ... %r" % (len(steps), steps[:4], steps[-2:]))
    notes = " ".join(str(ws.cell(row=r, column=7).value or "") for r in range(1, 8))
    check("Every 100th position" in notes, "--every 100: the sheet says so: %r" % notes)

print("%d passed, %d failed" % (passes, fails))
shutil.rmtree(work, ignore_errors=True)
sys.exit(1 if fails else 0)
