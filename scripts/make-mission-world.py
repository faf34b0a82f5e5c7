#!/usr/bin/env python3
"""Writes a mission's world file: a base world with a level script of its own.

The mission source (data/Missions/<Name>.json) holds the level script (its
"EventSystem" block, as the world files store it) and the mission's name; the
land, the match set-up and the scene graph come from the base world file.

Usage: make-mission-world.py <base.wld> <mission.json> <out.wld>
"""
import json
import sys


def main():
    base, mission, out = sys.argv[1:4]
    with open(base) as f:
        world = json.load(f)
    with open(mission) as f:
        source = json.load(f)
    world["EventSystem"] = source["EventSystem"]
    name = source.get("MissionName")
    if name:
        old = 'MissionName = XString\n        {\n            Value = "'
        at = world["MatchSpec"].find(old)
        if at < 0:
            sys.exit("make-mission-world: the base world's match set-up names no mission")
        end = world["MatchSpec"].find('"', at + len(old))
        world["MatchSpec"] = world["MatchSpec"][: at + len(old)] + name + world["MatchSpec"][end:]
    with open(out, "w") as f:
        json.dump(world, f, indent=3, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
