#!/usr/bin/env python3
"""Builds the Windows program with the mingw-w64 cross compiler and runs the
piped end-to-end tests against it under Wine, compares it with the Linux
build, and drives its pause on a console that Wine makes in a pty. Exits 77, which ctest reports as skipped, when the cross
compiler or Wine is not installed.

usage: wine_suite.py SOURCE_DIR BUILD_DIR LINUX_PROGRAM [LINUX_RECORDS_PROGRAM]"""

import os
import shutil
import subprocess
import sys

from run_tests import note_skipped

SKIPPED = 77


def stop_wineserver(env):
    """Ends the prefix's wineserver, if one runs, and waits until it has."""
    subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, stderr=subprocess.DEVNULL, timeout=120)


def start_display():
    """An X display of the suite's own, (name, server), from Xvfb, which
    picks a free number and says it once ready; None without Xvfb."""
    if not shutil.which("Xvfb"):
        return None
    ready, said = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(said), "-nolisten", "tcp", "-screen", "0", "800x600x16"],
                              pass_fds=(said,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(said)
    with os.fdopen(ready) as f:
        number = f.readline().strip()
    if not number:
        server.wait()
        return None
    return ":" + number, server


def without_address_randomization():
    """Runs this script again, once, with address space randomization off for
    it and every process it starts. Debian's Wine has no preloader to reserve
    the addresses Windows programs expect, so its loader's heap lands at a
    random place in the first gigabyte above the loader, and about one start
    in several thousand it covers the page Wine must map the shared user data
    at (0x7ffe0000): that program fails before it runs, with status 1, nothing
    printed and, under WINEDEBUG=-all, nothing said. With the layout fixed,
    every start finds the page free. Where the personality cannot be set (a
    sandbox that forbids it), the suite runs as it is."""
    if os.environ.get("LABDESK_WINE_FIXED_LAYOUT") or not shutil.which("setarch"):
        return
    if subprocess.run(["setarch", "-R", "true"], stderr=subprocess.DEVNULL).returncode != 0:
        return
    os.environ["LABDESK_WINE_FIXED_LAYOUT"] = "1"
    sys.stdout.flush()
    os.execvp("setarch", ["setarch", "-R", sys.executable, *sys.argv])


def main():
    without_address_randomization()
    source, build, linux_program = sys.argv[1:4]
    linux_records = sys.argv[4] if len(sys.argv) > 4 else ""
    missing = [tool for tool in ("x86_64-w64-mingw32-g++", "wine", "wineserver") if not shutil.which(tool)]
    if missing:
        why = "%s not installed (Debian: g++-mingw-w64-x86-64, wine)" % ", ".join(missing)
        print("skipped: " + why)
        note_skipped([("the Windows build under Wine", why)])
        return SKIPPED

    # The windows preset, in a folder of this build's and optimized as released.
    subprocess.run(["cmake", "-S", source, "--preset", "windows", "-B", build, "-DCMAKE_BUILD_TYPE=Release"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j", "8", "--target", "labdesk", "labdesk-records"], check=True)
    subprocess.run(["cpack", "-G", "ZIP"], cwd=build, check=True, stdout=subprocess.DEVNULL)
    version = os.environ.get("LABDESK_VERSION", "")
    here = os.path.dirname(os.path.abspath(__file__))
    helpers = {}
    for helper in ("console_keys", "console_screen", "own_console"):
        helpers[helper] = os.path.join(build, helper + ".exe")
        subprocess.run(["x86_64-w64-mingw32-g++", "-O1", "-static", "-o", helpers[helper],
                        os.path.join(here, helper + ".cc")], check=True)

    env = dict(os.environ,
               LABDESK=os.path.join(build, "labdesk.exe"), LABDESK_WINE=shutil.which("wine"),
               LABDESK_RECORDS=os.path.join(build, "labdesk-records.exe"),
               LABDESK_LINUX=linux_program, LABDESK_LINUX_RECORDS=linux_records,
               LABDESK_CONSOLE_KEYS=helpers["console_keys"], LABDESK_CONSOLE_SCREEN=helpers["console_screen"],
               LABDESK_OWN_CONSOLE=helpers["own_console"],
               LABDESK_WINDOWS_ZIP=os.path.join(build, "labdesk-%s-win64.zip" % version),
               # A Wine of its own for the tests, quiet, and without the prompts
               # to install .NET and a browser engine.
               WINEPREFIX=os.path.join(build, "wine-prefix"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", PYTHONDONTWRITEBYTECODE="1")
    # No display: the programs run on consoles in terminals and pipes. Only
    # a console of its own, as a double click makes it, is a window, shown
    # on a display of the suite's own where Xvfb is installed.
    env.pop("DISPLAY", None)
    os.makedirs(env["WINEPREFIX"], exist_ok=True)
    # A wineserver left by a run that was cut short is ended first, and
    # waited for: one still ending would take the new server's processes
    # with it.
    stop_wineserver(env)
    # One wineserver for every run, since starting one per program costs
    # seconds; the first program made under it (the prefix, when it is new)
    # starts Wine's own processes (services, explorer), and does it with its
    # output going nowhere. Whatever program starts them, they inherit its
    # standard output and error and keep them open: started by a test's
    # program, they would hold its pipes, and the test would wait for an end
    # of output that never comes.
    subprocess.run(["wineserver", "-p"], env=env, check=True)
    display = start_display()
    if display:
        env["LABDESK_WINE_DISPLAY"] = display[0]
    try:
        # Wine's desktop, which holds every window, is made on that display.
        subprocess.run(["wine", "cmd", "/c", "exit"], env=dict(env, DISPLAY=display[0]) if display else env,
                       stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        suites = ["piped_test", "room_test", "windows_test", "windows_console_test", "windows_screen_test",
                  "windows_build_test"]
        tests = subprocess.run([sys.executable, "run_tests.py", *suites], cwd=here, env=env)
        return tests.returncode
    finally:
        stop_wineserver(env)
        if display:
            display[1].kill()
            display[1].wait()


if __name__ == "__main__":
    sys.exit(main())
