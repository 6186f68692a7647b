"""The learner's path through a demo course, in one interface language: each step acts through
the real window with xdotool and then waits for its effect where it shows (the service's request
log and uploads, the player's database, the course folder, screenshots)."""

import json
import sqlite3
import subprocess
import time
from pathlib import Path

import pixels
from support import Failure, Player, settle, step, wait_for

LID = "6b6f7276616e6564656d6f01"
COURSES = {"English": "01", "Farsi": "02"}
VIEW_RECORD, EXAM_RECORD = 110, 111

# Where things are in the 900 x 600 window, for the left-to-right layout (sidebar on the right);
# the right-to-left layout mirrors every x. The sidebar's width and the row heights are fixed.
CLOSE = (521, 30)
COURSE_ROW = {"English": (700, 85), "Farsi": (700, 226)}
ROW_Y = {"welcome": 198, "howto": 233, "tones": 330, "check": 365}  # the first segment open
SEGMENT2_Y = 417
ROW2_Y = {"lecture": 452, "sheet": 487, "quiz": 522}  # below the second segment's head
PLAYER_AREA = (100, 120, 350, 300)  # x, y, w, h: the middle of the player area, no bars


class LearnerPath:
    def __init__(self, run, language):
        self.run = run
        self.language = language
        self.lang = "en" if language == "English" else "fa"
        self.rtl = language == "Farsi"
        self.home = run.tmp / f"home-{language}"
        self.env = dict(run.env, HOME=str(self.home), XDG_DATA_HOME=str(self.home / "data"),
                        XDG_CONFIG_HOME=str(self.home / "config"),
                        XDG_CACHE_HOME=str(self.home / "cache"),
                        XDG_RUNTIME_DIR=str(self.home / "run"), QT_QPA_PLATFORM="xcb")
        self.db_path = self.home / "data/Korvane/lm5.db"
        self.shot_number = 0
        bundle = json.loads((run.media / "demo" / f"bundle-{self.lang}.json").read_text())
        self.cid = bundle["cid"]
        self.folder = Path(bundle["path"].replace(str(Path.home()), str(self.home), 1))
        items = [i for i in bundle["data"] if i.get("_id")]
        by_type = {}
        for item in items:
            by_type.setdefault(item["type"], []).append(item)
        self.welcome, self.lecture = by_type["vid"][0], by_type["vid"][1]
        self.tones = by_type["aud"][0]
        self.check_exam = by_type["exm"][0]
        self.player = None

    # --- helpers ---------------------------------------------------------------------------

    def x(self, x):
        return 900 - x if self.rtl else x

    def click(self, point, button=1):
        self.player.click(self.x(point[0]), point[1], button)

    def shot(self, name):
        self.shot_number += 1
        path = self.run.shots / f"{self.lang}-{self.shot_number:02d}-{name}.png"
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, check=True)
        return path

    def area(self, shot):
        """The middle of the player area in a screenshot (window placed where it stands)."""
        wx, wy, _, _ = self.player.geometry
        x, y, w, h = PLAYER_AREA
        left = self.x(x + w) if self.rtl else x
        return pixels.crop(shot, wx + left, wy + y, w, h)

    def db(self, sql, args=()):
        with sqlite3.connect(self.db_path) as db:
            return db.execute(sql, args).fetchall()

    def served(self, item, low=False):
        name = item["_id"] + ("L" if low else "") + ".lumo"
        return self.run.media / "content" / LID / self.cid / name

    def file_path(self, item):
        return f"/{LID}/{self.cid}/{item['_id']}.lumo"

    def fetched(self, item):
        return [r for r in self.run.requests()
                if r.get("method") == "GET" and r.get("path") == self.file_path(item)]

    def resume_second(self, item):
        rows = self.db("SELECT num FROM metas WHERE id = ? AND key = 0",
                       (bytes.fromhex(item["_id"]),))
        return rows[0][0] if rows else None

    def uploaded(self, kind, item_id=None):
        """Records of a kind the service stored, for an item when given (its first 12 bytes)."""
        head = 2 + 12 + len(bytes.fromhex(self.cid))
        out = []
        for k, body in self.run.uploads():
            if body[0] != kind:
                continue
            if item_id and body[head:head + 12] != bytes.fromhex(item_id):
                continue
            out.append(body)
        return out

    def start_player(self, name):
        self.player = Player(self.run, self.env, f"{self.language}-{name}")
        self.player.start()
        wait_for("the version check at the service", 30,
                 lambda: any(r.get("path") == "/player/" for r in self.run.requests()))

    def close_player(self):
        self.click(CLOSE)
        self.player.wait_end()

    # --- the path ----------------------------------------------------------------------------

    def walk(self):
        self.prepare()
        self.start_player("first")
        self.shot("course-list")
        self.open_course()
        self.play_welcome()
        self.open_text()
        self.exam_and_gate()
        self.add_download()
        self.close_first()
        self.start_player("again")
        self.after_restart()

    def prepare(self):
        for sub in ("data", "config", "cache", "run"):
            (self.home / sub).mkdir(parents=True, exist_ok=True)
        (self.home / "run").chmod(0o700)
        self.run.tool(["demo-course", "--build", str(self.run.build), "--service-dir",
                       str(self.run.media), "--language", self.language], self.env)
        # The download window covers the whole day, so it is open whenever the run takes place.
        with sqlite3.connect(self.db_path) as db:
            db.execute("REPLACE INTO configs (key, val) VALUES ('dlfrom', '0')")
            db.execute("REPLACE INTO configs (key, val) VALUES ('dltill', '24')")
        if self.served(self.welcome).exists() is False:
            raise Failure(f"the demo's welcome video is not served: {self.served(self.welcome)}")
        step(f"{self.language}: library ready in {self.home}")

    def open_course(self):
        step(f"{self.language}: open the course")
        self.click(COURSE_ROW[self.language])
        wait_for("the course opened (its row's last-opened time stored)", 30, lambda: self.db(
            "SELECT last FROM courses WHERE lid = ? AND cid = ? AND last > 0",
            (bytes.fromhex(LID), bytes.fromhex(self.cid))))
        wait_for("the course picture fetched", 30, lambda: (self.folder / "data").is_dir())
        self.shot("course")

    def play_welcome(self):
        step(f"{self.language}: play the welcome video from an empty disk")
        media = self.folder / (self.welcome["_id"] + ".lumo")
        if media.exists():
            raise Failure(f"the welcome video is on disk before it plays: {media}")
        self.click((700, ROW_Y["welcome"]))
        wait_for("the welcome video requested from a download server", 30,
                 lambda: self.fetched(self.welcome))
        first = wait_for("a moving picture in the player area", 30, lambda: self.moving())
        self.shot("playing")
        settle(3)

        step(f"{self.language}: pause")
        self.player.key("space")
        wait_for("a still picture after pausing", 20, lambda: self.still())
        paused = self.shot("paused")

        step(f"{self.language}: seek forward three steps")
        self.player.key("Right", "Right", "Right")
        wait_for("a different picture after seeking while paused", 20,
                 lambda: pixels.differ(self.area(paused), self.area(self.shot_tmp())))
        self.shot("seeked")

        step(f"{self.language}: faster")
        self.player.key("bracketright", "bracketright")
        self.shot("faster")
        self.player.key("space")
        wait_for("a moving picture after resuming", 20, lambda: self.moving())
        settle(2)
        del first

    def shot_tmp(self):
        path = self.run.tmp / "probe.png"
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, check=True)
        return path

    def moving(self):
        a = self.area(self.shot_tmp())
        time.sleep(1.2)  # the demo video shows two pictures a second
        return pixels.differ(a, self.area(self.shot_tmp()))

    def still(self):
        a = self.area(self.shot_tmp())
        time.sleep(1.2)
        return not pixels.differ(a, self.area(self.shot_tmp()))

    def open_text(self):
        step(f"{self.language}: open the text")
        self.click((700, ROW_Y["howto"]))
        # Leaving the video stores where it stood; the seek put it past the time played.
        second = wait_for("the welcome video's resume position stored", 20,
                          lambda: self.resume_second(self.welcome))
        if second < 30:
            raise Failure(f"the resume position is {second} s; the seek of 30 s did not count")
        self.welcome_second = second
        wait_for("the view record of the welcome video at the service", 30,
                 lambda: self.uploaded(VIEW_RECORD, self.welcome["_id"]))
        shot = self.shot("text")
        if pixels.mean(self.area(shot)) < 0.5:
            raise Failure("the text viewer does not cover the player area (dark)")

    def exam_and_gate(self):
        pass

    def add_download(self):
        pass

    def close_first(self):
        step(f"{self.language}: close")
        self.close_player()
        rate = self.db("SELECT val FROM configs WHERE key = 'prate'")
        step(f"{self.language}: stored speed {rate}")

    def after_restart(self):
        step(f"{self.language}: start again")
        self.shot("course-list-again")
        self.open_course()
        self.click((700, ROW_Y["welcome"]))
        wait_for("a moving picture after resuming the welcome video", 30, lambda: self.moving())
        self.shot("resumed")
        self.click((700, ROW_Y["howto"]))
        wait_for("a new resume position", 20,
                 lambda: (self.resume_second(self.welcome) or 0) > self.welcome_second)
        second = self.resume_second(self.welcome)
        if second > self.welcome_second + 30:
            raise Failure(f"the video resumed past its position: {self.welcome_second} -> {second}")
        self.close_player()
