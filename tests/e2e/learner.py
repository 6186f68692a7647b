"""The learner's path through a demo course, in one interface language: each step acts through
the real window with xdotool and then waits for its effect where it shows (the service's request
log and uploads, the player's database, the course folder, screenshots)."""

import filecmp
import json
import sqlite3
import subprocess
import time
from pathlib import Path

import pixels
from support import SCREEN, Failure, Player, settle, step, wait_for

LID = "6b6f7276616e6564656d6f01"
VIEW_RECORD, EXAM_RECORD = 110, 111
EXAM_CHECK = 0x32

# Where things are in the window at the screen's size (1400 x 900). The sidebar stays on the
# right in both languages (only its contents turn right to left) and is 350 px wide, so its
# places are measured from the window's right edge.
WIDTH = SCREEN[0]
SIDE_X = 200           # the rows' text
CLOSE_X = 379          # the window bar's close button, from the sidebar's side
BAR_Y = 30
REST = (150, 860)      # in the sidebar's empty lower part: no hover, no bars
# The course list puts the course opened last first; before that the English one leads.
COURSE_ROW_Y = {"English": 85, "Farsi": 259}
LAST_OPENED_Y = 85
SEGMENT1_Y = 86
# The first segment's rows once it is open and none of them is current: the first row, then one
# every ROW_PITCH. Its description takes three lines in English and two in Farsi.
FIRST_ROW_Y = {"English": 198, "Farsi": 176}
ROW_PITCH = 35
ORDER = ["welcome", "howto", "tones", "check"]
# A current row shows its description and pushes the rows under it down: they are found from
# the bottom of its highlight, and so is the head of the segment that follows.
BELOW_CURRENT = 16
SEGMENT_BELOW_CURRENT = 33
HIGHLIGHT = (231, 209, 49)
# The welcome video (90 s) resumes only where more than 30 s of it are left.
RESUME_BEFORE_S = 60
# The bottom bar's seek slider, shown while paused, and where a click on it goes back to.
SLIDER_X0, SLIDER_X1, SLIDER_Y = 11, 1039, 851
SLIDER_BACK_TO = 0.15
FASTER = 1.25  # the speed after two steps up is 1.2, and this bounds it
LECTURE_BELOW_SEGMENT2 = 68  # the second segment's head to its first row, once open
PLAYER = (100, 150, 800, 500)  # x, y, w, h: the middle of the player area, clear of the bars
TEXT_PAGE = (20, 90, 900, 100)  # the text viewer's heading and first paragraph
EXAM_AREA = (0, 130, 1040, 720)  # the exam screen's questions and its button
# A row's progress mark sits beside its duration, at the row's end: on the right in English, on
# the left in Farsi. The band takes the end of the row, icon, mark and duration.
ROW_END_BAND = (15, 90, 16)  # inset from the sidebar's edge, width, height
# The course list's rows lie under its header, whose colour is the share bar's.
LIST_BELOW_HEADER = 70


class LearnerPath:
    def __init__(self, run, language):
        self.run = run
        self.language = language
        self.lang = "en" if language == "English" else "fa"
        self.home = run.tmp / f"home-{language}"
        self.env = dict(run.env, HOME=str(self.home), XDG_DATA_HOME=str(self.home / "data"),
                        XDG_CONFIG_HOME=str(self.home / "config"),
                        XDG_CACHE_HOME=str(self.home / "cache"),
                        XDG_RUNTIME_DIR=str(self.home / "run"), QT_QPA_PLATFORM="xcb")
        self.db_path = self.home / "data/Korvane/lm5.db"
        self.shot_number = 0
        bundle = json.loads((run.media / "demo" / f"bundle-{self.lang}.json").read_text())
        self.cid = bundle["cid"]
        self.folder = None  # the course folder, as the import stored it
        items = [i for i in bundle["data"] if i.get("_id")]
        by_type = {}
        for item in items:
            by_type.setdefault(item["type"], []).append(item)
        self.welcome, self.lecture = by_type["vid"][0], by_type["vid"][1]
        self.tones = by_type["aud"][0]
        self.checkpoint = by_type["exm"][0]
        self.player = None

    # --- helpers ---------------------------------------------------------------------------

    @staticmethod
    def side(dx, y):
        """A point of the sidebar, dx from the window's right edge."""
        return WIDTH - dx, y

    def click(self, point, button=1):
        self.player.click(point[0], point[1], button)

    def row(self, name):
        """Clicks a row of the first segment while none of its rows is current."""
        self.click(self.side(SIDE_X, FIRST_ROW_Y[self.language] + ROW_PITCH * ORDER.index(name)))

    def current_bottom(self):
        """The lower edge of the current row's highlight in the sidebar."""
        self.rest()
        time.sleep(0.5)  # a row left by the pointer loses its hover look
        column = pixels.crop(self.probe(), WIDTH - 345, 60, 1, SCREEN[1] - 60)
        lit = [y for y in range(column.height)
               if all(abs(c - h) < 12 for c, h in zip(column.pixel(0, y), HIGHLIGHT))]
        if not lit:
            raise Failure("no current row is highlighted in the sidebar")
        return 60 + max(lit)

    def row_below(self, steps):
        """Clicks the row `steps` rows under the current one."""
        y = self.current_bottom() + BELOW_CURRENT + ROW_PITCH * (steps - 1)
        self.click(self.side(SIDE_X, y))

    def rest(self):
        self.player.move_away(*self.side(*REST))

    def row_end(self, shot, y):
        """The end of the row at height y, where its progress mark shows."""
        inset, w, h = ROW_END_BAND
        x = WIDTH - inset - w if self.language == "English" else WIDTH - 350 + inset
        return pixels.crop(shot, x, y - h // 2, w, h)

    def share_bar(self, shot):
        """How many pixels of the course list's rows show in the share bar's colour."""
        rows = pixels.crop(shot, WIDTH - 345, LIST_BELOW_HEADER, 340, SCREEN[1] - 100)
        return pixels.count(rows, lambda r, g, b: all(abs(c - h) < 12
                                                      for c, h in zip((r, g, b), HIGHLIGHT)))

    def watched(self, item):
        """Seconds of an item the player keeps as watched (its local progress)."""
        rows = self.db("SELECT spans FROM progress WHERE id = ?", (bytes.fromhex(item["_id"]),))
        if not rows or not rows[0][0]:
            return 0
        data = bytes(rows[0][0])
        ends = [int.from_bytes(data[i:i + 4], "big", signed=True)
                for i in range(0, len(data) - 3, 4)]
        return sum(b - a for a, b in zip(ends[0::2], ends[1::2]))

    def shot(self, name):
        """A screenshot of the whole display, named after the step, in the run's folder."""
        self.rest()
        time.sleep(0.5)  # the hover look fades
        self.shot_number += 1
        path = self.run.shots / f"{self.lang}-{self.shot_number:02d}-{name}.png"
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, check=True)
        return path

    def probe(self):
        path = self.run.tmp / "probe.png"
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, check=True)
        return path

    def region(self, shot, box):
        return pixels.crop(shot, *box)

    def moving(self):
        a = self.region(self.probe(), PLAYER)
        time.sleep(1.2)  # the demo videos show two pictures a second
        return pixels.differ(a, self.region(self.probe(), PLAYER))

    def still(self):
        a = self.region(self.probe(), PLAYER)
        time.sleep(1.2)
        return not pixels.differ(a, self.region(self.probe(), PLAYER))

    def db(self, sql, args=()):
        with sqlite3.connect(self.db_path) as db:
            return db.execute(sql, args).fetchall()

    def served(self, item):
        return self.run.media / "content" / LID / self.cid / (item["_id"] + ".lumo")

    def fetched(self, item):
        path = f"/{LID}/{self.cid}/{item['_id']}.lumo"
        return [r for r in self.run.requests()
                if r.get("method") == "GET" and r.get("path") == path]

    def resume_second(self, item):
        rows = self.db("SELECT num FROM metas WHERE id = ? AND key = 0",
                       (bytes.fromhex(item["_id"]),))
        return rows[0][0] if rows else None

    def uploaded(self, kind, item_id=None):
        """Records of a kind the service stored, for an item (its first 12 bytes) when given."""
        head = 2 + len(bytes.fromhex(LID)) + len(bytes.fromhex(self.cid))
        out = []
        for _, body in self.run.uploads():
            if body[0] != kind or body[1] != 2:
                continue
            if item_id and body[head:head + 12] != bytes.fromhex(item_id)[:12]:
                continue
            out.append(body)
        return out

    def spans(self, record):
        """The viewed spans of a view record: (start, end) pairs in five-second units."""
        payload = record[2 + len(bytes.fromhex(LID)) + len(bytes.fromhex(self.cid)) + 12:]
        numbers = [int.from_bytes(payload[i:i + 2], "big", signed=True)
                   for i in range(0, len(payload) - 1, 2)]
        return list(zip(numbers[0::2], numbers[1::2]))

    def exam_checks(self):
        return [r for r in self.run.requests() if r.get("method") == "POST" and
                r.get("body", "").startswith("%02x02" % EXAM_CHECK)]

    def passed_exams(self):
        rows = self.db("SELECT doc FROM learners WHERE lid = ?", (bytes.fromhex(LID),))
        doc = json.loads(rows[0][0]) if rows and rows[0][0] else {}
        return doc.get("exams", [])

    def start_player(self, name):
        self.player = Player(self.run, self.env, f"{self.language}-{name}")
        self.player.start()
        wait_for("the version check at the service", 30,
                 lambda: any(r.get("path") == "/player/" for r in self.run.requests()))

    # --- the path ----------------------------------------------------------------------------

    def walk(self):
        self.prepare()
        self.start_player("first")
        self.list_before = self.shot("course-list")
        if self.share_bar(self.list_before):
            raise Failure("the course list shows a share watched before anything was watched")
        self.open_course()
        self.play_welcome()
        self.open_text()
        self.take_exam()
        self.open_gated()
        self.add_download()
        self.stop_and_download()
        self.close_while_playing()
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
        rows = self.db("SELECT path FROM courses WHERE lid = ? AND cid = ?",
                       (bytes.fromhex(LID), bytes.fromhex(self.cid)))
        if not rows:
            raise Failure(f"the import left no {self.language} demo course in {self.db_path}")
        self.folder = Path(rows[0][0])
        for item in (self.welcome, self.lecture, self.tones):
            if not self.served(item).exists():
                raise Failure(f"the demo's file is not served: {self.served(item)}")
        step(f"{self.language}: library ready in {self.home}")

    def open_course(self, again=False):
        step(f"{self.language}: open the course")
        self.click(self.side(SIDE_X, LAST_OPENED_Y if again else COURSE_ROW_Y[self.language]))
        wait_for("the course opened (its last-opened time stored)", 30, lambda: self.db(
            "SELECT last FROM courses WHERE lid = ? AND cid = ? AND last > 0",
            (bytes.fromhex(LID), bytes.fromhex(self.cid))))
        # The first segment opens with a click on its head unless it is open already.
        settle(1)
        if not self.first_rows_shown():
            self.click(self.side(SIDE_X, SEGMENT1_Y))
            wait_for("the first segment's rows", 10, self.first_rows_shown)
        shot = self.shot("course")
        if not again:
            self.unwatched = shot
        return shot

    def first_rows_shown(self):
        self.rest()
        # The second row's place: below the heads of all three segments when they are closed.
        y = FIRST_ROW_Y[self.language] + ROW_PITCH
        row = pixels.crop(self.probe(), WIDTH - 340, y - 8, 320, 16)
        return pixels.ink(row, 0, 0, row.width, row.height) > 30

    def play_welcome(self):
        step(f"{self.language}: play the welcome video from an empty disk")
        media = self.folder / (self.welcome["_id"] + ".lumo")
        if media.exists():
            raise Failure(f"the welcome video is on disk before it plays: {media}")
        started = time.monotonic()
        self.row("welcome")
        wait_for("the welcome video requested from a download server", 30,
                 lambda: self.fetched(self.welcome))
        wait_for("a moving picture in the player area", 30, self.moving)
        self.shot("playing")

        step(f"{self.language}: pause")
        self.player.key("space")
        self.playing = time.monotonic() - started  # at most this much media time went by
        wait_for("a still picture after pausing", 20, self.still)
        paused = self.region(self.shot("paused"), PLAYER)

        step(f"{self.language}: seek forward two steps")
        self.seek("Right", 2)
        self.shot("seeked")

        step(f"{self.language}: faster")
        self.player.key("bracketright")
        # The first change of speed warns about the load once; the learner acknowledges it.
        self.shot("speed-notice")
        self.player.key("Return")
        self.player.key("bracketright")
        self.shot("faster")
        self.resumed = time.monotonic()
        self.player.key("space")
        wait_for("a moving picture after resuming", 20, self.moving)
        settle(8)  # only a stretch of more than five seconds makes a view record

    def seek(self, key, steps):
        for n in range(steps):
            before = self.region(self.probe(), PLAYER)
            self.player.key(key)
            # One step at a time: a step taken while the last one is being shown may merge.
            wait_for(f"another picture after seek step {n + 1} ({key})", 20,
                     lambda: pixels.differ(before, self.region(self.probe(), PLAYER)))

    def open_text(self):
        step(f"{self.language}: open the text")
        self.row_below(1)
        # Media time runs faster than the clock after the speed went up.
        played = self.playing + FASTER * (time.monotonic() - self.resumed)
        # Leaving the video stores where it stood; the seek put it past the time it played.
        second = wait_for("the welcome video's resume position stored", 20,
                          lambda: self.resume_second(self.welcome))
        step(f"{self.language}: stopped at {second} s after at most {played:.0f} s of playing")
        if second < played + 5:
            raise Failure(f"the resume position is {second} s after {played:.0f} s of "
                          "playing: the seek of 20 s did not count")
        wait_for("the view record of the welcome video at the service", 30,
                 lambda: self.uploaded(VIEW_RECORD, self.welcome["_id"]))
        shot = self.shot("text")
        if pixels.mean(self.region(shot, TEXT_PAGE)) < 0.8:
            raise Failure("the text page does not show in the player area")
        self.check_share(shot, "after watching part of it")

    def check_share(self, shot, when):
        """The welcome video's share: kept in the player's database and shown on its row."""
        seconds = wait_for(f"the welcome video's watched seconds kept {when}", 20,
                           lambda: self.watched(self.welcome))
        y = FIRST_ROW_Y[self.language]
        if not pixels.differ(self.row_end(self.unwatched, y), self.row_end(shot, y)):
            raise Failure(f"the welcome row shows no share watched {when} ({seconds} s kept)")
        step(f"{self.language}: {seconds} s of the welcome video shown as watched {when}")

    def exam_button(self):
        """The exam screen's one button (start or end), found by its colour."""
        shot = self.probe()
        area = self.region(shot, EXAM_AREA)
        found = pixels.blobs(area, lambda r, g, b: abs(r - 0x44) < 12 and g < 12 and
                             abs(b - 0x99) < 12, least=2000)
        if not found:
            return None
        x, y, w, h = found[0]
        return EXAM_AREA[0] + x + w // 2, EXAM_AREA[1] + y + h // 2

    def take_exam(self):
        step(f"{self.language}: fail the checkpoint")
        self.row_below(2)
        self.shot("exam")
        for attempt, answer in (("fail", False), ("pass", True)):
            checks = len(self.exam_checks())
            records = len(self.uploaded(EXAM_RECORD, self.checkpoint["_id"]))
            self.click(wait_for("the exam's start button", 20, self.exam_button))
            wait_for("the exam check at the service", 30,
                     lambda: len(self.exam_checks()) > checks)
            wait_for("the questions", 20, lambda: len(self.answer_places()) >= 3)
            if answer:
                self.answer()
            self.shot(f"exam-{attempt}-answers")
            self.click(wait_for("the exam's end button", 20, self.exam_button))
            wait_for(f"the answers of the attempt to {attempt} at the service", 30,
                     lambda: len(self.uploaded(EXAM_RECORD, self.checkpoint["_id"])) > records)
            self.shot(f"exam-{attempt}")
            passed = self.checkpoint["_id"] in self.passed_exams()
            if passed != answer:
                raise Failure(f"the attempt to {attempt}: the learner document says "
                              f"{'passed' if passed else 'not passed'}")
            step(f"{self.language}: {'passed' if passed else 'failed'} the checkpoint")

    def answer_places(self):
        """The questions on the exam screen, each a list of (x, y, ink) of its answers' radio
        buttons: ink measures the answer's text beside it."""
        shot = self.probe()
        area = self.region(shot, EXAM_AREA)
        rings = [b for b in pixels.blobs(area, lambda r, g, b: 160 <= r <= 180 and
                                         abs(r - g) < 4 and abs(r - b) < 4, least=20)
                 if 10 <= b[2] <= 22 and 10 <= b[3] <= 22]
        if len(rings) < 4:
            return []
        xs = sorted({b[0] for b in rings})
        cell = max(xs) - min(xs) if len(xs) > 1 else 0
        if cell < 100:
            return []
        rows = []
        for b in sorted(rings, key=lambda b: b[1]):
            if rows and abs(rows[-1][0][1] - b[1]) < 6:
                rows[-1].append(b)
            else:
                rows.append([b])
        questions = [rows[i] + rows[i + 1] for i in range(0, len(rows) - 1, 2)]
        left = EXAM_AREA[0]
        out = []
        for q in questions:
            places = []
            for x, y, w, h in q:
                # The screen follows the interface's direction: the text lies after its
                # button in reading order.
                if self.language == "Farsi":
                    ink = pixels.ink(area, x - cell + 30, y - 4, cell - 34, h + 8)
                else:
                    ink = pixels.ink(area, x + w + 4, y - 4, cell - 34, h + 8)
                places.append((left + x + w // 2, EXAM_AREA[1] + y + h // 2, ink))
            out.append(places)
        return out

    def answer(self):
        # The demo's right answers are the first of each question in the course document; the
        # screen shuffles them. In enough questions to pass, the right answer is by far the
        # longest, so the learner picks the answer with the most text.
        questions = self.answer_places()
        for places in questions:
            x, y, _ = max(places, key=lambda p: p[2])
            self.click((x, y))

    def open_gated(self):
        step(f"{self.language}: the lecture opens after the checkpoint")
        segment = self.current_bottom() + SEGMENT_BELOW_CURRENT
        self.click(self.side(SIDE_X, segment))
        self.shot("second-segment")
        self.click(self.side(SIDE_X, segment + LECTURE_BELOW_SEGMENT2))
        wait_for("the lecture requested from a download server", 30,
                 lambda: self.fetched(self.lecture))
        wait_for("the lecture playing", 30, self.moving)
        self.shot("lecture")
        settle(6)  # a stretch long enough for a view record

    def add_download(self):
        step(f"{self.language}: add the listening item to the download list")
        x, y = self.side(SIDE_X, FIRST_ROW_Y[self.language] + ROW_PITCH * ORDER.index("tones"))
        windows = set(self.player.xdotool("search", "--onlyvisible", "--pid",
                                          str(self.player.proc.pid), check=False).split())
        self.click((x, y), button=3)
        wait_for("the row's menu", 10, lambda: set(self.player.xdotool(
            "search", "--onlyvisible", "--pid", str(self.player.proc.pid),
            check=False).split()) - windows)
        self.shot("menu")
        self.player.xdotool("key", "Down", "Return")
        wait_for("the listening item in the download list", 20, lambda: self.db(
            "SELECT id FROM downloads WHERE mid = ?", (bytes.fromhex(self.tones["_id"]),)))

    def stop_and_download(self):
        step(f"{self.language}: stop the lecture; the download list runs")
        self.row("howto")
        wait_for("the view record of the lecture at the service", 30,
                 lambda: self.uploaded(VIEW_RECORD, self.lecture["_id"]))
        wait_for("the listening item downloaded (its row leaves the list)", 60, lambda: not self.db(
            "SELECT id FROM downloads WHERE mid = ?", (bytes.fromhex(self.tones["_id"]),)))
        local = self.folder / (self.tones["_id"] + ".lumo")
        if not local.exists() or not filecmp.cmp(local, self.served(self.tones), shallow=False):
            raise Failure(f"the downloaded file {local} differs from the served one")
        self.shot("downloaded")

    def close_while_playing(self):
        step(f"{self.language}: play the welcome video again and close while it plays")
        self.row("welcome")
        wait_for("the welcome video playing", 30, self.moving)
        # Wherever it started, a click on the seek slider takes it back to where enough of it
        # is left for the next start to resume it. Paused, so the new picture shows the seek.
        self.player.key("space")
        wait_for("a still picture after pausing", 20, self.still)
        before = self.region(self.probe(), PLAYER)
        self.click((SLIDER_X0 + int(SLIDER_BACK_TO * (SLIDER_X1 - SLIDER_X0)), SLIDER_Y))
        wait_for("another picture after a click on the seek slider", 20,
                 lambda: pixels.differ(before, self.region(self.probe(), PLAYER)))
        self.shot("slider")
        self.player.key("space")
        wait_for("a moving picture after resuming", 20, self.moving)
        settle(7)  # a stretch of more than five seconds makes a view record
        self.shot("before-close")
        pending = len(self.uploaded(VIEW_RECORD, self.welcome["_id"]))
        self.click(self.side(CLOSE_X, BAR_Y))
        self.player.wait_end()
        queued = self.db("SELECT count(*) FROM uploads")[0][0]
        if queued < 1:
            raise Failure("closing while playing queued no view record")
        if len(self.uploaded(VIEW_RECORD, self.welcome["_id"])) != pending:
            raise Failure("the view record made while closing was sent, not only queued")
        self.welcome_second = self.resume_second(self.welcome)
        if self.welcome_second >= RESUME_BEFORE_S:
            raise Failure(f"closed at {self.welcome_second} s, too late for a resume to show")
        rate = self.db("SELECT val FROM configs WHERE key = 'prate'")
        if not rate or float(bytes(rate[0][0]) if isinstance(rate[0][0], bytes)
                             else rate[0][0]) <= 1.0:
            raise Failure(f"the faster speed was not kept: prate {rate}")
        self.pending = pending
        step(f"{self.language}: closed at {self.welcome_second} s, {queued} record(s) queued")

    def after_restart(self):
        step(f"{self.language}: start again")
        wait_for("the queued view record delivered", 30,
                 lambda: len(self.uploaded(VIEW_RECORD, self.welcome["_id"])) > self.pending)
        wait_for("the upload queue empty", 30,
                 lambda: self.db("SELECT count(*) FROM uploads")[0][0] == 0)
        listed = self.shot("course-list-again")
        if not self.share_bar(listed):
            raise Failure("after a restart the course list shows no share watched")
        self.check_share(self.open_course(again=True), "after a restart")
        local = self.folder / (self.tones["_id"] + ".lumo")
        if not filecmp.cmp(local, self.served(self.tones), shallow=False):
            raise Failure(f"the downloaded file {local} changed since the first run")
        records = len(self.uploaded(VIEW_RECORD, self.welcome["_id"]))
        self.row("welcome")
        wait_for("the welcome video playing", 30, self.moving)
        self.shot("resumed")
        settle(6)  # a stretch long enough for a view record
        self.row_below(1)
        # The view record of this run's stretch says where playing began: its first span starts
        # at the position the video resumed from (spans count in five-second units).
        record = wait_for("the view record of the resumed video at the service", 30,
                          lambda: self.uploaded(VIEW_RECORD, self.welcome["_id"])[records:])[0]
        spans = self.spans(record)
        if not spans or abs(spans[0][0] * 5 - self.welcome_second) > 5:
            raise Failure(f"the video did not resume at {self.welcome_second} s: this run's "
                          f"viewed spans (five-second units) are {spans}")
        self.click(self.side(CLOSE_X, BAR_Y))
        self.player.wait_end()
        step(f"{self.language}: resumed at {self.welcome_second} s")
