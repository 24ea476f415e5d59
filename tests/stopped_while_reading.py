#!/usr/bin/env python3
"""Runs a command with standard input on a socket that has a receive
timeout, sends it the first part of a file, and stops and continues the
command while it waits in its read for more, which on such a socket makes
the read fail as interrupted; then sends the rest. Prints what the command
printed and exits with its status. PROGRAM is the program itself, not a
wrapper, since the stop is sent to it.
    stopped_while_reading.py PROGRAM INPUT_FILE SPLIT_AT"""
import os
import signal
import socket
import struct
import subprocess
import sys
import time

program, input_file, split_at = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(input_file, "rb").read()
ours, theirs = socket.socketpair()
# far longer than the check: the timeout only makes the read interruptible
RECEIVE_TIMEOUT_SECONDS = 600
theirs.setsockopt(socket.SOL_SOCKET, socket.SO_RCVTIMEO, struct.pack("ll", RECEIVE_TIMEOUT_SECONDS, 0))
child = subprocess.Popen([program], stdin=theirs, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
theirs.close()

# how long the command may take to get to each state, on a loaded machine
STATE_SECONDS = 60
POLL_SECONDS = 0.02
# the command waits in its read once it has slept this many polls in a row
SLEEPING_POLLS = 10


def state():
    with open(f"/proc/{child.pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0]


def wait_for(wanted, polls=1):
    deadline = time.monotonic() + STATE_SECONDS
    seen = 0
    while seen < polls:
        if time.monotonic() > deadline:
            child.kill()
            sys.exit(f"the command never reached state {wanted}")
        seen = seen + 1 if state() == wanted else 0
        time.sleep(POLL_SECONDS)


ours.sendall(data[:split_at])
wait_for("S", SLEEPING_POLLS)
child.send_signal(signal.SIGSTOP)
wait_for("T")
child.send_signal(signal.SIGCONT)
try:
    ours.sendall(data[split_at:])
    ours.shutdown(socket.SHUT_WR)
except BrokenPipeError:
    pass  # the command no longer reads: what it printed tells why
# a command that never ends fails instead of hanging the check
RUN_SECONDS = 90
try:
    out, _ = child.communicate(timeout=RUN_SECONDS)
except subprocess.TimeoutExpired:
    child.kill()
    sys.exit("the command did not end")
sys.stdout.buffer.write(out)
sys.exit(child.returncode)
