#!/usr/bin/env python3
"""Writes the content of the city's people and the weapon shop:

  templates/Peoples/People0..13, templates/Peoples/PeopleGangster  people on foot (primitive figures)
  templates/Objects/PeopleRigidBody, templates/Objects/Money         the shared sensor, the money pick-up
  templates/FX/MuzzleFlash                                           the flash of a pedestrian's shot
  templates/Map/People                                               the pedestrian registry and the weapon shop

Run from the repository root after changing a look here; the JSON files are what the game reads.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "templates")


def write(path, obj):
    full = os.path.join(ROOT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")


def rgb(c):
    return [round(c[0], 3), round(c[1], 3), round(c[2], 3), 1]


def shape(primitive, color, size, offset=(0, 0, 0), emissive=0.0, shadows=True):
    r = {"type": "MeshRenderer", "primitive": primitive, "color": rgb(color), "size": list(size), "offset": list(offset)}
    if emissive:
        r["emissive"] = emissive
    if not shadows:
        r["castShadows"] = False
    return r


BOX, CYLINDER, SPHERE, CAPSULE, CONE = 0, 1, 2, 3, 4


def metres(name, parent_scale, shapes):
    """A child whose local scale undoes its part's scale, so its shapes are sized in metres."""
    sx, sy, sz = parent_scale
    return {"name": name, "scale": [round(1 / sx, 5), round(1 / sy, 5), round(1 / sz, 5)], "components": shapes}


SKINS = [(0.96, 0.80, 0.69), (0.89, 0.69, 0.55), (0.78, 0.57, 0.42), (0.60, 0.42, 0.30), (0.42, 0.28, 0.19),
         (0.93, 0.76, 0.62)]
HAIRS = [(0.08, 0.07, 0.06), (0.32, 0.20, 0.11), (0.80, 0.66, 0.36), (0.55, 0.22, 0.10), (0.62, 0.62, 0.60),
         (0.18, 0.12, 0.08)]

# Fourteen pedestrians: build, clothes, skin and hair. Police wear the uniform and carry a pistol.
PEOPLE = [
    # height, width, skin, hair, hair style, shirt, trousers, shoes, kind, walk speed
    dict(h=1.00, w=1.00, skin=0, hair=1, style="short", top=(0.78, 0.16, 0.14), legs=(0.20, 0.24, 0.38), shoes=(0.1, 0.1, 0.1), speed=1.5),
    dict(h=0.94, w=0.92, skin=3, hair=0, style="long", top=(0.95, 0.82, 0.25), legs=(0.12, 0.12, 0.14), shoes=(0.6, 0.1, 0.1), speed=1.35),
    dict(h=1.05, w=1.18, skin=2, hair=4, style="bald", top=(0.30, 0.45, 0.28), legs=(0.42, 0.36, 0.26), shoes=(0.25, 0.16, 0.1), speed=1.2),
    dict(h=1.02, w=1.05, skin=1, hair=0, style="police", top=(0.12, 0.18, 0.38), legs=(0.09, 0.11, 0.2), shoes=(0.05, 0.05, 0.05), speed=1.45, police=True),
    dict(h=0.90, w=0.90, skin=5, hair=2, style="long", top=(0.85, 0.45, 0.65), legs=(0.30, 0.40, 0.62), shoes=(0.9, 0.9, 0.9), speed=1.4),
    dict(h=1.08, w=1.00, skin=4, hair=0, style="short", top=(0.92, 0.92, 0.90), legs=(0.16, 0.16, 0.18), shoes=(0.1, 0.1, 0.1), speed=1.6),
    dict(h=0.97, w=1.25, skin=0, hair=3, style="short", top=(0.25, 0.50, 0.70), legs=(0.55, 0.50, 0.40), shoes=(0.3, 0.2, 0.12), speed=1.15),
    dict(h=0.95, w=0.95, skin=2, hair=5, style="bun", top=(0.50, 0.20, 0.45), legs=(0.15, 0.15, 0.2), shoes=(0.5, 0.12, 0.35), speed=1.4),
    dict(h=1.04, w=1.10, skin=3, hair=0, style="police", top=(0.12, 0.18, 0.38), legs=(0.09, 0.11, 0.2), shoes=(0.05, 0.05, 0.05), speed=1.45, police=True),
    dict(h=1.00, w=0.98, skin=1, hair=2, style="short", top=(0.95, 0.55, 0.15), legs=(0.22, 0.30, 0.50), shoes=(0.9, 0.9, 0.88), speed=1.55),
    dict(h=0.92, w=1.08, skin=4, hair=4, style="short", top=(0.40, 0.30, 0.22), legs=(0.35, 0.33, 0.30), shoes=(0.2, 0.15, 0.1), speed=1.1),
    dict(h=1.06, w=0.94, skin=5, hair=1, style="long", top=(0.20, 0.62, 0.58), legs=(0.90, 0.88, 0.82), shoes=(0.35, 0.25, 0.2), speed=1.5),
    dict(h=0.98, w=1.02, skin=2, hair=0, style="police", top=(0.12, 0.18, 0.38), legs=(0.09, 0.11, 0.2), shoes=(0.05, 0.05, 0.05), speed=1.45, police=True),
    dict(h=1.01, w=1.12, skin=0, hair=5, style="cap", top=(0.55, 0.58, 0.60), legs=(0.18, 0.22, 0.32), shoes=(0.1, 0.1, 0.1), speed=1.3, cap=(0.15, 0.35, 0.7)),
]

GANGSTER = dict(h=1.03, w=1.12, skin=3, hair=0, style="bandana", top=(0.07, 0.07, 0.08), legs=(0.14, 0.15, 0.2),
                shoes=(0.05, 0.05, 0.05), speed=1.6, gangster=True)


def person(name, p):
    skin, hair = SKINS[p["skin"]], HAIRS[p["hair"]]
    leg_len = 0.86 * p["h"]
    torso_h = 0.62 * p["h"]
    torso_w = 0.40 * p["w"]
    torso_d = 0.22 * (0.5 + 0.5 * p["w"])
    leg_w = 0.14 * (0.6 + 0.4 * p["w"])
    arm_len = 0.64 * p["h"]
    arm_w = 0.11 * (0.6 + 0.4 * p["w"])
    head = 0.23
    hip_x = torso_w * 0.25
    shoulder_y = leg_len + torso_h - 0.03
    head_y = leg_len + torso_h + 0.03 + head * 0.5
    police, gangster = p.get("police", False), p.get("gangster", False)

    def limb(n, x, top_y, length, width, color, extra):
        scale = (width, length, width)
        return {"name": n, "position": [round(x, 4), round(top_y - length / 2, 4), 0], "scale": [round(width, 4), round(length, 4), round(width, 4)],
                "components": [shape(CAPSULE, color, (1, 1, 1))], "children": [metres(n + "Detail", scale, extra)]}

    shoe = [shape(BOX, p["shoes"], (leg_w + 0.02, 0.08, 0.27), (0, -leg_len / 2 + 0.04, 0.05))]
    hand = [shape(SPHERE, skin, (arm_w * 0.95, arm_w * 1.05, arm_w * 0.95), (0, -arm_len / 2 - 0.01, 0))]
    gun_hand = hand + [shape(BOX, (0.08, 0.08, 0.09), (0.045, 0.2, 0.05), (0, -arm_len / 2 - 0.08, 0.03))] if police or gangster else hand

    body_scale = (torso_w, torso_h, torso_d)
    body_extra = []
    if police:
        body_extra += [
            shape(BOX, (0.85, 0.70, 0.20), (0.06, 0.07, 0.02), (-torso_w * 0.25, torso_h * 0.22, torso_d / 2 + 0.005), emissive=0.2),
            shape(BOX, (0.05, 0.05, 0.05), (torso_w + 0.02, 0.07, torso_d + 0.02), (0, -torso_h / 2 + 0.05, 0)),
            shape(BOX, (0.08, 0.10, 0.20), (0.05, 0.05, 0.03), (0, torso_h * 0.3, torso_d / 2 + 0.005)),
            shape(BOX, (0.10, 0.14, 0.30), (torso_w * 0.9, 0.05, torso_d + 0.01), (0, torso_h / 2 - 0.04, 0)),
            # A high-visibility band round the chest: police stand out from a crowd at 30 m.
            shape(BOX, (0.80, 0.95, 0.12), (torso_w + 0.025, 0.1, torso_d + 0.025), (0, torso_h * 0.08, 0), emissive=0.45),
        ]
    elif gangster:
        body_extra += [
            shape(BOX, (0.75, 0.74, 0.70), (torso_w * 0.32, torso_h * 0.85, 0.02), (0, -0.02, torso_d / 2 + 0.004)),
            shape(BOX, (0.55, 0.45, 0.12), (0.05, 0.05, 0.03), (0, torso_h * 0.35, torso_d / 2 + 0.01), emissive=0.3),
            # A red sash: gangsters stand out from a crowd at 30 m.
            shape(BOX, (0.85, 0.07, 0.07), (torso_w + 0.025, 0.09, torso_d + 0.025), (0, torso_h * 0.08, 0), emissive=0.4),
        ]
    else:
        body_extra += [shape(BOX, tuple(c * 0.8 for c in p["top"]), (torso_w * 0.45, 0.05, torso_d + 0.01), (0, torso_h / 2 - 0.03, 0))]

    head_scale = (head * 0.92, head, head * 0.98)
    head_extra = [
        shape(BOX, (0.05, 0.05, 0.05), (0.03, 0.025, 0.01), (-0.045, 0.02, head * 0.48)),
        shape(BOX, (0.05, 0.05, 0.05), (0.03, 0.025, 0.01), (0.045, 0.02, head * 0.48)),
    ]
    style = p["style"]
    if style == "short":
        head_extra.append(shape(SPHERE, hair, (head * 0.98, head * 0.6, head * 1.02), (0, head * 0.2, -0.012)))
    elif style == "long":
        head_extra += [shape(SPHERE, hair, (head * 1.02, head * 0.62, head * 1.05), (0, head * 0.2, -0.01)),
                       shape(BOX, hair, (head * 0.95, head * 1.05, 0.07), (0, -head * 0.2, -head * 0.42))]
    elif style == "bun":
        head_extra += [shape(SPHERE, hair, (head * 1.0, head * 0.6, head * 1.02), (0, head * 0.2, -0.01)),
                       shape(SPHERE, hair, (0.1, 0.1, 0.1), (0, head * 0.42, -head * 0.35))]
    elif style == "bald":
        head_extra.append(shape(SPHERE, hair, (head * 1.0, head * 0.35, head * 1.0), (0, -head * 0.05, -head * 0.1)))
    elif style == "cap":
        head_extra += [shape(CYLINDER, p["cap"], (head * 1.02, 0.09, head * 1.04), (0, head * 0.38, 0)),
                       shape(BOX, p["cap"], (head * 0.8, 0.02, 0.11), (0, head * 0.34, head * 0.52))]
    elif style == "police":
        head_extra += [shape(SPHERE, hair, (head * 0.98, head * 0.5, head * 1.0), (0, head * 0.15, -0.02)),
                       shape(CYLINDER, (0.10, 0.14, 0.30), (head * 1.08, 0.11, head * 1.12), (0, head * 0.42, 0)),
                       shape(BOX, (0.04, 0.04, 0.04), (head * 0.85, 0.02, 0.12), (0, head * 0.37, head * 0.55)),
                       shape(BOX, (0.85, 0.70, 0.20), (0.05, 0.04, 0.01), (0, head * 0.45, head * 0.57), emissive=0.2),
                       shape(CYLINDER, (0.92, 0.95, 1.0), (head * 1.1, 0.035, head * 1.14), (0, head * 0.36, 0), emissive=0.4)]
    elif style == "bandana":
        head_extra += [shape(SPHERE, (0.8, 0.07, 0.07), (head * 1.02, head * 0.55, head * 1.04), (0, head * 0.22, -0.005), emissive=0.35),
                       shape(BOX, (0.02, 0.02, 0.02), (head * 0.9, 0.05, 0.02), (0, 0.02, head * 0.5))]

    children = [
        limb("LegL", -hip_x, leg_len, leg_len, leg_w, p["legs"], shoe),
        limb("LegR", hip_x, leg_len, leg_len, leg_w, p["legs"], shoe),
        {"name": "Body", "position": [0, round(leg_len + torso_h / 2, 4), 0], "scale": [round(v, 4) for v in body_scale],
         "components": [shape(BOX, p["top"], (1, 1, 1))], "children": [metres("BodyDetail", body_scale, body_extra)]},
        {"name": "Head", "position": [0, round(head_y, 4), 0], "scale": [round(v, 4) for v in head_scale],
         "components": [shape(SPHERE, skin, (1, 1, 1))], "children": [metres("HeadDetail", head_scale, head_extra)]},
        limb("ArmL", -(torso_w / 2 + arm_w / 2 + 0.01), shoulder_y, arm_len, arm_w, p["top"], hand),
        limb("ArmR", torso_w / 2 + arm_w / 2 + 0.01, shoulder_y, arm_len, arm_w, p["top"], gun_hand),
    ]
    kind = 2 if gangster else (1 if police else 0)
    people = {"type": "People", "_TypePeople": kind, "_Lifes": 100, "_DefaultState": 0, "_State": 0}
    return {
        "name": name,
        "tag": "Bots",
        "comment": ("A gangster" if gangster else "A police officer in uniform" if police else "A pedestrian")
                   + ": primitive figure posed by the procedural animator from the People's animation parameters.",
        "components": [
            {"type": "CapsuleCollider", "radius": 0.3, "height": round(head_y + head / 2, 3), "center": [0, round((head_y + head / 2) / 2, 3), 0]},
            {"type": "NavMeshAgent", "speed": p["speed"], "angularSpeed": 360, "acceleration": 8, "radius": 0.35,
             "height": 1.8, "areaMask": -1},
            {"type": "Animator", "parameters": ["walk", "idle", "death", "shoot"]},
            {"type": "ProceduralFigureAnimator", "walkParameters": ["walk"], "shootParameters": ["shoot"],
             "deathParameters": ["death"], "walkCycleSpeed": round(0.62 * p["speed"] / p["h"], 3), "legSwing": 28, "armSwing": 24},
            {"type": "PeopleGait", "walkingPace": p["speed"]},
            people,
        ],
        "children": children,
    }


def people_templates():
    for i, p in enumerate(PEOPLE):
        write("Peoples/People%d" % i, person("People%d" % i, p))
    write("Peoples/PeopleGangster", person("PeopleGangster", GANGSTER))


def objects():
    write("Objects/PeopleRigidBody", {
        "name": "PeopleRigidBody",
        "layer": "Ignore Raycast",
        "comment": "The shared pedestrian sensor: moved onto one pedestrian per frame by the registry; its contacts change nothing.",
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [0.6, 1.8, 0.6], "center": [0, 0.9, 0]},
            {"type": "PeopleRigidBody"},
        ],
    })
    green, dark, band = (0.30, 0.62, 0.30), (0.18, 0.42, 0.2), (0.95, 0.82, 0.3)
    write("Objects/Money", {
        "name": "Money",
        "comment": "A money pick-up: tapped from within 3 m it adds Cols to the player's money. The notes turn slowly.",
        "components": [
            {"type": "BoxCollider", "size": [0.55, 0.45, 0.55], "center": [0, 0.15, 0]},
            {"type": "MoneyObject", "Cols": 1},
        ],
        "children": [{
            "name": "Notes",
            "components": [
                {"type": "SpinY", "degreesPerSecond": 70},
                shape(BOX, green, (0.42, 0.1, 0.22), (0, 0.05, 0), emissive=0.25),
                {"type": "MeshRenderer", "primitive": BOX, "color": rgb(band), "size": [0.08, 0.105, 0.225], "offset": [0, 0.05, 0], "emissive": 0.4},
            ],
            "children": [
                {"name": "Upper", "position": [0.02, 0.12, 0.01], "rotation": [0, 25, 0],
                 "components": [shape(BOX, dark, (0.42, 0.08, 0.22), emissive=0.25)]},
                {"name": "UpperBand", "position": [0.02, 0.12, 0.01], "rotation": [0, 25, 0],
                 "components": [shape(BOX, band, (0.08, 0.085, 0.225), emissive=0.4)]},
            ],
        }],
    })
    write("FX/MuzzleFlash", {
        "name": "MuzzleFlash",
        "comment": "The flash of a pedestrian's shot, for a few frames.",
        "components": [
            shape(SPHERE, (1.0, 0.9, 0.5), (0.3, 0.3, 0.3), emissive=1.0, shadows=False),
            {"type": "DestroyY", "_TimeLeft": 0.09},
        ],
        "children": [{"name": "Glow", "components": [shape(CONE, (1.0, 0.6, 0.15), (0.35, 0.35, 0.7), (0, 0, 0.3), emissive=1.0, shadows=False)]}],
    })


# ---- The weapon shop, on the clear lot behind WeaponShopPlace (x -84..-56, z -96..-62) ----

FLOOR = 0.15  # the plot's paving


def solid(name, position, size, color, rotation=None, extra=None, nav=True):
    o = {"name": name, "position": [round(v, 3) for v in position], "components": [
        {"type": "BoxCollider", "size": list(size), "center": [0, size[1] / 2, 0]},
        shape(BOX, color, size, (0, size[1] / 2, 0)),
    ]}
    if nav:
        o["components"].insert(1, {"type": "NavMeshSource", "area": "NotWalkable", "size": list(size), "center": [0, size[1] / 2, 0]})
    if rotation:
        o["rotation"] = rotation
    if extra:
        o["children"] = extra
    return o


def label(name, position, text, color, size, text_id=None, rotation=(0, 180, 0)):
    comps = [{"type": "WorldLabel", "text": text, "color": rgb(color), "fontSize": size}]
    if text_id is not None:
        comps.append({"type": "Text3Dworld", "_TextId": text_id})
    return {"name": name, "position": [round(v, 3) for v in position], "rotation": list(rotation), "components": comps}


def item_model(kind):
    """What lies on the counter for each item (no world item: only its look)."""
    metal, wood, olive = (0.16, 0.16, 0.18), (0.45, 0.28, 0.14), (0.30, 0.36, 0.20)
    if kind == "F1":
        return [shape(SPHERE, olive, (0.16, 0.2, 0.16), (0, 0.1, 0)), shape(CYLINDER, metal, (0.05, 0.06, 0.05), (0, 0.22, 0)),
                shape(BOX, metal, (0.02, 0.12, 0.03), (0.05, 0.17, 0))]
    if kind == "AK12":
        return [shape(BOX, metal, (0.08, 0.08, 0.7), (0, 0.08, 0)), shape(BOX, wood, (0.07, 0.12, 0.22), (0, 0.06, -0.38)),
                shape(BOX, metal, (0.05, 0.18, 0.07), (0, 0.0, 0.08)), shape(CYLINDER, metal, (0.03, 0.2, 0.03), (0, 0.1, 0.45))]
    if kind == "MP5":
        return [shape(BOX, metal, (0.07, 0.09, 0.45), (0, 0.08, 0)), shape(BOX, metal, (0.04, 0.16, 0.05), (0, 0.0, 0.05)),
                shape(BOX, metal, (0.05, 0.06, 0.18), (0, 0.06, -0.28))]
    if kind == "Hamburger":
        bun, meat, salad = (0.85, 0.58, 0.25), (0.35, 0.18, 0.1), (0.3, 0.65, 0.2)
        return [shape(CYLINDER, bun, (0.22, 0.05, 0.22), (0, 0.03, 0)), shape(CYLINDER, meat, (0.23, 0.04, 0.23), (0, 0.07, 0)),
                shape(CYLINDER, salad, (0.24, 0.015, 0.24), (0, 0.095, 0)), shape(SPHERE, bun, (0.22, 0.09, 0.22), (0, 0.12, 0))]
    if kind == "Bananas":
        yellow = (0.95, 0.85, 0.25)
        return [shape(CAPSULE, yellow, (0.06, 0.1, 0.06), (0.0, 0.05, 0)), shape(CAPSULE, yellow, (0.06, 0.1, 0.06), (0.05, 0.05, 0.02)),
                shape(CAPSULE, yellow, (0.06, 0.1, 0.06), (-0.05, 0.05, 0.02))]
    return []


OFFER = [("F1", 100), ("MP5", 300), ("AK12", 500), ("Hamburger", 20), ("Bananas", 10)]


def shop():
    wall, trim, floor = (0.62, 0.50, 0.38), (0.25, 0.22, 0.2), (0.55, 0.5, 0.44)
    counter, counter_top = (0.35, 0.24, 0.16), (0.55, 0.52, 0.48)
    x0, x1, z_front, z_back, height = -82.0, -58.0, -68.0, -92.0, 5.0
    door_half = 2.5
    t = 0.4
    cx = (x0 + x1) / 2
    door = cx - 5.0  # off the middle, clear of the street lamp in front
    objects = [
        {"name": "ShopFloor", "position": [cx, FLOOR, (z_front + z_back) / 2],
         "components": [shape(BOX, floor, (x1 - x0, 0.02, z_front - z_back), (0, 0.01, 0), shadows=False)]},
        solid("WallBack", (cx, FLOOR, z_back), (x1 - x0, height, t), wall),
        solid("WallWest", (x0, FLOOR, (z_front + z_back) / 2), (t, height, z_front - z_back), wall),
        solid("WallEast", (x1, FLOOR, (z_front + z_back) / 2), (t, height, z_front - z_back), wall),
        solid("WallFrontWest", ((x0 + door - door_half) / 2, FLOOR, z_front), (door - door_half - x0, height, t), wall),
        solid("WallFrontEast", ((x1 + door + door_half) / 2, FLOOR, z_front), (x1 - door - door_half, height, t), wall),
        {"name": "ShopWindow", "position": [door + 8.0, FLOOR + 0.9, z_front + 0.22], "components": [
            shape(BOX, (0.35, 0.55, 0.7), (7.0, 2.0, 0.06), (0, 1.0, 0), emissive=0.15)]},
        {"name": "Lintel", "position": [door, FLOOR + 3.2, z_front], "components": [
            {"type": "BoxCollider", "size": [door_half * 2, height - 3.2, t], "center": [0, (height - 3.2) / 2, 0]},
            shape(BOX, wall, (door_half * 2, height - 3.2, t), (0, (height - 3.2) / 2, 0))]},
        # The roof casts no shadow, so daylight reaches the counters as through skylights.
        {"name": "Roof", "position": [cx, FLOOR + height, (z_front + z_back) / 2], "components": [
            shape(BOX, trim, (x1 - x0 + 0.6, 0.35, z_front - z_back + 0.6), (0, 0.17, 0), shadows=False)]},
        {"name": "SignBoard", "position": [door, FLOOR + 3.3, z_front + 0.25], "components": [
            shape(BOX, (0.1, 0.1, 0.12), (8.0, 1.6, 0.12), (0, 0.8, 0), emissive=0.3)]},
        label("SignWeapon", (door, FLOOR + 4.35, z_front + 0.33), "Weapon", (0.95, 0.15, 0.1), 0.9, 16),
        label("SignStore", (door, FLOOR + 3.55, z_front + 0.33), "Store", (1.0, 0.85, 0.3), 0.75, 15),
    ]
    # Ceiling lights, so the counters are lit under the roof.
    for i, lx in enumerate((-76.0, -70.0, -64.0)):
        for j, lz in enumerate((-74.0, -84.0)):
            objects.append({"name": "CeilingLight%d" % (i * 2 + j), "position": [lx, FLOOR + height - 0.08, lz],
                            "components": [shape(BOX, (1.0, 0.97, 0.88), (2.4, 0.06, 0.5), emissive=1.0, shadows=False)]})
    # The counter across the back, the offer on it, a price over each item and the place where the bought item appears.
    cz = -88.0
    objects.append(solid("Counter", (-70.0, FLOOR, cz), (16.0, 1.0, 1.0), counter, extra=[
        {"name": "CounterTop", "components": [shape(BOX, counter_top, (16.2, 0.06, 1.15), (0, 1.03, 0))]}]))
    objects.append(solid("Shelf", (-70.0, FLOOR, z_back + 0.5), (18.0, 2.6, 0.6), (0.30, 0.22, 0.16)))
    for i, (name, price) in enumerate(OFFER):
        x = -76.0 + 3.0 * i
        item_y = FLOOR + 1.06
        objects.append({
            "name": "ShopItem" + name,
            "position": [x, item_y, cz],
            "comment": "Sells one %s for its price; the bought item appears at the spawn point in front of the counter." % name,
            "components": [
                {"type": "BoxCollider", "size": [0.9, 0.5, 0.8], "center": [0, 0.25, 0]},
                {"type": "ShopItem", "_Price": price, "_NamePrefab": name,
                 "_PriceLabel": "Shop/ShopItem%s/Price" % name, "_PointSpawnItem": "Shop/ShopItem%s/SpawnItem" % name},
            ],
            "children": [
                {"name": "Model", "scale": [1.5, 1.5, 1.5], "components": [{"type": "SpinY", "degreesPerSecond": 20}] + item_model(name)},
                # Just above eye height (1.77 m) over the item, small: seen from the counter it
                # stays in the HUD's free middle band, clear of the buttons at every screen shape.
                label("Price", (0, FLOOR + 1.70 - item_y, 0), "", (0.3, 1.0, 0.35), 0.18, None),
                # In front of the counter at waist height, in view from where the player taps,
                # and clear of the counter's tap box.
                {"name": "SpawnItem", "position": [0, FLOOR + 0.8 - item_y, 0.8]},
            ],
        })
    return objects


def map_people():
    write("Map/People", {
        "name": "Map",
        "comment": "People and the weapon shop of Map0. The pedestrian registry; the spawn points are laid out along the sidewalks by the city generator.",
        "children": [
            {"name": "Peoples", "components": [{"type": "SpawnPeoplesController"}]},
            {"name": "Shop", "children": shop()},
        ],
    })


if __name__ == "__main__":
    people_templates()
    objects()
    map_people()
