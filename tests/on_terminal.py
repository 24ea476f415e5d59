#!/usr/bin/env python3
"""Runs a command with standard output on a pseudo-terminal in raw mode (no
line-end translation), standard input from a file, and prints what arrived
there; exits with the command's status.
    on_terminal.py PROGRAM INPUT_FILE"""
import os
import pty
import subprocess
import sys
import tty

program, input_file = sys.argv[1:]
master, slave = pty.openpty()
tty.setraw(slave)
child = subprocess.Popen([program], stdin=open(input_file, "rb"), stdout=slave, stderr=subprocess.DEVNULL)
os.close(slave)
# more than any report that a check shows on a terminal: a program that
# never stops writing fails instead of filling memory
CAP = 64 << 20
seen = b""
while len(seen) < CAP:
    try:
        chunk = os.read(master, 4096)
    except OSError:  # the terminal has no writer left
        break
    if not chunk:
        break
    seen += chunk
if len(seen) >= CAP:
    child.kill()
sys.stdout.buffer.write(seen)
sys.exit(child.wait())
