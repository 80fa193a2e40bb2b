#!/usr/bin/env python3
"""Runs the native program as a person at a terminal does, for comparison
with the page's typed runs: standard input and standard error on a
pseudo-terminal, standard output a pipe (so that no line editor takes the
terminal: the page has none), the terminal without echo and without output
processing, so that what comes out is the program's own bytes.  A line is
typed each time the program waits for one (its read of descriptor 0 blocked,
as /proc/PID/syscall shows), never ahead of it (a LINE of several lines is
written at once, as a paste); the end of input (Ctrl-D) when the lines run
out.

    pty_run.py PROGRAM FOLDER LINE...

prints {"status", "stdout", "stderr", "zapis"} as JSON, the bytes in base64
(zapis null when the program left no Zapis.txt).
"""
import base64
import json
import os
import pty
import select
import subprocess
import sys
import termios
import time


def blocked_reading(pid):
    try:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return False
    # read(0, ...): the call's number and its first argument.
    return len(fields) >= 2 and fields[0] == "0" and fields[1] == "0x0"


def main():
    program, folder, lines = sys.argv[1], sys.argv[2], [l.encode() for l in sys.argv[3:]]
    master, slave = pty.openpty()
    attrs = termios.tcgetattr(slave)
    attrs[1] &= ~termios.OPOST
    attrs[3] &= ~(termios.ECHO | termios.ECHONL)
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    proc = subprocess.Popen([program], cwd=folder, stdin=slave, stdout=subprocess.PIPE,
                            stderr=slave, start_new_session=True)
    os.close(slave)
    out, err = b"", b""
    deadline = time.monotonic() + 60
    sent_at_wait = False
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master, proc.stdout], [], [], 0.01)
        if master in ready:
            try:
                err += os.read(master, 65536)
            except OSError:
                pass
        if proc.stdout in ready:
            chunk = os.read(proc.stdout.fileno(), 65536)
            out += chunk
        if proc.poll() is not None:
            break
        if blocked_reading(proc.pid) and not ready:
            if not sent_at_wait:
                os.write(master, lines.pop(0) if lines else b"\x04")
                sent_at_wait = True
        else:
            sent_at_wait = False
    proc.wait(timeout=5)
    # What is left in the pipes once it ended.
    out += proc.stdout.read()
    while True:
        ready, _, _ = select.select([master], [], [], 0.05)
        if not ready:
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        err += chunk
    zapis_path = os.path.join(folder, "Zapis.txt")
    zapis = open(zapis_path, "rb").read() if os.path.exists(zapis_path) else None
    b64 = lambda b: None if b is None else base64.b64encode(b).decode()
    print(json.dumps({"status": proc.returncode, "stdout": b64(out), "stderr": b64(err), "zapis": b64(zapis)}))


main()
