#!/usr/bin/env python3
"""Runs the tests of a build that match a pattern COUNT times each, JOBS at once, as CTest would run them
(command, working folder, environment, time-out; a Windows build's tests through its Wine launcher), and
counts the runs that failed. A script test's run gets a work folder of its own, so that runs of one test
do not share one. The output of every failed run is kept and its file named at the end.

Usage: scripts/test-stress.py BUILD_DIR COUNT JOBS PATTERN
"""
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile
import time


def tests_of(build, pattern):
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1", "-R", pattern],
                             check=True, capture_output=True, text=True).stdout
    tests = []
    for test in json.loads(listing)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        env = dict(os.environ)
        env.update(entry.split("=", 1) for entry in properties.get("ENVIRONMENT", []))
        tests.append({
            "name": test["name"],
            "command": test["command"],
            "cwd": properties.get("WORKING_DIRECTORY", build),
            "env": env,
            "timeout": properties.get("TIMEOUT", 1500),
            "skip": [re.compile(r) for r in properties.get("SKIP_REGULAR_EXPRESSION", [])],
        })
    return tests


def run(test, n, out):
    command = list(test["command"])
    if os.path.basename(command[0]) == "run_script_test.sh":
        command[3] = "%s.stress/%d" % (command[3], n)  # the work folder
    started = time.monotonic()
    try:
        done = subprocess.run(command, cwd=test["cwd"], env=test["env"], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=test["timeout"])
        output, rc = done.stdout, done.returncode
    except subprocess.TimeoutExpired as expired:
        output, rc = (expired.stdout or b"") + b"\n[timed out]\n", "timeout"
    seconds = time.monotonic() - started
    if rc == 0 or any(r.search(output.decode(errors="replace")) for r in test["skip"]):
        return test["name"], None, seconds
    path = os.path.join(out, "%s.%d.log" % (re.sub(r"[^\w.-]", "_", test["name"]), n))
    with open(path, "wb") as log:
        log.write(output)
    return test["name"], "run %d: exit %s, %.0f s: %s" % (n, rc, seconds, path), seconds


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: test-stress.py BUILD_DIR COUNT JOBS PATTERN")
    build, count, jobs, pattern = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    tests = tests_of(build, pattern)
    if not tests:
        sys.exit("no test matches " + pattern)
    out = tempfile.mkdtemp(prefix="test-stress.")
    failures = {test["name"]: [] for test in tests}
    longest = {test["name"]: 0.0 for test in tests}
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        runs = [pool.submit(run, test, n, out) for n in range(1, count + 1) for test in tests]
        for done, future in enumerate(concurrent.futures.as_completed(runs), 1):
            name, failure, seconds = future.result()
            if done % max(1, len(runs) // 10) == 0:
                print("%d of %d runs done, %.0f s" % (done, len(runs), time.monotonic() - started), flush=True)
            longest[name] = max(longest[name], seconds)
            if failure:
                failures[name].append(failure)
                print("%s %s" % (name, failure), flush=True)
    load = open("/proc/loadavg").read().split()[:3]
    print("%d runs of each of %d tests, %d at once: %.0f s, load average %s" %
          (count, len(tests), jobs, time.monotonic() - started, " ".join(load)))
    for test in tests:
        name = test["name"]
        print("%s: %d of %d failed; longest run %.1f s" % (name, len(failures[name]), count, longest[name]))
    print("output of failed runs: " + out)
    sys.exit(1 if any(failures.values()) else 0)


main()
