#!/usr/bin/env python3
"""Takes the on-foot HUD screenshots (docs/screenshots/map0-spawn.png, hud-gun-near-car.png,
hud-shop-counter.png) through the driver of the windowed game, as a newcomer meets them: the first
view at the spawn, the gun from the spawn's crate in hand beside the parked car behind the spawn,
and the weapon shop's counter with money to spend. Run under Xvfb:
scripts/with-xvfb.sh scripts/hud-screenshots.py build/release/app/closedcity [out-dir] [name,...]
"""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver_game import DriverGame, ShotList  # noqa: E402

args = ShotList(sys.argv)
exe, out = args.exe, args.out


class Game(DriverGame):
    def __init__(self, window):
        super().__init__(exe, window, out, "cc-hud-", "")

    def to_map(self):
        self.load_map_at_full_look()

    def gun_in_hand(self):
        spawn = self.one("name=Spawn")["position"]
        items = self.find("type=Items")
        best = min(items, key=lambda o: sum((a - b) ** 2 for a, b in zip(o["position"], spawn)))
        for _ in range(5):
            # Held for no frames: the tap's default hold counts frames of the fixed frame time, and
            # slow windowed frames at the full look would stretch it past the 0.3 s a pick allows.
            self.cmd("tap %d 0" % best["id"])
            self.cmd("wait 0.3")
            if self.cmd("global ObjectsGL._BackPack").get("value"):
                break
            self.cmd("wait 0.5")
        self.cmd("click BackPackIco")
        self.cmd("wait 0.5")
        row = self.one("type=BackPackItem")
        if row:
            self.cmd("call %d BackPackItem._Click" % row["id"])
        self.cmd("wait 0.5")

    def put_player(self, x, y, z):
        self.cmd("set %d Transform.position [%f,%f,%f]" % (self.one("name=Player")["id"], x, y, z))

    def camera_yaw(self):
        cam = [c for c in self.find("type=Camera") if c["name"] == "Camera"][0]
        return self.cmd("inspect %d" % cam["id"])["components"]["Transform"]["eulerAngles"][1]

    def turn_to(self, yaw):
        # The look pad turns by at most its rim's deflection per drag: small drags until there.
        for _ in range(40):
            left = (yaw - self.camera_yaw() + 540.0) % 360.0 - 180.0
            if abs(left) < 2.0:
                break
            self.cmd("stick look %f 0" % max(-300.0, min(300.0, left * 10.0)))
            self.cmd("stick look release")

    def close_popups(self):
        for popup in self.find("name=ButtonClose"):
            if popup["active"]:
                self.cmd("click #%d" % popup["id"])


want = args.want


g = Game("1280x720")
try:
    g.to_map()
    if want("map0-spawn"):
        g.shot("map0-spawn")
    g.gun_in_hand()
    if want("hud-gun-near-car"):
        # Beside the car parked behind the spawn (the parking spot's car, unlocked), looking at it,
        # once its door icon shows.
        g.put_player(-2.3, 0.2, -66.5)
        g.turn_to(205.0)
        start = g.cmd("step 1")["time"]
        while g.cmd("wait 0.1")["time"] - start < 3.0:
            if any(o["active"] for o in g.find("name=HandCarDoor")):
                break
        g.cmd("wait 0.5")
        g.close_popups()
        g.cmd("wait 0.2")
        g.shot("hud-gun-near-car")
    if want("hud-shop-counter"):
        g.cmd("setglobal ObjectsGL._Money 1500")
        money = g.one("type=Money")
        g.cmd("call %d Money.UpdateMoney" % money["id"])
        # In the shop (the entrance's pad takes the player in), in front of the counter.
        g.put_player(-70.0, 0.2, -85.0)
        g.cmd("wait 0.5")
        g.turn_to(180.0)  # the counter, south (-z)
        g.cmd("wait 0.5")
        g.close_popups()
        g.cmd("wait 0.2")
        g.shot("hud-shop-counter")
finally:
    g.quit()
