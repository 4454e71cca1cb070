"""The benchmark harness: what every measurement shares.

context       the build folder, the tools found in it by name, the work folder, the rounds
trace         the program's VEKMC1_TRACE stamps, read as they come and waited on
processes     CPU time, wake-ups, memory and waiting state of a process, from /proc
session       the program (or a peer) in a terminal: TmuxSession reads its screen,
              PtySession times its keys to the nanosecond
sound_server  a private PulseAudio server with a null sink, and the probe that times and
              records what leaves it
schedule      where the tick rules put every tone, from the program's own Morse table
figures       rows, goals, side-by-side tables, medians and ratios

The measurements themselves are the suites, one module each in bench/suites/.
"""
