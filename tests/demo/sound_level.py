#!/usr/bin/env python3
# The loudness of recorded sound output between two byte offsets of the raw capture file:
# prints the RMS of the 16-bit little-endian samples (0 for an empty span).
# Usage: sound_level.py FILE START END
import math
import struct
import sys

path, start, end = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path, "rb") as f:
    f.seek(start)
    data = f.read(max(0, end - start) & ~1)
n = len(data) // 2
if n == 0:
    print(0)
else:
    samples = struct.unpack("<%dh" % n, data[: n * 2])
    print(int(math.sqrt(sum(s * s for s in samples) / n)))
