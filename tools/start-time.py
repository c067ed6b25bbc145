#!/usr/bin/env python3
"""Time from starting the binary to the first byte of the title on its
standard output (a pipe), over many runs: median, 10th and 90th percentile.
Usage: tools/start-time.py [RUNS] [BINARY] [-- options]
e.g.   tools/start-time.py 200 build/src/host/tavorin -- --headless --frames 1
The machine's other loads only add to it; take it on a quiet machine."""
import os
import statistics
import sys
import time


def main():
    args = sys.argv[1:]
    options = ["--headless", "--frames", "1"]
    if "--" in args:
        options = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    runs = int(args[0]) if args else 200
    binary = args[1] if len(args) > 1 else "build/src/host/tavorin"
    if not os.access(binary, os.X_OK):
        sys.exit(f"start-time.py: {binary} is not built")
    times = []
    with open(os.devnull, "wb") as null:
        for _ in range(runs):
            read_end, write_end = os.pipe()
            actions = [(os.POSIX_SPAWN_DUP2, write_end, 1), (os.POSIX_SPAWN_DUP2, null.fileno(), 2),
                       (os.POSIX_SPAWN_CLOSE, read_end)]
            start = time.perf_counter()
            pid = os.posix_spawn(binary, [binary] + options, os.environ, file_actions=actions)
            os.close(write_end)
            first = os.read(read_end, 1)
            elapsed = time.perf_counter() - start
            while os.read(read_end, 65536):
                pass
            os.close(read_end)
            os.waitpid(pid, 0)
            if first:
                times.append(elapsed * 1000)
    if not times:
        sys.exit("start-time.py: the binary wrote nothing")
    times.sort()
    tenth, ninetieth = times[len(times) // 10], times[len(times) * 9 // 10]
    print(f"first title byte after {statistics.median(times):.2f} ms (median of {len(times)}; "
          f"10th percentile {tenth:.2f}, 90th {ninetieth:.2f})")


if __name__ == "__main__":
    main()
