#!/usr/bin/env python3
"""Writes the game's own synthesised sound events into data/Audio/PC.

Each event is a WAV file named by its event path (see qeb/xsound/
XAudioOutput.h): 22,050 Hz, mono, 16-bit. The noise is seeded, so the files
come out the same on every run.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def write(root, event, samples):
    path = os.path.join(root, *event.split("/")) + ".wav"
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def equip():
    # Two short clicks: the weapon taken up and settled in the hands.
    rng = random.Random(1)
    out = []
    for i in range(int(RATE * 0.09)):
        t = i / RATE
        s = 0.0
        for start, level in ((0.0, 0.5), (0.045, 0.35)):
            if t >= start:
                d = t - start
                env = level * math.exp(-d * 180.0)
                s += env * (0.6 * math.sin(2 * math.pi * 1900.0 * d) + 0.4 * (rng.random() * 2 - 1))
        out.append(s)
    return out


def bazooka_launch():
    # A thump and a rushing hiss that dies away.
    rng = random.Random(2)
    out = []
    low = 0.0
    for i in range(int(RATE * 0.55)):
        t = i / RATE
        attack = min(1.0, t / 0.004)
        noise = rng.random() * 2 - 1
        low += (noise - low) * 0.12  # a soft low-pass
        hiss = 0.55 * attack * math.exp(-t * 6.5) * low * 2.2
        thump = 0.6 * attack * math.exp(-t * 22.0) * math.sin(2 * math.pi * (70.0 + 40.0 * math.exp(-t * 30)) * t)
        out.append(hiss + thump)
    return out


def surf():
    # The sea on the shore: soft noise that swells and falls once a loop,
    # starting and ending quiet so that the loop joins without a click.
    rng = random.Random(3)
    out = []
    low = 0.0
    n = int(RATE * 2.0)
    for i in range(n):
        noise = rng.random() * 2 - 1
        low += (noise - low) * 0.05
        swell = 0.5 - 0.5 * math.cos(2 * math.pi * i / n)
        out.append(0.9 * low * (0.25 + 0.75 * swell))
    return out


def mech_footstep():
    # A heavy metal foot set down: a low thud with a short clank on top.
    rng = random.Random(4)
    out = []
    for i in range(int(RATE * 0.25)):
        t = i / RATE
        thud = 0.7 * math.exp(-t * 28.0) * math.sin(2 * math.pi * (55.0 + 30.0 * math.exp(-t * 40)) * t)
        clank = 0.25 * math.exp(-t * 60.0) * (0.7 * math.sin(2 * math.pi * 820.0 * t) + 0.3 * (rng.random() * 2 - 1))
        out.append(thud + clank)
    return out


def mech_glide():
    # Air rushing past the mech's wings, even enough to loop: steady
    # filtered noise that starts and ends on the same soft level.
    rng = random.Random(5)
    out = []
    low = 0.0
    n = int(RATE * 1.0)
    for i in range(n):
        noise = rng.random() * 2 - 1
        low += (noise - low) * 0.15
        flutter = 0.85 + 0.15 * math.sin(2 * math.pi * 4.0 * i / n)
        out.append(0.6 * low * flutter)
    return out


def mech_glide_release():
    # The wings folding: a falling whoosh and a click.
    rng = random.Random(6)
    out = []
    low = 0.0
    for i in range(int(RATE * 0.3)):
        t = i / RATE
        low += (rng.random() * 2 - 1 - low) * 0.2
        click = 0.4 * math.exp(-max(0.0, t - 0.22) * 200.0) * math.sin(2 * math.pi * 1500.0 * t) if t >= 0.22 else 0.0
        out.append(0.5 * low * math.exp(-t * 9.0) + click)
    return out


def mech_pound_start(rise):
    # The charge before a slam: a tone that climbs (from the air it starts
    # higher and climbs further).
    out = []
    phase = 0.0
    n = int(RATE * 0.4)
    for i in range(n):
        t = i / RATE
        f = (110.0 if rise else 80.0) + (260.0 if rise else 160.0) * t / 0.4
        phase += 2 * math.pi * f / RATE
        env = min(1.0, t / 0.02) * (1.0 - t / 0.4)
        out.append(0.45 * env * (math.sin(phase) + 0.3 * math.sin(2 * phase)))
    return out


def mech_pound_impact():
    # The slam landing: a deep boom and a burst of debris.
    rng = random.Random(7)
    out = []
    low = 0.0
    for i in range(int(RATE * 0.7)):
        t = i / RATE
        low += (rng.random() * 2 - 1 - low) * 0.08
        boom = 0.75 * math.exp(-t * 7.0) * math.sin(2 * math.pi * (40.0 + 50.0 * math.exp(-t * 25)) * t)
        out.append(boom + 0.6 * math.exp(-t * 10.0) * low * 2.0)
    return out


def explosion_medium():
    # A blast: a sharp crack, a low boom and rumbling noise that dies away.
    rng = random.Random(9)
    out = []
    low = 0.0
    for i in range(int(RATE * 0.8)):
        t = i / RATE
        attack = min(1.0, t / 0.002)
        low += (rng.random() * 2 - 1 - low) * 0.08
        boom = 0.55 * math.exp(-t * 7.0) * math.sin(2 * math.pi * (45.0 + 60.0 * math.exp(-t * 18)) * t)
        rumble = 0.6 * math.exp(-t * 4.5) * low * 2.5
        crack = 0.35 * math.exp(-t * 90.0) * (rng.random() * 2 - 1)
        out.append(attack * (boom + rumble + crack))
    return out


def replay_request_confirmed():
    # Two bright rising notes: the replay asked for is on its way.
    out = []
    for i in range(int(RATE * 0.3)):
        t = i / RATE
        s = 0.0
        for start, freq in ((0.0, 880.0), (0.12, 1320.0)):
            if t >= start:
                d = t - start
                s += 0.35 * min(1.0, d / 0.005) * math.exp(-d * 14.0) * math.sin(2 * math.pi * freq * d)
        out.append(s)
    return out


def replay_start():
    # A tape spun back: a falling whistle over a rushing hiss.
    rng = random.Random(10)
    out = []
    low = 0.0
    phase = 0.0
    length = 0.6
    for i in range(int(RATE * length)):
        t = i / RATE
        env = min(1.0, t / 0.02) * min(1.0, (length - t) / 0.08)
        low += (rng.random() * 2 - 1 - low) * 0.3
        phase += 2 * math.pi * (2400.0 - 3000.0 * t) / RATE
        out.append(env * (0.25 * math.sin(phase) + 0.2 * low))
    return out


def replay_loop():
    # The quiet whirr under a replay: a soft hum that loops without a seam
    # (whole periods of every tone in one second).
    out = []
    for i in range(RATE):
        t = i / RATE
        out.append(0.08 * math.sin(2 * math.pi * 110.0 * t) + 0.05 * math.sin(2 * math.pi * 220.0 * t) *
                   (0.6 + 0.4 * math.sin(2 * math.pi * 4.0 * t)))
    return out


def drone_trail():
    # The drone flying: a buzzing rotor whine over a light rush of air,
    # looping without a seam (whole periods of every tone and of the noise
    # in one second).
    rng = random.Random(21)
    air = [rng.random() * 2 - 1 for _ in range(RATE)]
    out = []
    low = 0.0
    for _ in range(2):  # the filter settles on the first pass
        out = []
        for i in range(RATE):
            t = i / RATE
            low += (air[i] - low) * 0.2
            rotor = math.sin(2 * math.pi * 180.0 * t) + 0.45 * math.sin(2 * math.pi * 360.0 * t) + \
                0.2 * math.sin(2 * math.pi * 540.0 * t)
            out.append(0.12 * rotor * (0.75 + 0.25 * math.sin(2 * math.pi * 30.0 * t)) + 0.06 * low)
    return out


def drone_idle():
    # The drone hovering: a lower, softer hum with a slow wobble, looping
    # without a seam.
    out = []
    for i in range(RATE):
        t = i / RATE
        hum = math.sin(2 * math.pi * 120.0 * t) + 0.3 * math.sin(2 * math.pi * 240.0 * t)
        out.append(0.09 * hum * (0.8 + 0.2 * math.sin(2 * math.pi * 3.0 * t)))
    return out


def tone_click(seed, length, freq, decay, noise, level=0.5):
    # A struck or fired sound: a decaying tone over a decaying noise burst.
    rng = random.Random(seed)
    out = []
    for i in range(int(RATE * length)):
        t = i / RATE
        env = level * min(1.0, t / 0.002) * math.exp(-t * decay)
        out.append(env * ((1.0 - noise) * math.sin(2 * math.pi * freq * t) + noise * (rng.random() * 2 - 1)))
    return out


def sweep(length, f0, f1, level=0.3):
    # A motor winding up (f1 > f0) or down.
    out = []
    phase = 0.0
    for i in range(int(RATE * length)):
        t = i / RATE
        env = level * min(1.0, t / 0.01) * min(1.0, (length - t) / 0.05)
        phase += 2 * math.pi * (f0 + (f1 - f0) * t / length) / RATE
        out.append(env * (0.7 * math.sin(phase) + 0.3 * math.sin(2 * phase)))
    return out


def hum_loop(base, wobble, level=0.15):
    # A steady loop: whole periods of every tone in one second.
    out = []
    for i in range(RATE):
        t = i / RATE
        out.append(level * (math.sin(2 * math.pi * base * t) + 0.4 * math.sin(2 * math.pi * 2 * base * t)) *
                   (0.7 + 0.3 * math.sin(2 * math.pi * wobble * t)))
    return out


def ui_blip(seed, tones, length, level):
    # A front-end sound: short sine notes one after another, each with a
    # quick attack and a decay, over a trace of noise.
    rng = random.Random(seed)
    out = []
    step = length / len(tones)
    for i in range(int(RATE * length)):
        t = i / RATE
        n = min(int(t / step), len(tones) - 1)
        d = t - n * step
        env = min(1.0, d * 400.0) * math.exp(-d * 28.0)
        out.append(level * env * (0.9 * math.sin(2 * math.pi * tones[n] * d) + 0.1 * (rng.random() * 2 - 1)))
    return out


def menu_tune(notes, step, voice, level, bass=None):
    # The main menu's music: a short tune that loops without a seam. Each
    # note (a frequency in Hz, 0 a rest) lasts one step and is plucked (a
    # quick attack, a decay) in the voice given; the bass (one note for each
    # four steps) hums softly under it. Every note has died away before the
    # loop ends, and the bass's notes end on whole periods.
    length = step * len(notes)
    out = []
    for i in range(int(RATE * length)):
        t = i / RATE
        n = int(t / step)
        d = t - n * step
        f = notes[n]
        s = 0.0
        if f > 0.0:
            env = min(1.0, d * 300.0) * math.exp(-d * 7.0) * min(1.0, (step - d) * 60.0)
            s += env * voice(2 * math.pi * f * d)
        if bass is not None:
            b = bass[int(t / (4 * step)) % len(bass)]
            bd = t - int(t / (4 * step)) * 4 * step
            benv = min(1.0, bd * 40.0) * min(1.0, (4 * step - bd) * 40.0)
            s += 0.35 * benv * math.sin(2 * math.pi * b * bd)
        out.append(level * s)
    return out


def bright(phase):
    return 0.7 * math.sin(phase) + 0.2 * math.sin(2 * phase) + 0.1 * math.sin(3 * phase)


def soft(phase):
    return 0.85 * math.sin(phase) + 0.15 * math.sin(2 * phase)


def plucked(phase):
    return 0.6 * math.sin(phase) + 0.3 * math.sin(3 * phase) + 0.1 * math.sin(5 * phase)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "Audio", "PC")
    write(root, "Zarns/Weapons/Equip", equip())
    write(root, "Zarns/Weapons/BazookaLaunch", bazooka_launch())
    write(root, "Weapons/Explosion/Medium", explosion_medium())
    write(root, "Zarns/Ambience/Surf.loop", surf())
    write(root, "Zarns/Vehicles/MechFootstep", mech_footstep())
    write(root, "Zarns/Vehicles/MechGlide.loop", mech_glide())
    write(root, "Zarns/Vehicles/MechGlideRelease", mech_glide_release())
    write(root, "Zarns/Vehicles/MechGlidePoundStart", mech_pound_start(True))
    write(root, "Zarns/Vehicles/MechGroundPoundStart", mech_pound_start(False))
    write(root, "Zarns/Vehicles/MechGroundPoundImpact", mech_pound_impact())
    write(root, "Zarns/Replay/RequestConfirmed", replay_request_confirmed())
    write(root, "Zarns/Replay/Start", replay_start())
    write(root, "Zarns/Replay/Loop.loop", replay_loop())
    write(root, "Zarns/Weapons/DroneTrail.loop", drone_trail())
    write(root, "Zarns/Weapons/DroneIdle.loop", drone_idle())
    # The sentry gun and the electromagnets.
    write(root, "Zarns/Weapons/SentryTracking.loop", hum_loop(180.0, 6.0, 0.06))
    write(root, "Zarns/Weapons/SentryStartFiring", sweep(0.25, 300.0, 900.0))
    write(root, "Zarns/Weapons/SentryStopFiring", sweep(0.3, 900.0, 250.0))
    write(root, "Zarns/Weapons/SentryServo.loop", hum_loop(90.0, 3.0, 0.1))
    write(root, "Zarns/Weapons/SentryServoRelease", sweep(0.2, 400.0, 120.0, 0.2))
    write(root, "Zarns/Weapons/SentryGunImpact", tone_click(21, 0.2, 160.0, 30.0, 0.5))
    write(root, "Zarns/Weapons/SentryFire", tone_click(22, 0.12, 220.0, 45.0, 0.8, 0.6))
    write(root, "Zarns/Weapons/SentryFireEmpty", tone_click(23, 0.05, 2400.0, 160.0, 0.3, 0.4))
    write(root, "Zarns/Weapons/SentryImpactLand", tone_click(24, 0.15, 120.0, 40.0, 0.9, 0.4))
    write(root, "Zarns/Weapons/SentryImpactVehicle", tone_click(25, 0.2, 1300.0, 25.0, 0.4, 0.4))
    write(root, "Zarns/Weapons/SentryImpactWater", tone_click(26, 0.25, 60.0, 18.0, 0.95, 0.35))
    write(root, "Zarns/Weapons/MagnetAttract.loop", hum_loop(60.0, 2.0, 0.12))
    write(root, "Zarns/Weapons/MagnetRepel.loop", hum_loop(75.0, 5.0, 0.12))
    # The front end: a menu entry taken, the focus moved, a choice refused.
    write(root, "Zarns/Frontend/UI/UI_Select", ui_blip(31, (660.0, 990.0), 0.16, 0.35))
    write(root, "Zarns/Frontend/UI/UI_Move", ui_blip(32, (1320.0,), 0.05, 0.2))
    write(root, "Zarns/Frontend/UI/UI_Reject", ui_blip(33, (220.0, 165.0), 0.22, 0.35))
    # The main menu's music of each theme, four seconds round and round: the
    # farm's bouncing tune in C, the beach's slow one in G over a low hum,
    # China's plucked five-note tune, England's gentle one in F, soft over a
    # slow bass, as a country dance at walking pace.
    C4, D4, E4, F4, G4, A4, B4 = 261.63, 293.66, 329.63, 349.23, 392.0, 440.0, 493.88
    C5, D5, E5, G5 = 523.25, 587.33, 659.25, 783.99
    write(root, "Zarns/Frontend_Music/MenuFarm.loop",
          menu_tune((C5, E5, G5, E5, D5, C5, D5, 0.0, E5, G5, A4 * 2, G5, E5, D5, C5, 0.0), 0.25, bright, 0.22,
                    (130.0, 98.0, 110.0, 98.0)))
    write(root, "Zarns/Frontend_Music/MenuBeach.loop",
          menu_tune((G4, 0.0, B4, D5, 0.0, B4, A4, 0.0), 0.5, soft, 0.22, (98.0, 98.0)))
    write(root, "Zarns/Frontend_Music/MenuChina.loop",
          menu_tune((E5, D5, C5, A4, C5, D5, E5, 0.0, G5, E5, D5, C5, A4, G4, A4, 0.0), 0.25, plucked, 0.22,
                    (110.0, 110.0, 130.0, 110.0)))
    Bb4 = 466.16
    write(root, "Zarns/Frontend_Music/MenuEngland.loop",
          menu_tune((F4, A4, C5, A4, Bb4, G4, A4, 0.0, C5, Bb4, A4, G4, F4, G4, A4, 0.0), 0.25, soft, 0.22,
                    (87.31, 116.54, 130.81, 87.31)))


if __name__ == "__main__":
    main()
