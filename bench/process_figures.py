"""What a running process has cost, read from /proc: for the benchmark scripts beside this one."""
import os


def cpu_seconds(pid):
    """CPU time of all the process's threads, in seconds, from the scheduler's accounting."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except OSError:
            pass  # the thread ended meanwhile
    return total / 1e9
