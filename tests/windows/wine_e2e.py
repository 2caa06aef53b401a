#!/usr/bin/env python3
"""mv4700.exe under wine against mv4700-sim, through wine's COM ports.

usage: wine_e2e.py CASE --exe EXE --sim SIM --linux-cli CLI --ready EXE --work DIR
  commands   list, version, read, read -o, write (a Latin-1 prefix, shown as
             UTF-8 in a pipe), reset and a whole flash at 9600, verified; the
             flash is timed against the Linux mv4700 on the same reader
  bench      --all version over three readers
  interrupt  Ctrl+C during a flash: the first press warns, the second stops (130)
  hangup     the reader's adapter pulled mid-flash: exit 2, one line, no hang

Wine maps COMn to a device through the registry (HKLM\\Software\\Wine\\Ports),
read when its server starts: the case sets COM1..COM3 to the emulator's
pseudo-terminals and restarts the server, warm, before running the program.
WINEPREFIX comes from the environment.
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import time

WINE = os.environ.get("MV4700_WINE", "/usr/lib/wine/wine64")
SERVER = os.path.join(os.path.dirname(WINE), "wineserver")
SLOTS = 3
QUIET = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
         "stderr": subprocess.DEVNULL}


class Sim:
    """mv4700-sim serving `readers` readers; its port paths in `paths`."""

    def __init__(self, program, readers=1):
        arguments = [program] + (["--readers", str(readers)] if readers > 1 else [])
        self.process = subprocess.Popen(arguments, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.paths = [self.process.stdout.readline().strip() for _ in range(readers)]

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def close(self):
        try:
            self.command("quit")
            self.process.stdin.close()
        except (BrokenPipeError, ValueError):
            pass
        self.process.wait(timeout=10)


def map_com_ports(paths, ready):
    """COM1.. the given paths, the other test slots unset; the server restarted."""
    key = "HKLM\\Software\\Wine\\Ports"
    for slot in range(1, SLOTS + 1):
        if slot <= len(paths):
            change = ["add", key, "/v", f"COM{slot}", "/d", paths[slot - 1], "/f"]
        else:
            change = ["delete", key, "/v", f"COM{slot}", "/f"]
        subprocess.run([WINE, "reg"] + change, check=False, **QUIET)
    subprocess.run([SERVER, "-k"], check=False, **QUIET)
    subprocess.run([SERVER, "-w"], check=False, **QUIET)
    subprocess.run([SERVER, "-p"], check=False, **QUIET)
    # The first program after a start brings up wine's services, which keep
    # its output open: a program of no interest takes that part.
    subprocess.run([WINE, ready], check=True, **QUIET)


def server_cpu():
    """Processor seconds the wine server has used so far (it does the I/O)."""
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0.0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)
            with open(f"/proc/{pid}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        if name.startswith("wineserver"):
            parts = fields[1].split()
            total += (int(parts[11]) + int(parts[12])) / ticks
    return total


def run(command, timeout=120):
    """Runs to its end: exit status, standard output, standard error, wall
    seconds, the program's processor seconds."""
    start = time.monotonic()
    before = os.times()
    done = subprocess.run(command, capture_output=True, timeout=timeout)
    after = os.times()
    cpu = (after.children_user - before.children_user) + (
        after.children_system - before.children_system)
    return (done.returncode, done.stdout.decode("utf-8", "replace"),
            done.stderr.decode("utf-8", "replace"), time.monotonic() - start, cpu)


failures = []


def check(condition, what, detail=""):
    if not condition:
        failures.append(what)
        print(f"FAILED: {what}\n{detail}", file=sys.stderr)


def exe_run(args, exe, timeout=120):
    result = run([WINE, exe] + args, timeout)
    print(f"$ mv4700.exe {' '.join(args)} -> {result[0]} ({result[3]:.1f} s)")
    return result


def case_commands(a):
    sim = Sim(a.sim)
    try:
        map_com_ports(sim.paths, a.ready)
        status, out, err, _, _ = exe_run(["list"], a.exe)
        check(status == 0 and "COM" in out + err and "1" in out, "list names the reader on COM1",
              out + err)
        status, out, err, _, _ = exe_run(["version"], a.exe)
        check(status == 0 and out.strip() == "4700-01 Firmware V2.10", "version", out + err)

        settings = os.path.join(a.work, "read.mvs")
        status, out, err, _, _ = exe_run(["read", "-o", settings], a.exe)
        check(status == 0 and os.path.isfile(settings), "read -o saves the settings", out + err)
        with open(settings, "rb") as f:
            lines = f.read().split(b"\r\n")
        check(lines[2] == b"[PREFIX]" and lines[3] == b"", "the saved file has an empty prefix",
              repr(lines[:4]))
        # A Latin-1 prefix goes to the reader and comes back as UTF-8 text.
        lines[3] = "é".encode("latin-1")
        changed = os.path.join(a.work, "prefix.mvs")
        with open(changed, "wb") as f:
            f.write(b"\r\n".join(lines))
        status, out, err, _, _ = exe_run(["write", changed], a.exe)
        check(status == 0, "write, verified", out + err)
        status, out, err, _, _ = exe_run(["read"], a.exe)
        check(status == 0 and re.search(r'Prefix characters: +"é"', out), "read shows the prefix",
              out + err)
        status, out, err, _, _ = exe_run(["reset", "--yes"], a.exe)
        check(status == 0, "reset", out + err)
        status, out, err, _, _ = exe_run(["read"], a.exe)
        check(status == 0 and re.search(r'Prefix characters: +""', out), "reset clears the prefix",
              out + err)

        image = os.path.join(a.work, "image.bin")
        subprocess.run([a.sim, "--make-image", image, "--version",
                        "4700-01 Firmware V2.12 (sample)"], check=True)
        server_before = server_cpu()
        status, out, err, wall, cpu = exe_run(["--baud", "9600", "flash", "--yes", image], a.exe,
                                              timeout=150)
        server = server_cpu() - server_before
        check(status == 0 and "Verified" in out, "flash at 9600, verified", out + err[-600:])
        print(f"flash under wine: {wall:.1f} s wall, {cpu:.1f} s processor in the program, "
              f"{server:.1f} s in the wine server")
        status, out, err, wall, cpu = run([a.linux_cli, "--serial", sim.paths[0], "--baud", "9600",
                                           "flash", "--yes", image], 150)
        check(status == 0 and "Verified" in out, "the Linux mv4700's flash", out + err[-600:])
        print(f"flash on Linux: {wall:.1f} s wall, {cpu:.1f} s processor")
    finally:
        sim.close()


def case_bench(a):
    sim = Sim(a.sim, SLOTS)
    try:
        map_com_ports(sim.paths, a.ready)
        status, out, err, _, _ = exe_run(["--all", "version"], a.exe)
        found = re.findall(r"RS232 COM([123])\b.*4700-01 Firmware V2\.10", out)
        check(status == 0 and sorted(set(found)) == ["1", "2", "3"],
              "--all version reaches the three readers", out + err)
    finally:
        sim.close()


def flash_until_writing(a, sim):
    """A flash under wine, once its image frames are going out."""
    image = os.path.join(a.work, "image.bin")
    subprocess.run([a.sim, "--make-image", image], check=True)
    map_com_ports(sim.paths, a.ready)
    process = subprocess.Popen([WINE, a.exe, "--baud", "9600", "flash", "--yes", image],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    seen = b""
    deadline = time.monotonic() + 60
    while b"Writing:" not in seen and time.monotonic() < deadline:
        chunk = os.read(process.stderr.fileno(), 4096)
        if not chunk:
            break
        seen += chunk
    time.sleep(0.5)
    return process, seen


def case_interrupt(a):
    sim = Sim(a.sim)
    try:
        process, seen = flash_until_writing(a, sim)
        process.send_signal(signal.SIGINT)
        time.sleep(1.0)
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=30)
        err = (seen + err).decode("utf-8", "replace")
        check("Press Ctrl+C again to stop" in err, "the first press warns", err[-600:])
        check(process.returncode == 130, f"the second press stops with 130, not "
              f"{process.returncode}", err[-600:])
    finally:
        sim.close()


def case_hangup(a):
    sim = Sim(a.sim)
    try:
        process, seen = flash_until_writing(a, sim)
        sim.command("hangup")
        start = time.monotonic()
        out, err = process.communicate(timeout=30)
        took = time.monotonic() - start
        err = (seen + err).decode("utf-8", "replace")
        after = err.split("Writing:", 1)[-1].strip(". \r\n").splitlines()
        check(process.returncode == 2, f"exit 2, not {process.returncode}", err[-600:])
        check(len(after) == 1, "one line after the transfer's dots", repr(after))
        check(took < 10, f"ends within its bounded wait, not {took:.1f} s")
    finally:
        sim.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["commands", "bench", "interrupt", "hangup"])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--linux-cli", required=True)
    parser.add_argument("--ready", required=True)
    parser.add_argument("--work", required=True)
    a = parser.parse_args()
    if not os.access(a.sim, os.X_OK):
        print(f"no mv4700-sim at {a.sim}: build the default tree first", file=sys.stderr)
        return 1
    os.makedirs(a.work, exist_ok=True)
    globals()["case_" + a.case](a)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
