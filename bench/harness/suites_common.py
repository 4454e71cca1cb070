"""Helpers that several suites use."""

import threading


def in_parallel(jobs):
    """Runs the jobs (function, arguments) at once; their results in order, or raises the
    first failure once all have ended."""
    results, failures = [None] * len(jobs), []

    def run(index, function, arguments):
        try:
            results[index] = function(*arguments)
        except Exception as error:  # handed to the caller below
            failures.append(error)

    threads = [threading.Thread(target=run, args=(k,) + job) for k, job in enumerate(jobs)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if failures:
        raise failures[0]
    return results
