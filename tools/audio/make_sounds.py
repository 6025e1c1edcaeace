#!/usr/bin/env python3
"""Synthesises the game's sounds into assets/audio/*.wav (mono, 16-bit, 22050 Hz).

Every sound is made here from oscillators, noise and envelopes; nothing is recorded or sampled.
The output is deterministic (fixed seeds), so re-running the script rewrites identical files.
Standard library only.

    python3 tools/audio/make_sounds.py [--out DIR] [--only NAME,...]
"""
import argparse
import array
import math
import os
import random
import sys
import wave

RATE = 22050
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TWO_PI = 2.0 * math.pi


# ---- building blocks -----------------------------------------------------------------------------
def frames(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * frames(seconds)


def mix_into(dst, src, at=0.0, gain=1.0, wrap=False):
    """Adds src into dst starting at `at` seconds; with wrap, what runs past the end continues at
    the start (seamless loops)."""
    start = frames(at)
    n = len(dst)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * gain
    return dst


def envelope(n, attack, decay, curve=4.0):
    """Linear attack, exponential decay (decay = seconds to fall by e^-curve)."""
    a = max(1, frames(attack))
    out = []
    for i in range(n):
        if i < a:
            out.append(i / a)
        else:
            t = (i - a) / RATE
            out.append(math.exp(-curve * t / max(decay, 1e-4)))
    return out


def tone(freq, seconds, shape="sine", attack=0.005, decay=None, sweep_to=None, vibrato=0.0, phase=0.0):
    n = frames(seconds)
    env = envelope(n, attack, decay if decay is not None else seconds)
    out = []
    ph = phase
    for i in range(n):
        t = i / n
        f = freq if sweep_to is None else freq * (sweep_to / freq) ** t
        if vibrato:
            f *= 1.0 + vibrato * math.sin(TWO_PI * 5.5 * i / RATE)
        ph += f / RATE
        x = ph % 1.0
        if shape == "sine":
            v = math.sin(TWO_PI * x)
        elif shape == "tri":
            v = 4.0 * abs(x - 0.5) - 1.0
        elif shape == "saw":
            v = 2.0 * x - 1.0
        elif shape == "square":
            v = 1.0 if x < 0.5 else -1.0
        else:
            raise ValueError(shape)
        out.append(v * env[i])
    return out


def noise(seconds, seed, attack=0.002, decay=None):
    rnd = random.Random(seed)
    n = frames(seconds)
    env = envelope(n, attack, decay if decay is not None else seconds)
    return [(rnd.random() * 2.0 - 1.0) * env[i] for i in range(n)]


def lowpass(x, cutoff, cutoff_end=None):
    out = []
    y = 0.0
    n = len(x)
    for i, v in enumerate(x):
        c = cutoff if cutoff_end is None else cutoff * (cutoff_end / cutoff) ** (i / max(1, n - 1))
        a = 1.0 - math.exp(-TWO_PI * c / RATE)
        y += a * (v - y)
        out.append(y)
    return out


def highpass(x, cutoff):
    low = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, low)]


def bandpass(x, centre, q, centre_end=None):
    """Biquad band-pass (constant peak gain); the centre may glide."""
    out = []
    x1 = x2 = y1 = y2 = 0.0
    n = len(x)
    for i, v in enumerate(x):
        f = centre if centre_end is None else centre * (centre_end / centre) ** (i / max(1, n - 1))
        w = TWO_PI * f / RATE
        alpha = math.sin(w) / (2.0 * q)
        b0, b2 = alpha, -alpha
        a0, a1, a2 = 1.0 + alpha, -2.0 * math.cos(w), 1.0 - alpha
        y = (b0 * v + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1 = x1, v
        y2, y1 = y1, y
        out.append(y)
    return out


def gain(x, g):
    return [v * g for v in x]


def normalise(x, peak=0.9):
    m = max((abs(v) for v in x), default=0.0)
    return x if m == 0 else [v * peak / m for v in x]


def fade_tail(x, seconds=0.01):
    n = min(len(x), frames(seconds))
    for i in range(n):
        x[len(x) - 1 - i] *= i / n
    return x


def note(name):
    """'A4' -> Hz; sharps with '#'."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2.0 ** ((semis + 12 * (octave - 4)) / 12.0)


def bell(freq, seconds, decay=None):
    """A struck-metal timbre: inharmonic partials, higher ones dying faster."""
    out = silence(seconds)
    for ratio, g, d in ((1.0, 1.0, 1.0), (2.76, 0.5, 0.55), (5.4, 0.25, 0.3), (8.9, 0.12, 0.18)):
        mix_into(out, tone(freq * ratio, seconds, decay=(decay or seconds) * d), gain=g)
    return out


def pluck(freq, seconds, brightness=0.5):
    """Plucked string (lute): a saw through a closing low-pass."""
    raw = tone(freq, seconds, "saw", attack=0.002, decay=seconds * 0.8)
    return lowpass(raw, freq * (2 + 10 * brightness), freq * 1.5)


# ---- the sounds ----------------------------------------------------------------------------------
def sling_stretch():
    # Rubber creak: a rising, rough band of noise with a low groan under it.
    creak = bandpass(noise(0.45, 11, attack=0.12, decay=2.0), 300, 6, 900)
    groan = tone(70, 0.45, "saw", attack=0.1, decay=2.0, sweep_to=120)
    return normalise(mix_into(gain(creak, 1.0), lowpass(groan, 400), gain=0.4), 0.7)


def sling_release():
    snap = highpass(noise(0.05, 12, decay=0.02), 1500)
    thwack = tone(160, 0.3, "sine", attack=0.001, decay=0.12, sweep_to=60)
    whoosh = bandpass(noise(0.3, 13, attack=0.02, decay=0.2), 1200, 2, 400)
    out = silence(0.35)
    mix_into(out, snap, gain=0.8)
    mix_into(out, thwack, gain=1.0)
    mix_into(out, whoosh, 0.01, gain=0.6)
    return normalise(out, 0.9)


def arrow_whoosh():
    n = noise(0.32, 21, attack=0.12, decay=0.6)
    return normalise(bandpass(n, 2500, 3, 900), 0.55)


def arrow_thud():
    out = silence(0.18)
    mix_into(out, tone(190, 0.16, attack=0.001, decay=0.05, sweep_to=110))
    mix_into(out, highpass(noise(0.02, 22, decay=0.008), 2000), gain=0.6)
    mix_into(out, bandpass(noise(0.12, 23, decay=0.05), 700, 4), gain=0.5)
    return normalise(out, 0.8)


def stone_impact():
    out = silence(0.8)
    mix_into(out, tone(95, 0.7, attack=0.001, decay=0.35, sweep_to=38))
    mix_into(out, lowpass(noise(0.8, 31, attack=0.001, decay=0.45), 2500, 300), gain=0.9)
    for k, at in enumerate((0.05, 0.11, 0.19, 0.26)):  # rubble
        mix_into(out, bandpass(noise(0.06, 32 + k, decay=0.03), 900 + 300 * k, 5), at, gain=0.5)
    return normalise(out, 0.95)


def sword_hit():
    out = silence(0.4)
    mix_into(out, bell(1180, 0.4, decay=0.2), gain=0.5)
    mix_into(out, bell(1630, 0.3, decay=0.12), gain=0.3)
    mix_into(out, highpass(noise(0.03, 41, decay=0.01), 3000), gain=0.9)
    mix_into(out, tone(150, 0.08, decay=0.03), gain=0.4)
    return normalise(out, 0.75)


def spear_hit():
    out = silence(0.25)
    mix_into(out, bandpass(noise(0.2, 51, attack=0.001, decay=0.07), 900, 2.5, 400))
    mix_into(out, tone(130, 0.15, attack=0.001, decay=0.05, sweep_to=80), gain=0.8)
    mix_into(out, bell(2300, 0.1, decay=0.05), gain=0.12)
    return normalise(out, 0.75)


def death():
    # A short falling grunt: a buzzy source through two vowel-like bands.
    src = tone(150, 0.45, "saw", attack=0.01, decay=0.5, sweep_to=75, vibrato=0.03)
    voiced = mix_into(bandpass(src, 700, 5, 450), bandpass(src, 1150, 6, 800), gain=0.6)
    body = tone(90, 0.3, attack=0.002, decay=0.12, sweep_to=55)
    out = silence(0.5)
    mix_into(out, voiced)
    mix_into(out, body, 0.12, gain=0.5)
    return fade_tail(normalise(out, 0.7))


def door_hit():
    out = silence(0.35)
    for f, g, d in ((120, 1.0, 0.12), (245, 0.6, 0.09), (410, 0.35, 0.05)):
        mix_into(out, tone(f, 0.35, attack=0.001, decay=d), gain=g)
    mix_into(out, bandpass(noise(0.06, 61, decay=0.02), 1500, 3), gain=0.5)
    return normalise(out, 0.9)


def door_fall():
    out = silence(1.6)
    mix_into(out, lowpass(noise(1.5, 71, attack=0.005, decay=0.9), 1800, 150), gain=1.0)
    mix_into(out, tone(55, 1.4, attack=0.005, decay=0.8, sweep_to=35), gain=0.9)
    for k, at in enumerate((0.0, 0.18, 0.42, 0.7)):  # timbers landing
        mix_into(out, door_hit(), at, gain=0.8 - 0.15 * k)
    return fade_tail(normalise(out, 0.95), 0.1)


def coin():
    out = silence(0.3)
    mix_into(out, bell(note("E6"), 0.28, decay=0.16), gain=0.6)
    mix_into(out, bell(note("B6"), 0.22, decay=0.12), 0.05, gain=0.5)
    return normalise(out, 0.55)


def purchase():
    # An upgrade bought: a wooden counter knock, then a rising plucked arpeggio that settles on a
    # bright chord. Lower and longer than the coin's two bell strikes, and plucked rather than struck,
    # so a purchase never reads as coins arriving.
    out = silence(0.55)
    knock = lowpass(tone(180, 0.08, "tri", attack=0.001, decay=0.04, sweep_to=120), 900)
    mix_into(out, knock, gain=0.7)
    mix_into(out, lowpass(noise(0.03, 97, decay=0.01), 1800), gain=0.3)
    for k, n in enumerate(("G4", "C5", "E5", "G5")):
        mix_into(out, pluck(note(n), 0.3, brightness=0.6), 0.05 + 0.055 * k, gain=0.5)
    for n in ("C5", "E5", "G5", "C6"):  # the chord it lands on
        mix_into(out, tone(note(n), 0.3, "tri", attack=0.01, decay=0.25), 0.27, gain=0.16)
    return fade_tail(normalise(out, 0.6), 0.05)


def click():
    out = silence(0.06)
    mix_into(out, tone(1800, 0.04, "tri", attack=0.0005, decay=0.012))
    mix_into(out, highpass(noise(0.01, 81, decay=0.003), 4000), gain=0.5)
    return normalise(out, 0.5)


def win():
    out = silence(1.6)
    for k, n in enumerate(("C5", "E5", "G5")):
        mix_into(out, bell(note(n), 0.5, decay=0.35), 0.11 * k, gain=0.6)
        mix_into(out, tone(note(n), 0.3, "tri", decay=0.3), 0.11 * k, gain=0.25)
    for n in ("C6", "G5", "E5", "C5"):  # the held chord
        mix_into(out, tone(note(n), 1.2, "tri", attack=0.02, decay=1.0), 0.36, gain=0.22)
    mix_into(out, bell(note("C6"), 1.2, decay=0.9), 0.36, gain=0.5)
    return fade_tail(normalise(out, 0.8), 0.1)


def fail():
    out = silence(1.7)
    for k, n in enumerate(("G4", "Eb4", "C4")):
        mix_into(out, lowpass(tone(note(n), 0.55, "saw", attack=0.01, decay=0.6), 1400), 0.3 * k, gain=0.45)
        mix_into(out, tone(note(n) / 2, 0.55, "sine", decay=0.6), 0.3 * k, gain=0.4)
    mix_into(out, lowpass(tone(note("C3"), 1.0, "saw", attack=0.02, decay=0.9, vibrato=0.01), 700), 0.6, gain=0.4)
    return fade_tail(normalise(out, 0.75), 0.15)


def drum_kick():
    return tone(110, 0.22, attack=0.001, decay=0.12, sweep_to=45)


def drum_snare(seed):
    out = silence(0.18)
    mix_into(out, bandpass(noise(0.18, seed, decay=0.08), 1800, 1.2), gain=0.8)
    mix_into(out, tone(200, 0.1, "tri", decay=0.05), gain=0.4)
    return out


def drum_hat(seed):
    return highpass(noise(0.05, seed, decay=0.025), 6000)


def music(bpm, bars, chords, melody, drums, seed, pluck_bass=True):
    """A loop of `bars` 4/4 bars: chord pads, a bass on each beat, a melody (note or None per
    eighth) and a drum pattern (per eighth: 'k', 's', 'h' letters). Tails wrap into the start."""
    beat = 60.0 / bpm
    eighth = beat / 2
    out = silence(beat * 4 * bars)
    for b, chord in enumerate(chords):
        start = b * 4 * beat
        for n in chord:
            pad = lowpass(tone(note(n), 4 * beat, "saw", attack=0.25, decay=6 * beat, vibrato=0.004), 900)
            mix_into(out, pad, start, gain=0.06, wrap=True)
        root = note(chord[0]) / 2
        for k in range(4):
            bass = pluck(root, beat * 0.9, 0.3) if pluck_bass else tone(root, beat * 0.9, "tri", decay=beat)
            mix_into(out, bass, start + k * beat, gain=0.35, wrap=True)
    for i, n in enumerate(melody):
        if n:
            mix_into(out, pluck(note(n), eighth * 2.5, 0.6), i * eighth, gain=0.22, wrap=True)
            mix_into(out, bell(note(n) * 2, eighth * 2, decay=eighth), i * eighth, gain=0.05, wrap=True)
    rnd = random.Random(seed)
    for i in range(bars * 8):
        for c in drums[i % len(drums)]:
            if c == "k":
                mix_into(out, drum_kick(), i * eighth, gain=0.6, wrap=True)
            elif c == "s":
                mix_into(out, drum_snare(seed + i), i * eighth, gain=0.35, wrap=True)
            elif c == "h":
                mix_into(out, drum_hat(seed + 100 + i), i * eighth, gain=0.12 + 0.05 * rnd.random(), wrap=True)
    return normalise(out, 0.7)


def music_lobby():
    chords = [("C4", "E4", "G4"), ("A3", "C4", "E4"), ("F3", "A3", "C4"), ("G3", "B3", "D4")]
    melody = ["E5", None, "G5", None, "C6", None, "G5", None,
              "A5", None, "E5", None, "C5", None, "E5", None,
              "F5", None, "A5", None, "C6", None, "A5", None,
              "G5", None, "D5", None, "B4", None, "D5", None]
    return music(84, 4, chords, melody, ["k", "", "h", "", "s", "", "h", "h"], 900)


def music_battle():
    chords = [("A3", "C4", "E4"), ("F3", "A3", "C4"), ("G3", "B3", "D4"), ("E3", "G#3", "B3")]
    melody = ["A4", "C5", "E5", "A5", "G5", "E5", "C5", "E5",
              "F5", "E5", "C5", "A4", "C5", "A4", "F4", "A4",
              "G4", "B4", "D5", "G5", "F5", "D5", "B4", "D5",
              "E5", None, "B4", None, "G#4", None, "E4", None]
    return music(132, 4, chords, melody, ["k", "h", "s", "h", "k", "k", "s", "h"], 700, pluck_bass=False)


SOUNDS = {
    "sling_stretch": sling_stretch, "sling_release": sling_release, "arrow_whoosh": arrow_whoosh,
    "arrow_thud": arrow_thud, "stone_impact": stone_impact, "sword_hit": sword_hit, "spear_hit": spear_hit,
    "death": death, "door_hit": door_hit, "door_fall": door_fall, "coin": coin, "purchase": purchase, "click": click,
    "win": win, "fail": fail, "music_lobby": music_lobby, "music_battle": music_battle,
}


def write_wav(path, samples):
    data = array.array("h", (max(-32767, min(32767, int(round(v * 32767)))) for v in samples))
    if sys.byteorder != "little":
        data.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(ROOT, "assets", "audio"))
    parser.add_argument("--only", default="", help="comma-separated sound names")
    args = parser.parse_args()
    wanted = [n for n in args.only.split(",") if n] or list(SOUNDS)
    unknown = [n for n in wanted if n not in SOUNDS]
    if unknown:
        parser.error("unknown sound(s): %s (known: %s)" % (", ".join(unknown), ", ".join(SOUNDS)))
    os.makedirs(args.out, exist_ok=True)
    for name in wanted:
        samples = SOUNDS[name]()
        path = os.path.join(args.out, name + ".wav")
        write_wav(path, samples)
        print("%-14s %5.2f s  %s" % (name, len(samples) / RATE, os.path.relpath(path, ROOT)))


if __name__ == "__main__":
    main()
