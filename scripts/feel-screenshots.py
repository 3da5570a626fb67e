#!/usr/bin/env python3
"""Takes the HUD feedback screenshots (docs/screenshots/feel-*.png) through the driver of the
windowed game. Run under Xvfb: scripts/with-xvfb.sh scripts/feel-screenshots.py build/release/app/closedcity
"""
import math, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver_game import DriverGame, ShotList  # noqa: E402

args = ShotList(sys.argv)
exe, out = args.exe, args.out


class Game(DriverGame):
    def __init__(self, window):
        super().__init__(exe, window, out, "cc-feel-", "feel-")

    def to_map(self):
        self.load_map_at_full_look()
        # Close the phone briefing if it comes up in the way.
        self.cmd("setglobal ObjectsGL._Lifes 100")

    def camera(self):
        fps = self.one("type=FPSController")
        info = self.cmd("inspect %d" % fps["id"])
        cam = self.one("type=Camera")
        for c in self.find("type=Camera"):
            if c["name"] == "Camera":
                cam = c
        ci = self.cmd("inspect %d" % cam["id"])["components"]["Transform"]
        return ci["position"], ci["eulerAngles"]

    def ahead(self, metres, side=0.0):
        pos, euler = self.camera()
        yaw = math.radians(euler[1])
        f = (math.sin(yaw), math.cos(yaw))
        r = (math.cos(yaw), -math.sin(yaw))
        return [pos[0] + f[0] * metres + r[0] * side, pos[1] - 1.6, pos[2] + f[1] * metres + r[1] * side]

    def gun_in_hand(self):
        spawn = self.one("name=Spawn")["position"]
        items = self.find("type=Items")
        best = min(items, key=lambda o: sum((a - b) ** 2 for a, b in zip(o["position"], spawn)))
        self.cmd("call %d Items._Click" % best["id"])
        self.cmd("wait 0.3")
        self.cmd("click BackPackIco")
        self.cmd("wait 0.5")
        row = self.one("type=BackPackItem")
        if row:
            self.cmd("call %d BackPackItem._Click" % row["id"])
        self.cmd("wait 0.5")


want = args.want


def landscape():
    g = Game("1280x720")
    try:
        g.to_map()
        g.gun_in_hand()
        if want("radar-landscape"):
            g.cmd("wait 0.5")
            g.shot("radar-landscape")
        if want("reticle-hitmarker"):
            at = g.ahead(8.0)
            g.cmd("spawn Peoples/People0 %f %f %f" % tuple(at))
            g.cmd("wait 0.3")
            g.cmd("click ShootIco")
            g.shot("reticle-hitmarker")
        if want("explosion"):
            g.cmd("setglobal ObjectsGL._Lifes 100")
            at = g.ahead(12.0)
            before = g.cmd("step 1")["time"]
            g.cmd("spawn FX/GrenadeExplosionFire %f %f %f" % (at[0], at[1] + 0.3, at[2]))
            # Windowed frames take real time (up to 0.1 s each): step on the game clock to within
            # half a frame of each mark, counting the screenshot's own frame, rather than waiting,
            # which overshoots. The effect's age at a frame is that frame's time minus `before`.
            now = frame = before
            for mark, name in ((0.2, "explosion-0.2s"), (1.0, "explosion-1s"), (2.5, "explosion-2.5s")):
                while True:
                    last, now = now, g.cmd("step 1")["time"]
                    frame = now - last
                    if now + frame - before >= mark - frame / 2:
                        break
                g.shot(name)
        if want("settings"):
            g.cmd("click IcoSetup")
            g.cmd("wait 0.5")
            g.shot("settings")
            g.cmd("click ButtonContinue")
            g.cmd("wait 0.3")
        if want("danger-police"):
            at = g.ahead(14.0, 4.0)
            cop = g.cmd("spawn Peoples/People3 %f %f %f" % tuple(at))
            player = g.one("name=Player")
            g.cmd("set %d People._ShootingForMe %d" % (cop["id"], player["id"]))
            g.cmd("wait 1.2")
            g.shot("danger-police")
            # Turn away so the shots come from the side, with no popup over the arc.
            g.cmd("stick look 900 0")
            g.cmd("stick look release")
            for popup in g.find("name=ButtonClose"):
                if popup["active"]:
                    g.cmd("click #%d" % popup["id"])
            # Wait for an officer's shot to land, with life points left to show the low heart.
            g.cmd("setglobal ObjectsGL._Lifes 60")
            for _ in range(200):
                g.cmd("step 1")
                if g.cmd("global ObjectsGL._Lifes")["value"] < 60:
                    break
            g.cmd("step 4")
            g.shot("hit-vignette")
    finally:
        g.quit()


def portrait():
    g = Game("720x1280")
    try:
        g.to_map()
        g.cmd("wait 0.5")
        g.shot("radar-portrait")
    finally:
        g.quit()


landscape()
if want("radar-portrait"):
    portrait()
