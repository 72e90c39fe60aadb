"""The dialogue as a user meets it, typed into a real terminal (tmux)."""
import os
import shlex
import subprocess
import tempfile
import time
import unittest

from harness import BINARY, Xvfb, proc_stat
from test_dialogue_binary import WAVE_PROMPTS


def zombie_status(pid):
    """(exit status, signal) of a process that has ended but not been
    reaped, from its /proc stat line; None while it runs or once it is gone."""
    try:
        fields = proc_stat(pid)
    except (FileNotFoundError, ProcessLookupError):
        return None
    if fields[0] != "Z":
        return None
    wait_status = int(fields[49])  # the 52nd field: the status waitpid would report
    if wait_status & 0x7F:
        return (None, wait_status & 0x7F)
    return (wait_status >> 8, None)


class Terminal:
    """A tmux server of our own, running one command in a 100x30 pane."""

    def __init__(self, command, env):
        self.dir = tempfile.TemporaryDirectory()
        self.sock = os.path.join(self.dir.name, "tmux.sock")
        self.conf = os.path.join(self.dir.name, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write("set -g remain-on-exit on\n")  # keep the pane, and its exit status, after the end
        self.env = env
        self.tmux("new-session", "-d", "-x", "100", "-y", "30", "-s", "t", command)
        self.server_pid = int(self.tmux("display-message", "-p", "-t", "t", "#{pid}").strip())

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.sock, "-f", self.conf, *args], env=self.env,
                              capture_output=True, text=True, check=True).stdout

    def type(self, *keys):
        self.tmux("send-keys", "-t", "t", *keys)

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "t")

    def wait_for(self, text, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            s = self.screen()
            if text in s:
                return s
            time.sleep(0.05)
        raise AssertionError("never shown: %r\n%s" % (text, self.screen()))

    def ended(self, timeout=10):
        """How the command ended: (exit status, signal), once it has."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            dead, status, sig, pid = self.tmux("display-message", "-p", "-t", "t",
                                               "#{pane_dead} #{pane_dead_status} #{pane_dead_signal} "
                                               "#{pane_pid}").split(" ")
            if dead == "1" and (status.strip() or sig.strip()):
                return (int(status) if status.strip() else None, int(sig) if sig.strip() else None)
            # tmux marks the pane dead on the terminal's end-of-file, and now
            # and then never collects the exit status after it; the kernel
            # still holds it while the process is a zombie.
            ended = zombie_status(int(pid)) if dead == "1" else None
            if ended is not None:
                return ended
            time.sleep(0.05)
        raise AssertionError("the command did not end")

    def last_line(self):
        return [line for line in self.screen().splitlines() if line.strip()][-1]

    def stop(self):
        try:
            os.kill(self.server_pid, 15)
        except ProcessLookupError:
            pass
        self.dir.cleanup()


def ripples_in_terminal(test, then=""):
    """The program in a terminal, drawing on an X server of its own, with a
    HOME of its own; `then` is shell text to run after it ends."""
    x = Xvfb()
    test.addCleanup(x.stop)
    home = tempfile.TemporaryDirectory()
    test.addCleanup(home.cleanup)
    term = Terminal(shlex.quote(os.path.abspath(BINARY)) + then, dict(x.env, HOME=home.name))
    test.addCleanup(term.stop)
    return x, term


# As the terminal shows them: the pane drops the trailing blank.
PROMPTS = [p.rstrip() for p in WAVE_PROMPTS]


class Dialogue(unittest.TestCase):
    def setUp(self):
        self.x, self.term = ripples_in_terminal(self, '; echo "exit status $?"; sleep 60')

    def test_each_prompt_waits_on_screen_for_its_answer(self):
        t = self.term
        t.wait_for("How many waves would you like ?")
        self.assertEqual(t.last_line(), "How many waves would you like ?")
        t.type("1", "Enter")
        for prompt, answer in zip(PROMPTS, ["50", "5", "2", "160", "100"]):
            t.wait_for(prompt)
            time.sleep(0.2)
            self.assertEqual(t.last_line(), prompt, "the prompt waits for its answer")
            if answer == "50":
                self.assertIn("Enter some information about wave number : 1\n", t.screen())
                # an empty line leaves the question waiting, with no new prompt
                t.type("Enter")
                time.sleep(0.4)
                self.assertEqual(t.screen().count(prompt), 1)
                self.assertNotIn(PROMPTS[1], t.screen())
            t.type(answer, "Enter")
        time.sleep(1.0)
        # the window is open now; Esc ends the run
        deadline = time.monotonic() + 10
        while "exit status" not in t.screen() and time.monotonic() < deadline:
            self.x.run("xdotool", "keydown", "Escape")
            time.sleep(0.08)
            self.x.run("xdotool", "keyup", "Escape")
            time.sleep(0.2)
        t.wait_for("exit status")
        lines = [line for line in t.screen().splitlines() if line.strip()]
        # nothing is printed after the graphics mode is left
        self.assertEqual(lines[-2:], [PROMPTS[-1] + " 100", "exit status 0"])


if __name__ == "__main__":
    unittest.main()
