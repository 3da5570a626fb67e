"""A windowed game run through its driver, for the screenshot scripts: one command per line in, one
JSON answer per line out (a refused command is printed on stderr). Fresh data folder, seed 12."""
import json, os, subprocess, sys, tempfile


class ShotList:
    """The screenshot scripts' command line: GAME [OUT-DIR] [NAME,...]; `want(name)` is true for
    every shot when no names are given."""

    def __init__(self, argv):
        self.exe = argv[1] if len(argv) > 1 else "build/release/app/closedcity"
        self.out = argv[2] if len(argv) > 2 else "docs/screenshots"
        self.only = argv[3].split(",") if len(argv) > 3 else None

    def want(self, name):
        return self.only is None or name in self.only


class DriverGame:
    def __init__(self, exe, window, out, prefix, shot_prefix=""):
        self.out = out
        self.shot_prefix = shot_prefix
        self.data = tempfile.mkdtemp(prefix=prefix)
        self.p = subprocess.Popen([exe, "--driver", "--seed", "12", "--window", window, "--data-dir", self.data],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def cmd(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        answer = json.loads(self.p.stdout.readline())
        if not answer.get("ok"):
            print(line, "->", answer, file=sys.stderr)
        return answer

    def find(self, key):
        return self.cmd("find " + key).get("objects", [])

    def one(self, key):
        objs = self.find(key)
        return objs[0] if objs else None

    def shot(self, name):
        self.cmd("screenshot " + os.path.join(self.out, self.shot_prefix + name + ".png"))

    def quit(self):
        try:
            self.cmd("quit")
        except Exception:
            pass
        self.p.wait(timeout=30)

    def load_map_at_full_look(self):
        # The full look, whatever a warm-up on a busy machine would choose.
        self.cmd("prefs set RenderQuality int 2")
        self.cmd("prefs set RenderScale int 100")
        self.cmd("wait 1")
        self.cmd("load Map0")
        # Before the phone's first briefing (10 s after the load), so no popup covers the view.
        self.cmd("wait 2")
