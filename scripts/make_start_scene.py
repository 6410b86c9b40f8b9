#!/usr/bin/env python3
"""Writes assets/Scenes/Start.tpl.json: the start scene, with the objects of
the belt and hammer parts (assets/Scenes/Parts), the cup slots and the
full-cup effect copied in, so the scene stays one template. Run it from the
repository's root after editing any of those templates."""
import json
import os

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def load(rel):
    with open(os.path.join(ASSETS, rel), encoding="utf-8") as f:
        return json.load(f)


belt = load("Scenes/Parts/Belt.tpl.json")
hammer = load("Scenes/Parts/Hammer.tpl.json")
cups_pos = load("Prefabs/Scene/CupsPos.tpl.json")
full_cup = load("Prefabs/Effects/FullCup.tpl.json")

# The part's placeholder touch area is replaced by the one on the scene's canvas.
hammer_objects = [o for o in hammer["children"] if o["name"] != "TouchArea"]
for o in hammer_objects:
    for child in o.get("children", []):
        for comp in child.get("components", []):
            if comp["type"] == "HammerControl":
                comp["settings"]["TouchArea"] = {"$component": "SceneCanvas/TouchArea", "type": "InteractiveExtension"}

children = [
    {"name": "DataCenter", "components": [{"type": "DataCenter"}]},
    {"name": "Main Camera", "components": [{"type": "Camera", "settings": {"orthographicSize": 5, "aspect": 0.5625}}]},
    # The sky covers the world a 9:21 phone shows (13.125 units high at the camera's width).
    {"name": "Sky", "components": [{"type": "ShapeRenderer", "settings": {
        "shape": "rectangle", "size": [5.8, 13.4], "material": {"$resource": "Materials/Sky"}, "sortingOrder": -100}}]},
    {"name": "GameEntry", "components": [{"type": "GameEntry"}],
     "children": [{"name": "Platform", "components": [{"type": "PlatformComponent"}]}]},
    {"name": "GameRoot", "components": [{"type": "GameRoot"}]},
    # The crush sound on every pour (outside the gameplay code).
    {"name": "GameSounds", "components": [{"type": "GameSounds"}]},
] + belt["children"] + [
    {"name": "Limit", "position": [-3.4, -0.7, 0],
     "components": [{"type": "BoxCollider", "settings": {"size": [0.2, 2, 2], "isTrigger": True}}]},
] + hammer_objects + [
    {"name": "Cups", "position": [0, 0, -6.95],
     "components": [{"type": "CupsCtrManager", "enabled": False,
                     "settings": {"FullAniObj": {"$object": "FullAniObj"}}}]},
    cups_pos,
    dict(full_cup, name="FullAniObj"),
    {"name": "SceneControl",
     "components": [{"type": "SceneControl", "settings": {"SkyMater": {"$resource": "Materials/Sky"}}}]},
    {"name": "SceneCanvas", "components": [{"type": "Canvas", "settings": {"sortOrder": 0}}, {"type": "RectTransform"}],
     "children": [{"name": "TouchArea", "components": [
         {"type": "RectTransform", "settings": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
         {"type": "Image", "settings": {"color": [1, 1, 1, 0]}},
         {"type": "InteractiveExtension"}]}]},
]

with open(os.path.join(ASSETS, "Scenes/Start.tpl.json"), "w", encoding="utf-8") as f:
    json.dump({"name": "Start", "children": children}, f, indent=2, ensure_ascii=False)
    f.write("\n")
