#!/usr/bin/env python3
"""Hit and stun reactions for every character: the clips and the "Reactions" layer of each
animator controller.

Clips: <kind>_stun (a dazed sway of the body, looping) for every kind, and knight_hit /
villager_hit (the body jerks back and returns; the monsters have their own hit clips already).
Controllers: each gets the bool "is stunned" and a second layer, "Reactions", over its base layer:
  None (no clip: the base layer shows) -> Hit on "was hit" (any state), back to None at its end;
  None -> Stunned while "is stunned", back to None when it is released.
A monster's Hit state moves from its base layer to this layer, so a hit no longer cuts short the
use animation its ability waits for. The urgent-exit bool a monster keeps for its hit states (set
for good once it dies) also ends the stun; the villager and the knight use "is dead".

Run from the repository root; it rewrites the files it owns and edits the controllers in place
(running it twice changes nothing).
"""
import json
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "animation")
CLIPS = os.path.join(ROOT, "clips")
CONTROLLERS = os.path.join(ROOT, "controllers")

MONSTERS = ["skeleton", "spear_orc", "archer_orc", "enchanter", "tree_stump", "beetle", "toad"]
# Sway amplitude (degrees) and forward lean per kind: tall ones sway more, the low beetle and toad
# rock less.
SWAY = {"skeleton": (12, 20), "spear_orc": (10, 18), "archer_orc": (11, 18), "enchanter": (10, 14),
        "tree_stump": (8, 10), "beetle": (7, 6), "toad": (8, 8), "knight": (8, 14), "villager": (10, 16)}


def read(path):
    with open(path) as f:
        text = f.read()
    head = "".join(l for l in text.splitlines(True) if l.lstrip().startswith("//") and text.index(l) < 400)
    return head, json.loads(re.sub(r"^\s*//.*$", "", text, flags=re.M))


def write_clip(name, comment, length, wrap, curves):
    body = {"format": "hearthward.clip", "version": 1, "length": length, "wrapMode": wrap, "curves": curves}
    with open(os.path.join(CLIPS, name + ".json"), "w") as f:
        f.write("// " + comment + "\n" + json.dumps(body, indent=2) + "\n")


def stun_clip(kind):
    sway, lean = SWAY[kind]
    length = 1.2
    curves = [{"path": "Body", "property": "localRotation.z",
               "keys": [[0, 0], [0.3, sway], [0.9, -sway], [1.2, 0]]},
              {"path": "Body", "property": "localRotation.y",
               "keys": [[0, 0], [0.6, sway * 0.6], [1.2, 0]]}]
    if lean:
        curves.append({"path": "Body", "property": "localRotation.x",
                       "keys": [[0, lean], [0.6, lean * 0.7], [1.2, lean]]})
    write_clip(kind + "_stun", "Stunned: the body hangs forward and sways, dazed, round and round.", length, "loop",
               curves)


def hit_clip(kind):
    write_clip(kind + "_hit", "Hit recoil: the body jerks back and returns.", 0.35, "once",
               [{"path": "Body", "property": "localRotation.x", "keys": [[0, 0], [0.08, -14], [0.35, 0]]}])


def reactions_layer(kind, hit_any, hit_state, stop_param, stop_mode):
    if hit_state is None:
        hit_state = {"name": "Hit", "clip": kind + "_hit",
                     "transitions": [{"to": "None", "exitTime": 1, "duration": 0.1}]}
    for t in hit_state.get("transitions", []):
        if t.get("to") == "Idle":
            t["to"] = "None"
    stop = {"parameter": stop_param}
    if stop_mode:
        stop["mode"] = stop_mode
    keep = {"parameter": stop_param, "mode": "ifNot"}
    stunned = {"name": "Stunned", "clip": kind + "_stun",
               "transitions": [{"to": "None", "conditions": [{"parameter": "is stunned", "mode": "ifNot"}],
                                "duration": 0.25},
                               {"to": "None", "conditions": [dict(stop)], "duration": 0.1}]}
    none = {"name": "None",
            "transitions": [{"to": "Stunned", "conditions": [{"parameter": "is stunned"}, dict(keep)],
                             "duration": 0.2}]}
    return {"name": "Reactions", "stateMachine": {"defaultState": "None", "anyStateTransitions": [hit_any],
                                                    "states": [none, hit_state, stunned]}}


def add_param(ctrl, name):
    if not any(p["name"] == name for p in ctrl["parameters"]):
        ctrl["parameters"].append({"name": name, "type": "bool"})


def edit_monster(kind):
    path = os.path.join(CONTROLLERS, kind + ".json")
    head, ctrl = read(path)
    if len(ctrl["layers"]) > 1:
        return
    base = ctrl["layers"][0]["stateMachine"]
    hit_any = next(t for t in base["anyStateTransitions"] if t["to"] == "Hit")
    base["anyStateTransitions"].remove(hit_any)
    if not base["anyStateTransitions"]:
        del base["anyStateTransitions"]
    hit_state = next(s for s in base["states"] if s["name"] == "Hit")
    base["states"].remove(hit_state)
    urgent = next(c["parameter"] for c in hit_any["conditions"] if c.get("mode") == "ifNot")
    add_param(ctrl, "is stunned")
    ctrl["layers"].append(reactions_layer(kind, hit_any, hit_state, urgent, None))
    head = head.replace("idle, hit,", "idle,").replace("one use per ability id.",
                                                        "one use per ability id; over it the hit and the stun.")
    with open(path, "w") as f:
        f.write(head + json.dumps(ctrl, indent=2) + "\n")


def edit_person(kind, controller):
    path = os.path.join(CONTROLLERS, controller + ".json")
    with open(path) as f:
        text = f.read()
    if '"Reactions"' in text:
        return
    hit_any = {"to": "Hit", "conditions": [{"parameter": "was hit"}, {"parameter": "is dead", "mode": "ifNot"}],
               "duration": 0.05, "canTransitionToSelf": False}
    layer = reactions_layer(kind, hit_any, None, "is dead", None)
    text = text.replace('{"name": "was hit", "type": "bool"},',
                        '{"name": "was hit", "type": "bool"},\n    {"name": "is stunned", "type": "bool"},', 1)
    end = text.rstrip()
    assert end.endswith("]\n}") or end.endswith("]\n}".replace("\n", "")) or end.endswith("}")
    cut = end.rindex("]")  # the end of "layers"
    inner = end[:cut].rstrip()
    text = inner + ",\n  " + json.dumps(layer) + "\n" + end[cut:] + "\n"
    with open(path, "w") as f:
        f.write(text)


def main():
    for kind in MONSTERS:
        stun_clip(kind)
        edit_monster(kind)
    for kind, controller in (("knight", "knight"), ("villager", "villager")):
        stun_clip(kind)
        hit_clip(kind)
        edit_person(kind, controller)


if __name__ == "__main__":
    main()
