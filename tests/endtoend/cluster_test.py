"""Three relays on an engine of three nodes, of which parts are killed and cut off from each other while
alerts are raised: each alert comes to each phone once, wherever it and its computer are connected, is
pushed by one relay, and who is there is known right after.

    cluster_test.py BUILD FIXTURES [--long]"""

import collections
import json
import os
import random
import select
import signal
import sys
import time
import urllib.error
import urllib.request

from engine import PASSWORD, USER, Engine, Network, Stranger, free_port
from programs import TIMEOUT, Program, check, path, run
from push_service import PushService, Subscription
from websocket_client import Client, connect

fixtures = sys.argv[2]
IS_LONG = "--long" in sys.argv
PAIRINGS, ALERTS = (20, 50) if IS_LONG else (6, 25)  # 60 alerts of one computer are pushed at once
PACE = 1.0 if IS_LONG else 0.8  # seconds from one alert of a computer to the next
RELAYS = 3
RIGHT = 5  # seconds from the end of a fault until presence has to be right


class Relay:
    def __init__(self, number, engine, service):
        self.links = [engine.network_link(node) for node in range(3)]
        addresses = ",".join(f"nats://{USER}:{PASSWORD}@127.0.0.1:{link.port}" for link in self.links)
        self.port, self.metrics = free_port(), free_port()
        self.arguments = [
            "--listen", "127.0.0.1:0", "--listen-plain", f"127.0.0.1:{self.port}", "--drain", "1",
            "--state", path(f"state{number}"), "--metrics", f"127.0.0.1:{self.metrics}",
            "--cluster", addresses, "--push-subject", "mailto:a@orvik.example",
            "--push-service", f"localhost:{service.server_port}",
            "--push-trust", os.path.join(fixtures, "localhost.pem")]
        self.start()

    def start(self):
        self.program = Program("orvik-relay", *self.arguments)

    def kill(self):
        self.program.process.send_signal(signal.SIGKILL)
        self.program.process.wait()

    def readiness(self):
        """The answer of /readyz, with its status."""
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{self.metrics}/readyz", timeout=5) as answer:
                return answer.status, answer.read().decode().strip()
        except urllib.error.HTTPError as error:
            return error.code, error.read().decode().strip()
        except OSError as error:
            return 0, str(error)

    def is_ready(self):
        return self.readiness()[0] == 200


class Wire(Client):
    """A connection whose end has a code."""

    code = None

    def messages(self):
        while len(self.bytes) >= 4 and self.bytes[0] == 0x88:
            self.code = int.from_bytes(self.bytes[2:4], "big")
            self.bytes = b""
        while self.bytes and self.bytes[0] == 0x81:
            before = self.bytes
            for message in super().messages():
                yield message
                break
            if self.bytes == before:
                break
            if self.bytes[:1] == b"\x88":
                yield from self.messages()


class Side:
    """A computer or a phone: it comes back whenever its connection ends, to its own relay if that is
    there and else to the next."""

    role = ""

    def __init__(self, world, pairing, home):
        self.world, self.pairing, self.home = world, pairing, home
        self.wire, self.at, self.next_attempt, self.is_refused = None, None, 0.0, False
        self.turn = 0

    def connect(self):
        self.at = (self.home + self.turn) % RELAYS
        self.turn = (self.turn + 1) % RELAYS
        self.next_attempt = time.monotonic() + 0.5
        try:
            self.wire = Wire(connect(self.world.relays[self.at].port), self.role,
                             self.pairing.identifier, self.pairing.token, **self.members())
            self.began()
        except (AssertionError, OSError):
            self.wire = None

    def members(self):
        return {}

    def began(self):
        pass

    def take(self):
        goes_on = self.wire.receive()
        for message in self.wire.messages():
            self.hear(message)
        if self.wire.code == 4403:
            self.is_refused = True
            check(self.pairing.is_revoked, f"a {self.role} is wrongly told that its pairing is over")
        if not goes_on or self.wire.code:
            self.leave()

    def leave(self):
        self.wire.socket.close()
        self.wire = None
        self.ended()

    def ended(self):
        pass

    def say(self, text):
        try:
            self.wire.send(text)
        except OSError:
            pass


class Mac(Side):
    """Keeps what it raises until a relay has called it safe, and says it again over each connection."""

    role = "mac"

    def __init__(self, *arguments):
        super().__init__(*arguments)
        self.waiting, self.raised, self.presence = [], 0, None
        self.raised_at = {}
        self.accepted = False

    def began(self):
        self.accepted, self.sent, self.safe = False, [], 0

    def ended(self):
        self.accepted, self.presence = False, None

    def hear(self, message):
        said = json.loads(message)
        if "safe" in said:
            for envelope in self.sent[self.safe:said["safe"]]:
                self.waiting.remove(envelope)
            self.safe = said["safe"]
        if "viewers" in said:
            self.presence, self.turn = (said["active"], said["viewers"]), 0
            if not self.accepted:
                self.accepted = True
                for envelope in self.waiting:
                    self.send(envelope)

    def send(self, envelope):
        self.sent.append(envelope)
        self.say(envelope)

    def alert(self):
        self.raised += 1
        self.raised_at[self.raised] = time.monotonic()
        # What is sealed is of no interest here: the number stands for kind and time.
        envelope = json.dumps({"c": "x" * 400, "n": f"{self.pairing.number}.{self.raised}", "t": "a", "v": 1})
        self.waiting.append(envelope)
        check(len(self.waiting) <= 20, f"a computer keeps 20: {self.world.state()}")
        if self.accepted:
            self.send(envelope)


class Phone(Side):
    """Counts, and drops what it has had: by kind and time, among the last 20."""

    role = "phone"

    def __init__(self, world, pairing, home, is_active):
        super().__init__(world, pairing, home)
        self.is_active, self.last, self.next_number = is_active, 0, None
        self.recent = collections.deque(maxlen=20)
        self.shown = collections.Counter()
        self.again, self.sees_mac = 0, None
        self.lives = set()
        self.subscription = Subscription(world.service.url(f"ok/{pairing.number}-{int(is_active)}"))

    def members(self):
        return {"last": self.last}

    def began(self):
        self.next_number, self.sees_mac = None, None

    def ended(self):
        self.sees_mac = None

    def hear(self, message):
        said = json.loads(message)
        if "mac" in said:
            if self.sees_mac is None:
                if self.is_active:
                    self.say('{"active":true}')
                self.say(self.subscription.message())
            self.sees_mac, self.turn = said["mac"], 0
        elif "alert" in said:
            self.next_number = said["alert"]
        elif said.get("t") == "a":
            check(self.next_number, "each alert has its number")
            self.last, self.next_number = self.next_number, None
            alert = said["n"]
            if alert in self.recent:
                self.again += 1
            else:
                self.recent.append(alert)
                self.shown[alert] += 1
        elif said.get("t") == "s":
            self.lives.add(said["n"])


class Pairing:
    def __init__(self, world, number):
        self.number, self.is_revoked = number, False
        self.identifier, self.token = os.urandom(16), os.urandom(32)
        self.mac = Mac(world, self, number % RELAYS)
        self.phones = [Phone(world, self, (number + 1 + each) % RELAYS, each == 1) for each in range(2)]
        self.sides = [self.mac, *self.phones]


class World:
    def __init__(self):
        self.chance = random.Random(1)
        self.service = PushService(os.path.join(fixtures, "localhost.pem"),
                                   os.path.join(fixtures, "localhost.key.pem"))
        self.network = Network()
        self.engine = Engine(self.network)
        self.wait("the engine is ready", self.engine.is_ready, pause=0.1)
        self.relays = []
        for number in range(RELAYS):
            self.relays.append(Relay(number, self.engine, self.service))
        self.wait("the relays are ready", lambda: all(relay.is_ready() for relay in self.relays), pause=0.1)
        self.pairings = [Pairing(self, number) for number in range(PAIRINGS)]
        self.sides = [side for pairing in self.pairings for side in pairing.sides]
        self.away = set()
        self.pushed = collections.Counter()
        self.is_raising, self.next_alert = False, 0.0

    @staticmethod
    def wait(what, condition, pause):
        deadline = time.monotonic() + TIMEOUT
        while not condition():
            check(time.monotonic() < deadline, what)
            time.sleep(pause)

    def step(self):
        """Lets everybody do what is due, for 20 ms at most."""
        now = time.monotonic()
        for side in self.sides:
            if side.wire is None and not side.is_refused and side not in self.away and now >= side.next_attempt:
                # A phone comes when there is an owner.
                if side.role == "mac" or side.pairing.mac.raised or side.pairing.mac.accepted:
                    side.connect()
        by_socket = {side.wire.socket: side for side in self.sides if side.wire}
        for ready in select.select(list(by_socket), [], [], 0.02)[0]:
            by_socket[ready].take()
        if self.is_raising and now >= self.next_alert:
            self.next_alert = max(self.next_alert, now - 1) + PACE / PAIRINGS
            due = [pairing.mac for pairing in self.pairings
                   if pairing.mac.raised < ALERTS and len(pairing.mac.waiting) < 18]
            if due:
                min(due, key=lambda mac: mac.raised).alert()
        while not self.service.pushes.empty():
            push = self.service.pushes.get()
            number = int(push["path"].split("/")[2].split("-")[0])
            phone = self.pairings[number].phones[int(push["path"][-1])]
            envelope = phone.subscription.opened(push["body"])["notification"]["data"]["envelope"]
            self.pushed[phone, json.loads(envelope)["n"]] += 1

    def until(self, what, condition, limit=TIMEOUT):
        """The seconds until the condition holds."""
        began = time.monotonic()
        while not condition():
            check(time.monotonic() - began < limit, f"not within {limit} s: {what}; {self.state()}")
            self.step()
        return time.monotonic() - began

    def go_on(self, seconds):
        """Time in which nothing in particular has to happen but a fault lasts."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.step()

    def wrong(self):
        """Whose presence is not what it is."""
        found = []
        for pairing in self.pairings:
            here = [phone for phone in pairing.phones if phone not in self.away]
            true = (sum(phone.is_active for phone in here), len(here))
            if pairing.is_revoked:
                continue
            if pairing.mac not in self.away and pairing.mac.presence != true:
                found.append(f"computer {pairing.number} at {pairing.mac.at} sees {pairing.mac.presence}, not {true}")
            found += [f"phone {pairing.number} at {phone.at} sees {phone.sees_mac}"
                      for phone in here if phone.sees_mac is not (pairing.mac not in self.away)]
        return found

    def missing(self):
        return sum(pairing.mac.raised - len(phone.shown) for pairing in self.pairings for phone in pairing.phones)

    def state(self):
        relays = [relay.readiness() for relay in self.relays] if self.relays else []
        return f"wrong: {self.wrong()[:6]}; {self.missing()} alerts missing; relays {relays}"

    def is_home(self):
        return all(side.wire and side.at == side.home for side in self.sides if side not in self.away)

    def all_home(self):
        """Everybody back on their own relay, so that the sides of each pairing are on three."""
        for side in self.sides:
            if side.wire and side.at != side.home:
                side.leave()
                side.turn, side.next_attempt = 0, 0.0
        self.until("everybody is at their own relay and sees the others",
                   lambda: self.is_home() and not self.wrong())

    def fault(self, name, begin, end, lasts):
        began = time.monotonic()
        missed = self.missing()
        begin()
        self.go_on(lasts)
        end()
        took = self.until(f"presence is right after: {name}", lambda: not self.wrong(), RIGHT)
        self.until(f"no alert is missing after: {name}",
                   lambda: not any(pairing.mac.waiting for pairing in self.pairings) or self.is_raising)
        self.all_home()
        print(f"{time.monotonic() - began:5.1f} s  {name}: presence right {took:.1f} s after it", flush=True)
