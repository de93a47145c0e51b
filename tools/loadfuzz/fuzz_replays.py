#!/usr/bin/env python3
"""Fuzzes the replay reader and the game it drives through hw_loadfuzz.

    tools/loadfuzz/fuzz_replays.py HW_LOADFUZZ OUT_DIR SECONDS SEED.hwr...

Each run takes one of the seed replays (record them with --record), changes it, and feeds it
to `HW_LOADFUZZ replay`. The changes know the file's layout (README "Replays"): most are made
to the unpacked body, which is packed again with the right sizes, so that they reach the
frame reader and the game rather than stopping at the checksum; the rest change the header
or the packed bytes. Exit 0 (replayed), 1 (drifted) and 2 (refused) are what a changed file
may do; any other ending is kept in OUT_DIR/faults with what the program printed. Prints the
counts at the end (and every minute).
"""
import os
import random
import subprocess
import sys
import time
import zlib


def varint(v):
    out = bytearray()
    while v >= 0x80:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)


def read_varint(b, pos):
    v, shift = 0, 0
    while True:
        c = b[pos]
        pos += 1
        v |= (c & 0x7F) << shift
        if not c & 0x80:
            return v, pos
        shift += 7


def split(data):
    """The header fields and the unpacked body of a good replay."""
    assert data[:4] == b"HWRP"
    fmt = data[4]
    n, pos = read_varint(data, 5)
    version = data[pos:pos + n]
    pos += n
    play, pos = read_varint(data, pos)
    _, pos = read_varint(data, pos)
    _, pos = read_varint(data, pos)
    return fmt, version, play, zlib.decompress(data[pos:])


def join(fmt, version, play, body, raw_size=None, packed=None):
    packed = zlib.compress(body, 9) if packed is None else packed
    return (b"HWRP" + bytes([fmt]) + varint(len(version)) + version + varint(play) +
            varint(len(body) if raw_size is None else raw_size) + varint(len(packed)) + packed)


INTERESTING = [0x00, 0x01, 0x02, 0x04, 0x08, 0x0F, 0x10, 0x3F, 0x7F, 0x80, 0xEE, 0xFE, 0xFF]


def mutate_body(rng, body):
    b = bytearray(body)
    for _ in range(rng.choice([1, 1, 1, 2, 3, 8])):
        kind = rng.randrange(9)
        if not b:
            b.append(rng.randrange(256))
        i = rng.randrange(len(b))
        if kind == 0:
            b[i] ^= 1 << rng.randrange(8)
        elif kind == 1:
            b[i] = rng.choice(INTERESTING)
        elif kind == 2:
            b[i] = rng.randrange(256)
        elif kind == 3:
            b[i:i] = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 16)))
        elif kind == 4:
            del b[i:i + rng.randrange(1, 64)]
        elif kind == 5:
            j = rng.randrange(len(b))
            b[i:i] = b[j:j + rng.randrange(1, 256)]
        elif kind == 6:
            # A number that never ends, or one far too large.
            b[i:i + 1] = bytes([0xFF] * rng.randrange(1, 12)) + (b"\x01" if rng.random() < 0.5 else b"")
        elif kind == 7:
            del b[i:]
        else:
            # A float of the frame times or positions set to something odd.
            odd = [b"\x00\x00\xc0\x7f", b"\x00\x00\x80\x7f", b"\x00\x00\x80\xff", b"\xff\xff\x7f\x7f",
                   b"\x00\x00\x00\x80", b"\x01\x00\x00\x00", b"\x00\x00\x20\x41"]
            b[i:i + 4] = rng.choice(odd)
    return bytes(b)


def mutate(rng, data):
    fmt, version, play, body = split(data)
    r = rng.random()
    if r < 0.80:
        return join(fmt, version, play, mutate_body(rng, body))
    if r < 0.85:
        return join(rng.choice([0, 1, 3, 255, fmt]), version, play, body)
    if r < 0.88:
        return join(fmt, version, rng.choice([0, play + 1, 2**32 - 1, 2**40]), body)
    if r < 0.91:
        return join(fmt, rng.choice([b"", b"1.0.1", version + b"\n\x1b[2J", b"\xff" * 300]), play, body)
    if r < 0.94:
        return join(fmt, version, play, body, raw_size=rng.choice([0, len(body) - 1, len(body) + 1, 2**31, 2**62]))
    packed = bytearray(zlib.compress(body, 9))
    for _ in range(rng.randrange(1, 4)):
        packed[rng.randrange(len(packed))] ^= 1 << rng.randrange(8)
    if rng.random() < 0.3:
        del packed[rng.randrange(len(packed)):]
    return join(fmt, version, play, body, packed=bytes(packed))


def main():
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 64
    tool, out, seconds, seeds = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4:]
    faults = os.path.join(out, "faults")
    os.makedirs(faults, exist_ok=True)
    inputs = [open(s, "rb").read() for s in seeds]
    rng = random.Random(int.from_bytes(os.urandom(8), "little"))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
               ASAN_OPTIONS="abort_on_error=1:detect_leaks=1",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
    env.setdefault("XDG_RUNTIME_DIR", "/tmp")
    counts = {}
    start = last = time.time()
    runs = 0
    while time.time() - start < seconds:
        data = mutate(rng, rng.choice(inputs))
        try:
            p = subprocess.run([tool, "replay"], input=data, capture_output=True, env=env, timeout=60)
            code = p.returncode
            said = p.stdout + p.stderr
        except subprocess.TimeoutExpired as e:
            code, said = "timeout", (e.stdout or b"") + (e.stderr or b"")
        # A sanitizer that reports without ending the run is a fault too.
        if code in (0, 1, 2) and (b"runtime error" in said or b"Sanitizer" in said):
            code = "report"
        counts[code] = counts.get(code, 0) + 1
        runs += 1
        if code not in (0, 1, 2):
            name = os.path.join(faults, "%d-%s" % (runs, code))
            open(name + ".hwr", "wb").write(data)
            open(name + ".txt", "wb").write(said)
        if time.time() - last > 60:
            last = time.time()
            print("%d runs in %.0f s: %s" % (runs, last - start, counts), flush=True)
    print("%d runs in %.0f s: %s" % (runs, time.time() - start, counts), flush=True)
    return 0 if all(k in (0, 1, 2) for k in counts) else 1


if __name__ == "__main__":
    sys.exit(main())
